#pragma once
// The one page renderer: lays a document out into pages and paints them. The main window's
// page view, the print preview and printing all paint through it, so what the screen shows
// is what prints.
#include <QRawFont>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <memory>
#include <vector>

#include "rtf/document.h"

class QPainter;
class QPrinter;

namespace word {

class Document;

struct PaintOptions {
    bool gridlines = false;  // the table's non-printing cell outlines, for the screen only
};

class PageRenderer {
public:
    // Layout stops at this many pages; the rest of such a document is not shown.
    static constexpr int kMaxPages = 10000;

    // Lays the document out at once and paints from it in place, never from a copy: the
    // document must stay as it is while the renderer is used. The shared one is kept alive by
    // the renderer; one passed by reference by its caller; a temporary is taken over.
    explicit PageRenderer(std::shared_ptr<const rtf::Document> doc);
    explicit PageRenderer(const rtf::Document& doc);
    explicit PageRenderer(rtf::Document&& doc);
    ~PageRenderer();
    PageRenderer(const PageRenderer&) = delete;
    PageRenderer& operator=(const PageRenderer&) = delete;

    int pageCount() const;  // at least 1
    QSizeF pageSize() const;  // twips, after sizes that cannot be printed are brought into range
    QRectF bodyRect() const;  // the page inside its margins, twips
    bool truncated() const { return truncated_; }

    // Where a table cell landed: the page and its rectangle on that page, in twips.
    struct CellBox {
        int page;
        int table;  // counted over the document's tables from 0
        int row;
        int column;
        QRectF rect;
    };
    const std::vector<CellBox>& cells() const { return cells_; }

    // Paints page `index` (from 0) so that the page fills `target`, in the painter's coordinates.
    void paintPage(QPainter& painter, int index, const QRectF& target, const PaintOptions& options = {}) const;

    // Prints every page on a printer set up by the caller (page size, resolution).
    bool print(QPrinter& printer) const;

    // How many threads lay out the table cells of a long document: 0 (the default) as many as
    // the machine has cores, at most 8; 1 the calling thread alone. The pages are the same
    // either way.
    static void setLayoutThreads(int threads);

private:
    struct Fragment;
    struct KeptRun;
    struct Page;
    struct LaidCell;
    class Layout;
    class CellPool;
    void paintRuns(QPainter& painter, const Page& page, const Fragment& f) const;
    void paintLaidOutAgain(QPainter& painter, const Fragment& f) const;
    std::shared_ptr<const rtf::Document> doc_;
    std::vector<Page> pages_;
    std::vector<CellBox> cells_;
    std::vector<QRawFont> fonts_;  // the fonts of the kept glyph runs
    QSizeF paper_;
    QRectF body_;
    bool truncated_ = false;
};

// Sets the printer to the renderer's paper, borderless, so that its pages print as laid out.
void setUpPrinter(QPrinter& printer, const PageRenderer& pages);

// Writes the document as PDF, one PDF page a page at the document's paper size.
bool printToPdf(const rtf::Document& doc, const QString& path);
bool printToPdf(const Document& doc, const QString& path);

}  // namespace word
