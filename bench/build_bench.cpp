// The document build of one design on a whole sheet (no data file), from the label set-up to
// the word processor's window painted with the result: 3 x 10 labels, and sheets of 31 labels
// across and 100 to 1000 down. Beside each, a floor measured in the same run that is not this
// program's code: Qt's QTextDocument laying out the same label table (the same cells, gaps and
// texts in the design's face) on the same paper. A cost that grows linearly with the cells keeps
// ratio_to_floor about the same from size to size; below 1 the build is faster than the floor.
// For reading it, layout_only_ms is the page renderer laying the finished table out alone.
// Run: build/bench/build_bench
#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QElapsedTimer>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextTable>
#include <benchmark/benchmark.h>

#include "catalogue/modBinFile.h"
#include "frame/globals.h"
#include "harness/harness.h"
#include "rtf/document.h"
#include "word/application.h"
#include "word/render.h"
#include "wordlink/modWordMerge.h"

namespace {

void Settle() {
    while (QCoreApplication::eventDispatcher()->processEvents(QEventLoop::AllEvents)) {
    }
}

// Start-up to the finish page of the one-design road, then the product set to the sheet.
std::unique_ptr<harness::Harness> ReadyToBuild(int across, int down) {
    auto h = std::make_unique<harness::Harness>();
    h->run(QStringLiteral("install\nstart\nclick frm01.cmdNext\nselect frm02.List1 0\nclick frm02.cmdNext\n"
                          "click frm03.opt(3)\nclick frm03.cmdNext\n"
                          "type frm06.rtf(1) \"Hyvää joulua\\r\\ntoivoo Orlix\"\nclick frm06.cmdNext\n"));
    gWizard.nCreateType = 3;
    gWizard.bReturnAddr = false;
    ProductRecord& p = gProduct;
    p.nLabelsAcross = static_cast<std::int16_t>(across);
    p.nLabelsDown = static_cast<std::int16_t>(down);
    if (across > 3) {
        // Labels that fill a 22-inch sheet, the largest the word processor takes.
        p.sngSheetWidth = p.sngSheetHeight = 22;
        p.sngLeftMargin = p.sngTopMargin = 0.1f;
        p.sngLabelWidth = 0.6f;
        p.sngHorzPitch = 0.7f;
        p.sngVertPitch = 21.5f / static_cast<float>(down);
        p.sngLabelHeight = p.sngVertPitch * 0.9f;
        p.sngInsetLeft = p.sngInsetRight = p.sngInsetTop = p.sngInsetBottom = 0;
    }
    return h;
}

// Label cells of the active document that hold the design's text.
int FilledLabels(const rtf::Paragraph& designFirst) {
    const word::Document* d = word::Application::running() ? word::Application::running()->active() : nullptr;
    if (!d) return 0;
    int n = 0;
    for (const rtf::Block& b : d->content().blocks)
        if (const auto* t = std::get_if<rtf::Table>(&b))
            for (std::size_t r = 0; r < t->rows.size(); r += 2)
                for (std::size_t c = 0; c < t->rows[r].cells.size(); c += 2) {
                    const auto& paras = t->rows[r].cells[c].paragraphs;
                    if (!paras.empty() && paras.front().runs == designFirst.runs) ++n;
                }
    return n;
}

// The floor: QTextDocument making and laying out the same table of labels, each label's cell
// holding the design's lines in its face and size, the gaps between them empty.
double FloorMs(const rtf::Document& design, int across, int down) {
    QElapsedTimer t;
    t.start();
    QTextDocument doc;
    doc.setPageSize(QSizeF(22 * 72, 22 * 72));
    QTextTableFormat format;
    format.setCellPadding(0);
    format.setCellSpacing(0);
    format.setBorder(0);
    QTextCursor cursor(&doc);
    QTextTable* table = cursor.insertTable(2 * down - 1, 2 * across - 1, format);
    QTextCharFormat face;
    QStringList lines;
    for (const rtf::Block& b : design.blocks)
        if (const auto* p = std::get_if<rtf::Paragraph>(&b)) {
            lines << QString::fromStdU16String(p->text());
            if (!p->runs.empty() && lines.size() == 1) {
                face.setFontFamilies({QString::fromStdU16String(p->runs.front().font)});
                face.setFontPointSize(p->runs.front().halfPoints / 2.0);
            }
        }
    for (int r = 0; r < 2 * down - 1; r += 2)
        for (int c = 0; c < 2 * across - 1; c += 2) {
            QTextCursor cell = table->cellAt(r, c).firstCursorPosition();
            for (int i = 0; i < lines.size(); ++i) {
                if (i > 0) cell.insertBlock();
                cell.insertText(lines[i], face);
            }
        }
    benchmark::DoNotOptimize(doc.pageCount());
    return static_cast<double>(t.nsecsElapsed()) / 1e6;
}

// The page renderer alone: the finished label table made in memory and laid out once.
double LayoutOnlyMs(const rtf::Document& design, int across, int down) {
    QElapsedTimer t;
    t.start();
    rtf::Document d;
    rtf::Table table;
    std::vector<rtf::Paragraph> text;
    for (const rtf::Block& b : design.blocks)
        if (const auto* p = std::get_if<rtf::Paragraph>(&b)) text.push_back(*p);
    for (int r = 0; r < 2 * down - 1; ++r) {
        rtf::Row row;
        row.height = -20;
        for (int c = 0; c < 2 * across - 1; ++c)
            row.cells.push_back(rtf::Cell{r % 2 == 0 && c % 2 == 0 ? text : std::vector<rtf::Paragraph>{rtf::Paragraph{}},
                                          (c + 1) * 360});
        table.rows.push_back(std::move(row));
    }
    d.page = rtf::PageSetup{31680, 31680, 144, 0, 144, 0};
    d.blocks.emplace_back(std::move(table));
    d.blocks.emplace_back(rtf::Paragraph{});
    const word::PageRenderer pages(std::move(d));
    benchmark::DoNotOptimize(pages.cells().size());
    return static_cast<double>(t.nsecsElapsed()) / 1e6;
}

void BM_BuildWholeSheet(benchmark::State& state) {
    const int across = static_cast<int>(state.range(0)), down = static_cast<int>(state.range(1));
    double buildMs = 0, floorMs = 0, layoutMs = 0;
    int filled = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto h = ReadyToBuild(across, down);
        QString top, main = gWizard.sLabelRtf, dataFile, details;
        const rtf::Document design = rtf::read(main.toStdString());
        QElapsedTimer t;
        t.start();
        state.ResumeTiming();
        const int built = BuildDocument(gProduct, top, main, dataFile, details);
        Settle();  // the window shows the result
        state.PauseTiming();
        buildMs += static_cast<double>(t.nsecsElapsed()) / 1e6;
        const rtf::Paragraph* first = design.blocks.empty() ? nullptr : std::get_if<rtf::Paragraph>(&design.blocks.front());
        filled = first ? FilledLabels(*first) : 0;
        if (built != 1 || filled != across * down) {
            const std::string why = QStringLiteral("the build filled %1 of %2 labels").arg(filled).arg(across * down).toStdString();
            state.SkipWithError(why.c_str());
            break;
        }
        floorMs += FloorMs(design, across, down);
        layoutMs += LayoutOnlyMs(design, across, down);
        h.reset();
        Settle();
        state.ResumeTiming();
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["labels"] = filled;
    state.counters["build_ms"] = buildMs / n;
    state.counters["floor_ms"] = floorMs / n;
    state.counters["layout_only_ms"] = layoutMs / n;
    state.counters["ratio_to_floor"] = floorMs > 0 ? buildMs / floorMs : 0;
}
BENCHMARK(BM_BuildWholeSheet)->Args({3, 10})->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_BuildWholeSheet)
    ->Args({31, 100})
    ->Args({31, 300})
    ->Args({31, 1000})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

}  // namespace
