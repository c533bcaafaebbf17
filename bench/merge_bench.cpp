// A 10,000-record data source merged on a sheet of 3 x 10 labels and rendered to PDF by the
// word processor, beside LibreOffice converting the same saved RTF to PDF where it is
// installed; the memory peak of the run is reported as a counter.
// Run: build/bench/merge_bench
#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include "catalogue/modBinFile.h"
#include "frame/globals.h"
#include "harness/harness.h"
#include "word/application.h"
#include "word/render.h"
#include "wordlink/modWordMerge.h"

namespace {

QString WriteDataSource(const QString& path) {
    QFile f(path);
    if (f.open(QIODevice::WriteOnly)) {
        f.write("Etunimi;Sukunimi;Katuosoite;Postinumero;Kaupunki\n");
        for (int i = 1; i <= 10000; ++i)
            f.write(QStringLiteral("Aino%1;Virtanen;Katu %1;%2;Helsinki\n").arg(i).arg(10000 + i % 900).toUtf8());
    }
    return path;
}

double PeakMegabytes() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_maxrss) / 1024.0;
}

// Start-up to the finish page of a whole-sheet road on the 3 x 10 product, then the data file
// handed to the build as the data pages would.
std::unique_ptr<harness::Harness> ReadyToBuild(QString* dataFile) {
    auto h = std::make_unique<harness::Harness>();
    h->run(QStringLiteral("install\nstart\nclick frm01.cmdNext\nselect frm02.List1 0\nclick frm02.cmdNext\n"
                          "click frm03.opt(3)\nclick frm03.cmdNext\n"
                          "type frm06.rtf(1) \"«Etunimi» «Sukunimi»\\r\\n«Katuosoite»\\r\\n«Postinumero» «Kaupunki»\"\n"
                          "click frm06.cmdNext\n"));
    *dataFile = WriteDataSource(h->path(QStringLiteral("data/osoitteet.txt")));
    gWizard.nCreateType = 0;
    return h;
}

void BM_Merge10000AndRenderPdf(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        QString dataFile;
        auto h = ReadyToBuild(&dataFile);
        QString top, main = gWizard.sLabelRtf, details;
        state.ResumeTiming();
        const int built = BuildDocument(gProduct, top, main, dataFile, details);
        word::Document* merged = word::Application::running()->active();
        const bool pdf = merged && word::printToPdf(*merged, h->path(QStringLiteral("docs/merged.pdf")));
        state.PauseTiming();
        if (built != 1 || !pdf) state.SkipWithError("the merge or the PDF failed");
        // Beside it: LibreOffice converting the same document, saved as RTF.
        const QString soffice = QStandardPaths::findExecutable(QStringLiteral("soffice"));
        if (merged && !soffice.isEmpty()) {
            const QString rtf = h->path(QStringLiteral("docs/merged.rtf"));
            word::writeDocumentFile(merged->content(), rtf);
            QElapsedTimer t;
            t.start();
            QProcess::execute(soffice, {QStringLiteral("--headless"), QStringLiteral("--convert-to"), QStringLiteral("pdf"),
                                        QStringLiteral("--outdir"), h->path(QStringLiteral("docs/lo")), rtf});
            state.counters["libreoffice_ms"] = static_cast<double>(t.elapsed());
        }
        h.reset();
        state.ResumeTiming();
    }
    state.counters["peak_MB"] = PeakMegabytes();
}
BENCHMARK(BM_Merge10000AndRenderPdf)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
