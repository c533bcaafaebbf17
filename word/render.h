#pragma once
// The one page renderer: lays a document out into pages and paints them. The main window's
// page view, the print preview and printing all paint through it, so what the screen shows
// is what prints.
#include <QList>
#include <QPageLayout>
#include <QPointF>
#include <QRawFont>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <cstdint>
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
    // How many threads that is now; other work on the pages keeps to it too.
    static int workerThreads();

    // What a writer of its own (word/pdfwriter.cpp) needs: the fonts of the kept glyphs, and
    // each page's glyphs in the runs painting draws, where it draws them.
    const std::vector<QRawFont>& fonts() const { return fonts_; }
    // False when some text is painted from its layout again (underline, overline, strike-out).
    bool paintsKeptGlyphsOnly() const;
    class PageVisitor {
    public:
        virtual ~PageVisitor() = default;
        // The runs up to end() are clipped to the box, twips.
        virtual void clip(const QRectF& box) = 0;
        virtual void endClip() = 0;
        // Glyphs of fonts()[font] at their places on the page, twips.
        virtual void glyphs(std::uint32_t font, const QList<quint32>& glyphs, const QList<QPointF>& positions) = 0;
    };
    // Safe on any thread: it reads the kept layout alone.
    void visitPage(int index, PageVisitor& visitor) const;

private:
    struct Fragment;
    struct KeptRun;
    struct Page;
    struct LaidCell;
    class Layout;
    class CellPool;
    template <class OnRun>
    void forEachRun(const Page& page, const Fragment& f, QList<quint32>& indexes, QList<QPointF>& positions, OnRun onRun) const;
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

// The renderer's paper, borderless; a page wider than high is a turned page of the upright size.
QPageLayout pageLayoutOf(const PageRenderer& pages);
// Sets the printer to that layout, so that its pages print as laid out.
void setUpPrinter(QPrinter& printer, const PageRenderer& pages);

// Writes the document as PDF, one PDF page a page at the document's paper size.
bool printToPdf(const rtf::Document& doc, const QString& path);
bool printToPdf(const Document& doc, const QString& path);

}  // namespace word
