// The live program after the wizard has ended, on Qt's offscreen platform with its real event
// loop: the user presses the word processor's buttons, saves through its real dialog, closes
// the document and the window, and the program has nothing left to show.
#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QWindow>

#include "app/program.h"
#include "platform/desktop.h"
#include "platform/live_desktop.h"
#include "platform/windows.h"
#include "tests/live/live_home.h"
#include "word/application.h"
#include "word/mainwindow.h"

namespace {

using live::RunUntil;

// Clicks the tool bar's button for the command with the mouse.
bool Press(word::MainWindow& window, word::MainWindow::Command command) {
    QAction* action = window.action(command);
    for (QToolButton* b : window.findChildren<QToolButton*>())
        if (b->defaultAction() == action && b->isVisible()) {
            QTest::mouseClick(b, Qt::LeftButton);
            return true;
        }
    return false;
}

TEST(LiveAfterTheEnd, TheWordProcessorsButtonsWorkAndClosingItEndsTheProgram) {
    live::LiveHome home;
    InstallLiveDesktop(QStringLiteral(ORLIX_PROGRAM_DIR "/orlix-wizard"));
    platform::Desktop& desktop = platform::Desktop::get();
    StartWizard();

    // The user cancels on the welcome page: the wizard ends, the word processor stays.
    ASSERT_TRUE(live::ClickButton(live::PageInFront(), "cmdCancel"));
    ASSERT_TRUE(RunUntil([&] { return desktop.ended(); }));
    word::Application* app = word::Application::running();
    ASSERT_NE(app, nullptr);
    auto* window = qobject_cast<word::MainWindow*>(app->windowWidget());
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(ProgramInUse());

    // Esikatselu, and the preview's own Sulje.
    ASSERT_TRUE(Press(*window, word::MainWindow::Command::Preview));
    ASSERT_TRUE(RunUntil([&] { return app->inPrintPreview(); }));
    QWidget* preview = desktop.windows().widgetOf(app->previewWindow());
    ASSERT_NE(preview, nullptr);
    QPushButton* close = nullptr;
    for (QPushButton* b : preview->findChildren<QPushButton*>())
        if (b->text() == QLatin1String("Sulje")) close = b;
    ASSERT_NE(close, nullptr);
    QTest::mouseClick(close, Qt::LeftButton);
    ASSERT_TRUE(RunUntil([&] { return !app->inPrintPreview(); }));

    // Tallenna nimellä, answered in the dialog as the user types a name without an extension.
    const QString folder = home.path("home");
    bool answered = false;
    QTimer dialogWatch;
    QObject::connect(&dialogWatch, &QTimer::timeout, [&] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        if (!dialog || answered) return;
        answered = true;
        dialog->setDirectory(folder);
        auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        if (!name) return;
        name->selectAll();
        QTest::keyClicks(name, QStringLiteral("tarrat"));
        QTest::keyClick(name, Qt::Key_Return);
    });
    dialogWatch.start(20);
    ASSERT_TRUE(Press(*window, word::MainWindow::Command::SaveAs));
    dialogWatch.stop();
    EXPECT_TRUE(answered);
    EXPECT_TRUE(QFileInfo(folder + "/tarrat.doc").isFile());
    EXPECT_EQ(desktop.windows().title(app->window()), "Orlix Word - tarrat.doc");

    // Sulje closes the saved document; the close box closes the window, and with it the program.
    ASSERT_TRUE(Press(*window, word::MainWindow::Command::Close));
    EXPECT_TRUE(app->documents().empty());
    window->windowHandle()->close();
    ASSERT_TRUE(RunUntil([&] { return word::Application::running() == nullptr; }));
    EXPECT_FALSE(ProgramInUse());

    live::EndLiveProgram();
}

}  // namespace
