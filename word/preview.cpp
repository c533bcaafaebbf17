#include "word/preview.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScrollBar>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

#include "platform/desktop.h"
#include "platform/windows.h"
#include "word/application.h"
#include "word/mainwindow.h"

namespace word {

namespace {
constexpr int kGap = 16;              // pixels around and between pages
constexpr double kMaxPageHeight = 60000;  // pixels: keeps a strip of paper's scroll range in bounds
}  // namespace

PageView::PageView(Fit fit, QWidget* parent) : QAbstractScrollArea(parent), fit_(fit) {
    // scale() fits the paper's width to the viewport in both modes, so there is nothing to scroll
    // sideways.
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    viewport()->setAutoFillBackground(false);
    setFocusPolicy(Qt::StrongFocus);
}

PageView::~PageView() = default;

void PageView::setDocument(std::shared_ptr<const Document> doc) {
    // Laid out when next painted: a document that changes many times between two paints is
    // laid out once.
    shown_ = std::move(doc);
    // Another document's pages go at once, not at the next paint: a long document closed
    // would otherwise stay in memory, content and pages, beside what comes next. A frozen
    // view keeps what it shows.
    if (!frozen_ && laidOutFrom_ != shown_) {
        pages_.reset();
        laidOutFrom_.reset();
    }
    if (stale() && !frozen_) viewport()->update();
}

// Options are applied while painting and do not affect the layout, so a repaint is enough.
void PageView::setPaintOptions(const PaintOptions& options) {
    options_ = options;
    viewport()->update();
}

void PageView::setFrozen(bool frozen) {
    if (frozen == frozen_) return;
    frozen_ = frozen;
    // Freezing keeps the picture as it is; thawing repaints only when the document changed
    // meanwhile (as a document used and closed while the screen stood still leaves it as it was).
    if (!frozen_ && stale()) viewport()->update();
}

// The pointers tell apart two documents whose revision numbers happen to be equal; the revision
// tells of edits within one document. With nothing shown and nothing laid out the view is not
// stale.
bool PageView::stale() const { return shown_ != laidOutFrom_ || (shown_ && shown_->revision() != laidOut_); }

void PageView::layOut() {
    if (frozen_) return;
    if (!stale()) return;
    ++layouts_;
    laidOutFrom_ = shown_;
    if (!shown_) {
        pages_.reset();
        return;
    }
    laidOut_ = shown_->revision();
    // The old pages go first: a long document is never laid out twice over in memory.
    pages_.reset();
    // Shared with what else shows or prints this revision; laidOutFrom_ keeps the document.
    pages_ = shown_->pages();
}

const PageRenderer* PageView::pages() {
    layOut();
    return pages_.get();
}

int PageView::pageCount() {
    const PageRenderer* r = pages();
    return r ? r->pageCount() : 0;
}

double PageView::scale() {
    const PageRenderer* r = pages();
    if (!r) return 0;
    const QSizeF paper = r->pageSize();
    // Pixels per twip: a viewport 632 pixels wide leaves 600 between the gaps, and paper 12240
    // twips wide gives about 0.049. The floor of 1 keeps the scale positive in a viewport narrower
    // than the gaps.
    const double across = std::max(1, viewport()->width() - 2 * kGap) / paper.width();
    double s = across;
    if (fit_ == Fit::WholePage) s = std::min(across, std::max(1, viewport()->height() - 2 * kGap) / paper.height());
    // Paper 144 twips wide and 288000 high would come out 1.2 million pixels high at 600 pixels
    // across; the cap holds it to 60000.
    return std::min(s, kMaxPageHeight / paper.height());
}

double PageView::pageStep() {
    const PageRenderer* r = pages();
    return r ? r->pageSize().height() * scale() + kGap : 0;
}

QRectF PageView::pageRect(int index) {
    const PageRenderer* r = pages();
    if (!r) return {};
    const QSizeF size = r->pageSize() * scale();
    const double x = std::max<double>(kGap, (viewport()->width() - size.width()) / 2);
    // Page 0 starts one gap below the top of the content; the scroll value shifts every page up by
    // the same amount.
    const double y = kGap + index * pageStep() - verticalScrollBar()->value();
    return QRectF(QPointF(x, y), size);
}

void PageView::updateScrollRange() {
    const int n = pageCount();
    // Noted after pageCount(), which may itself lay out and raise layouts_; noted earlier, the
    // next paint would set the range again for nothing.
    ranged_ = layouts_;
    const double total = n * pageStep() + kGap;
    QScrollBar* bar = verticalScrollBar();
    // Three whole pages of 600 pixels in a viewport 632 high: the total is 3 * 616 + 16 = 1864 and
    // the range ends at 1232, just where showPage(2) scrolls. The upper bound keeps the value
    // within an int.
    bar->setRange(0, static_cast<int>(std::clamp(total - viewport()->height(), 0.0, 2e9)));
    bar->setPageStep(std::max(1, viewport()->height()));
    bar->setSingleStep(std::max(1, viewport()->height() / 10));
    // A turn of the wheel (three steps) moves one whole page on.
    if (fit_ == Fit::WholePage) bar->setSingleStep(std::max(1, static_cast<int>(pageStep() / 3)));
    // Sent even if the page is the same, for the count may have changed.
    emit pageChanged(currentPage(), n);
}

int PageView::currentPage() {
    const int n = pageCount();
    if (n == 0) return 0;
    const double step = pageStep();
    // Half a step is added to round to the nearest page: with a step of 616, a value of 307 is
    // still page 0 and 308 is page 1.
    const int i = step > 0 ? static_cast<int>((verticalScrollBar()->value() + step / 2) / step) : 0;
    return std::clamp(i, 0, n - 1);
}

void PageView::showPage(int index) {
    const int n = pageCount();
    if (n == 0) return;
    // Callers may pass one page too few or too many, as the previous and next buttons do at either
    // end.
    index = std::clamp(index, 0, n - 1);
    verticalScrollBar()->setValue(static_cast<int>(index * pageStep()));
}

void PageView::paintEvent(QPaintEvent* e) {
    if (!frozen_) {
        layOut();
        // The range must fit the new layout before anything is painted, since pageRect() reads the
        // scroll bar's value.
        if (ranged_ != layouts_) updateScrollRange();
    }
    QPainter p(viewport());
    p.fillRect(e->rect(), QColor(128, 128, 128));
    // While frozen the pages are painted as they were laid out as long as their document has
    // not changed since; after a change they show blank, for what they held is gone.
    const bool current = laidOutFrom_ && laidOutFrom_->revision() == laidOut_;
    // Taken straight from pages_, which while frozen may belong to an earlier document than
    // shown_.
    const PageRenderer* r = pages_.get();
    if (!r) return;
    p.setRenderHint(QPainter::Antialiasing);
    const double step = pageStep();
    if (step <= 0) return;
    // The first page that can reach the painted area. With a step of 616, a scroll value of 700
    // and an area from the viewport's top, 684 / 616 gives page 1, whose top lies at -68. A page's
    // gap counts with it, so its shadow is redrawn too.
    const int first = std::max(0, static_cast<int>((verticalScrollBar()->value() + e->rect().top() - kGap) / step));
    for (int i = first; i < r->pageCount(); ++i) {
        const QRectF page = pageRect(i);
        if (page.top() > e->rect().bottom()) break;
        p.fillRect(page.translated(3, 3), QColor(64, 64, 64));
        if (!current) {
            p.fillRect(page, Qt::white);
            continue;
        }
        p.save();
        // Limits the renderer to the part being repainted; without the restore below, this clip
        // would cut off the next page's shadow and ground.
        p.setClipRect(page.intersected(QRectF(e->rect())));
        r->paintPage(p, i, page, options_);
        p.restore();
    }
}

void PageView::resizeEvent(QResizeEvent* e) {
    QAbstractScrollArea::resizeEvent(e);
    // The same page stays at the top when the width (and with it the scale) changes.
    const int page = currentPage();
    updateScrollRange();
    showPage(page);
}

void PageView::scrollContentsBy(int, int) {
    // The whole viewport is repainted at the new scroll value; no pixels are shifted.
    viewport()->update();
    emit pageChanged(currentPage(), pageCount());
}

PrintPreview::PrintPreview(std::shared_ptr<const Document> doc, QWidget* parentWindow, platform::HWND owner)
    : QWidget(parentWindow, Qt::Window), name_(doc->name) {
    // Closing must not delete the window: dismiss() does that through deleteLater().
    setAttribute(Qt::WA_DeleteOnClose, false);
    auto* close = new QPushButton(QStringLiteral("Sulje"), this);
    auto* print = new QPushButton(QStringLiteral("Tulosta..."), this);
    auto* previous = new QPushButton(QStringLiteral("Edellinen sivu"), this);
    auto* next = new QPushButton(QStringLiteral("Seuraava sivu"), this);
    pageLabel_ = new QLabel(this);
    view_ = new PageView(PageView::Fit::WholePage, this);

    auto* bar = new QHBoxLayout;
    bar->addWidget(close);
    bar->addWidget(print);
    bar->addSpacing(12);
    bar->addWidget(previous);
    bar->addWidget(next);
    bar->addWidget(pageLabel_);
    bar->addStretch();
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addLayout(bar);
    layout->addWidget(view_, 1);

    connect(close, &QPushButton::clicked, this, [this] { requestEnd(); });
    // The document is looked up at the click, not captured, so what is printed is what the
    // application is previewing at that moment.
    connect(print, &QPushButton::clicked, this, [this] {
        if (Application* app = Application::running())
            if (Document* d = app->previewed()) printWithDialog(this, app->shared(d));
    });
    connect(previous, &QPushButton::clicked, this, [this] { view_->showPage(view_->currentPage() - 1); });
    connect(next, &QPushButton::clicked, this, [this] { view_->showPage(view_->currentPage() + 1); });
    connect(view_, &PageView::pageChanged, this, &PrintPreview::updatePageLabel);

    // Built before the next line moves doc away, after which its name could not be read here.
    const QString title = kProgramName + QStringLiteral(" - ") + doc->name + QStringLiteral(" (Esikatselu)");
    view_->setDocument(std::move(doc));
    resize(parentWindow ? parentWindow->size().expandedTo(QSize(640, 600)) : QSize(760, 860));

    setWindowTitle(title);
    platform::WindowManager& wm = platform::Desktop::get().windows();
    handle_ = wm.create(windowClass(), title, this, 0, false, owner);
    wm.showWindow(handle_, platform::SW_SHOWNORMAL);
    wm.setForeground(handle_);
    view_->setFocus();
    // Fills the label at once, laying the document out if need be, without waiting for the first
    // paint.
    updatePageLabel(view_->currentPage(), view_->pageCount());
}

PrintPreview::~PrintPreview() {
    // The desktop may be gone before this window; get() is called only while it exists.
    if (handle_ && platform::Desktop::exists()) platform::Desktop::get().windows().destroy(handle_);
}

void PrintPreview::showDocument(std::shared_ptr<const Document> doc) { view_->setDocument(std::move(doc)); }

void PrintPreview::setFrozen(bool frozen) { view_->setFrozen(frozen); }

void PrintPreview::dismiss() {
    // Cleared first, so that the destructor, which runs later, does not destroy the same handle
    // again.
    const platform::HWND h = std::exchange(handle_, 0);
    // Hidden now but deleted only from the event loop, so a handler of this window still running
    // is not left without its object.
    hide();
    if (h && platform::Desktop::exists()) platform::Desktop::get().windows().destroy(h);
    deleteLater();
}

void PrintPreview::updatePageLabel(int index, int count) {
    // The index counts from 0 and the label from 1: index 0 of 3 reads "Sivu 1 / 3". With no pages
    // the label is empty.
    pageLabel_->setText(count ? QStringLiteral("Sivu %1 / %2").arg(index + 1).arg(count) : QString());
}

void PrintPreview::requestEnd() {
    platform::RaiseApplicationEvent([] {
        if (Application* app = Application::running()) app->endPrintPreview();
    });
}

void PrintPreview::keyPressEvent(QKeyEvent* e) {
    if (e->key() == Qt::Key_Escape) {
        requestEnd();
        return;
    }
    QWidget::keyPressEvent(e);
}

void PrintPreview::closeEvent(QCloseEvent* e) {
    // The window goes when the preview ends, which the word processor decides.
    e->ignore();
    requestEnd();
}

void showPrintPreview(Application& app) { app.startPrintPreview(); }
void closePrintPreview(Application& app) { app.endPrintPreview(); }

}  // namespace word
