// The product page under the user's mouse, on the live desktop: a row clicked in the list is
// the product the wizard goes on with.
#include <gtest/gtest.h>

#include <QApplication>
#include <QListView>
#include <QTest>

#include "app/program.h"
#include "frame/globals.h"
#include "platform/controls/basic.h"
#include "platform/controls/form.h"
#include "platform/desktop.h"
#include "platform/live_desktop.h"
#include "tests/live/live_home.h"
#include "word/application.h"

namespace {

using live::ClickButton;
using live::LiveHome;
using live::PageInFront;
using live::RunUntil;

TEST(LiveProductPage, ARowClickedWithTheMouseIsTheProductChosen) {
    // The home comes first: it points the environment at its own folders and writes the
    // installer's settings, before the desktop and the wizard start.
    LiveHome home;
    InstallLiveDesktop(QStringLiteral(ORLIX_PROGRAM_DIR "/orlix-wizard"));
    StartWizard();
    // Pages come to the front through the event loop, so each one is waited for, up to two
    // seconds, before it is used.
    ASSERT_TRUE(RunUntil([] { return PageInFront() && PageInFront()->name() == QLatin1String("frm01"); }));
    ASSERT_TRUE(ClickButton(PageInFront(), "cmdNext"));
    ASSERT_TRUE(RunUntil([] { return PageInFront() && PageInFront()->name() == QLatin1String("frm02"); }));
    auto* list = dynamic_cast<vb::ListBox*>(PageInFront()->control(QStringLiteral("List1")));
    ASSERT_NE(list, nullptr);
    auto* view = qobject_cast<QListView*>(list->widget());
    ASSERT_NE(view, nullptr);
    const int before = gWizard.nProductNo;
    // The rows go up and down the list, so each click has to move the choice.
    for (int row : {3, 1, 4}) {
        SCOPED_TRACE(row);
        // visualRect is in the viewport's coordinates, so the click goes to the viewport, not to
        // the view.
        const QRect at = view->visualRect(view->model()->index(row, 0));
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, at.center());
        QApplication::processEvents();
        EXPECT_EQ(list->ListIndex(), row);
        EXPECT_EQ(gWizard.nProductNo, list->ItemData(row));
    }
    // The last row clicked, 4, must give another product than the page opened with.
    EXPECT_NE(gWizard.nProductNo, before);

    word::Application::quit();
    vb::Forms::reset();
    platform::Desktop::uninstall();
    // Objects given to deleteLater are destroyed here, as no event loop runs on after the test to
    // do it.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

}  // namespace
