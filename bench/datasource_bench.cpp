// Data sources: the field names of a 100,000-record delimited file read as the field chooser
// reads them (attach, count, names), against reading all its records and against the 0.3 s
// budget; and a 10,000-record merge with its PDF from a delimited file against the same merge
// from a list document (RTF), as a ratio.
// Run: build/bench/datasource_bench
#include <QElapsedTimer>
#include <benchmark/benchmark.h>

#include "bench/fixtures.h"
#include "catalogue/modBinFile.h"
#include "frame/globals.h"
#include "harness/harness.h"
#include "platform/wordbasic_ids.h"
#include "rtf/document.h"
#include "word/application.h"
#include "word/render.h"
#include "wordlink/modWordMerge.h"
#include "wordlink/wordbasic.h"

namespace {

void WriteDelimited(const QString& path, int records) { WriteFixture(path, DelimitedAddresses(records)); }

void WriteList(const QString& path, int records) {
    WriteFixture(path, ListDocument(kAddressFields, records, AddressRecord, 1800));
}

double Ms(const QElapsedTimer& t) { return static_cast<double>(t.nsecsElapsed()) / 1e6; }

void BM_FieldNamesOf100000Records(benchmark::State& state) {
    harness::Harness h;
    h.run(QStringLiteral("install\nstart\n"));
    const QString file = h.path(QStringLiteral("data/suuri.txt"));
    WriteDelimited(file, 100000);
    for (auto _ : state) {
        QElapsedTimer t;
        t.start();
        NewWordBasic();
        WordCall(wb::FileNew);
        const bool attached = !WordCall(wb::MailMergeOpenDataSource, {Named(0, file)}).failed();
        const int n = WordFunc(wb::CountMergeFields).value.toInt();
        QStringList names;
        for (int i = 1; i <= n; ++i) names << WordFunc(wb::MergeFieldName, Args({i})).value.toString();
        WordCall(wb::FileClose, Args({2}));
        ReleaseWordBasic();
        const double namesMs = Ms(t);
        if (!attached || names != kAddressFields) state.SkipWithError("the field names were not read");

        // Beside it: every record read.
        t.restart();
        auto src = word::readMergeSource(file);
        const QString last = src ? src->value(99999, 0) : QString();
        const double allMs = Ms(t);
        if (last != QLatin1String("Aino100000")) state.SkipWithError("the records were not read");
        state.counters["names_ms"] = namesMs;
        state.counters["all_records_ms"] = allMs;
        state.counters["names_to_all_records"] = namesMs / allMs;
        state.counters["names_to_300ms_budget"] = namesMs / 300.0;
    }
}
BENCHMARK(BM_FieldNamesOf100000Records)->Unit(benchmark::kMillisecond)->Iterations(3);

// Start-up to the finish page of a whole-sheet road on the 3 x 10 product; the build merges
// the file given and the merged document is printed to PDF. Milliseconds, and whether the
// merge made a sheet for every 30 records.
double MergeAndPrint(const QString& fileName, void (*write)(const QString&, int), bool* ok) {
    harness::Harness h;
    h.run(QStringLiteral("install\nstart\nclick frm01.cmdNext\nselect frm02.List1 0\nclick frm02.cmdNext\n"
                         "click frm03.opt(3)\nclick frm03.cmdNext\n"
                         "type frm06.rtf(1) \"«Etunimi» «Sukunimi»\\r\\n«Katuosoite»\\r\\n«Postinumero» «Kaupunki»\"\n"
                         "click frm06.cmdNext\n"));
    QString dataFile = h.path(QStringLiteral("data/") + fileName);
    write(dataFile, 10000);
    gWizard.nCreateType = 0;
    QString top, main = gWizard.sLabelRtf, details;
    QElapsedTimer t;
    t.start();
    const int built = BuildDocument(gProduct, top, main, dataFile, details);
    word::Document* merged = word::Application::running()->active();
    const bool pdf = merged && word::printToPdf(*merged, h.path(QStringLiteral("docs/merged.pdf")));
    const double ms = Ms(t);
    // One copy of the sheet's table for every 30 records.
    std::size_t tables = 0;
    if (merged)
        for (const rtf::Block& b : merged->content().blocks) tables += std::holds_alternative<rtf::Table>(b) ? 1 : 0;
    *ok = built == 1 && pdf && tables == 334;
    return ms;
}

void BM_Merge10000DelimitedAgainstList(benchmark::State& state) {
    for (auto _ : state) {
        // Each twice, in turn, the better time of each: the first run of a process pays for
        // loading fonts.
        double delimited = 1e300, list = 1e300;
        bool ok = true;
        for (int round = 0; round < 2; ++round) {
            bool delimitedOk = false, listOk = false;
            list = std::min(list, MergeAndPrint(QStringLiteral("osoitteet.doc"), WriteList, &listOk));
            delimited = std::min(delimited, MergeAndPrint(QStringLiteral("osoitteet.txt"), WriteDelimited, &delimitedOk));
            ok = ok && delimitedOk && listOk;
        }
        if (!ok) state.SkipWithError("a merge or its PDF failed");
        state.counters["delimited_ms"] = delimited;
        state.counters["list_ms"] = list;
        state.counters["delimited_to_list"] = delimited / list;
    }
}
BENCHMARK(BM_Merge10000DelimitedAgainstList)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
