// The word processor's dialogs as the data pages meet them, driven by the script: the
// open-data dialog, the data form, Save As, and the set-up commands volume, delete and
// {sandbox}.
#include <QFile>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "harness/harness.h"
#include "platform/desktop.h"
#include "platform/files.h"
#include "platform/wordbasic_ids.h"
#include "tests/gtest_qt.h"
#include "wordlink/modWord.h"
#include "wordlink/wordbasic.h"

namespace {

using Args = platform::DispatchArgs;

// Hands the values over in the order given, each paired with -1. It goes through goWordBasic
// unchecked, so a test must call NewWordBasic() before its first Call and reset goWordBasic when
// done.
platform::DispatchResult Call(int id, std::initializer_list<QVariant> values) {
    Args args;
    for (const QVariant& v : values) args.push_back({-1, v});
    return goWordBasic->invoke(id, args, true);
}

TEST(OpenDataDialog, GivesOnlyExistingRegularFilesThatAreSourcesOrNothing) {
    harness::Harness h;
    ASSERT_EQ(h.run("install\nfile \"data/osoitteet.txt\" \"Nimi;Kaupunki\\nAnna;Turku\\n\"\n"
                    "file \"data/roska.doc\" \"\\x01\\x02\\x03\"\nstart\n"),
              0)
        << h.logText().toStdString();
    // A FIFO exists and has a .txt name but is no regular file. Opening one to read would block
    // until a writer came, so the refusal expected below has to rest on the file's kind, not its
    // name.
    ASSERT_EQ(::mkfifo(QFile::encodeName(h.path("data/putki.txt")).constData(), 0600), 0);
    struct Case {
        const char* answer;
        bool chosen;
        QString file;
    };
    // The quoted case shows that {sandbox} is replaced inside an answer and that the quotes round
    // the path stay in the result.
    const Case cases[] = {
        {"open-data \"data/osoitteet.txt\"", true, h.path("data/osoitteet.txt")},
        {"open-data \"\\\"{sandbox}/data/osoitteet.txt\\\"\" \"DSN=x\" \"\" \"\"", true, "\"" + h.path("data/osoitteet.txt") + "\""},
        // Nothing chosen is an empty answer, no error; a file refused is an error.
        {"open-data none", true, {}},
        {"", true, {}},  // unanswered: cancelled
        {"open-data \"data/none.txt\"", false, {}},
        {"open-data \"data/roska.doc\"", false, {}},
        {"open-data \"data/putki.txt\"", false, {}},
        {"open-data \"data\"", false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answer);
        OpenDataAnswer answer;
        // Queues this case's answer before the dialog is asked. The empty case queues nothing, so
        // it holds only if the earlier cases used up their own answers.
        h.run(c.answer);
        h.runDuring("", [&] {
            NewWordBasic();
            answer = OpenDataExchange();
            goWordBasic.reset();
        });
        // A cancelled dialog and a refused file both give an empty name; the outcome alone tells
        // them apart.
        EXPECT_EQ(answer.outcome, c.chosen ? OpenDataAnswer::Outcome::Answered : OpenDataAnswer::Outcome::Refused)
            << h.logText().toStdString();
        EXPECT_EQ(answer.file, c.file);
    }
    // The log runs on over all the cases, so the second case's line is still there after the loop.
    EXPECT_TRUE(h.logText().contains("open-data -> \"\\\"" + h.path("data/osoitteet.txt") + "\\\"\" \"DSN=x\" \"\" \"\""));
}

TEST(DataFormScript, AddsRecordsInsideTheWaitAndClosesTheForm) {
    harness::Harness h;
    ASSERT_EQ(h.run("install\nstart\n"), 0) << h.logText().toStdString();
    const QString list = h.path("docs/Lista.doc");
    // Stays 0 if the macro is never reached, becomes -1 if the call fails and 1 if it succeeds.
    int shown = 0;
    // These commands run while the data form, opened by the macro call below, holds that call.
    // Switching to the word processor and back must leave the form open for the second record.
    const int rc = h.runDuring(
        "expect foreground \"dataform\"\n"
        "data-form \"Anna\" \"Virtanen\" \"Chair\" \"Orlix Inc\"\n"
        "foreground word\nexpect foreground \"word\"\nforeground dataform\n"
        "data-form \"Bo\"\n"
        "data-form close\n"
        "expect foreground \"word\"\n"
        "delete \"docs/Lista.doc\"\n",
        [&] {
            NewWordBasic();
            Call(wb::FileNew, {h.path("program/SLNEN.DOC")});
            Call(wb::FileSaveAs, {list});
            shown = Call(wb::ToolsMacro, {"MailMergeDataForm", -1}).failed() ? -1 : 1;
            Call(wb::FileClose, {1});
            goWordBasic.reset();
        });
    EXPECT_EQ(rc, 0) << h.logText().toStdString();
    EXPECT_EQ(shown, 1);
    // Matched as one block, so nothing else may be logged between these lines. "Bo" fills one of
    // four fields and still counts: records go from 0 to 2.
    EXPECT_TRUE(h.logText().contains("data-form open \"Lista.doc\" fields=4 records=0\n"
                                     "data-form add \"Anna\" \"Virtanen\" \"Chair\" \"Orlix Inc\"\n"
                                     "data-form add \"Bo\"\n"
                                     "data-form close records=2"))
        << h.logText().toStdString();
    EXPECT_FALSE(QFile::exists(list));  // deleted by the script after the list was saved
    // A missing file alone would also fit a list that was never saved; this line shows that it
    // was.
    EXPECT_TRUE(h.logText().contains("document saved \"" + list + "\""));
    // With no form open the command fails.
    EXPECT_EQ(h.run("data-form close\n"), 1);
}

TEST(SaveAsScript, AnswersAreQueuedAndLogged) {
    harness::Harness h;
    ASSERT_EQ(h.run("install\nstart\n"), 0);
    QStringList answers;
    // Two answers for three dialogs: the first gives the full path, the second is cancelled, and
    // the third finds the queue empty and counts as cancelled too.
    h.run("save-as \"docs/Uusi.doc\"\nsave-as cancel\n");
    h.runDuring("", [&] {
        for (int i = 0; i < 3; ++i)
            answers << platform::Desktop::get().saveAsDialog({"Lista", "Word-asiakirja (*.doc)|*.doc", h.path("docs"), 0});
    });
    EXPECT_EQ(answers, (QStringList{h.path("docs/Uusi.doc"), "", ""}));
    EXPECT_TRUE(h.logText().contains("save-as file=\"Lista\" filter=\"Word-asiakirja (*.doc)|*.doc\" folder=\"" + h.path("docs") +
                                     "\" -> \"" + h.path("docs/Uusi.doc") + "\""))
        << h.logText().toStdString();
    // The filter is read as pairs of description and patterns. A description that already shows
    // its pattern stays as it is; "Kaikki" gets "*.*;*" added as "(*.* *)", with the semicolon
    // turned into a space.
    EXPECT_EQ(platform::qtFileFilter("Word-asiakirja (*.doc)|*.doc|Kaikki|*.*;*"), "Word-asiakirja (*.doc);;Kaikki (*.* *)");
}

TEST(VolumeScript, AFolderReportsTheLongestNameItWasGiven) {
    harness::Harness h;
    ASSERT_EQ(h.run("install\nvolume \"data/old\" max-name 12\nfile \"data/old/a.txt\" \"x\"\n"
                    "expect gnLocaleBase \"{sandbox}\"\n"),
              1);  // the expect shows {sandbox} replaced in its message
    EXPECT_TRUE(h.logText().contains("found \"") && h.logText().contains("expected \"" + h.sandbox() + "\""))
        << h.logText().toStdString();
    EXPECT_EQ(platform::maxComponentLength(h.path("data/old/a.txt")), 12);
    // The folder "new" is never made here, yet the limit of 12 set on data/old holds for paths
    // below it, while data itself keeps a longer one.
    EXPECT_EQ(platform::maxComponentLength(h.path("data/old/new/list.doc")), 12);
    EXPECT_GT(platform::maxComponentLength(h.path("data/a.txt")), 12);
    EXPECT_EQ(h.run("volume \"data\" max-name x\n"), 1);
}

}  // namespace
