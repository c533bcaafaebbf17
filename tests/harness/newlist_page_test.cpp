// The new address list page: the key filter by the volume, the name checks and their
// messages, Save As, an existing list, and the data form until the list is complete.
#include <QDir>
#include <QFile>
#include <QProcess>
#include <gtest/gtest.h>
#include <unistd.h>

#include "tests/gtest_qt.h"
#include "tests/harness/newlist_support.h"

namespace {

using namespace newlist;

// Tries names on the new address list page, frm08, and checks what the program says, records and
// leaves on disk. OnNewListPage runs a test's setup lines before start; the name then comes in
// either by typing, which passes the key filter, or through a save-as line, which does not.
// Clicking cmdNext sets off the name checks, and the resulting message lines are compared whole
// with what Warning builds. A name that passes leads on to the data form.
const QString kExclamation = QStringLiteral("message title=\"Ohjattu Orlix-toiminto\" style=48 text=");

// Q quotes the text as the log does, so quotes, tabs and backslashes in a path still match. The
// tests script no answer for these boxes; the line ends in OK all the same.
QString Warning(const QString& text) { return kExclamation + Q(text) + " -> OK"; }

TEST(NewListPage, KeyFilterFollowsTheVolume) {
    struct Case {
        const char* what;
        int maxName;  // 0: the real volume
        QString typed, kept;
        int beeps;
    };
    // Each refused character costs one beep. In the first case ä, the space, the colon and the
    // backslash go, which makes 4; in the third the space stays and ten signs go.
    const Case cases[] = {
        {"an 8.3 volume", 12, "Kesä lista:1\\x", "Keslista1x", 4},
        {"an 8.3 volume takes its punctuation", 12, "a_b-c~d!e#(f)@g'h`{i}.j", "a_b-c~d!e#(f)@g'h`{i}.j", 0},
        {"a long-name volume", 0, "a*b?c d|e<f>g\"h/i\\j:k;l", "abc defghijkl", 10},
        {"a long-name volume keeps other letters", 0, "Kesä € lista", "Kesä € lista", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // With maxName 0 no volume line is written, and the folder's real limit applies.
        auto h = OnNewListPage(c.maxName ? QStringLiteral("volume \"docs\" max-name %1\n").arg(c.maxName) : QString());
        // Marks the end of the log so far, so that only beeps from this script are counted.
        const int before = h->log().size();
        ASSERT_EQ(h->run("expect frm08.cmdNext.Enabled \"False\"\ntype frm08.txtFile " + Q(c.typed) + "\n"
                         "expect frm08.txtFile.Text " + Q(c.kept) + "\nexpect frm08.cmdNext.Enabled \"True\"\n"),
                  0)
            << h->logText().toStdString();
        EXPECT_EQ(h->log().mid(before).count("beep"), c.beeps);
    }
}

TEST(NewListPage, BackspaceAndAnEmptyBox) {
    auto h = OnNewListPage("volume \"docs\" max-name 12\n");
    // Next must follow the box both ways: removing the last letter disables it again, and Enter on
    // the empty box must not leave the page.
    ASSERT_EQ(h->run("type frm08.txtFile \"ab\"\nkey frm08.txtFile Back\nexpect frm08.txtFile.Text \"a\"\n"
                     "key frm08.txtFile Back\nexpect frm08.txtFile.Text \"\"\nexpect frm08.cmdNext.Enabled \"False\"\n"
                     "key frm08.txtFile Enter\nexpect page \"frm08\"\n"),
              0)
        << h->logText().toStdString();
    EXPECT_FALSE(h->logText().contains("beep"));
}

TEST(NewListPage, NameTooLongForTheVolume) {
    // On an 8.3 volume eight letters and ".doc" fit and nine do not; on a long-name volume the
    // bytes count, so 126 "ä" and ".doc" (256 bytes) are too long.
    auto h = OnNewListPage("volume \"docs\" max-name 12\n");
    // Nine letters and ".doc" make 13 characters, one over the 12 set for the volume.
    const QString nine = h->path("docs/ABCDEFGHI.doc");
    // The refused name is still put in gWizard.sNewListFile with folder and extension, while the
    // box keeps the text as typed.
    ASSERT_EQ(h->run("type frm08.txtFile \"ABCDEFGHI\"\nclick frm08.cmdNext\nexpect page \"frm08\"\n"
                     "expect gWizard.sNewListFile " + Q(nine) + "\nexpect frm08.txtFile.Text \"ABCDEFGHI\"\n"),
              0)
        << h->logText().toStdString();
    EXPECT_EQ(Messages(*h), QStringList{Warning("Tiedostonimi '" + nine +
                                                "' ei ole kelvollinen 8.3-tiedostonimi. Tarkista nimen kirjoitusasu.")});
    EXPECT_FALSE(h->logText().contains("MRU Data Files")) << "nothing is recorded for a refused name";
    // Backspace takes off the I, and ABCDEFGH.doc is exactly 12 long, so the same page now goes on
    // without a second message.
    ASSERT_EQ(h->run("key frm08.txtFile Back\nclick frm08.cmdNext\nexpect foreground \"dataform\"\n"), 0) << h->logText().toStdString();
    EXPECT_EQ(Messages(*h).size(), 1);

    h.reset();
    auto wide = OnNewListPage();
    // In characters this name is only 130 long with its extension, so a check that counted
    // characters instead of bytes would let it through.
    const QString name = QString(126, u'ä');
    ASSERT_EQ(wide->run("type frm08.txtFile " + Q(name) + "\nclick frm08.cmdNext\nexpect page \"frm08\"\n"), 0)
        << wide->logText().toStdString();
    EXPECT_EQ(Messages(*wide), QStringList{Warning("Tiedostonimi '" + wide->path("docs/" + name + ".doc") +
                                                   "' ei ole kelvollinen 8.3-tiedostonimi. Tarkista nimen kirjoitusasu.")});
}

TEST(NewListPage, NamesThatNoListMayHave) {
    // What Save As (or pasting) brings in beyond the key filter.
    auto h = OnNewListPage("file \"docs/kansio.doc/x\" \"\"\n");
    for (const QString& name : {QStringLiteral("a*b.doc"), QStringLiteral(".doc"), QStringLiteral("a\tb.doc"),
                                QStringLiteral("a|b"), QStringLiteral("\"x\".doc"), QStringLiteral("kansio.doc")}) {
        SCOPED_TRACE(name.toStdString());
        const QString path = h->path("docs/" + name);
        // The message shows the name with .doc added when it was not there: a|b is reported as
        // a|b.doc, but the box still holds a|b.
        const QString full = name.endsWith(".doc") ? path : path + ".doc";
        const int before = h->log().size();
        ASSERT_EQ(h->run("save-as " + Q(path) + "\nclick frm08.cmdSave\nclick frm08.cmdNext\nexpect page \"frm08\"\n"
                         "expect frm08.txtFile.Text " + Q(path) + "\n"),
                  0)
            << h->logText().toStdString();
        // One harness serves all the names, so only the newest message counts. With no message at
        // all mid gives an empty list and the comparison fails, whereas last() needs a list that
        // is not empty.
        EXPECT_EQ(Messages(*h).mid(Messages(*h).size() - 1),
                  QStringList{Warning("Tiedostonimi '" + full + "' ei kelpaa. Tarkista nimen kirjoitusasu.")});
        EXPECT_FALSE(h->log().mid(before).join('\n').contains("word ")) << "Word is not asked";
    }
    // Hidden is needed because a file named ".doc" would otherwise not be listed. The folder
    // kansio.doc is left out by the Files filter.
    EXPECT_EQ(QDir(h->path("docs")).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot), QStringList{});
}

TEST(NewListPage, AFolderWhoseNameHoldsATabIsRefused) {
    auto h = OnNewListPage("file \"docs/a\\tb/x\" \"\"\n");
    // The file name itself is in order; only the folder holds the tab. This gives a message of its
    // own, unlike a tab in the name, which the test above expects to be refused as not valid.
    const QString path = h->path("docs/a\tb/Lista.doc");
    ASSERT_EQ(h->run("save-as " + Q(path) + "\nclick frm08.cmdSave\nclick frm08.cmdNext\nexpect page \"frm08\"\n"), 0)
        << h->logText().toStdString();
    EXPECT_EQ(Messages(*h), QStringList{Warning("Ohjattu toiminto ei voi käyttää tiedostoa '" + path +
                                                "', koska sen nimessä tai kansion nimessä on sarkainmerkki. Nimeä tiedosto tai "
                                                "kansio uudelleen ilman sarkainta.")});
    EXPECT_FALSE(h->logText().contains("MRU Data Files")) << h->logText().toStdString();
    EXPECT_FALSE(h->logText().contains("word 79(")) << h->logText().toStdString();
}

TEST(NewListPage, SaveAsChosenAndCancelled) {
    // The file x is there only to make the data folder that Save As picks from.
    auto h = OnNewListPage("file \"data/x\" \"\"\n");
    const QString chosen = h->path("data/Listat.doc");
    // Each save-as line sets the outcome of the next click on cmdSave. A cancelled dialog must
    // leave the typed text alone, and a chosen path replaces it in full.
    ASSERT_EQ(h->run("type frm08.txtFile \"Kesa\"\nsave-as cancel\nclick frm08.cmdSave\nexpect frm08.txtFile.Text \"Kesa\"\n"
                     "save-as \"data/Listat.doc\"\nclick frm08.cmdSave\nexpect frm08.txtFile.Text " + Q(chosen) + "\n"
                     "click frm08.cmdNext\nexpect foreground \"dataform\"\nexpect gWizard.sNewListFile " + Q(chosen) + "\n"),
              0)
        << h->logText().toStdString();
    const QString folder = h->path("docs/");
    EXPECT_TRUE(h->log().contains("save-as file=\"Kesa\" filter=\"Word-asiakirja (*.doc)|*.doc\" folder=" + Q(folder) +
                                  " -> cancel"))
        << h->logText().toStdString();
    // The second dialog is offered the same name and folder as the first, which shows that
    // cancelling changed neither.
    EXPECT_TRUE(h->log().contains("save-as file=\"Kesa\" filter=\"Word-asiakirja (*.doc)|*.doc\" folder=" + Q(folder) +
                                  " -> " + Q(chosen)))
        << h->logText().toStdString();
    EXPECT_TRUE(QFile::exists(chosen));
    EXPECT_TRUE(Messages(*h).isEmpty()) << Messages(*h).join('\n').toStdString();
}

TEST(NewListPage, AnExistingListIsOpenedNeverReplaced) {
    const QString list = ListDocument({"FirstName", "LastName"}, {{"Aino", "Virtanen"}});
    auto h = OnNewListPage("file \"docs/Vanha.doc\" " + Q(list) + "\n");
    const QString path = h->path("docs/Vanha.doc");
    QFile file(path);
    // The bytes are taken before the program touches the list, for the comparison at the end. The
    // file is closed again so that the later open starts from the beginning.
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    file.close();
    // Held without its answer, so that the test can add the one it gave.
    const QString question = "message title=\"Ohjattu Orlix-toiminto\" style=1 text=" +
                             Q("Luettelo '" + path +
                               "' on jo olemassa. Voit avata kyseisen luettelon napsauttamalla OK. Jos haluat "
                               "kirjoittaa uuden nimen, napsauta Peruuta.");
    ASSERT_EQ(h->run("type frm08.txtFile \"Vanha\"\nanswer Cancel\nclick frm08.cmdNext\nexpect page \"frm08\"\n"
                     "expect frm08.txtFile.Text \"Vanha\"\n"),
              0)
        << h->logText().toStdString();
    EXPECT_EQ(Messages(*h), QStringList{question + " -> Cancel"});
    EXPECT_FALSE(h->logText().contains("word 80(")) << "Cancel leaves the list alone";
    // The same name is tried again, now with OK. The later Yes belongs to the data form, which
    // asks whether the list is complete when it closes.
    ASSERT_EQ(h->run("answer OK\nclick frm08.cmdNext\nexpect foreground \"dataform\"\nanswer Yes\ndata-form close\n"
                     "expect page \"frm09\"\n"),
              0)
        << h->logText().toStdString();
    EXPECT_TRUE(h->log().contains("word 80(" + Q(path) + ")")) << h->logText().toStdString();
    EXPECT_FALSE(h->logText().contains("word 84(")) << "an existing list is not saved over";
    // The caption shows the record already in the file, so the old list was really opened and no
    // empty one was put in its place.
    EXPECT_TRUE(h->value("frm09.lblRecord.Caption")->startsWith("Aino Virtanen")) << h->logText().toStdString();
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), bytes);
}

