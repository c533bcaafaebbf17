// Hostile input on the roads: lists beyond a data source's bounds, long names of lists and
// fields, files that are no data source, an empty label, settings that cannot be stored and
// documents that cannot be exported. Each is told and refused, or done; none crashes or hangs.
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <functional>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "harness/harness.h"
#include "platform/files.h"
#include "platform/registry.h"
#include "platform/scripted_desktop.h"
#include "tests/gtest_qt.h"
#include "tests/harness/newlist_support.h"
#include "word/application.h"
#include "word/datasource.h"
#include "tests/sparse_file.h"

namespace {

using newlist::Q;
using newlist::Recent;

using newlist::Messages;

// Feeds the wizard files, names and storage failures it has to refuse or get through, and checks
// the exact message, the log and what is left on disk. Bytes and Write handle raw files, with
// Bytes giving an empty array for one it cannot open. Through is the shared start, ending on the
// page that belongs to the chosen option: 0 leads to frm04, 1 to frm08 and 3 to frm06. Tests that
// reuse one harness for several steps note the log's length first, so that earlier messages are
// not counted again.
QByteArray Bytes(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Makes the parent folders first, so tests can write below folders that do not exist yet. A failed
// save ends only this function, not the test that called it; the failure is still recorded.
void Write(const QString& path, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(path).path());
    ASSERT_TRUE(platform::saveWholeFile(path, bytes)) << path.toStdString();
}


// From start-up to the page the creation-method option leads to; setup (files written, script
// lines) comes before start.
std::unique_ptr<harness::Harness> Through(int option, const QString& page,
                                          const std::function<QString(harness::Harness&)>& setup = {}) {
    auto h = std::make_unique<harness::Harness>();
    const QString before = setup ? setup(*h) : QString();
    // The .arg calls belong to the last literal alone, so a % in the lines from setup is left as
    // it is.
    EXPECT_EQ(h->run("install\n" + before + "start\nclick frm01.cmdNext\nselect frm02.List1 0\nclick frm02.cmdNext\n" +
                     QStringLiteral("click frm03.opt(%1)\nclick frm03.cmdNext\nexpect page \"%2\"\n").arg(option).arg(page)),
              0)
        << h->logText().toStdString();
    return h;
}

// A list made elsewhere whose table has 20,000 header cells: some 300 kB.
QByteArray WideList() {
    // The field format makes this a list the wizard takes for its own, so Next goes to frm09 and
    // not to the field chooser. The header names run from K0 to K19999, while the record has only
    // two cells.
    QByteArray rtf = "{\\rtf1\\ansi{\\*\\docvar {FieldFormat$}{0 1}}\\trowd";
    for (int i = 0; i < 20000; ++i) rtf += "\\intbl K" + QByteArray::number(i) + "\\cell";
    return rtf + "\\row\\trowd\\intbl Aino\\cell Virtanen\\cell\\row}";
}

// Taken from the function that words the error, so a change of wording needs no change here. It is
// called during static initialisation, before main.
const QString kTooBig = word::sourceErrorText(word::SourceError::TooBig);

// The same bytes go down three roads: View and Next on the data-file page, and the new-list page
// given the name of an existing file. After each one the file must still be byte for byte what was
// written.
TEST(HostileRoads, AListBeyondTheBoundsIsRefusedOnEveryRoadThatOpensIt) {
    const QByteArray wide = WideList();
    // The data-file page's View.
    auto view = Through(0, "frm04", [&](harness::Harness& h) {
        Write(h.path("data/Levea.doc"), wide);
        return Recent("MRUList", "a") + Recent("a", h.path("data/Levea.doc") + "\t");
    });
    const QString list = view->path("data/Levea.doc");
    // Compared after the refusal, to show that no half-opened list is left in the word processor.
    const QString documentsBefore = *view->value("word.documents");
    ASSERT_EQ(view->run("click frm04.cmdView\nexpect page \"frm04\"\n"), 0) << view->logText().toStdString();
    const QString told = "message title=\"Ohjattu Orlix-toiminto\" style=48 text=" +
                         Q("Ohjattu toiminto ei voi näyttää tiedostoa '" + list +
                           "' luettelona. Tiedostossa ei ehkä ole luetteloa.\r\n\r\n" + kTooBig) +
                         " -> OK";
    // log() is a list of lines, so this asks for a whole line equal to told, where
    // logText().contains would accept a part of one.
    EXPECT_TRUE(view->log().contains(told)) << view->logText().toStdString();
    EXPECT_EQ(*view->value("word.documents"), documentsBefore);
    EXPECT_EQ(Bytes(list), wide);
    EXPECT_FALSE(view->logText().contains("data-form open"));

    // The sample page of the same list, made by the wizard (it carries a field format).
    ASSERT_EQ(view->run("click frm04.cmdNext\nexpect ended \"True\"\n"), 0) << view->logText().toStdString();
    EXPECT_TRUE(view->log().contains("message title=\"Ohjattu Orlix-toiminto\" style=48 text=" +
                                     Q("Error #-1 in frm09 LoadRecord sDataFile$=" + list +
                                       "\r\n\r\nTietolähdettä ei voi avata. " + kTooBig) +
                                     " -> OK"))
        << view->logText().toStdString();
    EXPECT_EQ(Bytes(list), wide);
    // Ends the first harness before the next is created, so the two do not exist side by side.
    view.reset();

    // The new-list page given its name: opened as an existing list, refused, and the page stays.
    auto named = Through(1, "frm08");
    const QString docsList = named->path("docs/Levea.doc");
    Write(docsList, wide);
    // The typed name has neither folder nor extension; it stands for Levea.doc in the docs folder,
    // which is why the file was put there.
    ASSERT_EQ(named->run("type frm08.txtFile \"Levea\"\nanswer OK\nclick frm08.cmdNext\nexpect page \"frm08\"\n"), 0)
        << named->logText().toStdString();
    EXPECT_TRUE(named->logText().contains("' luettelona. Tiedostossa ei ehkä ole luetteloa.\\r\\n\\r\\n" + kTooBig))
        << named->logText().toStdString();
    EXPECT_EQ(Bytes(docsList), wide);
}

TEST(HostileRoads, AListNamed255BytesLongIsMadeFilledAndRead) {
    // Both names reach 255 bytes with ".doc", the usual limit for one file name. The first is 251
    // one-byte letters and 4; the second is 125 two-byte ä, which make 250, then x and 4. The
    // second shows that bytes are counted and not characters.
    for (const QString& name : {QString(251, u'a'), QString(125, u'ä') + "x"}) {
        SCOPED_TRACE(name.toStdString());
        auto h = Through(1, "frm08");
        const QString path = h->path("docs/" + name + ".doc");
        ASSERT_EQ(QFile::encodeName(QFileInfo(path).fileName()).size(), 255);
        // The values left empty in the form leave no blank line or stray space in the caption.
        ASSERT_EQ(h->run("save-as " + Q(path) + "\nclick frm08.cmdSave\nclick frm08.cmdNext\nexpect foreground \"dataform\"\n"
                         "data-form \"Aino\" \"Virtanen\" \"\" \"Katu 1\" \"\" \"Turku\" \"FI\" \"20100\"\nanswer Yes\n"
                         "data-form close\nexpect page \"frm09\"\n"
                         "expect frm09.lblRecord.Caption \"Aino Virtanen\\r\\nKatu 1\\r\\nTurku, FI 20100\"\n"),
                  0)
            << h->logText().toStdString();
        // The question after the form, and nothing else: no failed save.
        EXPECT_EQ(Messages(*h).size(), 1) << Messages(*h).join('\n').toStdString();
        auto saved = word::readMergeSource(path);
        ASSERT_TRUE(saved);
        EXPECT_EQ(saved->record(0).value(0), "Aino");
        // The folder holds the list and nothing else, so saving under a name this long leaves no
        // second file behind.
        EXPECT_EQ(QDir(h->path("docs")).entryList(QDir::Files), QStringList{QFileInfo(path).fileName()});
    }
}

TEST(HostileRoads, AFieldNameOf100000CharactersIsCutWhereTheSourceIsRead) {
    const QString name = QString(100000, u'N');
    // The limit comes from the reader's own constant. The list row and the inserted token must
    // both have the cut name, or the token would not match its field.
    const QString cut = QString(word::kMaxFieldNameLength, u'N');
    auto h = Through(0, "frm04", [&](harness::Harness& h) {
        Write(h.path("data/pitka.txt"), (name + ";Kaupunki\r\nAino;Turku\r\n").toUtf8());
        return Recent("MRUList", "a") + Recent("a", h.path("data/pitka.txt") + "\t");
    });
    ASSERT_EQ(h->run("click frm04.cmdNext\n"
                     "expect page \"frm05\"\nexpect frm05.List1.List(0) " + Q(cut) + "\n"
                     "click frm05.cmdInsFld\nclick frm05.cmdNext\nexpect page \"frm06\"\n"
                     "expect frm06.rtf(1).Text " + Q("«" + cut + "»") + "\n"),
              0)
        << h->logText().left(4000).toStdString();
}

TEST(HostileRoads, AnEmptyLabelBuildsASheetOfEmptyLabels) {
    auto h = Through(3, "frm06");
    ASSERT_EQ(h->run("click frm06.cmdNext\nclick frm07.cmdDone\nexpect ended \"True\"\n"), 0) << h->logText().toStdString();
    EXPECT_TRUE(Messages(*h).isEmpty()) << Messages(*h).join('\n').toStdString();
    const int before = h->log().size();
    ASSERT_EQ(h->run("dump word\n"), 0);
    const QStringList rows = h->log().mid(before).filter(QRegularExpression("^word row "));
    EXPECT_EQ(rows.size(), 19) << h->log().mid(before).join('\n').toStdString();  // 10 rows of labels, 9 gaps
    // The pattern finds a quoted cell text with at least one character in it; an empty cell, :"",
    // does not match.
    for (const QString& row : rows) EXPECT_FALSE(row.contains(QRegularExpression(":\"[^\"]"))) << row.toStdString();
}

TEST(HostileRoads, AFileTheOpenDataStepRefusesIsToldWithText615) {
    auto h = Through(0, "frm04");
    // The length is given because the bytes contain NULs, at which a plain literal would stop.
    Write(h->path("data/roska.doc"), QByteArray("\x89PNG\r\n\x1A\n\0\0\0\rIHDR", 16));
    // A named pipe: an ordinary open for reading waits until somebody writes, and nobody does
    // here, so the file's kind has to be found out without such a wait.
    ASSERT_EQ(::mkfifo(QFile::encodeName(h->path("data/putki.txt")).constData(), 0600), 0);
    // One byte above the limit, in a sparse file that needs hardly any disk space.
    ASSERT_TRUE(WriteSparseFile(h->path("data/suuri.txt"), "Nimi\n", word::kMaxDataFileBytes + 1));
    const QString told = "message title=\"Ohjattu Orlix-toiminto\" style=48 text=\"Valitsemasi tiedosto ei ole "
                         "tietokantatiedosto. Valitse tietokantatiedosto.\" -> OK";
    for (const QString& file : {QString("data/roska.doc"), QString("data/putki.txt"), QString("data/suuri.txt"),
                                QString("/dev/null")}) {
        SCOPED_TRACE(file.toStdString());
        // All four files go through one harness, so each round looks only at the lines it added.
        // It must find exactly one message and no registry write.
        const int before = h->log().size();
        ASSERT_EQ(h->run("open-data " + Q(file) + "\nclick frm04.cmdOpen\nexpect page \"frm04\"\nexpect frm04.List1.ListCount \"0\"\n"),
                  0)
            << h->logText().toStdString();
        const QStringList since = h->log().mid(before);
        EXPECT_EQ(since.filter(QRegularExpression("^message ")), QStringList{told}) << since.join('\n').toStdString();
        EXPECT_TRUE(since.filter(QRegularExpression("^registry set ")).isEmpty());
    }
    // Choosing nothing is no refusal: nothing is said.
    const int before = h->log().size();
    ASSERT_EQ(h->run("open-data none\nclick frm04.cmdOpen\nexpect page \"frm04\"\n"), 0);
    EXPECT_TRUE(h->log().mid(before).filter(QRegularExpression("^message ")).isEmpty());
}

TEST(HostileRoads, SettingsThatCannotBeStoredAreToldOnce) {
    harness::Harness h;
    ASSERT_EQ(h.run("install\n"), 0);
    const QString file = h.path("config/registry.json");
    // Set after "install", so the installation itself can still store its settings. The cast to a
    // reference throws if the store is of another type, which fails the test instead of letting it
    // run without the fault.
    dynamic_cast<platform::MemoryRegistryStore&>(h.desktop().registry().store()).failChangesAt(file);
    ASSERT_EQ(h.run("start\nclick frm01.cmdNext\nselect frm02.List1 0\nclick frm02.cmdNext\nexpect page \"frm03\"\n"
                    "click frm03.opt(1)\nclick frm03.cmdNext\ntype frm08.txtFile \"Kesa\"\nclick frm08.cmdNext\n"
                    "expect foreground \"dataform\"\n"),
              0)
        << h.logText().toStdString();
    // The road crosses several pages and goes on to the data form, yet the list of messages must
    // hold this single one.
    EXPECT_EQ(Messages(h), QStringList{"message title=\"Ohjattu Orlix-toiminto\" style=48 text=" +
                                       Q("Ohjattu toiminto ei voi tallentaa tai luoda tiedostoa '" + file +
                                         "'. Levy voi olla täynnä tai kirjoitussuojattu.") +
                                       " -> OK"});
}

TEST(HostileRoads, DocumentsThatCannotBeExportedSayWhy) {
    harness::Harness h;
    ASSERT_EQ(h.run("install\nstart\n"), 0);
    QString error;
    // A folder that cannot be made: its place is a file.
    Write(h.path("data/tiedosto"), "x");
    EXPECT_EQ(h.exportDocuments(h.path("data/tiedosto/vienti"), &error), 0);
    EXPECT_EQ(error, "cannot make the folder " + h.path("data/tiedosto/vienti"));
    // A full disk.
    platform::saveFault() = [](platform::SaveStep, qint64) { return false; };
    EXPECT_EQ(h.exportDocuments(h.path("vienti"), &error), 0);
    platform::saveFault() = nullptr;
    EXPECT_TRUE(error.startsWith("cannot write " + h.path("vienti/"))) << error.toStdString();
    EXPECT_TRUE(error.endsWith(": No space left on device")) << error.toStdString();
    // The folder was made, but the failed write must leave no partial file in it.
    EXPECT_EQ(QDir(h.path("vienti")).entryList(QDir::Files), QStringList{});
    // The same export works once the fault is gone, and it empties the error text left by the
    // failed attempt.
    EXPECT_EQ(h.exportDocuments(h.path("vienti"), &error), 1);
    EXPECT_EQ(error, "");
}

}  // namespace
