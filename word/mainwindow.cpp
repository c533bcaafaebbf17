#include "word/mainwindow.h"

#include <QAction>
#include <QCloseEvent>
#include <QDir>
#include <QFileInfo>
#include <QMenuBar>
#include <QPrintDialog>
#include <QPrinter>
#include <QToolBar>

#include "platform/desktop.h"
#include "word/application.h"
#include "word/preview.h"
#include "word/render.h"

namespace word {

MainWindow::MainWindow() { resize(760, 860); }

void MainWindow::build() {
    // Both the Show event and pageView() come here, and the window can be shown more than once;
    // without this test the menu and tool bar would double.
    if (view_) return;
    view_ = new PageView(PageView::Fit::Width, this);
    // Word shows a table's cell outlines on the screen; they do not print.
    view_->setPaintOptions(PaintOptions{.gridlines = true});
    setCentralWidget(view_);

    saveAs_ = new QAction(QStringLiteral("Tallenna nimellä..."), this);
    print_ = new QAction(QStringLiteral("Tulosta..."), this);
    preview_ = new QAction(QStringLiteral("Esikatselu"), this);
    close_ = new QAction(QStringLiteral("Sulje"), this);
    saveAs_->setShortcut(QKeySequence(Qt::Key_F12));
    print_->setShortcut(QKeySequence::Print);
    preview_->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_F2));
    close_->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_W));
    connect(saveAs_, &QAction::triggered, this, [this] { saveAs(); });
    connect(print_, &QAction::triggered, this, [this] { print(); });
    connect(preview_, &QAction::triggered, this, [this] { printPreview(); });
    connect(close_, &QAction::triggered, this, [this] { closeDocument(); });

    QMenu* file = menuBar()->addMenu(QStringLiteral("&Tiedosto"));
    file->addAction(saveAs_);
    file->addSeparator();
    file->addAction(preview_);
    file->addAction(print_);
    file->addSeparator();
    file->addAction(close_);
    QToolBar* tools = addToolBar(QStringLiteral("Vakio"));
    tools->setMovable(false);
    tools->addAction(saveAs_);
    tools->addAction(print_);
    tools->addAction(preview_);
    tools->addAction(close_);

    // view_ is set by now, so this call passes the waiting document on to the view instead of
    // storing it again. The move leaves shown_ empty, so the window itself no longer keeps that
    // document alive.
    showDocument(std::move(shown_));
    view_->setFrozen(frozen_);
}

PageView* MainWindow::pageView() {
    build();
    return view_;
}

void MainWindow::setFrozen(bool frozen) {
    frozen_ = frozen;
    if (view_) view_->setFrozen(frozen);
}

void MainWindow::showDocument(std::shared_ptr<const Document> doc) {
    if (!view_) {
        shown_ = std::move(doc);
        return;
    }
    // With no document open the commands are disabled. This has to come before the move below,
    // which empties doc.
    for (QAction* a : {saveAs_, print_, preview_, close_}) a->setEnabled(doc != nullptr);
    view_->setDocument(std::move(doc));
}

bool MainWindow::event(QEvent* e) {
    // The view, menus and tool bar are made when the window first shows, not when it is created.
    if (e->type() == QEvent::Show) build();
    return QMainWindow::event(e);
}

namespace {

void cannotSave(const QString& path) {
    platform::Desktop::get().messageBox(QStringLiteral("Tiedostoa %1 ei voi tallentaa.").arg(QDir::toNativeSeparators(path)),
                                        platform::MB_ICONEXCLAMATION, kProgramName);
}

// As the user closes a document with changes not saved: Yes saves it, No lets it go, Cancel
// keeps it open. False when it stays open (Cancel, or a save that did not happen).
bool offerToSave(const std::shared_ptr<Document>& doc) {
    if (!doc->modified) return true;
    platform::Desktop& desktop = platform::Desktop::get();
    const int answer = desktop.messageBox(QStringLiteral("Haluatko tallentaa asiakirjaan %1 tehdyt muutokset?").arg(doc->name),
                                          platform::MB_YESNOCANCEL | platform::MB_ICONEXCLAMATION, kProgramName);
    if (answer == platform::IDNO) return true;
    if (answer != platform::IDYES) return false;
    const QString path = doc->path.isEmpty() ? askSaveAsFile(*doc) : doc->path;
    if (path.isEmpty()) return false;
    if (saveDocumentAs(*doc, path)) return true;
    cannotSave(path);
    return false;
}

}  // namespace

