// The Word link: the target version, finding or starting the word processor, the macro
// channel, keeping the word processor locked behind the pages, and the exit.
#include <QRegularExpression>
#include <gtest/gtest.h>

#include "frame/globals.h"
#include "frame/modWizard.h"
#include "platform/controls/form.h"
#include "platform/windows.h"
#include "harness/harness.h"
#include "platform/scripted_desktop.h"
#include "tests/gtest_qt.h"
#include "tests/harness/run_script.h"
#include "wordlink/modWord.h"
#include "word/application.h"

namespace {


// The tests play a script of set-up, start and click commands, then read the log and the values it
// left. This keeps the log lines that begin with "message ", one for each box shown. Tests compare
// the whole list or ask for an empty one, so an extra box fails them as surely as a missing or
// altered one.
QStringList Messages(const QString& log) { return log.split('\n').filter(QRegularExpression("^message ")); }

const QString kTitle = QStringLiteral("Ohjattu Orlix-toiminto");

TEST(TargetVersion, AcceptedValuesAndTheRest) {
    struct Case {
        const char* target;
        int version;  // 0: refused
    };
    // The name must match exactly: "Word8" is taken, while "word8" with a small letter and "Word
    // 8" with a space are refused like an empty setting. Two names lead to each version.
    for (Case c : {Case{"Word7", 7}, Case{"Word95", 7}, Case{"Word8", 8}, Case{"Word97", 8}, Case{"word8", 0},
                   Case{"", 0}, Case{"Word 8", 0}}) {
        SCOPED_TRACE(c.target);
        // A refused target still runs with word processor version 8 present, so the refusal can
        // come only from the Target setting.
        Outcome r = RunScript(QStringLiteral("install\nword version %1\nsetting Target \"%2\"\nstart\n")
                                  .arg(c.version ? c.version : 8)
                                  .arg(c.target));
        if (c.version) {
            EXPECT_TRUE(r.log.contains("page frm01 activate")) << r.log.toStdString();
            EXPECT_TRUE(Messages(r.log).isEmpty()) << r.log.toStdString();
        } else {
            EXPECT_EQ(Messages(r.log),
                      QStringList{"message title=\"" + kTitle + "\" style=48 text=\"Kohdetekstinkäsittelyohjelmaa ei "
                                  "löydy rekisteristä. Sinun pitää ehkä asentaa ohjattu toiminto uudelleen.\" -> OK"})
                << r.log.toStdString();
            EXPECT_FALSE(r.log.contains("page frm01 load")) << r.log.toStdString();
            EXPECT_FALSE(r.log.contains("word ")) << r.log.toStdString();  // Word is not reached
        }
    }
}

TEST(FindOrStartWord, RunningWordIsLockedBehindTheWelcomePage) {
    Outcome r = RunScript(
        "install\nstart\nexpect page \"frm01\"\nexpect foreground \"frm01\"\nexpect word.enabled \"False\"\n"
        "expect frmMain.Timer1.Enabled \"True\"\nexpect word.documents \"1\"\nexpect word.screen-updating \"True\"\n");
    // The expect lines of the script report only through rc, which is not 0 when one of them
    // fails; without this check they would prove nothing.
    EXPECT_EQ(r.rc, 0) << r.log.toStdString();
    EXPECT_FALSE(r.log.contains("word start")) << r.log.toStdString();
    EXPECT_TRUE(r.log.contains("word window enabled=no")) << r.log.toStdString();
}

TEST(FindOrStartWord, StartsTheWordProcessorAndWaitsWithTheWelcomePageLive) {
    // The lines between start and wait run while the word processor is still coming up: the page
    // is already shown, the pointer is an hourglass and the title is empty. After the wait the
    // pointer is back and the word processor is locked.
    Outcome r = RunScript(
        "install\nword stopped\nstart\n"
        "expect pointer \"hourglass\"\nexpect page \"frm01\"\nexpect word.title \"\"\n"
        "wait 1000\n"
        "expect pointer \"default\"\nexpect word.enabled \"False\"\nexpect foreground \"frm01\"\n");
    EXPECT_EQ(r.rc, 0) << r.log.toStdString();
    EXPECT_TRUE(r.log.contains("word start \"")) << r.log.toStdString();
}

TEST(FindOrStartWord, CancelDuringTheWaitEndsTheWizard) {
    // There is no wait between start and the click, so Cancel falls inside the start-up wait.
    Outcome r = RunScript("install\nword stopped\nstart\nclick frm01.cmdCancel\nexpect ended \"True\"\n");
    EXPECT_EQ(r.rc, 0) << r.log.toStdString();
    EXPECT_TRUE(Messages(r.log).isEmpty()) << r.log.toStdString();
}

TEST(FindOrStartWord, AMinimisedWordIsRestoredNotStarted) {
    Outcome r = RunScript("install\nword minimized\nstart\nexpect word.minimized \"False\"\nexpect page \"frm01\"\n");
    EXPECT_EQ(r.rc, 0) << r.log.toStdString();
    EXPECT_FALSE(r.log.contains("word start")) << r.log.toStdString();
    // A second hourglass straight after the first would mean that start-up waited twice for a
    // window that was there all along.
    EXPECT_FALSE(r.log.contains("pointer hourglass\npointer default\npointer hourglass")) << r.log.toStdString();
}

TEST(FindOrStartWord, AWordThatCannotBeStartedEndsWithTheMessage) {
    // Two separate causes must give the same message: no word processor at all, and a stopped one
    // whose install path is gone from the registry.
    for (const char* setup : {"word absent", "registry HKLM \"Software\\\\Microsoft\\\\Office\\\\8.0\\\\Word\\\\InstallRoot\" "
                                             "\"Path\" none\nword stopped"}) {
        SCOPED_TRACE(setup);
        Outcome r = RunScript(QStringLiteral("install\n%1\nstart\nexpect ended \"True\"\n").arg(setup));
        EXPECT_EQ(r.rc, 0) << r.log.toStdString();
        EXPECT_EQ(Messages(r.log),
                  QStringList{"message title=\"" + kTitle + "\" style=48 text=\"Microsoft Wordia ei voi käynnistää. "
                              "Käynnistä Word ensin ja käynnistä ohjattu Orlix-toiminto sitten.\" -> OK"})
            << r.log.toStdString();
    }
}

TEST(MacroChannel, DocumentFolderGetsOneTrailingSeparator) {
    for (const char* folder : {"docs", "docs/", ""}) {
        SCOPED_TRACE(folder);
        // The test uses a harness directly, as it reads gWizard and the sandbox path after the
        // script has run. Each folder gets a fresh one.
        harness::Harness h;
        ASSERT_EQ(h.run(QStringLiteral("install\nword doc-folder \"%1\"\nstart\n").arg(folder)), 0)
            << h.logText().toStdString();
        // "docs" gains a separator and "docs/" keeps its single one, so both give the sandbox's
        // "docs/". An empty answer becomes a bare "/", which the later tests use as the sign that
        // nothing was answered.
        EXPECT_EQ(gWizard.sDocFolder, *folder ? h.path("docs/") : QStringLiteral("/"));
    }
}

TEST(MacroChannel, TheExchangeRunsInItsOrderOnACarrierOfItsOwn) {
    Outcome r = RunScript("install\nstart\nexpect word.documents \"1\"\n");
    EXPECT_EQ(r.rc, 0) << r.log.toStdString();
    // The digit in the pattern keeps the numbered calls and drops lines such as "word start" and
    // "word window".
    const QStringList calls = r.log.split('\n').filter(QRegularExpression("^word \\d"));
    ASSERT_GE(calls.size(), 8) << r.log.toStdString();
    EXPECT_EQ(calls[0], "word 33041()");
    EXPECT_EQ(calls[1], "word 301()");
    // Only the two ends are compared, because the path between them lies in a sandbox this test
    // does not know.
    EXPECT_TRUE(calls[2].startsWith("word 87(1=\"")) << calls[2].toStdString();
    EXPECT_TRUE(calls[2].endsWith("ORLIXWIZ.DOT\",2=1)")) << calls[2].toStdString();
    // The result name is emptied before the macro runs and read only after it, so a leftover from
    // an earlier exchange cannot pass for this answer.
    EXPECT_EQ(calls[3], "word 33100(\"sMSWordActionResult$\",\"\")");
    EXPECT_EQ(calls[4], "word 33100(\"sMSWordAction$\",\"cMSWordDefaultDocPath\") -> -1");
    EXPECT_EQ(calls[5], "word 215(\"OrlixWizardApp\",-1)");
    EXPECT_TRUE(calls[6].startsWith("word 33101(\"sMSWordActionResult$\") -> \"")) << calls[6].toStdString();
    EXPECT_EQ(calls[7], "word 32928(2)");
    EXPECT_EQ(calls[8], "word 33041(1)");
}

TEST(MacroChannel, ATemplateWithoutTheMacrosAnswersNothing) {
    harness::Harness h;
    // The template is a readable document that lacks the macro. Call 215 raises an error, the
    // result stays empty, the folder becomes "/", and the wizard still goes on to its first page.
    ASSERT_EQ(h.run("install\nfile \"data/PLAIN.DOT\" \"{\\\\rtf1\\\\ansi Pelkka malli\\\\par}\"\n"
                    "setting Template \"" + h.path("data/PLAIN.DOT") + "\"\nstart\nexpect gWizard.sDocFolder \"/\"\n"
                    "expect page \"frm01\"\n"),
              0)
        << h.logText().toStdString();
    EXPECT_TRUE(h.logText().contains("word 215(\"OrlixWizardApp\",-1) raises 124")) << h.logText().toStdString();
}

TEST(MacroChannel, AFailingAttachShowsWhyAndEnds) {
    harness::Harness h;
    // Call 87 attaches the template. Unlike a failure later in the exchange, this one ends the
    // wizard, and the message carries the template's path.
    ASSERT_EQ(h.run("install\nword fail 87\nstart\nexpect ended \"True\"\n"), 0) << h.logText().toStdString();
    EXPECT_EQ(Messages(h.logText()),
              QStringList{"message title=\"" + kTitle + "\" style=48 text=\"Error #5 in WordAttachWizDOTFile "
                          "(Komento epäonnistui.) " + h.path("template/ORLIXWIZ.DOT") + "\" -> OK"})
        << h.logText().toStdString();
    // Ending this early must not leave the word processor locked.
    EXPECT_EQ(h.value("word.enabled"), "True");
}

TEST(MacroChannel, AFailingWordCallAnswersNothingAndCleansUp) {
    harness::Harness h;
    // Call 33101 fetches the answer near the end of the exchange. When it fails, the document
    // count and screen updating must still be back as they were, and the page still opens.
    ASSERT_EQ(h.run("install\nword fail 33101\nstart\nexpect gWizard.sDocFolder \"/\"\nexpect word.documents \"1\"\n"
                    "expect word.screen-updating \"True\"\nexpect page \"frm01\"\n"),
              0)
        << h.logText().toStdString();
}

TEST(MacroChannel, UserAddressLineBreaks) {
    struct Case {
        QString stored, expected;
    };
    // A lone \r becomes \r\n only in a text without any \n: the first address gets two such
    // breaks, while "A\r\nB\rC" stays as it is, its last \r included.
    for (const Case& c : {Case{"Aino Virtanen\rKatu 1\r00100 Helsinki", "Aino Virtanen\r\nKatu 1\r\n00100 Helsinki"},
                          Case{"A\r\nB", "A\r\nB"}, Case{"A\nB", "A\nB"}, Case{"A\r\nB\rC", "A\r\nB\rC"},
                          Case{"Yksi rivi", "Yksi rivi"}, Case{"", ""}}) {
        SCOPED_TRACE(c.stored.toStdString());
        harness::Harness h;
        ASSERT_EQ(h.run("install\nstart\n"), 0);
        // The settings are read, changed in one field and written back whole, so the others keep
        // their values.
        word::Settings ws = word::readSettings();
        ws.userAddress = c.stored;
        word::writeSettings(ws);
        // The settings are the word processor's own: it reads them when it starts.
        ASSERT_EQ(h.run("word close\nword running\n"), 0) << h.logText().toStdString();
        EXPECT_EQ(GetWordUserAddress(), c.expected);
    }
}

TEST(LockedWord, BroughtForwardByTheUserItGoesBehindThePageAgain) {
    // No command brings the page back; it has to return by itself within the wait.
    Outcome r = RunScript("install\nstart\nforeground word\nexpect foreground \"word\"\nwait 500\n"
                          "expect foreground \"frm01\"\nexpect word.enabled \"False\"\n");
    EXPECT_EQ(r.rc, 0) << r.log.toStdString();
}

TEST(LockedWord, WindowOrderCheckAndRepair) {
    harness::Harness h;
    ASSERT_EQ(h.run("install\nstart\nclick frm01.cmdHelp\n"), 0) << h.logText().toStdString();
    platform::WindowManager& wm = h.desktop().windows();
    // Lists the class names from front to back, so a smaller index means nearer the user. Windows
    // without a title are left out.
    auto order = [&] {
        QStringList names;
        for (platform::HWND w : wm.topLevels())
            if (!wm.title(w).isEmpty()) names << wm.className(w);
        return names;
    };
    // Help in front of the page: clicking the page back runs the check, which repairs the order.
    ASSERT_EQ(h.run("foreground frm01\n"), 0);
    QStringList o = order();
    // The wanted order is the page, the wizard's main window, Help, then Word.
    EXPECT_EQ(o.first(), "ThunderRT5Form");
    EXPECT_LT(o.indexOf("ThunderRTMain"), o.indexOf("MS_WINTOPIC_SECONDARY"));
    EXPECT_LT(o.indexOf("MS_WINTOPIC_SECONDARY"), o.indexOf("_WwA"));

    // Help below Word: the order is wrong; the next activation repairs it.
    const QString helpClass = "MS_WINTOPIC_SECONDARY", appClass = "ThunderRTMain";
    // The null title matches any title, so the class alone finds the window.
    platform::HWND help = wm.findWindow(&helpClass, nullptr);
    wm.placeBehind(help, ghWordWnd);
    // The page is already in front, so Word is brought forward first to make the next command a
    // real activation, which is what runs the check.
    ASSERT_EQ(h.run("foreground word\nforeground frm01\n"), 0);
    o = order();
    EXPECT_LT(o.indexOf("MS_WINTOPIC_SECONDARY"), o.indexOf("_WwA")) << o.join(' ').toStdString();

    // A titled window of another program between the wizard and Word.
    platform::HWND other = wm.create("Notepad", "Muistio");
    wm.setVisible(other, true);
    // Behind the main window means between the wizard and Word. The repair must put this window
    // behind Word.
    wm.placeBehind(other, wm.findWindow(&appClass, nullptr));
    ASSERT_EQ(h.run("foreground word\nforeground frm01\n"), 0);
    o = order();
    EXPECT_GT(o.indexOf("Notepad"), o.indexOf("_WwA")) << o.join(' ').toStdString();
}

TEST(Parking, TwiceMovesOnceAndBackOnlyWhenParked) {
    harness::Harness h;
    ASSERT_EQ(h.run("install\nstart\n"), 0);
    vb::Form* page = vb::Forms::find("frm01");
    const int top = page->Top(), screen = h.desktop().screenHeight();
    MoveFormOffScreen(*page);
    MoveFormOffScreen(*page);
    // With a top of 100 and a screen height of 768, the first call gives 1868 and the second
    // leaves it there. Moving back gives 100, and a further move back changes nothing.
    EXPECT_EQ(page->Top(), top + screen + 1000);
    MoveFormOnScreen(*page);
    EXPECT_EQ(page->Top(), top);
    MoveFormOnScreen(*page);
    EXPECT_EQ(page->Top(), top);
}

TEST(Exit, UnlocksTheWordProcessorAndBringsItForward) {
    Outcome r = RunScript("install\nstart\nclick frm01.cmdHelp\nclick frm01.cmdCancel\nexpect ended \"True\"\n"
                          "expect foreground \"word\"\nexpect word.enabled \"True\"\nexpect word.screen-updating \"True\"\n");
    EXPECT_EQ(r.rc, 0) << r.log.toStdString();
    // The last enabling line is taken because the exit's own unlocking is the one that counts; it
    // must come after Help has quit.
    const int quit = r.log.indexOf("help quit"), enabled = r.log.lastIndexOf("word window enabled=yes");
    // A missing "help quit" gives -1, which would let the order check below pass by itself.
    EXPECT_GE(quit, 0);
    EXPECT_GT(enabled, quit) << r.log.toStdString();
}

TEST(Exit, AWordProcessorThatHasGoneEndsItWithoutAWord) {
    // The word processor is closed before Cancel, so the exit finds nothing to unlock. It must
    // neither show a message nor start it again.
    Outcome r = RunScript("install\nstart\nword close\nclick frm01.cmdCancel\nexpect ended \"True\"\nexpect word.documents \"0\"\n");
    EXPECT_EQ(r.rc, 0) << r.log.toStdString();
    EXPECT_TRUE(Messages(r.log).isEmpty()) << r.log.toStdString();
    EXPECT_FALSE(r.log.contains("word start")) << r.log.toStdString();
}

}  // namespace
