// What the user sees and reaches on the pages: access keys of labels and option buttons, and
// the side picture behind every other control.
#include <QWidget>
#include <gtest/gtest.h>

#include "harness/harness.h"
#include "platform/controls/form.h"
#include "tests/gtest_qt.h"

namespace {

const QString kPeople = QStringLiteral("file \"d.txt\" \"Nimi,Katu\\r\\nAino,Katu 1\\r\\n\"\n");

void Script(harness::Harness& h, const QString& script) { EXPECT_EQ(h.run(script), 0) << h.logText().toStdString(); }

TEST(PageAccessKeys, LabelsPassTheFocusOnAndOptionsAreChosen) {
    harness::Harness h;
    Script(h, "install\n" + kPeople +
               "start\nclick frm01.cmdNext\nselect frm02.List1 0\n"
               // Alt with an option's letter chooses it and sorts as a click does.
               "key frm02 I alt\nexpect frm02.optOrder(1).Value \"True\"\nexpect frm02.ActiveControl \"optOrder(1)\"\n"
               "expect gWizard.nListOrder \"1\"\n"
               // The product page sees every key first: a letter alone is the code search's.
               "key frm02.optOrder(1) K\nexpect frm02.optOrder(0).Value \"False\"\n"
               "click frm02.cmdNext\n"
               // A letter alone acts while the focus is on a button.
               "expect frm03.ActiveControl \"cmdNext\"\nkey frm03 L\nexpect frm03.opt(1).Value \"True\"\n"
               "expect frm03.ActiveControl \"opt(1)\"\nkey frm03 U alt\nexpect frm03.opt(2).Value \"True\"\n"
               "click frm03.opt(0)\nclick frm03.cmdNext\nopen-data \"d.txt\"\nclick frm04.cmdOpen\n"
               "key frm04.cmdOpen I alt\nexpect frm04.ActiveControl \"List1\"\nclick frm04.cmdNext\nexpect page \"frm05\"\n"
               "key frm05.cmdNL M alt\nexpect frm05.ActiveControl \"rtf\"\n"
               // A letter typed into the box is text, not an access key.
               "key frm05.rtf I\nexpect frm05.rtf.Text \"i\"\n"
               "key frm05 I alt\nexpect frm05.ActiveControl \"List1\"\n"
               "expect frm05.lbl(2).Caption \"T&iedostossa olevat kohteet:\"\n"
               "expect frm05.lbl(3).Caption \"Voit &muokata osoitelapun sisältöä alla:\"\n");
}

TEST(PageAccessKeys, TheListNameLabelLeadsToItsBox) {
    harness::Harness h;
    Script(h, "install\nstart\nclick frm01.cmdNext\nselect frm02.List1 0\nclick frm02.cmdNext\nclick frm03.opt(1)\n"
           "click frm03.cmdNext\nexpect page \"frm08\"\n"
           "key frm08.cmdHelp L alt\nexpect frm08.ActiveControl \"txtFile\"\n");
}

// The page's side picture is the lowest of its controls, whatever the page created after it.
void ExpectPictureBehind(const QString& page) {
    SCOPED_TRACE(page.toStdString());
    vb::Form* form = vb::Forms::find(page);
    ASSERT_NE(form, nullptr);
    QWidget* first = nullptr;
    int widgets = 0;
    for (QObject* child : form->widget()->children())
        if (child->isWidgetType()) {
            if (!first) first = static_cast<QWidget*>(child);
            ++widgets;
        }
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->objectName().toStdString(), "img");
    EXPECT_GT(widgets, 8);
}

TEST(PageSidePicture, LiesBehindEveryOtherControl) {
    struct Road {
        const char* script;
        const char* page;
    };
    const Road roads[] = {
        {"select frm02.List1 0\n", "frm02"},
        {"select frm02.List1 0\nclick frm02.cmdNext\nclick frm03.opt(0)\nclick frm03.cmdNext\nopen-data \"d.txt\"\n"
         "click frm04.cmdOpen\nclick frm04.cmdNext\n",
         "frm05"},
        {"select frm02.List1 0\nclick frm02.cmdNext\nclick frm03.opt(3)\nclick frm03.cmdNext\n", "frm06"},
        {"select frm02.List1 18\nclick frm02.cmdNext\nclick frm03.opt(3)\nclick frm03.cmdNext\n", "frm06"},
        {"select frm02.List1 0\nclick frm02.cmdNext\nclick frm03.opt(2)\nclick frm03.cmdNext\n", "frm10"},
        {"select frm02.List1 44\nclick frm02.cmdNext\nclick frm03.opt(2)\nclick frm03.cmdNext\n", "frm12"},
    };
    for (const Road& road : roads) {
        harness::Harness h;
        Script(h, "install\n" + kPeople + "start\nclick frm01.cmdNext\n" + road.script +
                   QStringLiteral("expect page \"%1\"\n").arg(road.page));
        ExpectPictureBehind(road.page);
    }
}

}  // namespace
