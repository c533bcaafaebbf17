#pragma once
// The page view (pages one under the other, as the renderer paints them) and the print
// preview window that shows the active document's pages until the user closes it.
#include <QAbstractScrollArea>
#include <QWidget>
#include <cstdint>
#include <memory>
#include <optional>

#include "platform/types.h"
#include "rtf/document.h"
#include "word/render.h"

class QLabel;

namespace word {

class Application;
class Document;

class PageView : public QAbstractScrollArea {
    Q_OBJECT
public:
    enum class Fit { Width, WholePage };
    explicit PageView(Fit fit, QWidget* parent = nullptr);
    ~PageView() override;

    // Shows the document (null: nothing), read in place and never copied; its pages are laid
    // out again when the view next paints after a change (a change of revision).
    void setDocument(std::shared_ptr<const Document> doc);
    void setPaintOptions(const PaintOptions& options);
    // While frozen the view keeps the pages it had and does not lay the document out again,
    // though it may change meanwhile (the word processor's screen updating is off).
    void setFrozen(bool frozen);

    // The renderer of what is shown, laid out now if need be (not while frozen: then only its
    // page count and sizes stand); null when nothing is shown.
    const PageRenderer* pages();
    int pageCount();
    // The page at the top of the view, from 0; scrolling to one.
    int currentPage();
    void showPage(int index);
    // Device pixels per twip at the view's present size.
    double scale();
    // How many times it has laid a document out.
    int layouts() const { return layouts_; }

signals:
    void pageChanged(int index, int count);

protected:
    void paintEvent(QPaintEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void scrollContentsBy(int dx, int dy) override;
    // The page looks the same with or without the focus: gaining or losing it repaints nothing.
    void focusInEvent(QFocusEvent*) override {}
    void focusOutEvent(QFocusEvent*) override {}

private:
    void layOut();
    // The document shown is not the one, or not the revision, the pages were laid out from.
    bool stale() const;
    void updateScrollRange();
    QRectF pageRect(int index);  // in the viewport's coordinates
    double pageStep();           // one page and the gap below it, in pixels

    Fit fit_;
    PaintOptions options_;
    std::shared_ptr<const Document> shown_;
    std::shared_ptr<const PageRenderer> pages_;
    std::shared_ptr<const Document> laidOutFrom_;  // the document and revision pages_ is of
    std::uint64_t laidOut_ = 0;
    int layouts_ = 0;  // layouts made, and the one the scroll range was set for
    int ranged_ = 0;
    bool frozen_ = false;
};

class PrintPreview : public QWidget {
    Q_OBJECT
public:
    // Opens the window on the document's pages and registers it, in front, above `owner`.
    PrintPreview(std::shared_ptr<const Document> doc, QWidget* parentWindow, platform::HWND owner);
    ~PrintPreview() override;

    platform::HWND handle() const { return handle_; }
    void showDocument(std::shared_ptr<const Document> doc);
    void setFrozen(bool frozen);
    // Unregisters the window and lets it go.
    void dismiss();

    static QString windowClass() { return QStringLiteral("OrlixPreview"); }

protected:
    void keyPressEvent(QKeyEvent* e) override;
    void closeEvent(QCloseEvent* e) override;

private:
    void requestEnd();
    void updatePageLabel(int index, int count);

    PageView* view_;
    QLabel* pageLabel_;
    QString name_;
    platform::HWND handle_ = 0;
};

// Print preview of the active document, as the word processor's command turns it on and off;
// the same as Application::startPrintPreview() and endPrintPreview().
void showPrintPreview(Application& app);
void closePrintPreview(Application& app);

}  // namespace word
