// The page frame every page shares: switches, Cancel's question, closing, help following the
// pages, on the welcome, product and creation-method pages.
#include <gtest/gtest.h>

#include "frame/globals.h"
#include "harness/harness.h"
#include "platform/controls/form.h"
#include "platform/desktop.h"
#include "tests/gtest_qt.h"

namespace {

// Runs the wizard through text scripts and checks, from the script's return code, the log and the
// live forms, how one page gives way to another. Started() gives a test its own harness with the
// program on frm01; it checks with EXPECT, so a failed start is recorded but the test still goes
// on. Later scripts run on the same harness: the current page, the open help and the log carry
// over from one run() to the next. Going forward parks the old page with its state, while going
// back unloads the page that is left.
std::unique_ptr<harness::Harness> Started() {
    auto h = std::make_unique<harness::Harness>();
    EXPECT_EQ(h->run("install\nstart\n"), 0) << h->logText().toStdString();
    return h;
}

TEST(PageFrame, SwitchShowsTheTargetBeforeTheCurrentPageGoes) {
    auto h = Started();
    ASSERT_EQ(h->run("key frm01 Enter\nexpect page \"frm02\"\nclick frm02.cmdNext\nexpect page \"frm03\"\n"), 0)
        << h->logText().toStdString();
    // The log keeps growing and the script above has already switched pages, so this mark cuts out
    // the lines of the one switch under test.
    const int before = h->log().size();
    ASSERT_EQ(h->run("click frm03.cmdBack\nexpect page \"frm02\"\nexpect pointer \"default\"\n"
                     "expect gbNavigating \"False\"\nexpect foreground \"frm02\"\n"),
              0)
        << h->logText().toStdString();
    const QStringList switched = h->log().mid(before);
    // Order matters here: frm02 is activated before frm03 is unloaded, so there is no moment
    // without a page.
    EXPECT_EQ(switched.filter("page "), (QStringList{"page frm02 activate", "page frm03 unload"})) << h->logText().toStdString();
    EXPECT_EQ(switched.first(), "pointer hourglass");
    EXPECT_EQ(gWizard.hPageWnd, vb::Forms::find("frm02")->hWnd());
    // The welcome page starts again from its load.
    ASSERT_EQ(h->run("click frm02.cmdBack\nexpect page \"frm01\"\nexpect frm01.cmdBack.Enabled \"False\"\n"), 0);
}

TEST(PageFrame, CancelAsksFirstAndNoKeepsThePage) {
    auto h = Started();
    // An answer is set before the step that raises its question. The button and the Escape key
    // must both lead to the same question.
    ASSERT_EQ(h->run("click frm01.cmdNext\nanswer No\nclick frm02.cmdCancel\nexpect page \"frm02\"\n"
                     "expect ended \"False\"\nanswer Yes\nkey frm02 Escape\nexpect ended \"True\"\n"),
              0)
        << h->logText().toStdString();
    const QString question = "message title=\"Ohjattu Orlix-toiminto\" style=52 text=\"Kun suljet ohjatun "
                             "Orlix-toiminnon, menetät kaikki syöttämäsi tiedot. Haluatko sulkea ohjatun "
                             "Orlix-toiminnon?\" -> ";
    EXPECT_TRUE(h->logText().contains(question + "No")) << h->logText().toStdString();
    EXPECT_TRUE(h->logText().contains(question + "Yes")) << h->logText().toStdString();
}

TEST(PageFrame, ClosingAPageEndsWithoutTheQuestion) {
    // Closing ends the program, so each road gets its own harness.
    for (const char* road : {"click frm01.cmdNext\nclose frm02", "click frm01.cmdNext\nclick frm02.cmdNext\nclose frm03"}) {
        SCOPED_TRACE(road);
        auto h = Started();
        ASSERT_EQ(h->run(QStringLiteral("%1\nexpect ended \"True\"\n").arg(road)), 0) << h->logText().toStdString();
        EXPECT_FALSE(h->logText().contains("message ")) << h->logText().toStdString();
    }
}

TEST(PageFrame, OpenHelpFollowsEverySwitch) {
    auto h = Started();
    // Help moves along with a switch only while it is open: once closed, the step to frm02 leaves
    // it closed, and cmdOther then opens it anew at 2004.
    ASSERT_EQ(h->run("click frm01.cmdHelp\nclick frm01.cmdNext\nexpect help.context \"1020\"\n"
                     "click frm02.cmdNext\nexpect help.context \"1030\"\nclick frm03.cmdBack\n"
                     "expect help.context \"1020\"\nclick frm02.cmdBack\nexpect help.context \"1010\"\n"
                     "help close\nclick frm01.cmdNext\nexpect help.context \"none\"\n"
                     "expect gWizard.bHelpShown \"False\"\nclick frm02.cmdOther\nexpect help.context \"2004\"\n"),
              0)
        << h->logText().toStdString();
}

}  // namespace

namespace {

// A page parked below the screen is still there for the program, in its place, but the
// screen shows none of it; the main window there keeps its taskbar entry.
TEST(PageFrame, AParkedPageIsOffTheScreenAndBackWhenItReturns) {
    auto h = Started();
    ASSERT_EQ(h->run("click frm01.cmdNext\nselect frm02.List1 2\nclick frm02.cmdNext\nexpect page \"frm03\"\n"
                     "expect frm02.Visible \"True\"\n"),
              0)
        << h->logText().toStdString();
    // The pointer is used again after the return, which holds only because the parked form stays
    // loaded.
    vb::Form* product = vb::Forms::find("frm02");
    ASSERT_NE(product, nullptr);
    // Parking shows in two places: the form lies below the screen height and its widget is hidden,
    // although the script still reads Visible as True.
    EXPECT_GT(product->Top(), platform::Desktop::get().screenHeight());
    EXPECT_FALSE(product->widget()->isVisible());
    EXPECT_TRUE(vb::Forms::find("frmMain")->widget()->isVisible());
    ASSERT_EQ(h->run("click frm03.cmdBack\nexpect page \"frm02\"\nexpect frm02.List1.ListIndex \"2\"\n"), 0)
        << h->logText().toStdString();
    EXPECT_LT(product->Top(), platform::Desktop::get().screenHeight());
    EXPECT_TRUE(product->widget()->isVisible());
}

}  // namespace
