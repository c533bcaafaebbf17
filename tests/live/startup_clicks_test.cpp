// The live program on Qt's offscreen platform: the live desktop, real windows and their
// activation events, the word processor started as the program starts it. A user who clicks
// through the pages while start-up still waits for the word processor.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <sys/stat.h>

#include "app/program.h"
#include "frame/globals.h"
#include "platform/controls/basic.h"
#include "platform/controls/form.h"
#include "platform/desktop.h"
#include "platform/live_desktop.h"
#include "platform/registry.h"
#include "word/application.h"

namespace {

// A user's home with the installer's settings, as orlix-setup writes them.
class LiveHome {
public:
    LiveHome() {
        EXPECT_TRUE(dir_.isValid());
        for (const char* sub : {"config", "cache", "run", "home"}) QDir().mkpath(dir_.filePath(sub));
        ::chmod(QFile::encodeName(dir_.filePath("run")).constData(), 0700);
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(dir_.filePath("config")));
        qputenv("XDG_CACHE_HOME", QFile::encodeName(dir_.filePath("cache")));
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(dir_.filePath("run")));
        qputenv("HOME", QFile::encodeName(dir_.filePath("home")));
        platform::Registry reg(std::make_unique<platform::FileRegistryStore>(platform::liveRegistryPath()));
        const QString key = QStringLiteral("Software\\Orlix\\Orlix Wizard\\CurrentVersion\\");
        auto put = [&](platform::HKEY root, const QString& path, const QString& name, const QString& value) {
            reg.put(root, path, name, platform::RegValue{platform::REG_SZ, value, 0});
        };
        const QString program = QStringLiteral(ORLIX_PROGRAM_DIR);
        put(platform::HKEY_CURRENT_USER, key + "Locale", QString(), "10000");
        put(platform::HKEY_CURRENT_USER, key + "Template", QString(), program + "/template/ORLIXWIZ.DOT");
        put(platform::HKEY_CURRENT_USER, key + "Target", QString(), "Word8");
        put(platform::HKEY_CURRENT_USER, "Software\\Microsoft\\Word\\7.0\\Options", "PROGRAMDIR", program + "/word/");
        put(platform::HKEY_LOCAL_MACHINE, "Software\\Microsoft\\Office\\8.0\\Word\\InstallRoot", "Path",
            program + "/word/");
    }

private:
    QTemporaryDir dir_;
};

// The page in front of the user, or null.
vb::Form* PageInFront() {
    for (vb::Form* f : vb::Forms::loaded())
        if (f->name() != QLatin1String("frmMain") && f->hWnd() == gWizard.hPageWnd && f->Visible()) return f;
    return nullptr;
}

// Clicks a page button as the mouse does, through the widget; false when it is not there.
bool ClickButton(vb::Form* page, const char* name) {
    auto* button = page ? dynamic_cast<vb::CommandButton*>(page->control(QLatin1String(name))) : nullptr;
    auto* widget = button ? qobject_cast<QPushButton*>(button->widget()) : nullptr;
    if (!widget || !widget->isEnabled() || !widget->isVisible()) return false;
    widget->click();
    return true;
}

struct RunResult {
    int clicksDuringStartup = 0;
    int clicks = 0;
    bool ended = false;
};

RunResult RunClickingEvery(int intervalMs, int afterStartupMs) {
    platform::Desktop::install(std::make_unique<platform::LiveDesktop>());
    platform::Desktop& desktop = platform::Desktop::get();
    desktop.setProgramFile(QStringLiteral(ORLIX_PROGRAM_DIR "/orlix-wizard"));
    word::registerWordProcessor();
    desktop.setEndHandler([] { vb::Forms::destroyAll(); });

    RunResult result;
    bool inStartup = true;
    int step = 0;
    QTimer clicker;
    clicker.setInterval(intervalMs);
    QObject::connect(&clicker, &QTimer::timeout, [&] {
        if (desktop.ended()) return;
        // Next, Next, Back, over and over.
        if (ClickButton(PageInFront(), step % 3 == 2 ? "cmdBack" : "cmdNext")) {
            ++result.clicks;
            if (inStartup) ++result.clicksDuringStartup;
        }
        ++step;
    });
    clicker.start();
    StartWizard();
    // Start-up runs inside the main window's load, which returns when it is over.
    inStartup = false;
    QElapsedTimer after;
    after.start();
    while (after.elapsed() < afterStartupMs && !desktop.ended()) QApplication::processEvents(QEventLoop::AllEvents, 20);
    clicker.stop();
    result.ended = desktop.ended();

    word::Application::quit();
    vb::Forms::reset();
    platform::Desktop::uninstall();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return result;
}

TEST(LiveStartup, PagesChangedEvery30msDuringStartupLeaveAWorkingWizard) {
    LiveHome home;
    int duringStartup = 0;
    for (int run = 0; run < 8; ++run) {
        SCOPED_TRACE(run);
        const RunResult r = RunClickingEvery(30, 600);
        EXPECT_FALSE(r.ended);
        EXPECT_GT(r.clicks, 0);
        duringStartup += r.clicksDuringStartup;
    }
    // The clicks did reach the pages while start-up was waiting.
    EXPECT_GT(duringStartup, 8);
}

}  // namespace