void MainWindow::closeEvent(QCloseEvent* e) {
    // The window goes when the word processor ends, which quit() decides.
    e->ignore();
    platform::RaiseApplicationEvent([] {
        // Each document with unsaved changes is offered for saving first, the active one first.
        for (;;) {
            Application* app = Application::running();
            if (!app) return;
            std::shared_ptr<Document> unsaved = app->active() && app->active()->modified ? app->shared(app->active()) : nullptr;
            for (const auto& d : app->documents())
                if (!unsaved && d->modified) unsaved = d;
            if (!unsaved) break;
            if (!offerToSave(unsaved)) return;
            // Let go unsaved: it goes now, so that it is not offered again.
            if (unsaved->modified && Application::running()) Application::running()->close(unsaved.get());
        }
        Application::quit();
    });
}

QAction* MainWindow::action(Command command) {
    build();
    switch (command) {
    case Command::SaveAs: return saveAs_;
    case Command::Print: return print_;
    case Command::Preview: return preview_;
    case Command::Close: return close_;
    }
    return nullptr;
}

void MainWindow::saveAs() {
    platform::RaiseApplicationEvent([] {
        Application* app = Application::running();
        // Held while the dialog waits: the document may be closed meanwhile.
        const std::shared_ptr<Document> doc = app ? app->shared(app->active()) : nullptr;
        if (!doc) return;
        const QString path = askSaveAsFile(*doc);
        if (!path.isEmpty() && !saveDocumentAs(*doc, path)) cannotSave(path);
    });
}

void MainWindow::print() {
    platform::RaiseApplicationEvent([this] {
        Application* app = Application::running();
        if (Document* doc = app ? app->active() : nullptr) printWithDialog(this, app->shared(doc));
    });
}

void MainWindow::printPreview() {
    platform::RaiseApplicationEvent([] {
        if (Application* app = Application::running()) app->startPrintPreview();
    });
}

void MainWindow::closeDocument() {
    platform::RaiseApplicationEvent([] {
        Application* app = Application::running();
        const std::shared_ptr<Document> doc = app ? app->shared(app->active()) : nullptr;
        if (doc && offerToSave(doc) && Application::running()) Application::running()->close(doc.get());
    });
}

QString askSaveAsFile(const Document& doc) {
    Application* app = Application::running();
    QString folder = QFileInfo(doc.path).absolutePath();
    QString name = doc.path.isEmpty() ? doc.name + QStringLiteral(".doc") : QFileInfo(doc.path).fileName();
    if (doc.path.isEmpty()) folder = app ? app->settings().documentFolder : QString();
    platform::Desktop& desktop = platform::Desktop::get();
    platform::Desktop::SaveAsRequest request{name, QStringLiteral("Word-asiakirja (*.doc)|*.doc|RTF-asiakirja (*.rtf)|*.rtf"),
                                             folder, app ? app->window() : 0};
    request.appendFilterExtension = true;
    for (;;) {
        const QString path = desktop.saveAsDialog(request);
        if (path.isEmpty() || !QFileInfo::exists(path)) return path;
        // The dialog does not ask before an existing file; Word does, and No asks for another name.
        const int answer = desktop.messageBox(
            QStringLiteral("Tiedosto %1 on jo olemassa. Haluatko korvata sen?").arg(QDir::toNativeSeparators(path)),
            platform::MB_YESNOCANCEL | platform::MB_ICONEXCLAMATION, kProgramName);
        if (answer == platform::IDYES) return path;
        if (answer != platform::IDNO) return QString();
        request.fileName = QFileInfo(path).fileName();
        request.folder = QFileInfo(path).absolutePath();
    }
}

bool printWithDialog(QWidget* parent, std::shared_ptr<const Document> doc) {
    if (!doc || platform::Desktop::get().isScripted()) return false;
    std::shared_ptr<const PageRenderer> pages = doc->pages();
    const std::uint64_t revision = doc->revision();
    QPrinter printer(QPrinter::HighResolution);
    printer.setDocName(doc->name);
    setUpPrinter(printer, *pages);
    QPrintDialog dialog(&printer, parent);
    dialog.setWindowTitle(QStringLiteral("Tulosta"));
    dialog.setMinMax(1, pages->pageCount());
    if (dialog.exec() != QDialog::Accepted) return false;
    // The document may have changed while the dialog waited: what prints is what it is now.
    if (doc->revision() != revision) pages = doc->pages();
    // The dialog may have chosen another printer; the paper stays the document's.
    setUpPrinter(printer, *pages);
    return pages->print(printer);
}

}  // namespace word
