#pragma once
// The page view (pages one under the other, as the renderer paints them) and the print
// preview window that shows the active document's pages until the user closes it.
#include <QAbstractScrollArea>
#include <QWidget>
#include <memory>
#include <optional>

#include "platform/types.h"
#include "rtf/document.h"
#include "word/render.h"

class QLabel;

namespace word {

class Application;
struct Document;

class PageView : public QAbstractScrollArea {
    Q_OBJECT
public:
    enum class Fit { Width, WholePage };
    explicit PageView(Fit fit, QWidget* parent = nullptr);
    ~PageView() override;

    // Shows a copy of the document (null: nothing); laid out when it is next painted.
    void setDocument(const rtf::Document* doc);
    void setPaintOptions(const PaintOptions& options);

    // The renderer of what is shown, laid out now if need be; null when nothing is shown.
    const PageRenderer* pages();
    int pageCount();
    // The page at the top of the view, from 0; scrolling to one.
    int currentPage();
    void showPage(int index);
    // Device pixels per twip at the view's present size.
    double scale();

signals:
    void pageChanged(int index, int count);

protected:
    void paintEvent(QPaintEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void scrollContentsBy(int dx, int dy) override;

private:
    void layOut();
    void updateScrollRange();
    QRectF pageRect(int index);  // in the viewport's coordinates
    double pageStep();           // one page and the gap below it, in pixels

    Fit fit_;
    PaintOptions options_;
    std::optional<rtf::Document> shown_;
    std::unique_ptr<PageRenderer> pages_;
    bool dirty_ = false;
};

class PrintPreview : public QWidget {
    Q_OBJECT
public:
    // Opens the window on the document's pages and registers it, in front, above `owner`.
    PrintPreview(const Document& doc, QWidget* parentWindow, platform::HWND owner);
    ~PrintPreview() override;

    platform::HWND handle() const { return handle_; }
    void showDocument(const Document& doc);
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
