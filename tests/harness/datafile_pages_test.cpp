// The data-file page and the field chooser: recent files, the open-data dialog, Next and
// Back, and placing the data fields as tokens.
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <gtest/gtest.h>

#include "harness/harness.h"
#include "platform/automation.h"
#include "platform/wordbasic_ids.h"
#include "tests/gtest_qt.h"
#include "tests/harness/newlist_support.h"
#include "word/application.h"
#include "word/dataform.h"

namespace {

// Runs the wizard from line scripts: a test hands Harness::run newline-separated steps and
// expectations, takes 0 as success, then looks at the log, the recent-files values and the
// documents on disk or open in the word processor. OnDataFilePage is the common start;
// OnFieldChooser and WithList call it with a setup that puts files and recent entries in place
// before the wizard starts. A harness keeps one growing log, so a check that some text is absent
// covers the whole run so far. Quote brings raw text into the form that scripts and logged values
// share, and MruValue reads registry writes back from that log.
const QString kPeople = "Nimi,Katu,Kaupunki,Puhelin,Sähköposti\r\nAino,Katu 1,Helsinki,1,a@x\r\n";

using newlist::Recent;

// Gives the double-quoted form used for script arguments and for values in the log. Line breaks
// must become escapes, because a raw one would end the script line in the middle of its argument.
// A path a<Tab>b.txt comes out as "a\tb.txt" with a backslash and a t; letters such as ä and the «
// of a token pass through unchanged.
QString Quote(const QString& text) {
    QString escaped;
    for (QChar c : text) {
        if (c == u'\\' || c == u'"') { escaped += u'\\'; escaped += c; }
        else if (c == u'\r') escaped += "\\r";
        else if (c == u'\n') escaped += "\\n";
        else if (c == u'\t') escaped += "\\t";
        else escaped += c;
    }
    return "\"" + escaped + "\"";
}

// From start-up to the data-file page; setup runs before start.
std::unique_ptr<harness::Harness> OnDataFilePage(const std::function<QString(harness::Harness&)>& setup = {}) {
    auto h = std::make_unique<harness::Harness>();
    // The setup is called before the script runs, so it can use h.path and write files itself
    // ahead of "install". The text it returns is different: those lines run between "install" and
    // "start", in time for the wizard to find the files and recent entries.
    const QString before = setup ? setup(*h) : QString();
    // EXPECT and not ASSERT, since a fatal gtest check can only stand in a function returning
    // void. After a failure here the caller still gets its harness and carries on, so the first
    // failure reported is the one to read.
    EXPECT_EQ(h->run("install\n" + before +
                     "start\nclick frm01.cmdNext\nselect frm02.List1 0\nclick frm02.cmdNext\nclick frm03.opt(0)\n"
                     "click frm03.cmdNext\nexpect page \"frm04\"\n"),
              0)
        << h->logText().toStdString();
    return h;
}

// The value comes back as logged, still in quotes and escaped, so callers compare it with
// Quote(...) or with a literal such as "\"acb\"". In the key the log has single backslashes; only
// the value is escaped. An empty result means no write was logged, which is not the same as a
// logged empty value: that would be two quote characters.
QString MruValue(harness::Harness& h, const QString& name) {
    // The last write of that value in the log.
    const QRegularExpression re("registry set HKCU \"Software\\\\Orlix\\\\Orlix Wizard\\\\CurrentVersion\\\\Program\\\\MRU "
                                "Data Files\" \"" +
                                QRegularExpression::escape(name) + "\" = (.*)$");
    QString last;
    for (const QString& line : h.log())
        if (auto m = re.match(line); m.hasMatch()) last = m.captured(1);
    return last;
}

// MRUList "cba" puts c first and a last. The file of b is never created, so the page shows two
// rows, c and then a, but b keeps its place in the stored order.
TEST(DataFilePage, ListsTheRecentFilesThatExistNewestFirst) {
    auto h = OnDataFilePage([](harness::Harness& h) {
        return "file \"data/osoitteet.doc\" \"x\"\nfile \"data/nimet.txt\" \"Nimi\\r\\nAino\\r\\n\"\n" +
               Recent("MRUList", "cba") + Recent("c", h.path("data/osoitteet.doc") + "\t") +
               Recent("b", h.path("data/poistettu.doc")) + Recent("a", h.path("data/nimet.txt") + "\tDSN=x\tSELECT\t");
    });
    const QString folder = h->path("data/");
    // A row is file name, letter, folder and details, joined with Tabs; the details are what
    // follows the first Tab of the stored value, here "DSN=x\tSELECT\t" for a. Selecting row 1
    // moves from a .doc to a .txt, which turns View off and leaves Next on. Back then puts the
    // row's path and details into gWizard.
    ASSERT_EQ(h->run("expect frm04.List1.ListCount \"2\"\nexpect frm04.List1.ListIndex \"0\"\n"
                     "expect frm04.List1.List(0) " + Quote("osoitteet.doc\tc\t" + folder + "\t") + "\n"
                     "expect frm04.List1.List(1) " + Quote("nimet.txt\ta\t" + folder + "\tDSN=x\tSELECT\t") + "\n"
                     "expect frm04.cmdNext.Enabled \"True\"\nexpect frm04.cmdView.Enabled \"True\"\n"
                     "expect frm04.Caption \"Ohjattu Orlix-toiminto\"\nexpect frm04.lbl(0).Caption \"Missä tiedostossa tiedot ovat?\"\n"
                     "select frm04.List1 1\nexpect frm04.cmdView.Enabled \"False\"\nexpect frm04.cmdNext.Enabled \"True\"\n"
                     "click frm04.cmdBack\nexpect page \"frm03\"\n"
                     "expect gWizard.sDataFile " + Quote(folder + "nimet.txt") + "\n"
                     "expect gWizard.sDataSourceInfo \"DSN=x\\tSELECT\\t\"\n"),
              0)
        << h->logText().toStdString();
    // Leaving the page with a row selected counts as using that file: a moves from last to first,
    // and c and b keep their order, so "cba" becomes "acb". The unlisted b is not dropped.
    EXPECT_EQ(MruValue(*h, "MRUList"), "\"acb\"");
    // The widths are compared with each other and not with a number, so the layout may change as
    // long as the two buttons stay equally wide.
    EXPECT_EQ(h->value("frm04.cmdOpen.Width"), h->value("frm04.cmdView.Width"));
}

// No setup is given, so there are no recent entries and no row is selected. This is the
// counterpart of the test above, where Back with a selected row does write the order.
TEST(DataFilePage, AnEmptyListLeavesOnlyOpenAndBackWritesNothing) {
    auto h = OnDataFilePage();
    ASSERT_EQ(h->run("expect frm04.List1.ListCount \"0\"\nexpect frm04.cmdNext.Enabled \"False\"\n"
                     "expect frm04.cmdView.Enabled \"False\"\n"
                     "click frm04.cmdBack\nexpect page \"frm03\"\nexpect gWizard.sDataFile \"\"\n"),
              0)
        << h->logText().toStdString();
    EXPECT_FALSE(h->logText().contains("MRU Data Files")) << h->logText().toStdString();
}

TEST(DataFilePage, OpenThroughTheWordProcessor) {
    struct Case {
        const char* what;
        // In answer and stored, %1 stands for the full path of data/a.txt, which is known only
        // once the case has its own harness.
        QString answer;     // the open-data line's arguments
        QString stored;     // what the registry gets, "" for nothing
        // Expected row count; it also decides whether Next has to be enabled.
        int rows;
    };
    auto h0 = std::make_unique<harness::Harness>();
    for (const Case& c : {
             // The stored value is the full path even where the answer is relative, and quotes
             // around a path are taken off before storing. Connection details are added after a
             // Tab each: "DSN=Osoitteet" and two empty strings give path, Tab, DSN=Osoitteet, Tab,
             // Tab.
             Case{"chosen", "\"data/a.txt\"", "%1", 1},
             Case{"quoted", "\"\\\"%1\\\"\"", "%1", 1},
             Case{"with a connection only", "\"data/a.txt\" \"DSN=Osoitteet\" \"\" \"\"", "%1\tDSN=Osoitteet\t\t", 1},
             Case{"cancelled", "none", "", 0},
             // the dialog gives only files that exist
             Case{"a file that is not there", "\"data/puuttuu.txt\"", "", 0},
         }) {
        SCOPED_TRACE(c.what);
        std::unique_ptr<harness::Harness> h = OnDataFilePage([](harness::Harness&) {
            return QStringLiteral("file \"data/a.txt\" \"Nimi\\r\\nAino\\r\\n\"\n");
        });
        const QString file = h->path("data/a.txt");
        QString answer = c.answer;
        answer.replace("%1", file);
        // The answer is queued before the click, because the dialog takes it while cmdOpen is
        // being handled. In every case, a cancelled one too, the page must be in front again, the
        // word processor disabled, and one document open.
        ASSERT_EQ(h->run("open-data " + answer + "\nclick frm04.cmdOpen\nexpect page \"frm04\"\nexpect foreground \"frm04\"\n"
                         "expect word.enabled \"False\"\nexpect word.documents \"1\"\n"),
                  0)
            << h->logText().toStdString();
        QString stored = c.stored;
        stored.replace("%1", file);
        // The first file stored in an empty list gets the letter a. For the cases that store
        // nothing the expected value is an empty string and not Quote(""), which would stand for a
        // write of an empty value.
        EXPECT_EQ(MruValue(*h, "a"), stored.isEmpty() ? QString() : Quote(stored)) << h->logText().toStdString();
        EXPECT_EQ(h->value("frm04.List1.ListCount"), QString::number(c.rows));
        // Next and View only while a row is selected.
        EXPECT_EQ(h->value("frm04.cmdNext.Enabled"), c.rows ? "True" : "False");
        // False also in the cases with a selected row: a.txt is not a .doc, so only Next is
        // available for it.
        EXPECT_EQ(h->value("frm04.cmdView.Enabled"), "False");
    }
}

// The list starts with c.txt as its single, selected row, so the test can tell that the refusal
// leaves rows and selection alone.
TEST(DataFilePage, AFileWhoseNameHoldsATabIsRefusedAtTheOpenAndNotStored) {
    // The recent files join an entry's parts with Tabs: stored, it would never be listed.
    auto h = OnDataFilePage([](harness::Harness& h) {
        return "file \"data/a\\tb.txt\" \"Nimi\\r\\nAino\\r\\n\"\nfile \"data/c.txt\" \"Nimi\\r\\nBo\\r\\n\"\n" +
               Recent("MRUList", "a") + Recent("a", h.path("data/c.txt"));
    });
    // A path with a real Tab character. The setup line spells it as an escape for the script, and
    // Quote turns this one into the same escape for open-data.
    const QString file = h->path("data/a\tb.txt");
    ASSERT_EQ(h->run("open-data " + Quote(file) + "\nclick frm04.cmdOpen\nexpect page \"frm04\"\nexpect foreground \"frm04\"\n"
                     "expect frm04.List1.ListCount \"1\"\nexpect frm04.List1.ListIndex \"0\"\n"),
              0)
        << h->logText().toStdString();
    // Quote is put round the whole message because the log escapes its text in the same way; the
    // Tab inside the path shows there as \t.
    EXPECT_TRUE(h->logText().contains("style=48 text=" + Quote("Ohjattu toiminto ei voi käyttää tiedostoa '" + file +
                                                                "', koska sen nimessä tai kansion nimessä on sarkainmerkki. "
                                                                "Nimeä tiedosto tai kansio uudelleen ilman sarkainta.")))
        << h->logText().toStdString();
    // The searched key stops at "MRU", so a write to the order, to a letter's value or to another
    // key beginning that way would fail the check.
    EXPECT_FALSE(h->logText().contains("registry set HKCU \"Software\\Orlix\\Orlix Wizard\\CurrentVersion\\Program\\MRU"))
        << h->logText().toStdString();
}

// The stored order is "ba", and the file chosen in the dialog is the older one, a. Its path is
// matched to the existing entry: the old detail "vanha" gives way to "uusi", the order turns into
// "ab", and the count stays 2 instead of growing by a duplicate.
TEST(DataFilePage, ChoosingAListedFileAgainKeepsItsLetterAndReplacesItsDetails) {
    auto h = OnDataFilePage([](harness::Harness& h) {
        return "file \"data/a.txt\" \"Nimi\\r\\nAino\\r\\n\"\nfile \"data/b.txt\" \"Nimi\\r\\nBo\\r\\n\"\n" +
               Recent("MRUList", "ba") + Recent("a", h.path("data/a.txt") + "\tvanha\t\t") + Recent("b", h.path("data/b.txt"));
    });
    const QString same = h->path("data/a.txt");
    // Row 0 is checked first to show that b leads before the choice. Its stored value has no Tab,
    // yet the row ends in one: the details part is present even when empty.
    ASSERT_EQ(h->run("expect frm04.List1.List(0) " + Quote("b.txt\tb\t" + h->path("data/") + "\t") + "\n" +
                     "open-data " + Quote(same) + " \"uusi\" \"\" \"\"\nclick frm04.cmdOpen\n"),
              0)
        << h->logText().toStdString();
    EXPECT_EQ(MruValue(*h, "a"), Quote(same + "\tuusi\t\t"));
    EXPECT_EQ(MruValue(*h, "MRUList"), "\"ab\"");
    EXPECT_EQ(h->value("frm04.List1.ListCount"), "2");
}

TEST(DataFilePage, NextStoresTheFileAndGoesToTheFieldChooser) {
    auto h = OnDataFilePage([](harness::Harness& h) {
        return "file \"data/a.txt\" " + Quote(kPeople) + "\n" + Recent("MRUList", "a") + Recent("a", h.path("data/a.txt"));
    });
    // The five rows are the five names in the header line of kPeople. The details are empty, as
    // the stored value is a bare path.
    ASSERT_EQ(h->run("click frm04.cmdNext\nexpect page \"frm05\"\nexpect gWizard.sDataFile " + Quote(h->path("data/a.txt")) +
                     "\nexpect gWizard.sDataSourceInfo \"\"\nexpect frm05.List1.ListCount \"5\"\n"),
              0)
        << h->logText().toStdString();
    // Next writes the entry again in its full form: seeded as a bare path, it now ends in the Tab
    // that comes before the empty details.
    EXPECT_EQ(MruValue(*h, "a"), Quote(h->path("data/a.txt") + "\t"));
    // A file that is not a ".doc" is not opened to look for a field format.
    EXPECT_FALSE(h->logText().contains("word 80(")) << h->logText().toStdString();
}

// From start-up to the field chooser for a data file of that content.
std::unique_ptr<harness::Harness> OnFieldChooser(const QString& content, const QString& more = {}) {
    // The content goes through Quote, so tests can pass it with real line breaks. Capturing by
    // reference is fine here because OnDataFilePage calls the lambda before it returns.
    auto h = OnDataFilePage([&](harness::Harness& h) {
        return "file \"data/a.txt\" " + Quote(content) + "\n" + Recent("MRUList", "a") + Recent("a", h.path("data/a.txt")) + more;
    });
    EXPECT_EQ(h->run("click frm04.cmdNext\n"), 0) << h->logText().toStdString();
    return h;
}

// Each insertion moves the list's selection down by one until the last row, where it stays. The
// first five insertions give the five names in order, with the line break after the second; the
// sixth finds row 4 still selected and repeats «Sähköposti». Delete stays disabled after an
// insertion because no token is selected then.
TEST(FieldChooser, InsertsTheFieldsInListOrder) {
    auto h = OnFieldChooser(kPeople);
    ASSERT_EQ(h->run("expect page \"frm05\"\nexpect frm05.List1.ListIndex \"0\"\nexpect frm05.cmdClearAll.Enabled \"False\"\n"
                     "expect frm05.lbl(0).Caption \"Minkä tekstin haluat osoitelapun kullekin riville?\"\n"
                     "click frm05.cmdInsFld\nexpect frm05.cmdClearAll.Enabled \"True\"\nexpect frm05.cmdDelFld.Enabled \"False\"\n"
                     "click frm05.cmdInsFld\nclick frm05.cmdNL\nclick frm05.cmdInsFld\nclick frm05.cmdInsFld\n"
                     "click frm05.cmdInsFld\nexpect frm05.List1.ListIndex \"4\"\nclick frm05.cmdInsFld\n"
                     "expect frm05.rtf.Text \"«Nimi»«Katu»\\r\\n«Kaupunki»«Puhelin»«Sähköposti»«Sähköposti»\"\n"),
              0)
        << h->logText().toStdString();
}

TEST(FieldChooser, DoubleClickDeleteAndClearAll) {
    auto h = OnFieldChooser(kPeople);
    // Double-clicking inserts and moves on just as the button does: row 0 to 1, then row 2 to 3.
    // Position 2 lies inside «Nimi», so the selection grows to the whole token. Later, position 3
    // selects «Kaupunki» in the same way, and the new line replaces the selection, leaving only
    // the line break. Clear All takes typed text as well as tokens and turns both buttons off.
    ASSERT_EQ(h->run("dblclick frm05.List1\nexpect frm05.rtf.Text \"«Nimi»\"\nexpect frm05.List1.ListIndex \"1\"\n"
                     "select frm05.List1 2\ndblclick frm05.List1\nexpect frm05.rtf.Text \"«Nimi»«Kaupunki»\"\n"
                     "expect frm05.List1.ListIndex \"3\"\n"
                     // a click into a token takes the whole token, which Delete removes in one piece
                     "caret frm05.rtf 2\nexpect frm05.rtf.SelText \"«Nimi»\"\nexpect frm05.cmdDelFld.Enabled \"True\"\n"
                     "click frm05.cmdDelFld\nexpect frm05.rtf.Text \"«Kaupunki»\"\nexpect frm05.cmdDelFld.Enabled \"False\"\n"
                     "caret frm05.rtf 3\nclick frm05.cmdNL\nexpect frm05.rtf.Text \"\\r\\n\"\n"
                     "type frm05.rtf \"Hei \"\nclick frm05.cmdClearAll\nexpect frm05.rtf.Text \"\"\n"
                     "expect frm05.cmdClearAll.Enabled \"False\"\nexpect frm05.cmdDelFld.Enabled \"False\"\n"),
              0)
        << h->logText().toStdString();
}

TEST(FieldChooser, BackAndNextKeepTheFieldText) {
    auto h = OnFieldChooser(kPeople);
    // The text must come through both directions: Back stores it in gWizard.sFieldText, coming
    // forward fills the box from there, and frm06 shows the same lines. The typed "Suomi" is in it
    // to show that plain text is kept along with the tokens.
    ASSERT_EQ(h->run("click frm05.cmdInsFld\nclick frm05.cmdNL\nclick frm05.cmdInsFld\nclick frm05.cmdNL\ntype frm05.rtf \"Suomi\"\n"
                     "click frm05.cmdBack\nexpect page \"frm04\"\nexpect gWizard.sFieldText \"«Nimi»\\r\\n«Katu»\\r\\nSuomi\"\n"
                     "click frm04.cmdNext\nexpect page \"frm05\"\nexpect frm05.rtf.Text \"«Nimi»\\r\\n«Katu»\\r\\nSuomi\"\n"
                     "click frm05.cmdNext\nexpect page \"frm06\"\nexpect frm06.rtf(1).Text \"«Nimi»\\r\\n«Katu»\\r\\nSuomi\"\n"
                     "click frm06.cmdBack\nexpect page \"frm05\"\nexpect frm05.rtf.Text \"«Nimi»\\r\\n«Katu»\\r\\nSuomi\"\n"),
              0)
        << h->logText().toStdString();
}

TEST(FieldChooser, AHeaderWithoutRecordsIsASourceWithFields) {
    // Semicolons separate the names here, where kPeople uses commas, so this also covers finding
    // the separator from a header line alone.
    auto h = OnFieldChooser("Nimi;Katu\r\n");
    ASSERT_EQ(h->run("expect page \"frm05\"\nexpect frm05.List1.ListCount \"2\"\nexpect frm05.cmdInsFld.Enabled \"True\"\n"), 0)
        << h->logText().toStdString();
}

TEST(FieldChooser, AFileThatIsNoDataSourceEndsTheWizardWithItsError) {
    // The message says why, in the word processor's words.
    const std::pair<QByteArray, QString> cases[] = {
        {QByteArray("\x01\x02\xff\xfe\x00junk\x00\x00", 10), "Tiedosto ei ole RTF-asiakirja eikä tekstitiedosto."},
        {QByteArray(), "Tiedoston ensimmäinen rivi ei nimeä kenttiä."},
    };
    for (const auto& [content, reason] : cases) {
        auto h = OnDataFilePage([&](harness::Harness& h) {
            QDir().mkpath(h.path("data"));
            // The bytes are written directly because they are not text that a script line could
            // carry. The setup runs before "install", so the folder has to be made first, and f
            // closes at the end of the lambda, which puts the content on disk before the wizard
            // reads it.
            QFile f(h.path("data/a.txt"));
            EXPECT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(content);
            return Recent("MRUList", "a") + Recent("a", h.path("data/a.txt"));
        });
        EXPECT_EQ(h->run("click frm04.cmdNext\n"), 0) << h->logText().toStdString();
        const QString log = h->logText();
        // The error is raised while frm05 loads. That is why the message names Form_Load, the
        // wizard ends, and the log has no activation of that page.
        EXPECT_TRUE(log.contains("message title=\"Ohjattu Orlix-toiminto\" style=48 text=\"Error #-1 in frm05 Form_Load sDataFile$=" +
                                 h->path("data/a.txt") + "\\r\\n\\r\\nTietolähdettä ei voi avata. " + reason + "\" -> OK"))
            << log.toStdString();
        EXPECT_EQ(h->value("ended"), "True");
        EXPECT_FALSE(log.contains("page frm05 activate"));
        // The blank document of the attempt is gone again, and the file is as it was.
        EXPECT_EQ(h->value("word.documents"), "1");
        QFile f(h->path("data/a.txt"));
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_EQ(f.readAll(), content);
    }
}

}  // namespace

