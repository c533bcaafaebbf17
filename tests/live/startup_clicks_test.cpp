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
#include "tests/live/live_home.h"
#include "word/application.h"

namespace {

using live::ClickButton;
using live::LiveHome;
using live::PageInFront;

struct RunResult {
    int clicksDuringStartup = 0;
    int clicks = 0;
    bool ended = false;
};

// A machine on which the word processor's window takes a while to open, as on a slow one.
class SlowToStartDesktop : public platform::LiveDesktop {
public:
    int programStartDelay() const override { return 400; }
};

RunResult RunClickingEvery(int intervalMs, int afterStartupMs) {
    InstallLiveDesktop(QStringLiteral(ORLIX_PROGRAM_DIR "/orlix-wizard"), std::make_unique<SlowToStartDesktop>());
    platform::Desktop& desktop = platform::Desktop::get();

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

    live::EndLiveProgram();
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
