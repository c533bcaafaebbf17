// The product page over the largest catalogue the format holds (32,767 records): start-up with
// it as a whole process beside a plain Qt list filled with the same rows (also a whole
// process), and one type-ahead keystroke that matches nothing beside a plain prefix scan of
// the same rows. Each printed as the ratio to its floor, measured in the same run.
// Run: build/bench/catalogue_bench
#include <QApplication>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include "bench/fixtures.h"
#include "bench/side_by_side.h"
#include "catalogue/modBinFile.h"
#include "harness/harness.h"

namespace {

QByteArray LargestCatalogue() {
    static const QByteArray bytes = [] {
        QByteArray all;
        all.reserve(32767 * kProductRecordSize);
        for (int i = 1; i <= 32767; ++i) {
            ProductRecord r;
            r.sInternalNo = QString::number(100000 + i).leftJustified(12);
            // Codes spread over letters so that a keystroke has rows to search past.
            r.sSKU = (QChar('A' + i % 26) + QString::number(i)).leftJustified(10);
            r.sName = QStringLiteral("Tarra %1").arg(i).leftJustified(50);
            r.sngSheetWidth = 8.5f;
            r.sngSheetHeight = 11;
            r.sngLabelWidth = 2.625f;
            r.sngLabelHeight = 1;
            r.sngHorzPitch = 2.75f;
            r.sngVertPitch = 1;
            r.nLabelsAcross = 3;
            r.nLabelsDown = 10;
            r.sFontName = QStringLiteral("Arial").leftJustified(25);
            r.sLayoutCode = QStringLiteral("1").leftJustified(30);
            r.sRefInternalNo = QString().leftJustified(30);
            r.sExtraC = QString().leftJustified(12);
            r.sExtraD = QString().leftJustified(25);
            all += *EncodeProductRecord(r);
        }
        return all;
    }();
    return bytes;
}

void BM_StartupWithLargestCatalogue(benchmark::State& state) {
    QTemporaryDir dir;
    const QString catalogue = WriteFixture(dir.filePath(QStringLiteral("QXUSEN.DAT")), LargestCatalogue());
    const QString script =
        WriteFixture(dir.filePath(QStringLiteral("start.wiz")),
              "install\ncopy \"" + catalogue.toUtf8() +
                  "\" program/QXUSEN.DAT\nstart\nexpect frm02.List1.ListCount \"32767\"\nexpect frm02.List2.ListCount \"32767\"\n");
    const QString driver = bench::BuiltProgram(QStringLiteral("wizard-script"));
    const QProcessEnvironment sandbox = bench::SandboxInMemory();
    const QString floor = bench::BuiltProgram(QStringLiteral("floor_window"));
    for (auto _ : state) {
        const bench::Pair p = bench::SideBySide(
            11, [&] { return bench::RunProcess(driver, {script}, sandbox); },
            [&] { return bench::RunProcess(floor, {QStringLiteral("--list"), catalogue}); });
        if (!p.ok) state.SkipWithError("the product page did not list the catalogue");
        state.counters["wizard_ms"] = p.ours;
        state.counters["plain_list_ms"] = p.floor;
        state.counters["ratio"] = p.ratio();
    }
}
BENCHMARK(BM_StartupWithLargestCatalogue)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_TypeAheadKeystrokeMatchingNothing(benchmark::State& state) {
    harness::Harness h;
    h.run(QStringLiteral("install"));
    WriteFixture(h.path(QStringLiteral("program/QXUSEN.DAT")), LargestCatalogue());
    // The box opened on "Z"; a "Q" after it starts no code, so every row is searched.
    h.run(QStringLiteral("start\nclick frm01.cmdNext\ntype frm02.List1 \"Z\"\n"));
    QStringList rows;
    const QByteArray bytes = LargestCatalogue();
    for (qsizetype at = 0; at + kProductRecordSize <= bytes.size(); at += kProductRecordSize) {
        const ProductRecord r = DecodeProductRecord(bytes.constData() + at);
        rows << TrimBlanks(r.sSKU) + QLatin1Char('\t') + TrimBlanks(r.sName);
    }
    const QString keystroke = QStringLiteral("type frm02.Text1 \"Q\"");
    const QString search = QStringLiteral("ZQ");
    int found = 0;
    for (auto _ : state) {
        const bench::Pair p = bench::SideBySide(
            501, [&] { return h.run(keystroke) == 0; },
            [&] {
                for (const QString& row : rows)
                    if (row.startsWith(search, Qt::CaseInsensitive)) ++found;
                return true;
            });
        const bool searched = h.run(QStringLiteral("expect frm02.Text1.Text \"Z\"")) == 0 &&
                              h.logText().count(QStringLiteral("beep")) >= 501;
        if (!p.ok || !searched || found != 0) state.SkipWithError("the keystroke did not search the codes");
        state.counters["keystroke_ms"] = p.ours;
        state.counters["prefix_scan_ms"] = p.floor;
        state.counters["ratio"] = p.ratio();
    }
}
BENCHMARK(BM_TypeAheadKeystrokeMatchingNothing)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
