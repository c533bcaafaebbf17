// What the user does in the word processor once the wizard has ended: saves the labels, looks
// at them, closes the documents and the window, and starts the wizard again for another sheet.
#include <QFile>
#include <QRegularExpression>
#include <gtest/gtest.h>

#include "harness/harness.h"
#include "platform/files.h"
#include "tests/gtest_qt.h"
#include "word/application.h"

namespace {

// From the creation-method page to Finish: a whole sheet, each label reading the text.
QString WholeSheetFinished(const QString& text) {
    // The text lands between the quotes of the type command. A line break in it has to come as the
    // written escape \r\n, because a script holds one command on each line.
    return QStringLiteral("click frm03.opt(3)\nclick frm03.cmdNext\ntype frm06.rtf(1) \"%1\"\nclick frm06.cmdNext\n"
                          "click frm07.cmdDone\n")
        .arg(text);
}

// Start-up to Finish with a whole sheet of the first product.
const QString kFinished = "install\nstart\nclick frm01.cmdNext\nselect frm02.List1 0\nclick frm02.cmdNext\n" +
                          WholeSheetFinished(QStringLiteral("Aino Virtanen\\r\\nKatu 1")) +
                          "expect ended \"True\"\nexpect foreground \"word\"\nexpect word.title \"Orlix Word - Asiakirja3\"\n";

// The plain text of every cell of the saved document's tables.
QString SavedCells(const QString& path) {
    // A document that cannot be read fails the test but does not stop it: a function returning a
    // value can use EXPECT but not ASSERT. The empty string returned then makes the callers'
    // counts come out as 0.
    auto doc = word::readDocumentFile(path);
    EXPECT_TRUE(doc.has_value()) << path.toStdString();
    QString text;
    if (!doc) return text;
    // Text outside tables is skipped. Each run is closed with a bar, so "Aino Virtanen|" matches
    // only where a run ends with the name; a name and street joined in one run would not count as
    // the name.
    for (const rtf::Block& b : doc->blocks)
        if (const auto* table = std::get_if<rtf::Table>(&b))
            for (const rtf::Row& row : table->rows)
                for (const rtf::Cell& cell : row.cells)
                    for (const rtf::Paragraph& p : cell.paragraphs)
                        for (const rtf::Run& r : p.runs) text += QString::fromStdU16String(r.text) + QLatin1Char('|');
    return text;
}

TEST(AfterTheEnd, SaveAsWritesTheLabelsWhereTheUserSays) {
    // A name typed without an extension gets the chosen type's; one with ".rtf" keeps it.
    struct Case {
        const char* typed;
        const char* saved;
    };
    for (Case c : {Case{"docs/tarrat", "docs/tarrat.doc"}, Case{"data/arkki.rtf", "data/arkki.rtf"}}) {
        SCOPED_TRACE(c.typed);
        harness::Harness h;
        ASSERT_EQ(h.run(kFinished + QStringLiteral("word save-as \"%1\"\n").arg(c.typed)), 0) << h.logText().toStdString();
        const QString saved = h.path(c.saved);
        EXPECT_TRUE(h.log().contains(QStringLiteral("document saved \"%1\"").arg(saved))) << h.logText().toStdString();
        // The title shows the file name without its folder: "docs/tarrat" becomes "Orlix Word -
        // tarrat.doc".
        EXPECT_EQ(*h.value("word.title"), "Orlix Word - " + QFileInfo(saved).fileName());
        // The sheet has 30 labels, so the name and the street must each end a run 30 times; a
        // label left empty or filled twice changes the count.
        EXPECT_EQ(SavedCells(saved).count("Aino Virtanen|"), 30);
        EXPECT_EQ(SavedCells(saved).count("Katu 1|"), 30);
    }
}

TEST(AfterTheEnd, SaveAsOntoAnExistingFileAsksFirst) {
    // Yes replaces it; No asks for another name (here the dialog is then cancelled); Cancel saves
    // nothing.
    struct Case {
        const char* answers;
        bool replaced;
        const char* title;
        int dialogs;
    };
    for (Case c : {Case{"answer Yes\n", true, "Orlix Word - vanha.doc", 1}, Case{"answer No\n", false, "Orlix Word - Asiakirja3", 2},
                   Case{"answer Cancel\n", false, "Orlix Word - Asiakirja3", 1}}) {
        SCOPED_TRACE(c.answers);
        harness::Harness h;
        // The old file must be there before the save, and its known text lets the end of the test
        // tell whether it was touched.
        ASSERT_EQ(h.run("file \"docs/vanha.doc\" \"Vanha teksti\"\n"), 0);
        // The answer stands before the command that brings up the question, so it is ready when
        // the message appears.
        ASSERT_EQ(h.run(kFinished + QString::fromLatin1(c.answers) + "word save-as \"docs/vanha.doc\"\n"), 0)
            << h.logText().toStdString();
        EXPECT_EQ(h.log().filter(QRegularExpression("^message .*vanha.doc on jo olemassa")).size(), 1) << h.logText().toStdString();
        // When the old file stays, it must still read as a document, but its plain text has no
        // table cells, so the helper gives an empty string and the name is not found.
        EXPECT_EQ(SavedCells(h.path("docs/vanha.doc")).contains("Aino Virtanen"), c.replaced);
        EXPECT_EQ(*h.value("word.title"), c.title);
        // Only a dialog that opens again with the refused name is counted. No makes 2 dialogs in
        // all, so 1 line is expected; Yes and Cancel make 1, so none is.
        EXPECT_EQ(h.log().filter(QRegularExpression("^save-as file=\"vanha.doc\"")).size(), c.dialogs - 1) << h.logText().toStdString();
        if (!c.replaced) {
            QFile old(h.path("docs/vanha.doc"));
            ASSERT_TRUE(old.open(QIODevice::ReadOnly));
            EXPECT_EQ(old.readAll(), "Vanha teksti");
        }
    }
}

TEST(AfterTheEnd, ASaveThatFailsIsToldAndTheDocumentKeepsItsName) {
    harness::Harness h;
    ASSERT_EQ(h.run(kFinished), 0) << h.logText().toStdString();
    // The hook lets each step of the save through until Commit, so the failure comes at the last
    // moment, when the new content has yet to take its place under the final name.
    platform::saveFault() = [](platform::SaveStep step, qint64) { return step != platform::SaveStep::Commit; };
    const int rc = h.run("word save-as \"docs/tarrat.doc\"\n");
    // The hook outlives this harness, so it is cleared before anything is asserted: a failing
    // ASSERT leaves the test at once and would let the fault spoil later saves.
    platform::saveFault() = nullptr;
    // A save that fails still counts as a script command carried out; the user learns of it from
    // the message.
    ASSERT_EQ(rc, 0) << h.logText().toStdString();
    const QString path = h.path("docs/tarrat.doc");
    EXPECT_TRUE(h.log().contains(QStringLiteral("message title=\"Orlix Word\" style=48 text=\"Tiedostoa %1 ei voi tallentaa.\" -> OK").arg(path)))
        << h.logText().toStdString();
    // The failed save must not leave a partial file under the chosen name.
    EXPECT_FALSE(QFile::exists(path));
    EXPECT_EQ(*h.value("word.title"), "Orlix Word - Asiakirja3");
    // Tried again, it saves.
    ASSERT_EQ(h.run("word save-as \"docs/tarrat.doc\"\nexpect word.title \"Orlix Word - tarrat.doc\"\n"), 0) << h.logText().toStdString();
}

TEST(AfterTheEnd, PreviewCloseAndTheLastWindowEndTheProgram) {
    harness::Harness h;
    // After Finish the help window stays open beside the word processor.
    ASSERT_EQ(h.run(kFinished + "word preview\nexpect foreground \"preview\"\nexpect word.title \"Orlix Word - Asiakirja3 (Esikatselu)\"\n"
                                "preview close\nexpect foreground \"word\"\nexpect exited \"False\"\n"
                                // Closing the window with the labels unsaved asks first; Cancel keeps them.
                                "answer Cancel\nword close\nexpect word.documents \"2\"\nexpect exited \"False\"\n"
                                "answer No\nword close\nexpect word.documents \"0\"\nexpect exited \"False\"\n"
                                "help close\nexpect exited \"True\"\n"),
              0)
        << h.logText().toStdString();
    // The question comes twice: for the close that Cancel stops and for the one that No lets
    // through.
    EXPECT_EQ(h.log().filter(QRegularExpression("^message .*Haluatko tallentaa asiakirjaan Asiakirja3 tehdyt muutokset\\?")).size(), 2);
    EXPECT_TRUE(h.log().contains("word closed"));
}

TEST(AfterTheEnd, ClosingWithUnsavedLabelsSavesThemOnYes) {
    harness::Harness h;
    // The labels have no file yet, so Yes leads on to the save-as dialog. Its name is given
    // beforehand, like the answer, since both are used while the close is under way.
    ASSERT_EQ(h.run(kFinished + "answer Yes\nsave-as \"docs/tallessa\"\nword close\nexpect word.documents \"0\"\n"), 0)
        << h.logText().toStdString();
    EXPECT_EQ(SavedCells(h.path("docs/tallessa.doc")).count("Aino Virtanen|"), 30);
}

TEST(AfterTheEnd, CancelThenClosingTheWordProcessorEndsTheRun) {
    harness::Harness h;
    ASSERT_EQ(h.run("install\nstart\nclick frm01.cmdCancel\nexpect ended \"True\"\nexpect exited \"False\"\n"
                    "expect foreground \"word\"\nword close\nexpect exited \"True\"\n"),
              0)
        << h.logText().toStdString();
    // Its blank document had nothing to save.
    EXPECT_TRUE(h.log().filter(QRegularExpression("^message ")).isEmpty()) << h.logText().toStdString();
}

TEST(AfterTheEnd, ASecondStartBuildsASecondSheetBesideTheFirst) {
    harness::Harness h;
    ASSERT_EQ(h.run(kFinished + "word save-as \"docs/eka\"\n"
                                "start\nexpect ended \"False\"\nexpect page \"frm01\"\nexpect word.enabled \"False\"\n"
                                "click frm01.cmdNext\nexpect frm02.List1.ListIndex \"0\"\nclick frm02.cmdNext\n" +
                                WholeSheetFinished(QStringLiteral("Toinen arkki")) +
                                "expect ended \"True\"\nexpect foreground \"word\"\nexpect word.enabled \"True\"\n"),
              0)
        << h.logText().toStdString();
    // The second start found the word processor running: nothing was started again.
    EXPECT_EQ(h.log().filter(QRegularExpression("^word start ")).size(), 0);
    // Both starts are in the one script, so the main page loads once for each.
    EXPECT_EQ(h.log().filter("page frmMain load").size(), 2);
    word::Application* app = word::Application::running();
    ASSERT_NE(app, nullptr);
    QStringList names;
    for (const auto& d : app->documents()) names << d->name;
    // The saved sheet goes by its file name, while the new one is Asiakirja5: the number 3 is not
    // used again after the first sheet was renamed.
    EXPECT_EQ(names, (QStringList{"Asiakirja1", "eka.doc", "Asiakirja5"}));
    ASSERT_EQ(h.run("word save-as \"docs/toka\"\n"), 0) << h.logText().toStdString();
    EXPECT_EQ(SavedCells(h.path("docs/toka.doc")).count("Toinen arkki|"), 30);
    // The first file is read again after the second save, to show that saving one sheet leaves the
    // other's labels alone.
    EXPECT_EQ(SavedCells(h.path("docs/eka.doc")).count("Aino Virtanen|"), 30);
}

TEST(AfterTheEnd, AStartWhileTheWizardRunsBringsItForward) {
    harness::Harness h;
    ASSERT_EQ(h.run("install\nstart\nclick frm01.cmdNext\nforeground word\nexpect foreground \"word\"\n"
                    "start\nexpect foreground \"frm02\"\nexpect page \"frm02\"\nexpect ended \"False\"\n"),
              0)
        << h.logText().toStdString();
    // One load of the main page shows that the second start returned to the running wizard, still
    // on frm02, and did not begin another.
    EXPECT_EQ(h.log().filter("page frmMain load").size(), 1) << h.logText().toStdString();
}

TEST(AfterTheEnd, TheLockedWordProcessorTakesNoCommandOfTheUsers) {
    harness::Harness h;
    // The result is 1 although two commands are refused, so it tells that the script failed, not
    // how often; the list of failures gives the number and shows that the script went on after the
    // first.
    ASSERT_EQ(h.run("install\nstart\nword save-as \"docs/x.doc\"\nword preview\n"), 1);
    EXPECT_EQ(h.failures().filter("the word processor's window is disabled").size(), 2) << h.logText().toStdString();
    EXPECT_FALSE(QFile::exists(h.path("docs/x.doc")));
}

}  // namespace