TEST(NewListPage, AFolderThatIsNotThere) {
    auto h = OnNewListPage("file \"docs/tiedosto.txt\" \"x\"\n");
    // One folder is missing altogether and the other is really a file; both must give the same
    // message, with the slash at the end of the path.
    for (const QString& folder : {QStringLiteral("docs/puuttuu/"), QStringLiteral("docs/tiedosto.txt/")}) {
        SCOPED_TRACE(folder.toStdString());
        ASSERT_EQ(h->run("save-as " + Q(h->path(folder + "Uusi.doc")) + "\nclick frm08.cmdSave\nclick frm08.cmdNext\n"
                         "expect page \"frm08\"\n"),
                  0)
            << h->logText().toStdString();
        EXPECT_EQ(Messages(*h).last(), Warning("Hakemistoa ei ole " + h->path(folder)));
    }
    // The refusal must not create the missing folder on the way.
    EXPECT_FALSE(QFileInfo::exists(h->path("docs/puuttuu")));
}

TEST(NewListPage, ASearchThatFailsIsAnError) {
    auto h = OnNewListPage();
    // Looking up a path through a link to itself fails with an error instead of finding nothing,
    // so the page must report that error and not a missing folder.
    ASSERT_TRUE(QFile::link(h->path("docs/silmukka"), h->path("docs/silmukka")));  // a link to itself
    ASSERT_EQ(h->run("save-as " + Q(h->path("docs/silmukka/Uusi.doc")) + "\nclick frm08.cmdSave\nclick frm08.cmdNext\n"
                     "expect page \"frm08\"\n"),
              0)
        << h->logText().toStdString();
    EXPECT_EQ(Messages(*h), QStringList{Warning("Error #75 in frm08 ValidateFilename (Path/File access error)")});
}

