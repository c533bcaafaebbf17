#pragma once
// The word processor's main window: the active document page by page, and its commands.
#include <QMainWindow>
#include <QString>
#include <memory>

class QAction;

namespace word {

class Document;
class PageView;

class MainWindow : public QMainWindow {
    Q_OBJECT
public:
    // What its menu and tool bar offer the user.
    enum class Command { SaveAs, Print, Preview, Close };

    MainWindow();
    // The menu's action for a command, as the user's click or key triggers it.
    QAction* action(Command command);
    // Shows the document (null: none open).
    void showDocument(std::shared_ptr<const Document> doc);
    PageView* pageView();
    // The view keeps what it showed (the word processor's screen updating is off).
    void setFrozen(bool frozen);

protected:
    bool event(QEvent* e) override;
    void closeEvent(QCloseEvent* e) override;

private:
    // The page view, menus and tool bar are made when the window is first shown on a screen
    // or first needed: until then the window is only its frame, title and size.
    void build();
    void saveAs();
    void print();
    void printPreview();
    void closeDocument();

    PageView* view_ = nullptr;
    QAction* saveAs_ = nullptr;
    QAction* print_ = nullptr;
    QAction* preview_ = nullptr;
    QAction* close_ = nullptr;
    std::shared_ptr<const Document> shown_;  // for the view, until it is made
    bool frozen_ = false;
};

// The user's answers. The file to save the document as, asked through the desktop's Save As
// dialog ("" when the user cancels); RTF whatever the extension.
QString askSaveAsFile(const Document& doc);
// Prints the document on a printer the user picks; false when nothing was printed.
bool printWithDialog(QWidget* parent, std::shared_ptr<const Document> doc);

}  // namespace word
