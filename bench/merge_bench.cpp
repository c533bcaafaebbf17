// A data file merged on a sheet of 3 x 10 labels and rendered to PDF by the word processor:
// 10,000 and 100,000 records, each beside LibreOffice converting the same saved RTF to PDF
// where it is installed (skipped with a message where not), with the memory peak; and the
// painting of the merged pages beside the floor, QPdfWriter drawing glyph runs built
// beforehand for the same texts at the same places. Each check that real records were merged.
// Run: build/bench/merge_bench
#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QGlyphRun>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>
#include <QProcess>
#include <QStandardPaths>
#include <QTextLayout>
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include "bench/side_by_side.h"
#include "catalogue/modBinFile.h"
#include "frame/globals.h"
#include "harness/harness.h"
#include "word/application.h"
#include "word/render.h"
#include "wordlink/modWordMerge.h"

namespace {

void WriteDataSource(const QString& path, int records) {
    QFile f(path);
    if (f.open(QIODevice::WriteOnly)) {
        f.write("Etunimi;Sukunimi;Katuosoite;Postinumero;Kaupunki\n");
        for (int i = 1; i <= records; ++i)
            f.write(QStringLiteral("Aino%1;Virtanen;Katu %1;%2;Helsinki\n").arg(i).arg(10000 + i % 900).toUtf8());
    }
}

double PeakMegabytes() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_maxrss) / 1024.0;
}

// The data-file road to the finish page of the 3 x 10 product: the file opened on the
// data-file page, its five fields placed by the field chooser.
std::unique_ptr<harness::Harness> ReadyToBuild(int records, QString* dataFile) {
    auto h = std::make_unique<harness::Harness>();
    h->run(QStringLiteral("install"));
    *dataFile = h->path(QStringLiteral("data/osoitteet.txt"));
    WriteDataSource(*dataFile, records);
    h->run(QStringLiteral("start\nclick frm01.cmdNext\nselect frm02.List1 0\nclick frm02.cmdNext\n"
                          "click frm03.opt(0)\nclick frm03.cmdNext\n"
                          "open-data \"data/osoitteet.txt\"\nclick frm04.cmdOpen\nclick frm04.cmdNext\n"
                          "click frm05.cmdInsFld\ntype frm05.rtf \" \"\nclick frm05.cmdInsFld\nclick frm05.cmdNL\n"
                          "click frm05.cmdInsFld\nclick frm05.cmdNL\nclick frm05.cmdInsFld\ntype frm05.rtf \" \"\n"
                          "click frm05.cmdInsFld\nclick frm05.cmdNext\nclick frm06.cmdNext\nexpect page \"frm07\"\n"));
    return h;
}

// The merged document holds the first and the last record's values, not the fields' names.
bool MergedRealData(const rtf::Document& doc, int records) {
    bool first = false, last = false;
    const std::u16string a = u"Aino1 Virtanen", b = QStringLiteral("Aino%1 Virtanen").arg(records).toStdU16String();
    for (const rtf::Block& block : doc.blocks)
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

// The merge and its PDF, milliseconds; the merged document stays in the word processor.
double MergeToPdf(harness::Harness& h, QString dataFile, int records, bool* ok) {
    QString top, main = gWizard.sLabelRtf, details;
    QElapsedTimer t;
    t.start();
    const int built = BuildDocument(gProduct, top, main, dataFile, details);
    word::Document* merged = word::Application::running()->active();
    const bool pdf = merged && word::printToPdf(*merged, h.path(QStringLiteral("docs/merged.pdf")));
    const double ms = static_cast<double>(t.nsecsElapsed()) / 1e6;
    *ok = built == 1 && pdf && MergedRealData(merged->content(), records);
    return ms;
}

void BesideLibreOffice(benchmark::State& state, harness::Harness& h, double ours) {
    const QString soffice = QStandardPaths::findExecutable(QStringLiteral("soffice"));
    if (soffice.isEmpty()) {
        std::fprintf(stderr, "LibreOffice (soffice) is not installed: its peer measure is skipped\n");
        return;
    }
    const QString rtf = h.path(QStringLiteral("docs/merged.rtf"));
    word::writeDocumentFile(word::Application::running()->active()->content(), rtf);
    bool converted = true;
    const double lo = bench::TimeMs(
        [&] {
            return QProcess::execute(soffice, {QStringLiteral("--headless"), QStringLiteral("--convert-to"), QStringLiteral("pdf"),
                                               QStringLiteral("--outdir"), h.path(QStringLiteral("docs/lo")), rtf}) == 0;
        },
        &converted);
    if (!converted) state.SkipWithError("LibreOffice did not convert the document");
    state.counters["libreoffice_ms"] = lo;
    state.counters["ratio"] = ours / lo;
}

void BM_MergeAndRenderPdf(benchmark::State& state) {
    const int records = static_cast<int>(state.range(0));
    for (auto _ : state) {
        QString dataFile;
        auto h = ReadyToBuild(records, &dataFile);
        bool ok = false;
        const double ms = MergeToPdf(*h, dataFile, records, &ok);
        if (!ok) state.SkipWithError("the merge of real records or its PDF failed");
        state.counters["merge_pdf_ms"] = ms;
        state.counters["peak_MB"] = PeakMegabytes();
        BesideLibreOffice(state, *h, ms);
    }
}
BENCHMARK(BM_MergeAndRenderPdf)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(1);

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
    bool ok = false;
    MergeToPdf(*h, dataFile, 10000, &ok);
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
        if (!ok || !p.ok || pages.pageCount() != 334) state.SkipWithError("the merged pages were not painted");
        const double n = pages.pageCount();
        state.counters["layout_ms_per_page"] = layoutMs / n;
        state.counters["paint_ms_per_page"] = p.ours / n;
        state.counters["floor_ms_per_page"] = p.floor / n;
        state.counters["ratio"] = p.ratio();
    }
}
BENCHMARK(BM_PaintPagesBesideGlyphRuns)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
