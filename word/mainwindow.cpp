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
    for (QAction* a : {saveAs_, print_, preview_, close_}) a->setEnabled(doc != nullptr);
    view_->setDocument(std::move(doc));
}

bool MainWindow::event(QEvent* e) {
    // The view, menus and tool bar are made when the window first shows, not when it is created.
    if (e->type() == QEvent::Show) build();
    return QMainWindow::event(e);
}

void MainWindow::closeEvent(QCloseEvent* e) {
    // The window goes when the word processor ends, which quit() decides.
    e->ignore();
    platform::RaiseApplicationEvent([] { Application::quit(); });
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
        if (path.isEmpty()) return;
        if (!saveDocumentAs(*doc, path))
            platform::Desktop::get().messageBox(
                QStringLiteral("Tiedostoa %1 ei voi tallentaa.").arg(QDir::toNativeSeparators(path)),
                platform::MB_ICONEXCLAMATION, kProgramName);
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
        if (Application* app = Application::running()) app->closeActive();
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
    auto layOut = [&] { return std::make_unique<PageRenderer>(std::shared_ptr<const rtf::Document>(doc, &doc->content())); };
    std::unique_ptr<PageRenderer> pages = layOut();
    const std::uint64_t revision = doc->revision();
    QPrinter printer(QPrinter::HighResolution);
    printer.setDocName(doc->name);
    setUpPrinter(printer, *pages);
    QPrintDialog dialog(&printer, parent);
    dialog.setWindowTitle(QStringLiteral("Tulosta"));
    dialog.setMinMax(1, pages->pageCount());
    if (dialog.exec() != QDialog::Accepted) return false;
    // The document may have changed while the dialog waited: what prints is what it is now.
    if (doc->revision() != revision) pages = layOut();
    // The dialog may have chosen another printer; the paper stays the document's.
    setUpPrinter(printer, *pages);
    return pages->print(printer);
}

}  // namespace word
