// The product page over the largest catalogue the format holds (32,767 records): listing it
// at start-up, and one type-ahead keystroke that searches all the codes.
// Run: build/bench/catalogue_bench
#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QFile>
#include <benchmark/benchmark.h>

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

std::unique_ptr<harness::Harness> Installed() {
    auto h = std::make_unique<harness::Harness>();
    h->run(QStringLiteral("install"));
    QFile f(h->path(QStringLiteral("program/QXUSEN.DAT")));
    if (f.open(QIODevice::WriteOnly)) f.write(LargestCatalogue());
    return h;
}

void BM_ListLargestCatalogue(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        auto h = Installed();
        state.ResumeTiming();
        h->run(QStringLiteral("start"));
        state.PauseTiming();
        h.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_ListLargestCatalogue)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_TypeAheadKeystroke(benchmark::State& state) {
    auto h = Installed();
    h->run(QStringLiteral("start\nclick frm01.cmdNext"));
    for (auto _ : state) {
        // A code far down the list, then the box closed again for the next round.
        h->run(QStringLiteral("type frm02.List1 \"Z\""));
        state.PauseTiming();
        h->run(QStringLiteral("key frm02.Text1 Left"));
        state.ResumeTiming();
    }
}
BENCHMARK(BM_TypeAheadKeystroke)->Unit(benchmark::kMillisecond);

}  // namespace
