// The road a user takes with a data source of 1,000, 10,000 and 100,000 records, as a whole
// process: the acceptance driver from start-up through the data-file page and the field
// chooser to Finish on a sheet of 3 x 10 labels, the merged document exported as RTF and PDF.
// Beside it, also as a whole process, LibreOffice converting that RTF to PDF with a profile of
// its own (skipped with a message where soffice is not installed). Rounds of the two in turn,
// printed as the median of the rounds' own ratios, with the peak memory of each. The PDF's
// text must show the first record on the first page and the last on the last, or the program
// fails. Then two in-process measures: the build and PDF of 10,000 and 100,000 records inside
// one process (no start-up, no layout for the screen), and the painting of the merged pages
// beside its floor, QPdfWriter drawing glyph runs built beforehand for the same texts at the
// same places.
// Run: build/bench/merge_bench
#include <QApplication>
#include <QDir>
#include <QUrl>
#include <QElapsedTimer>
#include <QGlyphRun>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTextLayout>
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include "bench/bench_check.h"
#include "bench/fixtures.h"
#include "bench/side_by_side.h"
#include "catalogue/modBinFile.h"
#include "frame/globals.h"
#include "harness/harness.h"
#include "word/application.h"
#include "word/render.h"
#include "wordlink/modWordMerge.h"

namespace {

double PeakMegabytes() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_maxrss) / 1024.0;
}

// Start-up to the finish page on the 3 x 10 product as a user goes: the data file
// data/osoitteet.txt opened on the data-file page, the fields inserted on the field chooser with
// blanks and line breaks between them, the design page passed.
const QByteArray kToFinishPage =
    "start\nclick frm01.cmdNext\nselect frm02.List1 0\nclick frm02.cmdNext\n"
    "click frm03.opt(0)\nclick frm03.cmdNext\nopen-data \"data/osoitteet.txt\"\nclick frm04.cmdOpen\nclick frm04.cmdNext\n"
    "click frm05.cmdInsFld\ntype frm05.rtf \" \"\nclick frm05.cmdInsFld\nclick frm05.cmdNL\nclick frm05.cmdInsFld\n"
    "click frm05.cmdNL\nclick frm05.cmdInsFld\ntype frm05.rtf \" \"\nclick frm05.cmdInsFld\nclick frm05.cmdNext\n"
    "expect frm06.rtf(1).Text \"«Etunimi» «Sukunimi»\\r\\n«Katuosoite»\\r\\n«Postinumero» «Kaupunki»\"\n"
    "click frm06.cmdNext\nexpect page \"frm07\"\n";