// A folder that refuses new files, for as long as the object lives.
class ReadOnlyFolder {
public:
    explicit ReadOnlyFolder(const QString& path) : path_(path) {
        QDir().mkpath(path);
        // Taking away the write permission stops an ordinary user, but not the superuser, who
        // needs the immutable flag. If chattr is missing or the file system does not support the
        // flag, ok_ stays false and the test can skip.
        if (::geteuid() != 0)
            ok_ = QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
        else  // the superuser writes anywhere but into an immutable folder
            ok_ = QProcess::execute("chattr", {"+i", path}) == 0;
    }
    // Undoes what the constructor did by the same choice of user, since a folder left like this
    // could not be emptied afterwards.
    ~ReadOnlyFolder() {
        if (::geteuid() == 0)
            QProcess::execute("chattr", {"-i", path_});
        else
            QFile::setPermissions(path_, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    }
    bool ok() const { return ok_; }

private:
    QString path_;
    bool ok_ = false;
};

TEST(NewListPage, AFolderThatCannotBeWritten) {
    auto h = OnNewListPage();
    // Declared after the harness and so destroyed before it, which makes the folder writable again
    // while the harness still exists.
    ReadOnlyFolder folder(h->path("docs/suojattu"));
    if (!folder.ok()) GTEST_SKIP() << "no folder can be made read-only here";
    const QString path = h->path("docs/suojattu/Uusi.doc");
    ASSERT_EQ(h->run("save-as " + Q(path) + "\nclick frm08.cmdSave\nclick frm08.cmdNext\nexpect page \"frm08\"\n"), 0)
        << h->logText().toStdString();
    EXPECT_EQ(Messages(*h), QStringList{Warning("Ohjattu toiminto ei voi tallentaa tai luoda tiedostoa '" + path +
                                                "'. Levy voi olla täynnä tai kirjoitussuojattu.")});
    EXPECT_FALSE(h->logText().contains("word 79(")) << "Word is not asked to make a list it cannot save";
}

TEST(NewListPage, AFullDiskLeavesNoList) {
    if (::geteuid() != 0) GTEST_SKIP() << "mounting a small disk needs the superuser";
    auto h = OnNewListPage();
    const QString disk = h->path("docs/pieni");
    QDir().mkpath(disk);
    // Any result but 0 skips the test, including the negative ones QProcess gives when mount
    // cannot be started or crashes.
    if (QProcess::execute("mount", {"-t", "tmpfs", "-o", "size=4k", "tmpfs", disk}) != 0) GTEST_SKIP() << "no mount here";
    // Unmounts however the test ends, a failed ASSERT included. Being declared after the harness,
    // it runs before the harness is destroyed.
    struct Unmount {
        QString disk;
        ~Unmount() { QProcess::execute("umount", {disk}); }
    } unmount{disk};
    {
        // The block closes the filler before the test goes on; a file still open would keep the
        // disk busy when it is unmounted.
        QFile filler(disk + "/täynnä");
        ASSERT_TRUE(filler.open(QIODevice::WriteOnly));
        // QFile buffers its writes, so a write alone may succeed on a full disk. The flush after
        // each 512 bytes brings the failure out and ends the loop.
        while (filler.write(QByteArray(512, 'x')) == 512 && filler.flush()) {
        }
    }
    const QString path = disk + "/Uusi.doc";
    ASSERT_EQ(h->run("save-as " + Q(path) + "\nclick frm08.cmdSave\nclick frm08.cmdNext\nexpect page \"frm08\"\n"
                     "expect foreground \"frm08\"\n"),
              0)
        << h->logText().toStdString();
    // The disk can be mounted and its folder exists, so the failure shows only when the list is to
    // be written; the message is the same as for a protected folder.
    EXPECT_EQ(Messages(*h).last(), Warning("Ohjattu toiminto ei voi tallentaa tai luoda tiedostoa '" + path +
                                           "'. Levy voi olla täynnä tai kirjoitussuojattu."))
        << h->logText().toStdString();
    // Only the filler may remain: neither an empty Uusi.doc nor a hidden temporary file.
    EXPECT_EQ(QDir(disk).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot), QStringList{"täynnä"});
}

}  // namespace
