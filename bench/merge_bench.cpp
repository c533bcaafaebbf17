// A 10,000-record data source merged on a sheet of 3 x 10 labels and rendered to PDF by the
// word processor, beside LibreOffice converting the same saved RTF to PDF where it is
// installed; the memory peak of the run is reported as a counter. The PDF's text must show the
// first record on the first page and the last on the last, or the program fails.
// Run: build/bench/merge_bench
#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include "bench/bench_check.h"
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

// Start-up to the finish page on the 3 x 10 product as a user goes: the data file opened on
// the data-file page, the fields inserted on the field chooser with blanks and line breaks
// between them, the design page passed; nullptr when the road did not get there.
std::unique_ptr<harness::Harness> ReadyToBuild(QString* dataFile) {
    auto h = std::make_unique<harness::Harness>();
    *dataFile = WriteDataSource(h->path(QStringLiteral("data/osoitteet.txt")));
    const int rc = h->run(QStringLiteral(
        "install\nstart\nclick frm01.cmdNext\nselect frm02.List1 0\nclick frm02.cmdNext\n"
        "click frm03.opt(0)\nclick frm03.cmdNext\nopen-data \"data/osoitteet.txt\"\nclick frm04.cmdOpen\nclick frm04.cmdNext\n"
        "click frm05.cmdInsFld\ntype frm05.rtf \" \"\nclick frm05.cmdInsFld\nclick frm05.cmdNL\nclick frm05.cmdInsFld\n"
        "click frm05.cmdNL\nclick frm05.cmdInsFld\ntype frm05.rtf \" \"\nclick frm05.cmdInsFld\nclick frm05.cmdNext\n"
        "expect frm06.rtf(1).Text \"«Etunimi» «Sukunimi»\\r\\n«Katuosoite»\\r\\n«Postinumero» «Kaupunki»\"\n"
        "click frm06.cmdNext\nexpect page \"frm07\"\n"));
    if (rc != 0) return nullptr;
    return h;
}

// The PDF's text, page by page (pdftotext ends each page with a form feed); empty when it
// cannot be read.
QStringList PdfPages(const QString& pdf) {
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-enc"), QStringLiteral("UTF-8"), pdf, QStringLiteral("-")});
    if (!p.waitForFinished(120000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) return {};
    QStringList pages = QString::fromUtf8(p.readAllStandardOutput()).split(QLatin1Char('\f'));
    if (!pages.isEmpty() && pages.last().trimmed().isEmpty()) pages.removeLast();
    return pages;
}

// Whether a page's text holds every value of the record, each as a whole word.
bool HoldsRecord(const QString& page, const QStringList& values) {
    for (const QString& v : values)
        if (!page.contains(QRegularExpression(QStringLiteral("(^|\\s)%1(\\s|$)").arg(QRegularExpression::escape(v)))))
            return false;
    return true;
}

// What the merge must show: the first record on the first page, the last on the last.
QString MergeCheck(const QString& pdf, int expectedPages) {
    const QStringList pages = PdfPages(pdf);
    if (pages.isEmpty()) return QStringLiteral("the PDF's text cannot be read (pdftotext)");
    if (pages.size() != expectedPages) return QStringLiteral("%1 pages, not %2").arg(pages.size()).arg(expectedPages);
    if (!HoldsRecord(pages.first(), {"Aino1", "Virtanen", "Katu 1", "10001", "Helsinki"}))
        return QStringLiteral("the first page does not show the first record");
    if (!HoldsRecord(pages.last(), {"Aino10000", "Virtanen", "Katu 10000", "10100", "Helsinki"}))
        return QStringLiteral("the last page does not show the last record");
    return {};
}

void BM_Merge10000AndRenderPdf(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        QString dataFile;
        auto h = ReadyToBuild(&dataFile);
        if (!h) {
            FailBenchmark(state, "the road to the finish page failed");
            break;
        }
        // As the finish page hands them over (scale 1 on this product: no sizes to convert).
        QString top, main = gWizard.sLabelRtf, details = gWizard.sDataSourceInfo;
        dataFile = gWizard.sDataFile;
        state.ResumeTiming();
        const int built = BuildDocument(gProduct, top, main, dataFile, details);
        word::Document* merged = word::Application::running()->active();
        const bool pdf = merged && word::printToPdf(*merged, h->path(QStringLiteral("docs/merged.pdf")));
        state.PauseTiming();
        if (built != 1 || !pdf) {
            FailBenchmark(state, "the merge or the PDF failed");
            break;
        }
        // 10,000 records on sheets of 30 labels.
        if (const QString fault = MergeCheck(h->path(QStringLiteral("docs/merged.pdf")), 334); !fault.isEmpty()) {
            FailBenchmark(state, fault.toStdString());
            break;
        }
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