// The road inside this process, to the finish page; nullptr when it did not get there.
std::unique_ptr<harness::Harness> ReadyToBuild(int records, QString* dataFile) {
    auto h = std::make_unique<harness::Harness>();
    *dataFile = WriteFixture(h->path(QStringLiteral("data/osoitteet.txt")), DelimitedAddresses(records));
    if (h->run(QString::fromUtf8("install\n" + kToFinishPage)) != 0) return nullptr;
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
QString MergeCheck(const QString& pdf, int records) {
    const int expectedPages = (records + 29) / 30;
    const QStringList pages = PdfPages(pdf);
    if (pages.isEmpty()) return QStringLiteral("the PDF's text cannot be read (pdftotext)");
    if (pages.size() != expectedPages) return QStringLiteral("%1 pages, not %2").arg(pages.size()).arg(expectedPages);
    if (!HoldsRecord(pages.first(), AddressRecord(1)))
        return QStringLiteral("the first page does not show the first record");
    if (!HoldsRecord(pages.last(), AddressRecord(records)))
        return QStringLiteral("the last page does not show the last record");
    return {};
}

// The whole road's script: the data file copied in, the finish page reached, Finish.
QByteArray RoadScript(const QString& dataFile) {
    return "install\ncopy \"" + dataFile.toUtf8() + "\" \"data/osoitteet.txt\"\n" + kToFinishPage +
           "click frm07.cmdDone\nexpect ended \"True\"\nexpect word.active.var(\"bMerged\") \"1\"\n";
}

// The largest file of that suffix in the folder: the merged document among those exported.
QString Largest(const QString& folder, const QString& suffix) {
    QFileInfoList files = QDir(folder).entryInfoList({QStringLiteral("*.") + suffix}, QDir::Files, QDir::Size);
    return files.isEmpty() ? QString() : files.first().absoluteFilePath();
}

void BM_RoadBesideLibreOffice(benchmark::State& state) {
    const int records = static_cast<int>(state.range(0));
    const int rounds = records >= 100000 ? 3 : 5;
    const QString soffice = QStandardPaths::findExecutable(QStringLiteral("soffice"));
    if (soffice.isEmpty()) {
        std::fprintf(stderr, "LibreOffice (soffice) is not installed: the road's peer measure is skipped\n");
        state.SkipWithError("soffice is not installed");
        return;
    }
    QTemporaryDir dir;
    const QString data = WriteFixture(dir.filePath(QStringLiteral("osoitteet.txt")), DelimitedAddresses(records));
    const QString script = WriteFixture(dir.filePath(QStringLiteral("road.wiz")), RoadScript(data));
    const QString exported = dir.filePath(QStringLiteral("export")), converted = dir.filePath(QStringLiteral("lo"));
    const QString driver = bench::BuiltProgram(QStringLiteral("wizard-script"));
    const QProcessEnvironment sandbox = bench::SandboxInMemory();
    // LibreOffice's own profile, made before the measure as a user's is there before.
    const QStringList lo = {QStringLiteral("-env:UserInstallation=") + QUrl::fromLocalFile(dir.filePath(QStringLiteral("profile"))).toString(),
                            QStringLiteral("--headless"), QStringLiteral("--convert-to"), QStringLiteral("pdf"),
                            QStringLiteral("--outdir"), converted};
    const QString warmUp = WriteFixture(dir.filePath(QStringLiteral("warm.rtf")), "{\\rtf1 Orlix}");
    if (!bench::RunMeasured(soffice, lo + QStringList{warmUp}).ok) {
        FailBenchmark(state, "LibreOffice could not convert a document");
        return;
    }
    for (auto _ : state) {
        std::vector<double> ratios, road, peer, roadPeak, peerPeak;
        for (int round = 0; round < rounds; ++round) {
            QDir(exported).removeRecursively();
            const bench::Run ours = bench::RunMeasured(driver, {script, QStringLiteral("--export"), exported}, sandbox);
            const QString pdf = Largest(exported, QStringLiteral("pdf")), rtf = Largest(exported, QStringLiteral("rtf"));
            if (!ours.ok || pdf.isEmpty() || rtf.isEmpty()) {
                FailBenchmark(state, "the road did not end in a merged document");
                return;
            }
            if (round == 0) {
                if (const QString fault = MergeCheck(pdf, records); !fault.isEmpty()) {
                    FailBenchmark(state, fault.toStdString());
                    return;
                }
            }
            QDir(converted).removeRecursively();
            const bench::Run theirs = bench::RunMeasured(soffice, lo + QStringList{rtf});
            if (!theirs.ok || Largest(converted, QStringLiteral("pdf")).isEmpty()) {
                FailBenchmark(state, "LibreOffice did not convert the merged document");
                return;
            }
            road.push_back(ours.ms);
            peer.push_back(theirs.ms);
            roadPeak.push_back(ours.peakMB);
            peerPeak.push_back(theirs.peakMB);
            ratios.push_back(ours.ms / theirs.ms);
        }
        state.counters["road_ms"] = bench::Median(road);
        state.counters["libreoffice_ms"] = bench::Median(peer);
        state.counters["road_peak_MB"] = *std::max_element(roadPeak.begin(), roadPeak.end());
        state.counters["libreoffice_peak_MB"] = *std::max_element(peerPeak.begin(), peerPeak.end());
        state.counters["ratio"] = bench::Median(ratios);
    }
}
BENCHMARK(BM_RoadBesideLibreOffice)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(1);

// Inside one process: what the build and the PDF take once the finish page is reached.
void BM_InProcessMergeAndRenderPdf(benchmark::State& state) {
    const int records = static_cast<int>(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        QString dataFile;
        auto h = ReadyToBuild(records, &dataFile);
        if (!h) {
            FailBenchmark(state, "the road to the finish page failed");
            break;
        }
        // As the finish page hands them over (scale 1 on this product: no sizes to convert).
        QString top, main = gWizard.sLabelRtf, details = gWizard.sDataSourceInfo;
        dataFile = gWizard.sDataFile;
        QElapsedTimer ours;
        ours.start();
        state.ResumeTiming();
        const int built = BuildDocument(gProduct, top, main, dataFile, details);
        const double buildMs = static_cast<double>(ours.nsecsElapsed()) / 1e6;
        word::Document* merged = word::Application::running()->active();
        const bool pdf = merged && word::printToPdf(*merged, h->path(QStringLiteral("docs/merged.pdf")));
        state.PauseTiming();
        const double oursMs = static_cast<double>(ours.nsecsElapsed()) / 1e6;
        if (built != 1 || !pdf) {
            FailBenchmark(state, "the merge or the PDF failed");
            break;
        }
        // The records on sheets of 30 labels.
        if (const QString fault = MergeCheck(h->path(QStringLiteral("docs/merged.pdf")), records); !fault.isEmpty()) {
            FailBenchmark(state, fault.toStdString());
            break;
        }
        state.counters["merge_pdf_ms"] = oursMs;
        state.counters["build_ms"] = buildMs;
        h.reset();
        state.ResumeTiming();
    }
    state.counters["peak_MB"] = PeakMegabytes();
}
BENCHMARK(BM_InProcessMergeAndRenderPdf)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(1);

// The merged document holds the first and the last record's values, not the fields' names.
bool MergedRealData(int records) {
    const word::Document* merged = word::Application::running()->active();
    if (!merged) return false;
    bool first = false, last = false;
    const std::u16string a = u"Aino1 Virtanen", b = QStringLiteral("Aino%1 Virtanen").arg(records).toStdU16String();
    for (const rtf::Block& block : merged->content().blocks)
        if (const auto* t = std::get_if<rtf::Table>(&block))
            for (const rtf::Row& row : t->rows)
                for (const rtf::Cell& cell : row.cells)
                    if (!cell.paragraphs.empty()) {
                        const std::u16string text = cell.paragraphs.front().text();
                        first = first || text == a;
                        last = last || text == b;
                    }
    return first && last;
}

QFont LabelFont(const rtf::Run& run) {
    QFont f(QString::fromStdU16String(run.font));
    f.setPixelSize(run.halfPoints * 10);
    f.setBold(run.bold);
    f.setHintingPreference(QFont::PreferNoHinting);
    return f;
}

// The floor's pages: each label's lines shaped once beforehand, placed where the renderer
// placed its cell.
struct FloorPage {
    std::vector<std::pair<QPointF, QGlyphRun>> runs;
};

std::vector<FloorPage> FloorPages(const rtf::Document& doc, const word::PageRenderer& pages) {
    std::vector<const rtf::Table*> tables;
    for (const rtf::Block& b : doc.blocks)
        if (const auto* t = std::get_if<rtf::Table>(&b)) tables.push_back(t);
    std::vector<FloorPage> out(static_cast<std::size_t>(pages.pageCount()));
    for (const word::PageRenderer::CellBox& c : pages.cells()) {
        const rtf::Cell& cell = tables[static_cast<std::size_t>(c.table)]->rows[static_cast<std::size_t>(c.row)].cells[static_cast<std::size_t>(c.column)];
        qreal y = c.rect.top();
        for (const rtf::Paragraph& p : cell.paragraphs) {
            if (p.runs.empty()) continue;
            QTextLayout layout(QString::fromStdU16String(p.text()), LabelFont(p.runs.front()));
            layout.beginLayout();
            QTextLine line = layout.createLine();
            line.setLineWidth(c.rect.width());
            layout.endLayout();
            for (const QGlyphRun& run : line.glyphRuns()) out[static_cast<std::size_t>(c.page)].runs.emplace_back(QPointF(c.rect.left(), y), run);
            y += line.height();
        }
    }
    return out;
}

void BM_PaintPagesBesideGlyphRuns(benchmark::State& state) {
    QString dataFile;
    auto h = ReadyToBuild(10000, &dataFile);
    if (!h) {
        FailBenchmark(state, "the road to the finish page failed");
        return;
    }
    QString top, main = gWizard.sLabelRtf, details = gWizard.sDataSourceInfo;
    dataFile = gWizard.sDataFile;
    const bool ok = BuildDocument(gProduct, top, main, dataFile, details) == 1 && MergedRealData(10000);
    const rtf::Document& doc = word::Application::running()->active()->content();
    QElapsedTimer t;
    t.start();
    const word::PageRenderer pages(doc);
    const double layoutMs = static_cast<double>(t.nsecsElapsed()) / 1e6;
    const std::vector<FloorPage> floor = FloorPages(doc, pages);
    const QString ours = h->path(QStringLiteral("docs/ours.pdf")), theirs = h->path(QStringLiteral("docs/floor.pdf"));
    for (auto _ : state) {
        const bench::Pair p = bench::SideBySide(
            3,
            [&] {
                QPrinter printer(QPrinter::HighResolution);
                printer.setOutputFormat(QPrinter::PdfFormat);
                printer.setOutputFileName(ours);
                word::setUpPrinter(printer, pages);
                return pages.print(printer);
            },
            [&] {
                QPdfWriter writer(theirs);
                writer.setResolution(1200);
                writer.setPageSize(QPageSize(pages.pageSize() / 20.0, QPageSize::Point, QString(), QPageSize::ExactMatch));
                writer.setPageMargins(QMarginsF(0, 0, 0, 0));
                QPainter painter(&writer);
                painter.scale(1200.0 / 1440.0, 1200.0 / 1440.0);
                for (std::size_t i = 0; i < floor.size(); ++i) {
                    if (i > 0) writer.newPage();
                    for (const auto& [at, run] : floor[i].runs) painter.drawGlyphRun(at, run);
                }
                return painter.end();
            });
        if (!ok || !p.ok || pages.pageCount() != 334) FailBenchmark(state, "the merged pages were not painted");
        const double n = pages.pageCount();
        state.counters["layout_ms_per_page"] = layoutMs / n;
        state.counters["paint_ms_per_page"] = p.ours / n;
        state.counters["floor_ms_per_page"] = p.floor / n;
        state.counters["ratio"] = p.ratio();
    }
}
BENCHMARK(BM_PaintPagesBesideGlyphRuns)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
