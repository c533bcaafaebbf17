// The window manager, the event rules (synchronous setters, End unwinding every handler) and
// the standard controls, on the scripted desktop.
#include <QApplication>
#include <QKeyEvent>
#include <QKeySequence>
#include <QDialog>
#include <QTextEdit>
#include <QVBoxLayout>
#include <QFontDatabase>
#include <QFontInfo>
#include <QListView>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QWindow>
#include <QScrollBar>
#include <QWheelEvent>
#include <gtest/gtest.h>

#include "tests/gtest_qt.h"

#include "platform/controls/basic.h"
#include "platform/controls/richtext.h"
#include "platform/registry.h"
#include "platform/scripted_desktop.h"
#include "platform/windows.h"

namespace {

using platform::HWND;

// A fixture that gives a test its own ScriptedDesktop and a log of what that desktop reports.
// Tests drive input, time and message box answers through the desktop, so nothing depends on real
// time or a person at the machine.
class DesktopTest : public ::testing::Test {
protected:
    void SetUp() override {
        auto d = std::make_unique<platform::ScriptedDesktop>();
        // The plain pointer is taken before the move, because install() receives the unique_ptr
        // and d is empty afterwards.
        desktop = d.get();
        platform::Desktop::install(std::move(d));
        desktop->setLogSink([this](const QString& l) { log << l; });
        // Ending the program takes the forms with it, which is why a test finds no form by name
        // after End.
        desktop->setEndHandler([] { vb::Forms::destroyAll(); });
    }
    // The order matters. Forms go first, while the desktop that holds their windows is still
    // installed. Objects left to deleteLater() are deleted last, since no event loop runs between
    // tests to do it and they would live on into the next one.
    void TearDown() override {
        vb::Forms::reset();
        platform::Desktop::uninstall();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    // Borrowed: the installed desktop is owned elsewhere, so this must not be deleted here or used
    // after uninstall().
    platform::ScriptedDesktop* desktop = nullptr;
    QStringList log;
};

// A form with a button, a list, an option array and a timer, shared by the tests as public members
// so that they can set handlers and act as the user. The form also counts how often it is
// activated.
class TestForm : public vb::Form {
public:
    explicit TestForm(const QString& name)
        : vb::Form(name, Style{false, QStringLiteral("ThunderRT5Form"), 6000, 4000}),
          button(*this, QStringLiteral("cmd")),
          list(*this, QStringLiteral("List1")),
          opt(*this, QStringLiteral("opt")),
          timer(*this, QStringLiteral("Timer1")) {
        button.Move(100, 100, 1000, 375);
        list.Move(100, 600, 3000, 2000);
        // Element 0 must exist before another element can be loaded from it. Its place, 3500 and
        // 100, is what the control array test expects to see copied.
        opt.add(0).Move(3500, 100, 1500, 300);
        opt.add(1).Move(3500, 500, 1500, 300);
    }
    void Form_Activate() override { ++activations; }
    vb::CommandButton button;
    vb::ListBox list;
    vb::ControlArray<vb::OptionButton> opt;
    vb::Timer timer;
    int activations = 0;
};

// Registers a factory for the name and loads the form through it, so the form belongs to vb::Forms
// and the returned pointer is only borrowed. Callers may cast it to TestForm because that is what
// the factory builds. The lambda copies the name, as the registration outlasts this call.
vb::Form* Make(const QString& name) {
    vb::Forms::registerForm(name, [name] { return std::make_unique<TestForm>(name); });
    return vb::Forms::load(name);
}

TEST_F(DesktopTest, WindowManagerFindsWalksAndOrders) {
    platform::WindowManager& wm = desktop->windows();
    HWND a = wm.create("OpusApp", "Asiakirja1 - Word");
    HWND child = wm.create("_WwG", "", nullptr, a);
    HWND b = wm.create("MS_WINTOPIC_SECONDARY", "Ohje");
    wm.setVisible(a, true);
    wm.setVisible(b, true);
    // findWindow() takes pointers so that a null can mean "any" for the class or the title. The
    // strings therefore need to be variables.
    const QString opus = "opusapp", ohje = "Ohje";
    EXPECT_EQ(wm.findWindow(&opus, nullptr), a);  // classes match without regard to case
    EXPECT_EQ(wm.findWindow(nullptr, &ohje), b);
    EXPECT_TRUE(wm.isChild(a, child));
    EXPECT_FALSE(wm.isChild(b, child));

    std::vector<std::pair<HWND, HWND>> changes;
    wm.addForegroundListener([&](HWND from, HWND to) { changes.push_back({from, to}); });
    wm.setForeground(child);  // a child's top-level window comes forward
    EXPECT_EQ(wm.foreground(), a);
    EXPECT_EQ(wm.firstTopLevel(), a);
    EXPECT_EQ(wm.getWindow(a, platform::GW_HWNDNEXT), b);
    // Only the stacking order changes here: b is now first and a last, and a last window has 0 as
    // its next one. The foreground stays with a, as the recorded changes confirm at the end.
    wm.placeBehind(a, b);
    EXPECT_EQ(wm.firstTopLevel(), b);
    EXPECT_EQ(wm.getWindow(b, platform::GW_HWNDNEXT), a);
    EXPECT_EQ(wm.getWindow(a, platform::GW_HWNDNEXT), 0u);

    wm.enable(a, false);
    EXPECT_FALSE(wm.isEnabled(a));
    wm.showWindow(a, platform::SW_MINIMIZE);
    EXPECT_TRUE(wm.isIconic(a));
    wm.showWindow(a, platform::SW_RESTORE);
    EXPECT_FALSE(wm.isIconic(a));

    // Destroying a window takes its children too, so the handle of the child stops being valid
    // along with that of a.
    wm.destroy(a);  // the foreground passes on
    EXPECT_FALSE(wm.isWindow(child));
    EXPECT_EQ(wm.foreground(), b);
    // Two changes in all: a coming forward, then b taking over from the destroyed a. Restacking,
    // disabling, minimizing and restoring in between told the listener nothing.
    ASSERT_EQ(changes.size(), 2u);
    EXPECT_EQ(changes[1], std::make_pair(a, b));
}

// As in Windows, a disabled window takes no clicks or keys and keeps its look: nothing in it
// is greyed or painted again.
TEST_F(DesktopTest, ADisabledWindowTakesNoInputAndLooksAsItDid) {
    platform::WindowManager& wm = desktop->windows();
    QWidget window;
    window.resize(200, 80);
    auto* button = new QPushButton(QStringLiteral("Tulosta..."), &window);
    button->setGeometry(10, 10, 120, 30);
    auto* menu = new QMenu(&window);
    QAction* item = menu->addAction(QStringLiteral("Sulje"));
    int clicks = 0, triggered = 0;
    QObject::connect(button, &QPushButton::clicked, [&] { ++clicks; });
    QObject::connect(item, &QAction::triggered, [&] { ++triggered; });
    const HWND h = wm.create("OpusApp", "Asiakirja1 - Word", &window);
    std::vector<std::pair<HWND, bool>> changes;
    wm.addEnableListener([&](HWND w, bool on) { changes.push_back({w, on}); });
    wm.setVisible(h, true);
    QCoreApplication::processEvents();
    const QImage before = window.grab().toImage();

    EXPECT_TRUE(wm.enable(h, false) == false);
    EXPECT_FALSE(wm.isEnabled(h));
    EXPECT_TRUE(button->isEnabled());
    EXPECT_EQ(window.grab().toImage(), before);
    QTest::mouseClick(button, Qt::LeftButton);
    button->setFocus();
    QTest::keyClick(button, Qt::Key_Space);
    QShortcutEvent shortcut(QKeySequence(QStringLiteral("Alt+S")), 0);
    QCoreApplication::sendEvent(item, &shortcut);
    EXPECT_EQ(clicks, 0);
    EXPECT_EQ(triggered, 0);
    // A dialog it opens is a window of its own and takes the user's input.
    QDialog dialog(&window);
    auto* ok = new QPushButton(QStringLiteral("OK"), &dialog);
    int oks = 0;
    QObject::connect(ok, &QPushButton::clicked, [&] { ++oks; });
    dialog.show();
    QTest::mouseClick(ok, Qt::LeftButton);
    EXPECT_EQ(oks, 1);
    dialog.hide();
    wm.enable(h, false);  // no change, no word of it
    // Its close box and Alt+F4 reach it through the window system: refused while disabled.
    window.windowHandle()->close();
    EXPECT_TRUE(window.isVisible());

    EXPECT_TRUE(wm.enable(h, true));
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_EQ(clicks, 1);
    window.windowHandle()->close();
    EXPECT_FALSE(window.isVisible());
    const std::vector<std::pair<HWND, bool>> want{{h, false}, {h, true}};
    EXPECT_EQ(changes, want);
    wm.destroy(h);
}

TEST_F(DesktopTest, SettersRaiseTheirEventsAtOnceAndUsersToo) {
    auto* f = static_cast<TestForm*>(Make("frmA"));
    QStringList events;
    // The handler reads ListIndex() itself, so the new index must already be stored when the event
    // is raised.
    f->list.Click = [&] { events << QStringLiteral("click %1").arg(f->list.ListIndex()); };
    f->opt(0).Click = [&] { events << "opt0"; };
    f->opt(1).Click = [&] { events << "opt1"; };
    f->list.AddItem("Beta");
    f->list.AddItem("alpha");
    f->list.setListIndex(1);
    EXPECT_EQ(events, QStringList{"click 1"});  // before the setter returned
    f->list.setListIndex(1);                  // no change, no event
    f->list.userSelect(0);
    EXPECT_EQ(events.last(), "click 0");
    f->opt(1).setValue(true);
    f->opt(0).userClick();
    // The first two entries are the list clicks, so mid(2) leaves the options. Setting a value
    // from code and clicking both raise Click, while opt1 being switched off by opt0 raises
    // nothing.
    EXPECT_EQ(events.mid(2), (QStringList{"opt1", "opt0"}));
    EXPECT_TRUE(f->opt(0).Value());
    EXPECT_FALSE(f->opt(1).Value());  // one option of a container at a time
}

// End has to leave handlers nested inside one another: the user's click runs the button's handler,
// whose setter runs the list's handler, which ends the program.
TEST_F(DesktopTest, EndUnwindsNestedHandlersAndWaits) {
    auto* f = static_cast<TestForm*>(Make("frmA"));
    QStringList ran;
    f->list.AddItem("x");
    f->list.Click = [&] {
        ran << "inner";
        platform::End();
    };
    f->button.Click = [&] {
        // Setting the index calls the list's handler before returning, so the unwinding passes
        // through this setter and the next line is never reached.
        f->list.setListIndex(0);  // its handler ends the program
        ran << "after setter";
    };
    // The click itself returns normally: the unwinding stops at the point where the outermost
    // handler was called, and the test can go on to look at the result.
    f->button.userClick();
    EXPECT_EQ(ran, QStringList{"inner"});
    EXPECT_TRUE(desktop->ended());
    EXPECT_EQ(log.filter("end").size(), 1);
    EXPECT_EQ(vb::Forms::find("frmA"), nullptr);  // the windows went with it

    // Once ended, DoEvents in a handler that was waiting does not return normally.
    bool threw = false;
    try {
        platform::DoEvents();
    } catch (const platform::ProgramEnd&) {
        threw = true;
    }
    // ProgramEnd is what carries the unwinding, so code that waits in a loop must let it pass and
    // not swallow it.
    EXPECT_TRUE(threw);
}

TEST_F(DesktopTest, EndInsideAWaitLeavesTheWaitingHandler) {
    auto* f = static_cast<TestForm*>(Make("frmA"));
    QStringList ran;
    f->timer.setInterval(100);
    f->timer.OnTimer = [&] { platform::End(); };
    f->button.Click = [&] {
        for (int i = 0; i < 5; ++i) {
            platform::DoEvents();
            // The first step brings the clock to 60, short of the interval of 100, and "0" is
            // noted. The second would reach 120, so the timer fires inside advance() and End
            // leaves the loop before "1" is noted.
            desktop->advance(60);
            ran << QString::number(i);
        }
        ran << "loop over";
    };
    f->button.userClick();
    // The second step of the clock fires the timer; nothing after the wait runs.
    EXPECT_EQ(ran, QStringList{"0"});
    EXPECT_TRUE(desktop->ended());
}

// The word processor is a program of its own: its handlers run after the wizard has ended, a
// box they show answers as any box, and the wizard's End inside their waits does not unwind them.
TEST_F(DesktopTest, TheWizardsEndIsItsOwnAndAFreshRunBeginsAgain) {
    auto* f = static_cast<TestForm*>(Make("frmA"));
    QStringList ran;
    f->timer.setInterval(100);
    f->timer.OnTimer = [&] {
        ran << "wizard ends";
        platform::End();
    };
    platform::RaiseApplicationEvent([&] {
        desktop->advance(100);  // a wait of the word processor's own, in which the wizard ends
        desktop->queueAnswer(platform::IDNO);
        ran << platform::answerName(desktop->messageBox("Tallennetaanko?", platform::MB_YESNOCANCEL, "Orlix Word"));
        ran << "word goes on";
    });
    EXPECT_EQ(ran, (QStringList{"wizard ends", "No", "word goes on"}));
    EXPECT_TRUE(desktop->ended());
    EXPECT_EQ(vb::Forms::find("frmA"), nullptr);

    bool wizardRan = false, wordRan = false;
    platform::RaiseEvent([&] { wizardRan = true; });
    platform::RaiseApplicationEvent([&] { wordRan = true; });
    EXPECT_FALSE(wizardRan);
    EXPECT_TRUE(wordRan);

    // A later start: the wizard's handlers run again, and its End ends that run alone.
    int ends = 0;
    desktop->setEndHandler([&] { ++ends; });
    desktop->beginRun();
    EXPECT_FALSE(desktop->ended());
    platform::RaiseEvent([&] {
        wizardRan = true;
        platform::End();
    });
    EXPECT_TRUE(wizardRan);
    EXPECT_TRUE(desktop->ended());
    EXPECT_EQ(ends, 1);
    EXPECT_EQ(log.filter("end").size(), 2);
}

TEST_F(DesktopTest, FormsActivateWhenTheyTakeOverFromEachOther) {
    auto* a = static_cast<TestForm*>(Make("frmA"));
    auto* b = static_cast<TestForm*>(Make("frmB"));
    a->Show();
    b->Show();
    // Showing b takes the activation from a but does not add to a's count: the count is of forms
    // gaining it, not losing it.
    EXPECT_EQ(a->activations, 1);
    EXPECT_EQ(b->activations, 1);
    // Another program's window in between does not count as a change of form.
    HWND other = desktop->windows().create("OpusApp", "Word");
    desktop->windows().setVisible(other, true);
    desktop->windows().setForeground(other);
    // Coming back to b from a window that is not a form leaves its count at 1, because b was still
    // the last active form.
    desktop->windows().setForeground(b->hWnd());
    EXPECT_EQ(b->activations, 1);
    a->button.SetFocus();  // the focus moves to a control of the other form
    EXPECT_EQ(a->activations, 2);
    EXPECT_EQ(desktop->windows().foreground(), a->hWnd());
    // One entry for a, one for b, and one for a again when its button took the focus. The visit to
    // the other program's window left no entry.
    EXPECT_EQ(log.filter("activate").size(), 3);
}

TEST_F(DesktopTest, TimersRunOnTheDesktopsClock) {
    auto* f = static_cast<TestForm*>(Make("frmA"));
    int ticks = 0;
    f->timer.OnTimer = [&] { ++ticks; };
    f->timer.setInterval(500);
    // The interval ends at exactly 500, so 499 is too early and one more is enough. A single step
    // of 1000 then covers the ends at 1000 and 1500 and gives two ticks, not one.
    desktop->advance(499);
    EXPECT_EQ(ticks, 0);
    desktop->advance(1);
    EXPECT_EQ(ticks, 1);
    desktop->advance(1000);
    EXPECT_EQ(ticks, 3);
    // Disabling stops the ticks even though the interval is still 500.
    f->timer.setTimerEnabled(false);
    desktop->advance(5000);
    EXPECT_EQ(ticks, 3);
}

TEST_F(DesktopTest, MessageBoxesTakeQueuedAnswersOrTheirFirstButton) {
    desktop->queueAnswer(platform::IDNO);
    EXPECT_EQ(desktop->messageBox("Kysymys?", platform::MB_YESNO | platform::MB_ICONEXCLAMATION, "T"), platform::IDNO);
    // The queued No was used up by the box before, so this one falls back on its first button,
    // Yes.
    EXPECT_EQ(desktop->messageBox("Kysymys?", platform::MB_YESNO, "T"), platform::IDYES);
    desktop->queueAnswer(platform::IDYES);  // not a button of an OK box
    EXPECT_EQ(desktop->messageBox("Tieto", platform::MB_OK, "T"), platform::IDOK);
    // The style is logged as the number passed in: 4 for MB_YESNO plus 48 for MB_ICONEXCLAMATION
    // gives 52.
    EXPECT_EQ(log.first(), "message title=\"T\" style=52 text=\"Kysymys?\" -> No");
}

TEST_F(DesktopTest, ListBoxSearchSortAndData) {
    auto* f = static_cast<TestForm*>(Make("frmA"));
    vb::ListBox& l = f->list;
    l.setSorted(true);
    // Sorting ignores case, so the rows end up as A10, a11, b20, C5. C5 is added last and lands at
    // the end, which makes NewIndex() 3 below.
    for (const char* s : {"b20\tName", "A10\tOther", "a11\tThird", "C5"}) l.AddItem(s);
    EXPECT_EQ(l.List(0), "A10\tOther");
    EXPECT_EQ(l.List(3), "C5");
    l.setItemData(l.NewIndex(), 42);
    EXPECT_EQ(l.ItemData(3), 42);
    // The search matches the beginning of a row without regard to case. A start of -1 means that
    // row 0 is the first one looked at.
    EXPECT_EQ(l.FindString(-1, "a1"), 0);
    EXPECT_EQ(l.FindString(0, "a1"), 1);   // after the start row
    EXPECT_EQ(l.FindString(1, "a1"), 0);   // and round from the top
    EXPECT_EQ(l.FindString(-1, "zz"), -1);
    l.setListIndex(2);
    l.RemoveItem(0);
    EXPECT_EQ(l.ListCount(), 3);
    l.Clear();
    // Clearing also drops the selection, so the index goes back to -1 and does not point at a row
    // that is gone.
    EXPECT_EQ(l.ListIndex(), -1);
}

TEST_F(DesktopTest, ListBoxRowsWiderThanTheBoxScrollNoWayToTheSide) {
    auto* f = static_cast<TestForm*>(Make("frmA"));
    vb::ListBox& l = f->list;
    // Columns beyond the tab stops are out of sight, and stay there.
    l.setTabStops({320, 340});
    for (int i = 0; i < 30; ++i) l.AddItem(QStringLiteral("lista%1.doc\ta\t/kotona/hyvin/pitka/kansio/\tDSN=x").arg(i));
    f->Show();
    auto* view = qobject_cast<QListView*>(l.widget());
    ASSERT_TRUE(view);
    // The view is made narrower than the rows and lower than thirty of them, so there is something
    // to scroll in both directions.
    view->resize(120, 120);
    QCoreApplication::processEvents();
    l.setListIndex(0);
    QScrollBar* side = view->horizontalScrollBar();
    // These keys would move a view that has a horizontal range. They are sent straight to the
    // view, so the test does not depend on which widget has the focus.
    for (int key : {Qt::Key_Right, Qt::Key_End, Qt::Key_Right}) {
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
        QCoreApplication::sendEvent(view, &press);
    }
    // The angle delta is sideways only, as from a tilting wheel or a touchpad. It goes to the
    // viewport, where a scroll area receives its wheel events.
    QWheelEvent wheel(QPointF(10, 10), view->viewport()->mapToGlobal(QPointF(10, 10)), QPoint(), QPoint(-120, 0),
                      Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(view->viewport(), &wheel);
    EXPECT_FALSE(side->isVisible());
    EXPECT_EQ(side->value(), 0);
    EXPECT_TRUE(view->verticalScrollBar()->isVisible());  // the rows still scroll down
}

// Rows added at once land where one AddItem after another would put them, in the C locale
// (Qt has no case-blind sort keys there) as in a real one; equal names keep their order. A
// hidden list sorts its rows only when they are read or shown, to the same order.
TEST_F(DesktopTest, ListBoxRowsAddedAtOnceSortAsRowsAddedOneByOne) {
    // Awkward texts for a case-blind order: an empty one, letters outside ASCII, and ß beside ss.
    // The last three include a case pair written with surrogates, and U+E000, which comes after
    // them by UTF-16 unit but before them by code point.
    const QStringList mixed = {"b20", "A10", "a10", "", "Äiti", "aiti", "Öljy", "ola", "ß", "ss", "Zeta", "zeta",
                               "ZETA", "10", "9", "é", "E", "\u00e4", "aa", "Aa", "tarra 2", "Tarra 10",
                               "\U00010400x", "\U00010428", "\uE000"};
    // Texts that all begin alike, some equal but for case, some ending where others go on.
    const QStringList alike = {"Tarra 10", "tarra 1", "Tarra 1", "tarra 10a", "Tarra", "tarra 2", "TARRA 100000",
                               "Tarra 10", "tarra \u00c4", "Tarra \u00e4", QStringLiteral("tarra 1") + QChar(0),
                               "tarra 1 ", "tarra 10000", "tarra 1000"};
    for (const char* locale : {"C", "fi_FI", "en_US"})
    for (const QStringList& names : {mixed, alike}) {
        // The locale is set before the lists are made and filled, so that the whole of a pass
        // sorts under one locale.
        QLocale::setDefault(QLocale(QString::fromLatin1(locale)));
        // The number of names keeps the two sets apart under one locale, so no form name is
        // registered twice.
        auto* f = static_cast<TestForm*>(Make(QStringLiteral("frm") + locale + QString::number(names.size())));
        TestForm other(QStringLiteral("frmOther")), third(QStringLiteral("frmThird"));
        vb::ListBox& one = f->list;
        vb::ListBox& many = other.list;
        vb::ListBox& hidden = third.list;
        one.setSorted(true);
        many.setSorted(true);
        hidden.setSorted(true);
        // Hiding this list before any rows arrive is what lets it put off its sorting.
        hidden.setVisible(false);
        std::vector<vb::ListRow> rows;
        // Two rounds: the second merges into rows already there.
        for (int round = 0; round < 2; ++round) {
            rows.clear();
            for (int i = 0; i < names.size(); ++i) {
                one.AddItem(names[i]);
                // The number tells where a row came from: 103 is the fourth name of the second
                // round. In the second set "Tarra 10" stands at places 0 and 7, so rows with equal
                // text can be told apart and their order checked.
                one.setItemData(one.NewIndex(), round * 100 + i);
                rows.push_back({names[i], round * 100 + i});
            }
            many.AddItems(rows);
            hidden.AddItems(rows);
            EXPECT_EQ(many.NewIndex(), one.NewIndex()) << locale;
            EXPECT_EQ(hidden.ListCount(), one.ListCount()) << locale;
        }
        // Compared after both rounds and not within them, since asking for a row's place could
        // have the first batch sorted before the second arrived.
        EXPECT_EQ(hidden.NewIndex(), one.NewIndex()) << locale;
        // The loop below reads the lists by the same index, so unequal counts must stop the test
        // here.
        ASSERT_EQ(many.ListCount(), one.ListCount());
        ASSERT_EQ(hidden.ListCount(), one.ListCount());
        for (int i = 0; i < one.ListCount(); ++i) {
            EXPECT_EQ(many.List(i), one.List(i)) << locale << " row " << i;
            EXPECT_EQ(many.ItemData(i), one.ItemData(i)) << locale << " row " << i;
            EXPECT_EQ(hidden.List(i), one.List(i)) << locale << " row " << i;
            EXPECT_EQ(hidden.ItemData(i), one.ItemData(i)) << locale << " row " << i;
        }
    }
    QLocale::setDefault(QLocale::c());
}

// What a hidden sorted list holds is placed before anything reads or shows it: the view, the
// selection, a search, a single row added, and a change of the sorted setting.
TEST_F(DesktopTest, AHiddenSortedListPlacesItsRowsBeforeTheyAreUsed) {
    auto* f = static_cast<TestForm*>(Make("frmA"));
    vb::ListBox& l = f->list;
    int clicks = 0;
    l.Click = [&] { ++clicks; };
    l.setSorted(true);
    l.setVisible(false);
    // The rows used from here on are single letters, so their places can be followed by eye. Each
    // batch waits in the hidden list until the call after it needs the order.
    l.AddItems({{"m", 1}, {"x", 2}});
    l.setListIndex(1);
    EXPECT_EQ(clicks, 1);
    l.AddItems({{"b", 3}, {"a", 4}});
    EXPECT_EQ(l.Text(), "x");  // still the selected row, moved down
    EXPECT_EQ(l.ListIndex(), 3);
    l.AddItems({{"c", 5}});
    // With c placed the rows are a, b, c, m, x, so the search must give 2. Searching before
    // placing it would miss it or report a wrong row.
    EXPECT_EQ(l.FindString(-1, "C"), 2);
    l.AddItems({{"d", 6}});
    // The waiting d has to be placed before e is added, giving a, b, c, d, e, m, x. Otherwise
    // NewIndex() for e would be one too low as soon as d moved in.
    l.AddItem("e");
    EXPECT_EQ(l.NewIndex(), 4);
    EXPECT_EQ(l.List(3), "d");
    l.AddItems({{"n", 7}});
    // Turning sorting off must first place the waiting n, at 6 between m and x. Rows added after
    // that go to the end, so "0" is row 8.
    l.setSorted(false);
    l.AddItems({{"0", 8}});
    EXPECT_EQ(l.List(6), "n");
    EXPECT_EQ(l.List(8), "0");
    // Turning sorting on again does not sort the rows already there: "0" stays last. Had it moved
    // to the top, f would be at 6 and not at 5.
    l.setSorted(true);
    l.AddItems({{"f", 9}});
    EXPECT_EQ(l.ListCount(), 10);
    f->Show();
    l.setVisible(true);
    auto* view = qobject_cast<QListView*>(l.widget());
    ASSERT_TRUE(view);
    ASSERT_EQ(view->model()->rowCount(), 10);
    // Read through the view's model and not through List(), so this shows what the user would see
    // once the list is visible.
    EXPECT_EQ(view->model()->index(5, 0).data().toString(), "f");
    EXPECT_EQ(l.ItemData(5), 9);
    // Still the one click from setListIndex(). The selected row moved several times, but moving a
    // row is not a choice and raises no event.
    EXPECT_EQ(clicks, 1);
    l.Clear();
    l.setVisible(false);
    l.AddItems({{"z", 1}});
    // Clearing must also discard rows that are still waiting, or z would turn up at the next read.
    // Reading a row that does not exist gives an empty text.
    l.Clear();
    EXPECT_EQ(l.ListCount(), 0);
    EXPECT_EQ(l.List(0), "");
}

TEST_F(DesktopTest, ListBoxKeepsTheSelectionAndStaysQuietWhenRowsAreAdded) {
    auto* f = static_cast<TestForm*>(Make("frmA"));
    vb::ListBox& l = f->list;
    int clicks = 0;
    l.Click = [&] { ++clicks; };
    l.setSorted(true);
    l.AddItems({{"m", 1}, {"x", 2}});
    l.setListIndex(0);
    EXPECT_EQ(clicks, 1);
    l.AddItems({{"a", 3}, {"b", 4}});
    // The selection belongs to the row and not to the number: a and b go in above m, which moves
    // from 0 to 2.
    EXPECT_EQ(l.ListIndex(), 2);
    EXPECT_EQ(l.Text(), "m");
    l.Clear();
    EXPECT_EQ(l.ListIndex(), -1);
    EXPECT_EQ(clicks, 1);
    // The type-ahead search: the first-letter check passes over rows that cannot match.
    l.setSorted(false);
    l.AddItems({{"Äx", 1}, {"äy", 2}, {"", 3}, {"ÄY2", 4}});
    // "Äx" shares the first letter but not the second, so the match is row 1. Starting after it,
    // the search passes the empty row 2, which has no first letter to check, and finds row 3.
    EXPECT_EQ(l.FindString(-1, "äY"), 1);
    EXPECT_EQ(l.FindString(1, "äY"), 3);
    // An empty text begins every row, so the first row looked at matches.
    EXPECT_EQ(l.FindString(-1, ""), 0);
    EXPECT_EQ(l.FindString(-1, "b"), -1);
}

TEST_F(DesktopTest, ControlArraysLoadFromElementZero) {
    auto* f = static_cast<TestForm*>(Make("frmA"));
    f->opt(0).setFont(vb::MakeFont("Arial", 12));
    // A loaded element takes its place and font from element 0 but starts hidden, so it lies on
    // top of element 0 until it is moved and shown.
    vb::OptionButton& third = f->opt.Load(2);
    EXPECT_EQ(third.Left(), 3500);
    EXPECT_EQ(third.Top(), 100);
    EXPECT_FALSE(third.Visible());
    EXPECT_EQ(third.Font().pointSizeF(), 12.0);
    EXPECT_EQ(f->opt.UBound(), 2);
    EXPECT_EQ(f->control("opt", 2), &third);
    // The element is destroyed here, so the reference third must not be used from this point on.
    f->opt.Unload(2);
    EXPECT_EQ(f->control("opt", 2), nullptr);
}

TEST_F(DesktopTest, UnloadRunsTheHandlersAndCanBeRefused) {
    class Refusing : public TestForm {
    public:
        Refusing() : TestForm("frmR") {}
        // Any value but 0 left in cancel refuses the unload. The mode tells who asked, and is kept
        // in order for each request.
        void Form_QueryUnload(int& cancel, int mode) override {
            modes.push_back(mode);
            cancel = refuse;
        }
        bool refuse = true;
        std::vector<int> modes;
    };
    // Registered by hand because Make() would build a plain TestForm, which never refuses.
    vb::Forms::registerForm("frmR", [] { return std::make_unique<Refusing>(); });
    auto* r = static_cast<Refusing*>(vb::Forms::load("frmR"));
    r->Show();
    r->widget()->close();  // the close button
    EXPECT_NE(vb::Forms::find("frmR"), nullptr);
    r->refuse = false;
    EXPECT_TRUE(vb::Forms::unload(*r));
    EXPECT_EQ(vb::Forms::find("frmR"), nullptr);
    EXPECT_EQ(r->modes, (std::vector<int>{vb::vbFormControlMenu, vb::vbFormCode}));
}

TEST(LogQuote, EscapesControlCharacters) {
    // Quotes, backslashes and the usual control characters get their short escapes, other control
    // characters become \x and two digits, and letters outside ASCII stay as they are. A log entry
    // therefore never breaks over two lines.
    EXPECT_EQ(platform::logQuote("a\"b\\c\r\n\t\x01ä"), "\"a\\\"b\\\\c\\r\\n\\t\\x01ä\"");
}

}  // namespace

namespace {
TEST_F(DesktopTest, ProgramWritesToTheRegistryAreLogged) {
    platform::Registry& reg = desktop->registry();
    platform::HKEY key = 0;
    ASSERT_EQ(reg.createKey(platform::HKEY_CURRENT_USER,
                            "Software\\Orlix\\Orlix Wizard\\CurrentVersion\\Program\\Last Product", platform::KEY_WRITE, &key),
              platform::ERROR_SUCCESS);
    ASSERT_EQ(reg.setValue(key, "", platform::RegValue{platform::REG_SZ, "3", 0}), platform::ERROR_SUCCESS);
    reg.closeKey(key);
    // The entry for the write is still the last one after closeKey(), so closing a key adds
    // nothing to the log. The root key appears in its short form.
    EXPECT_EQ(log.last(),
              "registry set HKCU \"Software\\Orlix\\Orlix Wizard\\CurrentVersion\\Program\\Last Product\" \"\" = \"3\"");
}
}  // namespace

namespace {

// Rows of the two pictures that differ.
std::vector<int> DifferingRows(const QImage& a, const QImage& b) {
    std::vector<int> rows;
    // Only the area common to both pictures is compared. A row is added once, at its first
    // differing pixel, so the size of the result is a number of rows and not of pixels.
    for (int y = 0; y < std::min(a.height(), b.height()); ++y)
        for (int x = 0; x < std::min(a.width(), b.width()); ++x)
            if (a.pixel(x, y) != b.pixel(x, y)) {
                rows.push_back(y);
                break;
            }
    return rows;
}

}  // namespace

TEST_F(DesktopTest, LabelsAndOptionsUnderlineTheirAccessKey) {
    vb::Form* f = Make("frmA");
    vb::Label label(*f, QStringLiteral("lbl"));
    vb::OptionButton option(*f, QStringLiteral("optA"));
    label.Move(0, 0, 2400, 300);
    option.Move(0, 400, 2400, 300);
    auto picture = [](vb::Control& c) { return c.widget()->grab().toImage(); };
    // The caption setter is not reached through Control, so the casts pick the type that fits. The
    // caption is set and the picture taken in one call, which keeps the two together.
    auto shown = [&](vb::Control& c, const QString& caption) {
        if (auto* l = dynamic_cast<vb::Label*>(&c)) l->setCaption(caption);
        if (auto* o = dynamic_cast<vb::OptionButton*>(&c)) o->setCaption(caption);
        return picture(c);
    };
    for (vb::Control* c : {static_cast<vb::Control*>(&label), static_cast<vb::Control*>(&option)}) {
        SCOPED_TRACE(c->name().toStdString());
        // The marked letter is underlined: only a row or two below it differs.
        const std::vector<int> rows = DifferingRows(shown(*c, "&O"), shown(*c, "O"));
        EXPECT_FALSE(rows.empty());
        EXPECT_LE(rows.size(), 2u);
    }
    // "&&" is one ampersand; without access keys a label shows its caption as it stands.
    const QImage doubled = shown(label, "A && B");
    label.setUseMnemonic(false);
    // With access keys on, "A && B" is drawn as "A & B", so it must look like that caption with
    // them off. With them off the doubled sign is drawn in full and the pictures differ.
    EXPECT_TRUE(DifferingRows(doubled, shown(label, "A & B")).empty());
    EXPECT_FALSE(DifferingRows(doubled, shown(label, "A && B")).empty());
    EXPECT_EQ(label.Caption(), "A && B");
}

TEST_F(DesktopTest, ControlsShowTheFaceQtWouldChooseAndReportTheOneNamed) {
    vb::Form* f = Make("frmA");
    vb::Label named(*f, QStringLiteral("lblNamed"));
    vb::Label inherited(*f, QStringLiteral("lblInherited"));
    vb::RichTextBox box(*f, QStringLiteral("rtf"));
    const QStringList installed = QFontDatabase::families();
    for (const char* face : {"Arial", "MS Sans Serif", "Small Fonts", "Times New Roman"}) {
        SCOPED_TRACE(face);
        named.setFont(vb::MakeFont(QString::fromLatin1(face), 10, true));
        EXPECT_EQ(named.Font().family(), face);
        EXPECT_TRUE(named.Font().bold());
        // The same face as Qt's own substitution finds, named directly.
        const QString shown = named.widget()->font().family();
        EXPECT_EQ(QFontInfo(named.widget()->font()).family(), QFontInfo(QFont(QString::fromLatin1(face))).family());
        if (std::any_of(installed.begin(), installed.end(), [&](const QString& i) {
                return QFont::substitutes(QString::fromLatin1(face)).contains(i, Qt::CaseInsensitive);
            })) {
            EXPECT_TRUE(installed.contains(shown, Qt::CaseInsensitive)) << shown.toStdString();
        }
        // A rich text box's runs carry the face as named.
        box.setFont(vb::MakeFont(QString::fromLatin1(face), 10));
        box.setText(QStringLiteral("x"));
        EXPECT_EQ(box.widget()->font().family(), face);
        EXPECT_EQ(box.SelFontName().value_or(QString()), face);
    }
    // A control without a font of its own reports its form's.
    EXPECT_EQ(inherited.Font().family(), "MS Sans Serif");
    named.setFontName(QStringLiteral("Arial"));
    named.setFontSize(12);
    EXPECT_EQ(named.Font().family(), "Arial");
    EXPECT_EQ(named.Font().pointSizeF(), 12);
}

// A window whose views are made when it first shows, as the word processor's are.
class PaintCountingWindow : public QWidget {
public:
    std::map<QString, int> paints;

protected:
    bool event(QEvent* e) override {
        if (e->type() == QEvent::Show && children().isEmpty()) {
            auto* layout = new QVBoxLayout(this);
            for (const char* name : {"bar", "view"}) {
                auto* child = new QTextEdit(this);
                child->setObjectName(QString::fromLatin1(name));
                layout->addWidget(child);
                child->viewport()->installEventFilter(&counter);
            }
        }
        return QWidget::event(e);
    }
    struct Counter : QObject {
        PaintCountingWindow* window;
        explicit Counter(PaintCountingWindow* w) : window(w) {}
        bool eventFilter(QObject* o, QEvent* e) override {
            if (e->type() == QEvent::Paint) ++window->paints[o->parent()->objectName()];
            return false;
        }
    } counter{this};
};

TEST_F(DesktopTest, AWindowThatShowsIsPaintedOnce) {
    platform::WindowManager& wm = desktop->windows();
    wm.setFollowQtActivation(true);
    PaintCountingWindow window;
    window.resize(400, 300);
    const HWND h = wm.create(QStringLiteral("Test"), QStringLiteral("Paints"), &window);
    wm.showWindow(h, platform::SW_SHOWNORMAL);
    for (int i = 0; i < 20; ++i) QCoreApplication::processEvents();
    EXPECT_EQ(window.paints, (std::map<QString, int>{{"bar", 1}, {"view", 1}}));
    wm.destroy(h);
    wm.setFollowQtActivation(false);
}

TEST(AccessKeyOf, TheLetterAfterASingleAmpersand) {
    // The key comes back in upper case. Ampersands pair off from the left: in "A &&&B" the first
    // two are one plain sign and the third marks B. A sign at the very end marks nothing and gives
    // a null QChar.
    const std::pair<const char*, QChar> cases[] = {{"T&iedostot", u'I'}, {"K&äytä", u'Ä'}, {"&1:", u'1'},
                                                  {"A && B", QChar()}, {"A &&&B", u'B'}, {"Loppu&", QChar()},
                                                  {"", QChar()}};
    for (const auto& [caption, key] : cases) EXPECT_EQ(vb::AccessKeyOf(QString::fromUtf8(caption)), key) << caption;
}
