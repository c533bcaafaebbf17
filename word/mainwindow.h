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
    MainWindow();
    // Shows the document (null: none open).
    void showDocument(std::shared_ptr<const Document> doc);
    PageView* pageView() const { return view_; }

protected:
    void changeEvent(QEvent* e) override;
    void closeEvent(QCloseEvent* e) override;

private:
    void saveAs();
    void print();
    void printPreview();
    void closeDocument();

    PageView* view_;
    QAction* saveAs_;
    QAction* print_;
    QAction* preview_;
    QAction* close_;
};

// The user's answers, behind functions of their own so that scripts can give them instead.
// The file to save the document as ("" when the user cancels); RTF whatever the extension.
QString askSaveAsFile(QWidget* parent, const Document& doc);
// Prints the document on a printer the user picks; false when nothing was printed.
bool printWithDialog(QWidget* parent, std::shared_ptr<const Document> doc);

}  // namespace word