namespace {

// A list document: a table whose first row names the fields, with or without a field format.
QString ListDocument(const QString& fieldFormat) {
    // Without a format the whole docvar group is left out, so the document has no such variable at
    // all, rather than one with an empty value.
    QString var = fieldFormat.isEmpty() ? QString() : "{\\*\\docvar {FieldFormat$}{" + fieldFormat + "}}";
    // One header row, Nimi and Katu, and one record, Aino and Katu 1; tests that add records count
    // on this starting content.
    return "{\\rtf1\\ansi" + var +
           "\\trowd\\cellx2000\\cellx4000\\intbl Nimi\\cell Katu\\cell\\row"
           "\\trowd\\cellx2000\\cellx4000\\intbl Aino\\cell Katu 1\\cell\\row\\pard\\par}";
}

// With a field format the wizard goes straight to frm09; without one the user first has to place
// the fields on frm05. The upper-case extension shows that .DOC counts as .doc, both for View and
// for opening the file to look for the format.
TEST(DataFilePage, AListMadeByTheWizardIsRecognisedByItsFieldFormat) {
    for (bool madeByWizard : {true, false}) {
        SCOPED_TRACE(madeByWizard);
        auto h = OnDataFilePage([&](harness::Harness& h) {
            return "file \"data/LISTA.DOC\" " + Quote(ListDocument(madeByWizard ? "0 1" : "")) + "\n" + Recent("MRUList", "a") +
                   Recent("a", h.path("data/LISTA.DOC"));
        });
        // One document at the end means that the list opened for this look has been closed again.
        ASSERT_EQ(h->run("expect frm04.cmdView.Enabled \"True\"\nclick frm04.cmdNext\nexpect gWizard.sDataFile " +
                         Quote(h->path("data/LISTA.DOC")) + "\nexpect word.documents \"1\"\n"),
                  0)
            << h->logText().toStdString();
        EXPECT_TRUE(h->logText().contains("word 80(\"" + h->path("data/LISTA.DOC") + "\")")) << h->logText().toStdString();
        EXPECT_EQ(h->value("page"), madeByWizard ? "frm09" : "frm05");
    }
}

}  // namespace

