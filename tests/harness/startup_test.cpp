// Start-up, the welcome page, help and the exit, run through the acceptance harness.
#include <QRegularExpression>
#include <gtest/gtest.h>

#include "frame/globals.h"
#include "harness/harness.h"
#include "platform/registry.h"
#include "platform/scripted_desktop.h"
#include "tests/gtest_qt.h"
#include "tests/harness/run_script.h"

namespace {


// The title once start-up has succeeded. The start-up failure messages below carry "Orlix Wizard"
// instead, so they spell their title out.
const QString kTitle = QStringLiteral("Ohjattu Orlix-toiminto");

// Each case runs in its own sandbox. Whatever the fault, the script itself succeeds with exit code
// 0, the wizard has ended, and the welcome page was not even loaded.
TEST(StartupFailures, EachEndsWithItsMessage) {
    struct Case {
        const char* name;
        QString setup;
        QString message;  // the one message line the run shows, or "" for none
    };
    // The second case has two faults and expects just the template's message, which fixes the
    // order: the template is checked before the printers. In the last case a name of 300
    // characters is beyond the usual 255 limit for one path component, so the lookup itself fails
    // instead of finding nothing, and the wizard ends without a message.
    const Case cases[] = {
        {"no template setting", "install\nsetting Template none\n",
         "message title=\"Orlix Wizard\" style=48 text=\"Ohjatun Orlix-toiminnon mallia ei löydy rekisteristä. "
         "Sinun pitää ehkä asentaa ohjattu toiminto uudelleen.\" -> OK"},
        {"template setting empty, no printer either", "install\nsetting Template \"\"\nprinters 0\n",
         "message title=\"Orlix Wizard\" style=48 text=\"Ohjatun Orlix-toiminnon mallia ei löydy rekisteristä. "
         "Sinun pitää ehkä asentaa ohjattu toiminto uudelleen.\" -> OK"},
        {"template file missing", "install\nsetting Template \"/nowhere/ORLIXWIZ.DOT\"\n",
         "message title=\"Orlix Wizard\" style=48 text=\"Ohjattu Orlix-toiminto ei löydä tiedostoa "
         "'/nowhere/ORLIXWIZ.DOT'. Sinun on ehkä asennettava ohjattu toiminto uudelleen.\" -> OK"},
        {"no printer", "install\nprinters 0\n",
         "message title=\"Orlix Wizard\" style=16 text=\"Sinun on asennettava kirjoitin, ennen kuin voit "
         "käyttää ohjattua Orlix-toimintoa.\" -> OK"},
        {"template path that cannot be looked up", "install\nsetting Template \"/" + QString(300, QLatin1Char('x')) +
                                                       "/ORLIXWIZ.DOT\"\n",
         ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Outcome r = RunScript(c.setup + "start\nexpect ended \"True\"\nexpect page \"none\"\n");
        EXPECT_EQ(r.rc, 0) << r.log.toStdString();
        // The whole list is compared below, so a second message fails the case as surely as a
        // wrong one.
        const QStringList messages = r.log.split('\n').filter(QRegularExpression("^message "));
        if (c.message.isEmpty())
            EXPECT_TRUE(messages.isEmpty()) << r.log.toStdString();
        else
            EXPECT_EQ(messages, QStringList{c.message}) << r.log.toStdString();
        EXPECT_FALSE(r.log.contains("page frm01 load")) << r.log.toStdString();
    }
}

TEST(StartupFailures, ADamagedSettingsFileIsToldWithWhereItsCopyLies) {
    harness::Harness h;
    ASSERT_EQ(h.run("install\nsetting Template none\n"), 0);
    const QString copy = h.path("config/registry.json.damaged");
    // The copy's path is planted in the store between install and start, so start-up finds it as
    // if the settings had been damaged. The cast to a reference throws std::bad_cast if the
    // sandbox's registry is not held in memory.
    dynamic_cast<platform::MemoryRegistryStore&>(h.desktop().registry().store()).setDamagedCopy(copy);
    ASSERT_EQ(h.run("start\nexpect ended \"True\"\n"), 0) << h.logText().toStdString();
    const QStringList messages = h.log().filter(QRegularExpression("^message "));
    // The damage is told first and does not end start-up by itself: reading goes on, and the
    // missing template setting then gives the second message and the end.
    ASSERT_EQ(messages.size(), 2) << h.logText().toStdString();
    EXPECT_EQ(messages[0], "message title=\"Orlix Wizard\" style=48 text=\"Ohjatun Orlix-toiminnon asetustiedosto oli "
                           "vioittunut, ja sen kopio on tallennettu tiedostoon '" + copy +
                               "'. Sinun on ehkä asennettava ohjattu toiminto uudelleen.\" -> OK");
    EXPECT_TRUE(messages[1].contains("mallia ei löydy rekisteristä")) << messages[1].toStdString();
}

TEST(StartupFailures, SecondInstanceBringsTheFirstForwardWithoutAWord) {
    // Not even a missing template or printer is noticed: nothing else is read.
    Outcome r = RunScript("install\nsetting Template none\nprinters 0\ninstance running\nstart\nexpect ended \"True\"\n");
    EXPECT_EQ(r.rc, 0) << r.log.toStdString();
    EXPECT_TRUE(r.log.contains("instance front \"" + kTitle + "\"")) << r.log.toStdString();
    // The set-up holds two faults that each give a message in the cases above, so silence shows
    // that the running instance is looked for before either is checked.
    EXPECT_FALSE(r.log.contains("message ")) << r.log.toStdString();
    EXPECT_FALSE(r.log.contains("frm01")) << r.log.toStdString();
}

// The values follow from what install writes with no setting changed. The tests after this one
// change single settings and look at what moves.
TEST(Startup, SettingsPathsAndTitles) {
    harness::Harness h;
    int rc = h.run(
        "install\n"
        "start\n"
        "expect page \"frm01\"\n"
        "expect foreground \"frm01\"\n"
        "expect pointer \"default\"\n"
        "expect gnLocaleBase \"10000\"\n"
        "expect gsProductFile \"QXUSEN.DAT\"\n"
        "expect gsLanguage \"EN\"\n"
        "expect gsAddressLayout \"US\"\n"
        "expect gsAppTitle \"" + kTitle + "\"\n"
        "expect gsCrLf \"\\r\\n\"\n"
        "expect gsTab \"\\t\"\n"
        "expect frmMain.Caption \"" + kTitle + "\"\n"
        "expect frmMain.Width \"4560\"\n"
        "expect frmMain.Height \"1155\"\n"
        "expect frm01.ActiveControl \"cmdNext\"\n"
        "expect ended \"False\"\n");
    EXPECT_EQ(rc, 0) << h.logText().toStdString();
    // These globals are read directly, after the run and while the sandbox still exists. The
    // application path keeps its closing slash. The help file is not a bare path: the part after >
    // names the help window to open it in.
    EXPECT_EQ(gsAppPath, h.path("program/"));
    EXPECT_EQ(gsHelpFile, h.path("program/orlix-wizard.HLP>(W95SEC)"));
    EXPECT_EQ(gsTemplatePath, h.path("template/ORLIXWIZ.DOT"));
    // The main window is parked below the screen.
    auto top = h.value("frmMain.Top");
    ASSERT_TRUE(top);
    // Being below the lower edge keeps the main window out of sight while it stays open, and the
    // help tests can still bring it forward.
    EXPECT_GT(top->toInt(), h.desktop().screenHeight());
}

// The catalogue's name is QX, the Products setting, the Language setting and .DAT: DE and FI make
// QXDEFI.DAT, as US and EN make QXUSEN.DAT above. The address layout is a setting of its own and
// does not enter the name.
TEST(Startup, OtherProductsAndLanguageNameTheCatalogue) {
    Outcome r = RunScript(
        "install\nsetting Products \"DE\"\nsetting Language \"FI\"\nsetting \"Address Layout\" \"EU\"\nstart\n"
        "expect gsProductFile \"QXDEFI.DAT\"\nexpect gsAddressLayout \"EU\"\n");
    // Multi-word setting names are one quoted word.
    EXPECT_EQ(r.rc, 0) << r.log.toStdString();
}

// 1000 is taken as it stands. Text that is no number, a base too large and a negative one fall
// back to 1000 too, so the captions are found in each case.
TEST(Startup, SmallOrOddLocaleStillGivesTheShippedTexts) {
    for (const char* locale : {"1000", "abc", "99999", "-5"}) {
        SCOPED_TRACE(locale);
        // Both places are filled by one arg call, which does not look for place markers inside the
        // texts it has just put in.
        Outcome r = RunScript(QStringLiteral("install\nsetting Locale \"%1\"\nstart\nexpect gnLocaleBase \"1000\"\n"
                                         "expect frm01.cmdNext.Caption \"&Seuraava >\"\n"
                                         "expect frm01.Caption \"%2\"\n")
                              .arg(locale, kTitle));
        EXPECT_EQ(r.rc, 0) << r.log.toStdString();
    }
}

// Back is disabled, as no page comes before this one. Default lets Enter press Next, and Cancel
// lets Escape press cmdCancel, which the Escape case of WaysOutEndWithoutAQuestion relies on.
TEST(WelcomePage, TextsAndLayout) {
    Outcome r = RunScript(
        "install\nstart\n"
        "expect frm01.Caption \"" + kTitle + "\"\n"
        "expect frm01.Width \"8775\"\nexpect frm01.Height \"5595\"\n"
        "expect frm01.lbl(0).Caption \"Ohjattu Orlix-toiminto\"\n"
        "expect frm01.lbl(1).Caption \"Ohjatulla Orlix-toiminnolla voit muotoilla ja tulostaa tekstiä Orlix-tuotteille.\"\n"
        "expect frm01.lbl(2).Caption \"Valitset Orlix-tuotteen, lisäät tekstiä luettelosta tai kirjoitat ja muotoilet tekstiä.\"\n"
        "expect frm01.lbl(3).Caption \"Sitten voit katsoa asiakirjaasi Microsoft Wordissa ja tulostaa sen.\"\n"
        "expect frm01.lbl(4).Caption \"Versio 1.00\"\n"
        "expect frm01.lbl(1).Left \"4560\"\nexpect frm01.lbl(1).Top \"3000\"\n"
        "expect frm01.lbl(1).Width \"3795\"\nexpect frm01.lbl(1).Height \"510\"\n"
        "expect frm01.lbl(3).Top \"4080\"\n"
        "expect frm01.lbl(0).Left \"240\"\nexpect frm01.lbl(0).Top \"60\"\n"
        "expect frm01.lbl(0).FontName \"Arial\"\nexpect frm01.lbl(0).FontSize \"24\"\n"
        "expect frm01.lbl(0).FontItalic \"True\"\n"
        "expect frm01.lbl(4).FontSize \"6.75\"\n"
        "expect frm01.img.Left \"0\"\nexpect frm01.img.Top \"600\"\n"
        "expect frm01.img.Width \"5520\"\nexpect frm01.img.Height \"5070\"\n"
        "expect frm01.cmdHelp.Caption \"&Ohje\"\nexpect frm01.cmdBack.Caption \"< &Takaisin\"\n"
        "expect frm01.cmdNext.Caption \"&Seuraava >\"\nexpect frm01.cmdCancel.Caption \"Peruuta\"\n"
        "expect frm01.cmdHelp.Left \"4080\"\nexpect frm01.cmdBack.Left \"5280\"\n"
        "expect frm01.cmdNext.Left \"6360\"\nexpect frm01.cmdCancel.Left \"7560\"\n"
        "expect frm01.cmdCancel.Top \"5160\"\nexpect frm01.cmdNext.Width \"1095\"\nexpect frm01.cmdNext.Height \"375\"\n"
        "expect frm01.cmdBack.Enabled \"False\"\n"
        "expect frm01.cmdNext.Default \"True\"\nexpect frm01.cmdCancel.Cancel \"True\"\n");
    EXPECT_EQ(r.rc, 0) << r.log.toStdString();
}

TEST(WelcomePage, IsCentredOnTheScreen) {
    harness::Harness h;
    ASSERT_EQ(h.run("install\nstart\n"), 0);
    const int sw = h.desktop().screenWidth(), sh = h.desktop().screenHeight();
    // Integer division drops a half: on a screen 15360 wide, 15360 − 8775 is 6585 and Left is
    // 3292. The sizes are the form's full Width and Height as checked above.
    EXPECT_EQ(h.value("frm01.Left")->toInt(), (sw - 8775) / 2);
    EXPECT_EQ(h.value("frm01.Top")->toInt(), (sh - 5595) / 2);
}

// The button, the Escape key and the closing of either window must all come to the same exit.
// Closing frmMain counts as well, since the user can reach it by the taskbar.
TEST(WelcomePage, WaysOutEndWithoutAQuestion) {
    for (const char* act : {"click frm01.cmdCancel", "key frm01 Escape", "close frm01", "close frmMain"}) {
        SCOPED_TRACE(act);
        Outcome r = RunScript(QStringLiteral("install\nstart\n%1\nexpect ended \"True\"\nexpect page \"none\"\n").arg(act));
        EXPECT_EQ(r.rc, 0) << r.log.toStdString();
        EXPECT_FALSE(r.log.contains("message ")) << r.log.toStdString();
        // Nothing may be logged after the end, so no page or message comes up once the wizard is
        // leaving.
        EXPECT_TRUE(r.log.endsWith("end")) << r.log.toStdString();
    }
}

TEST(WelcomePage, NextShowsTheProductPageLoadedAtStartUp) {
    Outcome r = RunScript("install\nstart\nexpect frm02.Visible \"False\"\nclick frm01.cmdNext\nexpect page \"frm02\"\n"
                          "expect pointer \"default\"\nexpect frm02.ActiveControl \"List1\"\n");
    EXPECT_EQ(r.rc, 0) << r.log.toStdString();
    // One load in the whole log, together with Visible being False before the click, shows that
    // Next brings up the page made at start-up and does not build it anew.
    EXPECT_EQ(r.log.count("page frm02 load"), 1) << r.log.toStdString();
}

TEST(Help, WelcomePageHelpAndItsFollowing) {
    Outcome r = RunScript(
        "install\nstart\n"
        "click frm01.cmdHelp\n"
        "expect help.context \"1010\"\n"
        "expect gWizard.bHelpShown \"True\"\n"
        // The user brings the main window forward by its taskbar entry: the welcome page
        // takes over again and the open help follows it.
        "foreground frmMain\n"
        "expect gWizard.bHelpShown \"True\"\n");
    EXPECT_EQ(r.rc, 0) << r.log.toStdString();
    // One call comes from the click on Help and one from the welcome page taking over again.
    EXPECT_EQ(r.log.count("help context=1010"), 2) << r.log.toStdString();
}

// The same steps as above with the help closed in between: the single call is the click's. When
// the welcome page comes back it must not reopen the help, and bHelpShown is False by then.
TEST(Help, ClosedByTheUserStaysClosedAndTheFlagClears) {
    Outcome r = RunScript(
        "install\nstart\nclick frm01.cmdHelp\nhelp close\nforeground frmMain\n"
        "expect gWizard.bHelpShown \"False\"\nexpect help.context \"none\"\n");
    EXPECT_EQ(r.rc, 0) << r.log.toStdString();
    EXPECT_EQ(r.log.count("help context="), 1) << r.log.toStdString();
}

// A help window that the wizard did not open must neither be led to the wizard's topic when the
// page comes back nor be closed at the exit.
TEST(Help, AnotherProgramsHelpWindowIsNotTheWizards) {
    Outcome r = RunScript("install\nstart\nhelp foreign \"Muu ohje\"\nforeground frmMain\nclick frm01.cmdCancel\n"
                      "expect ended \"True\"\n");
    EXPECT_EQ(r.rc, 0) << r.log.toStdString();
    EXPECT_FALSE(r.log.contains("help context=")) << r.log.toStdString();
    EXPECT_FALSE(r.log.contains("help quit")) << r.log.toStdString();
}

TEST(ExitWizard, ClosesHelpUnlessFinished) {
    {
        Outcome r = RunScript("install\nstart\nclick frm01.cmdHelp\nclick frm01.cmdCancel\nexpect ended \"True\"\n");
        EXPECT_EQ(r.rc, 0) << r.log.toStdString();
        // Help closes first, before the word processor is unlocked and brought forward.
        EXPECT_LT(r.log.indexOf("help quit"), r.log.lastIndexOf("word window enabled=yes")) << r.log.toStdString();
    }
    {
        harness::Harness h;
        ASSERT_EQ(h.run("install\nstart\nclick frm01.cmdHelp\n"), 0);
        // Set by hand here in place of going through Finish!, which is why the script is run in
        // two parts. With it set, the same Cancel leaves the help open at its topic.
        gbFinished = true;
        EXPECT_EQ(h.run("click frm01.cmdCancel\nexpect ended \"True\"\nexpect help.context \"1010\"\n"), 0)
            << h.logText().toStdString();
        EXPECT_FALSE(h.logText().contains("help quit"));
    }
}

// The exit codes tell two kinds of failure apart: 2 for a script that cannot be read, here an
// unknown command and an open quote, and 1 for one that was read but whose expectation did not
// hold.
TEST(Script, UnreadableScriptsAndFailedExpectations) {
    harness::Harness h;
    EXPECT_EQ(h.run("frobnicate\n"), 2);
    harness::Harness h2;
    EXPECT_EQ(h2.run("expect \"unterminated\n"), 2);
    harness::Harness h3;
    EXPECT_EQ(h3.run("install\nstart\nexpect page \"frm02\"\n"), 1);
    EXPECT_TRUE(h3.logText().contains("failed line 3: page expected \"frm02\" found \"frm01\""))
        << h3.logText().toStdString();
}

}  // namespace
