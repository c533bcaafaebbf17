/*
 * Prepares the desktop and runs the wizard on it, as often as it is started within one process.
 * InstallLiveDesktop has to come first, because the other functions work on the installed desktop.
 * StartWizard clears what the previous run left, sets the end handler and loads the main form;
 * StartAgain chooses between such a fresh run and the window of the running one. ProgramInUse
 * combines the run's state with the visible windows, so the process can outlive a run.
 */
#include "app/program.h"

#include <QApplication>
#include <QWidget>
#include <algorithm>

#include "app/frmMain.h"
#include "catalogue/frm02.h"
#include "catalogue/frm03.h"
#include "catalogue/modBinFile.h"
#include "datasource/frm04.h"
#include "datasource/frm05.h"
#include "datasource/frm08.h"
#include "datasource/frm09.h"
#include "design/frm06.h"
#include "design/frm07.h"
#include "design/frm10.h"
#include "design/frm12.h"
#include "frame/frm01.h"
#include "frame/globals.h"
#include "frame/modWizard.h"
#include "platform/lazy_icons.h"
#include "platform/live_desktop.h"
#include "platform/windows.h"
#include "word/application.h"
#include "wordlink/modWord.h"

namespace {

// The program's application window, which bears its title: one for each run.
const QString kAppWindowClass = QStringLiteral("ThunderRTMain");

// Used at the start and the end of a run, and does nothing if there is no such window. The loop
// ends because each window destroyed is no longer found.
void DestroyAppWindow() {
    platform::WindowManager& wm = platform::Desktop::get().windows();
    while (platform::HWND app = wm.findWindow(&kAppWindowClass, nullptr)) wm.destroy(app);
}

}  // namespace

void InstallLiveDesktop(const QString& programFile, std::unique_ptr<platform::LiveDesktop> desktop) {
    platform::InstallLazyStandardIcons();
    // The program ends when it has nothing left to show, which it decides itself.
    QApplication::setQuitOnLastWindowClosed(false);
    // Installed before the next line, which already reaches it through Desktop::get.
    platform::Desktop::install(desktop ? std::move(desktop) : std::make_unique<platform::LiveDesktop>());
    platform::Desktop::get().setProgramFile(programFile);
    word::registerWordProcessor();
}

void StartWizard(std::function<void()> onEnd) {
    platform::Desktop& desktop = platform::Desktop::get();
    desktop.beginRun();
    ResetGlobals();
    vb::Forms::reset();
    // The run's windows go with it; what it left open beside it (the word processor, help) stays.
    desktop.setEndHandler([onEnd = std::move(onEnd)] {
        // Windows go before onEnd is called, because the caller's onEnd leads to ProgramInUse,
        // which counts visible ones.
        vb::Forms::destroyAll();
        DestroyAppWindow();
        if (onEnd) onEnd();
    });
    SetExitSteps({ReleaseWordAtExit, CloseAllFiles});
    // Registering builds nothing; it stores a factory under the name that vb::Forms::load is later
    // given, so the names must match those used in the forms' code.
    vb::Forms::registerForm(QStringLiteral("frmMain"), [] { return std::make_unique<frmMain>(); });
    vb::Forms::registerForm(QStringLiteral("frm01"), [] { return std::make_unique<frm01>(); });
    vb::Forms::registerForm(QStringLiteral("frm02"), [] { return std::make_unique<frm02>(); });
    vb::Forms::registerForm(QStringLiteral("frm03"), [] { return std::make_unique<frm03>(); });
    vb::Forms::registerForm(QStringLiteral("frm04"), [] { return std::make_unique<frm04>(); });
    vb::Forms::registerForm(QStringLiteral("frm05"), [] { return std::make_unique<frm05>(); });
    vb::Forms::registerForm(QStringLiteral("frm08"), [] { return std::make_unique<frm08>(); });
    vb::Forms::registerForm(QStringLiteral("frm09"), [] { return std::make_unique<frm09>(); });
    vb::Forms::registerForm(QStringLiteral("frm06"), [] { return std::make_unique<frm06>(); });
    vb::Forms::registerForm(QStringLiteral("frm10"), [] { return std::make_unique<frm10>(); });
    vb::Forms::registerForm(QStringLiteral("frm12"), [] { return std::make_unique<frm12>(); });
    vb::Forms::registerForm(QStringLiteral("frm07"), [] { return std::make_unique<frm07>(); });

    // Clears any application window still left, so a search by class finds this run's.
    DestroyAppWindow();
    desktop.windows().create(kAppWindowClass, gsAppTitle, nullptr, 0, true);
    platform::RaiseEvent([] {
        vb::Form* main = vb::Forms::load(QStringLiteral("frmMain"));
        // Form_Load can end the run, and the end handler then destroys the forms; main must not be
        // touched after that.
        if (main && !platform::Desktop::get().ended()) main->Show();
    });
}

void StartAgain(const QString& title, std::function<void()> onEnd) {
    platform::Desktop& desktop = platform::Desktop::get();
    if (desktop.ended()) {
        // The fresh run takes over onEnd. While a wizard runs, the one passed here is dropped, as
        // that run has its own.
        StartWizard(std::move(onEnd));
        return;
    }
    platform::WindowManager& wm = desktop.windows();
    // The first visible window with exactly this title and a widget is taken. If none matches, the
    // request has no effect.
    for (platform::HWND h : wm.topLevels())
        if (wm.isVisible(h) && wm.title(h) == title && wm.widgetOf(h)) {
            QWidget* w = wm.widgetOf(h);
            // Restored first, since a minimized window brought to the front would still be
            // minimized.
            if (w->isMinimized()) w->showNormal();
            wm.setForeground(h);
            return;
        }
}

bool ProgramInUse() {
    // A run that has not ended counts even while none of its windows is visible, as during
    // start-up.
    if (!platform::Desktop::get().ended()) return true;
    const QWidgetList windows = QApplication::topLevelWidgets();
    return std::any_of(windows.begin(), windows.end(), [](const QWidget* w) { return w->isVisible(); });
}