namespace {

// The list under test is the single recent entry, so it is row 0, already selected, when the page
// appears. Its name ends in .doc, which is what makes View available.
std::unique_ptr<harness::Harness> WithList(const QString& listDocument) {
    return OnDataFilePage([&](harness::Harness& h) {
        return "file \"program/SADUSEN.DOC\" " + Quote(ListDocument("0 1")) + "\nfile \"data/lista.doc\" " + Quote(listDocument) +
               "\n" + Recent("MRUList", "a") + Recent("a", h.path("data/lista.doc"));
    });
}

// A file that cannot be opened gives "<missing>" and not an empty string, so a test can tell a
// deleted list from one that was emptied.
QString FileText(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString("<missing>");
}

TEST(DataFilePage, ViewShowsTheListInTheDataFormUntilTheUserSaysItIsComplete) {
    auto h = WithList(ListDocument(""));
    // Each answer is queued before "data-form close", as closing is what brings up the question.
    // The word processor is enabled while its form is in use and disabled again once the page is
    // back.
    ASSERT_EQ(h->run("click frm04.cmdView\nexpect foreground \"dataform\"\nexpect word.enabled \"True\"\n"
                     "data-form \"Bo\" \"Tie 2\"\nanswer No\ndata-form close\n"
                     // No: the form comes back
                     "expect foreground \"dataform\"\ndata-form \"Cid\" \"Polku 3\"\nanswer Yes\ndata-form close\n"
                     "expect page \"frm04\"\nexpect foreground \"frm04\"\nexpect word.enabled \"False\"\n"
                     "expect word.documents \"1\"\nexpect frm04.List1.ListCount \"1\"\n"),
              0)
        << h->logText().toStdString();
    const QString log = h->logText();
    EXPECT_EQ(log.count("text=\"Oletko syöttänyt tiedot koko luetteloa varten?\\r\\n\\r\\nJos haluat lisätä tietoja luetteloon, "
                        "napsauta Ei ja napsauta sitten Uusi-painiketta.\""),
              2)
        << log.toStdString();
    EXPECT_TRUE(log.contains("style=4132")) << log.toStdString();
    const QString saved = FileText(h->path("data/lista.doc"));
    // Bo was entered before the No and Polku 3 after it; both must be in the file, so sending the
    // user back to the form loses nothing. The words are plain ASCII and can be looked up directly
    // in the RTF text.
    EXPECT_TRUE(saved.contains("Bo") && saved.contains("Polku 3")) << saved.toStdString();
    // Viewing does not touch the recent files.
    EXPECT_FALSE(log.contains("MRU Data Files")) << log.toStdString();
}

// The rows' first column of the list open in the word processor under path; empty when none.
QStringList OpenListNames(const QString& path) {
    QStringList names;
    for (const auto& d : word::Application::running()->documents())
        if (d->path == path)
            if (const rtf::Table* t = word::listTable(*d))
                for (const rtf::Row& r : t->rows)
                    names << QString::fromStdU16String(r.cells.front().paragraphs.front().runs.front().text);
    return names;
}

TEST(DataFilePage, AListOpenWithUnsavedEditsIsUsedAsItStandsAndSavedAfterTheDataForm) {
    auto h = WithList(ListDocument("0 1"));
    const QString list = h->path("data/lista.doc");
    const QString onDisk = FileText(list);
    {
        // The list is opened from outside the wizard, as a user would have it open. The automation
        // object goes away at the end of the block; the document stays open.
        auto basic = platform::CreateObject("Word.Basic");
        ASSERT_TRUE(basic);
        ASSERT_FALSE(basic->invoke(wb::FileOpen, {{-1, list}}, false).failed());
    }
    word::Document* open = word::Application::running()->active();
    rtf::Table* table = word::editListTable(*open);
    ASSERT_TRUE(table);
    // A copy of the last row, so changing its name leaves Aino's row as it was. The new row has
    // Eino in the first cell and still Katu 1 in the second.
    rtf::Row typed = table->rows.back();
    typed.cells.front().paragraphs.front().runs.front().text = u"Eino";
    table->rows.push_back(typed);
    // The table was changed directly, so the document is marked as modified by hand.
    open->modified = true;
    // Next asks the open list for its field format and leaves it open as it is.
    ASSERT_EQ(h->run("click frm04.cmdNext\nexpect page \"frm09\"\nexpect word.documents \"2\"\n"
                     "click frm09.cmdBack\nexpect page \"frm04\"\n"),
              0)
        << h->logText().toStdString();
    EXPECT_EQ(OpenListNames(list), (QStringList{"Nimi", "Aino", "Eino"}));
    // Together with the line above: the open copy has Eino and the file does not, so Next neither
    // saved nor reloaded the list.
    EXPECT_EQ(FileText(list), onDisk);
    // View fills it in the data form; after Yes it is saved and closed as any list is.
    ASSERT_EQ(h->run("click frm04.cmdView\nexpect foreground \"dataform\"\n"
                     "data-form \"Cid\" \"Polku 3\"\nanswer Yes\ndata-form close\n"
                     "expect page \"frm04\"\nexpect word.documents \"1\"\n"),
              0)
        << h->logText().toStdString();
    EXPECT_EQ(OpenListNames(list), QStringList{});
    const QString saved = FileText(list);
    // Aino was in the file from the start, Eino existed only in the open document, and Cid came
    // through the form. Finding all three shows that View worked on the open copy and did not read
    // the file afresh.
    EXPECT_TRUE(saved.contains("Aino") && saved.contains("Eino") && saved.contains("Cid")) << saved.toStdString();
}

TEST(DataFilePage, ViewOfAListDeletedMeanwhileMakesNoEmptyList) {
    auto h = WithList(ListDocument(""));
    // The file goes away while the page already shows its row. View finds that out, the row
    // disappears, and with nothing selected Next is disabled too.
    ASSERT_EQ(h->run("delete \"data/lista.doc\"\nclick frm04.cmdView\nexpect page \"frm04\"\nexpect word.documents \"1\"\n"
                     "expect frm04.List1.ListCount \"0\"\nexpect frm04.cmdNext.Enabled \"False\"\n"),
              0)
        << h->logText().toStdString();
    EXPECT_EQ(FileText(h->path("data/lista.doc")), "<missing>");
    // Told as a list that is missing, not as a part of the wizard to install again.
    EXPECT_TRUE(h->logText().contains("style=48 text=\"Luetteloa '" + h->path("data/lista.doc") +
                                      "' ei löydy. Se on ehkä poistettu tai siirretty toiseen paikkaan.\" -> OK"))
        << h->logText().toStdString();
    EXPECT_FALSE(h->logText().contains("asennettava")) << h->logText().toStdString();
}

}  // namespace
