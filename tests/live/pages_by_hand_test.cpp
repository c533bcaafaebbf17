// The pages under the user's mouse and keys, on the live desktop: real input events on the
// controls, and what the wizard makes of them.
#include <gtest/gtest.h>

#include <QApplication>
#include <QListView>
#include <QRadioButton>
#include <QTest>

#include "app/program.h"
#include "frame/globals.h"
#include "platform/controls/basic.h"
#include "platform/controls/form.h"
#include "platform/controls/richtext.h"
#include "platform/desktop.h"
#include "platform/live_desktop.h"
#include "tests/live/live_home.h"
#include "word/application.h"

namespace {

using live::ClickButton;
using live::LiveHome;
using live::PageInFront;
using live::RunUntil;

// The live wizard started and led with Next to the page named.
class PagesByHand : public ::testing::Test {
protected:
    void SetUp() override { InstallLiveDesktop(QStringLiteral(ORLIX_PROGRAM_DIR "/orlix-wizard")); }
    void TearDown() override { live::EndLiveProgram(); }
    // With Next from the welcome page; on the creation-type page the option given is chosen.
    static bool Reach(const char* page, int option = -1) {
        StartWizard();
        for (const char* shown : {"frm01", "frm02", "frm03", page}) {
            if (!RunUntil([&] { return PageInFront() && PageInFront()->name() == QLatin1String(shown); })) return false;
            if (qstrcmp(shown, page) == 0) return true;
            if (qstrcmp(shown, "frm03") == 0 && option >= 0) {
                auto* chosen = dynamic_cast<vb::OptionButton*>(PageInFront()->control(QStringLiteral("opt"), option));
                if (!chosen || !chosen->userClick()) return false;
            }
            if (!ClickButton(PageInFront(), "cmdNext")) return false;
        }
        return false;
    }
    LiveHome home_;
};

TEST_F(PagesByHand, ARowClickedWithTheMouseIsTheProductChosen) {
    ASSERT_TRUE(Reach("frm02"));
    auto* list = dynamic_cast<vb::ListBox*>(PageInFront()->control(QStringLiteral("List1")));
    ASSERT_NE(list, nullptr);
    auto* view = qobject_cast<QListView*>(list->widget());
    ASSERT_NE(view, nullptr);
    const int before = gWizard.nProductNo;
    for (int row : {3, 1, 4}) {
        SCOPED_TRACE(row);
        const QRect at = view->visualRect(view->model()->index(row, 0));
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, at.center());
        QApplication::processEvents();
        EXPECT_EQ(list->ListIndex(), row);
        EXPECT_EQ(gWizard.nProductNo, list->ItemData(row));
    }
    EXPECT_NE(gWizard.nProductNo, before);
    // Ctrl and a click on the row chosen leave it chosen.
    const QRect at = view->visualRect(view->model()->index(4, 0));
    QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::ControlModifier, at.center());
    QApplication::processEvents();
    EXPECT_EQ(list->ListIndex(), 4);
    EXPECT_EQ(gWizard.nProductNo, list->ItemData(4));
}

// The arrow keys choose among the options of a group in their tab order, round the group, as
// clicks do.
TEST_F(PagesByHand, TheArrowKeysChooseTheNextOptionOfTheGroup) {
    ASSERT_TRUE(Reach("frm03"));
    vb::Form* page = PageInFront();
    auto option = [&](int i) { return dynamic_cast<vb::OptionButton*>(page->control(QStringLiteral("opt"), i)); };
    for (int i = 0; i < 4; ++i) ASSERT_NE(option(i), nullptr);
    auto radio = [&](int i) { return option(i)->widget()->findChild<QRadioButton*>(); };
    QTest::mouseClick(radio(0), Qt::LeftButton);
    ASSERT_EQ(gWizard.nCreateOption, 0);
    struct Step {
        Qt::Key key;
        int chosen;
    };
    for (const Step& step : {Step{Qt::Key_Down, 1}, Step{Qt::Key_Right, 2}, Step{Qt::Key_Up, 1}, Step{Qt::Key_Left, 0},
                             Step{Qt::Key_Up, 3}, Step{Qt::Key_Down, 0}}) {
        SCOPED_TRACE(step.chosen);
        // The key goes where the page's focus is.
        QWidget* focused = page->widget()->focusWidget();
        ASSERT_NE(focused, nullptr);
        QTest::keyClick(focused, step.key);
        EXPECT_EQ(gWizard.nCreateOption, step.chosen);
        for (int i = 0; i < 4; ++i) EXPECT_EQ(option(i)->Value(), i == step.chosen) << i;
        EXPECT_EQ(page->widget()->focusWidget(), radio(step.chosen));
    }
}

// A number of several digits typed into the label counter: each digit chooses a label, and the
// next digit goes on into the counter, not into the label's text.
TEST_F(PagesByHand, ANumberTypedIntoTheCounterChoosesThatLabel) {
    ASSERT_TRUE(Reach("frm10", 2));
    vb::Form* page = PageInFront();
    auto* counter = dynamic_cast<vb::TextBox*>(page->control(QStringLiteral("txtCntLbl")));
    ASSERT_NE(counter, nullptr);
    QTest::mouseClick(counter->widget(), Qt::LeftButton);
    ASSERT_EQ(page->widget()->focusWidget(), counter->widget());
    QTest::keyClick(counter->widget(), Qt::Key_A, Qt::ControlModifier);
    for (const char* digit : {"2", "5"}) QTest::keyClicks(page->widget()->focusWidget(), QString::fromLatin1(digit));
    EXPECT_EQ(counter->Text().toStdString(), "25");
    EXPECT_EQ(page->widget()->focusWidget(), counter->widget());
    auto* box = dynamic_cast<vb::RichTextBox*>(page->control(QStringLiteral("rtf"), 1));
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->Text().toStdString(), "");
    // A button still leaves the user in the label's text, ready to type.
    ASSERT_TRUE(ClickButton(page, "cmdNextLbl"));
    EXPECT_EQ(counter->Text().toStdString(), "26");
    EXPECT_EQ(page->widget()->focusWidget(), box->widget()->focusProxy() ? box->widget()->focusProxy() : box->widget());
}

}  // namespace
