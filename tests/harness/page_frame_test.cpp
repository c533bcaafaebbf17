// The page frame every page shares: switches, Cancel's question, closing, help following the
// pages. A plain page of the frame stands in the product page's place for these tests.
#include <gtest/gtest.h>

#include "frame/globals.h"
#include "frame/page.h"
#include "harness/harness.h"
#include "tests/gtest_qt.h"

namespace {

class PlainPage : public WizardPage {
public:
    PlainPage() : WizardPage(QStringLiteral("frm02"), 1020) {
        cmdBack.Click = [this] { GoToPage(QStringLiteral("frm01"), [] { gWizard.nListOrder = 1; }); };
    }
    void Form_Load() override { StandardLoad(&cmdNext); }
    void Form_Activate() override { StandardActivate(&cmdNext); }
};

// A started wizard whose Next on the welcome page leads to the plain page.
std::unique_ptr<harness::Harness> Started() {
    auto h = std::make_unique<harness::Harness>();
    EXPECT_EQ(h->run("install\nstart\n"), 0);
    vb::Forms::registerForm(QStringLiteral("frm02"), [] { return std::make_unique<PlainPage>(); });
    return h;
}

TEST(PageFrame, SwitchShowsTheTargetBeforeTheCurrentPageGoes) {
    auto h = Started();
    const int before = h->log().size();
    ASSERT_EQ(h->run("click frm01.cmdNext\nexpect page \"frm02\"\nexpect pointer \"default\"\n"
                     "expect gbNavigating \"False\"\nexpect foreground \"frm02\"\n"),
              0)
        << h->logText().toStdString();
    EXPECT_EQ(h->log().mid(before), (QStringList{"pointer hourglass", "page frm02 load", "page frm02 activate",
                                                 "pointer default", "page frm01 unload"}));
    EXPECT_EQ(gWizard.hPageWnd, vb::Forms::find("frm02")->hWnd());

    // Back stores the page's answers, and the welcome page starts again from its load.
    ASSERT_EQ(h->run("click frm02.cmdBack\nexpect page \"frm01\"\nexpect gWizard.nListOrder \"1\"\n"
                     "expect frm01.cmdBack.Enabled \"False\"\n"),
              0)
        << h->logText().toStdString();
}

TEST(PageFrame, CancelAsksFirstAndNoKeepsThePage) {
    auto h = Started();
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
    auto h = Started();
    ASSERT_EQ(h->run("click frm01.cmdNext\nclose frm02\nexpect ended \"True\"\n"), 0) << h->logText().toStdString();
    EXPECT_FALSE(h->logText().contains("message ")) << h->logText().toStdString();
}

TEST(PageFrame, OpenHelpFollowsEverySwitch) {
    auto h = Started();
    ASSERT_EQ(h->run("click frm01.cmdHelp\nclick frm01.cmdNext\nexpect help.context \"1020\"\n"
                     "click frm02.cmdBack\nexpect help.context \"1010\"\n"
                     "help close\nclick frm01.cmdNext\nexpect help.context \"none\"\n"
                     "expect gWizard.bHelpShown \"False\"\nclick frm02.cmdHelp\nexpect help.context \"1020\"\n"),
              0)
        << h->logText().toStdString();
}

}  // namespace
