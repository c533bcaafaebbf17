// The live program as a person starts it, as a whole process: the live desktop, the user's
// registry, the word processor started beside the wizard, until it is idle as the person
// meets it: start-up over, nothing pending, the welcome page in front of the word processor's
// shown window. Then it ends, with status 0 when it got there.
#include <QAbstractEventDispatcher>
#include <QApplication>
#include <cstdio>
#include <cstdlib>

#include "app/program.h"
#include "frame/globals.h"
#include "platform/controls/form.h"
#include "platform/desktop.h"
#include "platform/windows.h"
#include "word/application.h"

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    InstallLiveDesktop(QStringLiteral(ORLIX_PROGRAM_DIR "/orlix-wizard"));
    StartWizard();
    while (QCoreApplication::eventDispatcher()->processEvents(QEventLoop::AllEvents)) {
    }
    platform::Desktop& desktop = platform::Desktop::get();
    const word::Application* word = word::Application::running();
    const vb::Form* welcome = vb::Forms::find(QStringLiteral("frm01"));
    const bool idle = !desktop.ended() && word && word->windowOpen() && word->windowWidget()->isVisible() && welcome &&
                      desktop.windows().foreground() == welcome->hWnd() && !gWizard.sDocFolder.isEmpty();
    // Measured to idle: what the end of the process takes is not the person's wait.
    std::fflush(nullptr);
    std::_Exit(idle ? 0 : 1);
}
