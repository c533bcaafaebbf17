// The recently used data files: letters, their order, lookups and the list rows.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "datasource/modRecentFiles.h"
#include "frame/globals.h"
#include "platform/controls/basic.h"
#include "platform/controls/form.h"
#include "platform/desktop.h"
#include "platform/registry.h"
#include "platform/scripted_desktop.h"
#include "tests/gtest_qt.h"

namespace {

// A list box has to be built on a form, so the row tests use this bare one. The base form is
// constructed before List1, which takes the form by reference.
class ListForm : public vb::Form {
public:
    ListForm() : vb::Form("frmTest", Style{false, "ThunderRT5Form", 9000, 6000}), List1(*this, "List1") {}
    vb::ListBox List1;
};

class RecentFiles : public ::testing::Test {
protected:
    // The desktop goes in first because the registry is reached through it. The tab text and
    // locale base are set after ResetGlobals so that the reset cannot undo them.
    void SetUp() override {
        platform::Desktop::install(std::make_unique<platform::ScriptedDesktop>());
        ResetGlobals();
        gsTab = "\t";
        gnLocaleBase = 10000;
        vb::Forms::reset();
        form = std::make_unique<ListForm>();
    }
    // The form is destroyed while the form list and the desktop still exist; the desktop goes
    // last.
    void TearDown() override {
        form.reset();
        vb::Forms::reset();
        ResetGlobals();
        platform::Desktop::uninstall();
    }
    QString value(const QString& name) {
        auto v = platform::Desktop::get().registry().get(platform::HKEY_CURRENT_USER, kMRUKey, name);
        return v ? v->text : QStringLiteral("<none>");
    }
    void put(const QString& name, const QString& text) {
        platform::RegValue v;
        v.type = platform::REG_SZ;
        v.text = text;
        platform::Desktop::get().registry().put(platform::HKEY_CURRENT_USER, kMRUKey, name, v);
    }
    // A file that exists in the temporary folder.
    QString file(const QString& name) {
        // The QFile closes when it goes out of scope, so the file is complete on disk by the time
        // the caller has the path.
        const QString path = dir.path() + "/" + name;
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("Name\r\n");
        return path;
    }
    QStringList rows() {
        QStringList r;
        for (int i = 0; i < form->List1.ListCount(); ++i) r << form->List1.List(i);
        return r;
    }

    QTemporaryDir dir;
    std::unique_ptr<ListForm> form;
};

TEST_F(RecentFiles, TheStoresRules) {
    struct Case {
        const char* what;
        QString order;                     // "MRUList" before
        std::function<void(RecentFiles&)> act;
        QString orderAfter;
        std::vector<std::pair<QString, QString>> values;  // values after
    };
    // Here r stands last, so the expected order after adding one more file is r followed by the
    // first 25 letters, q to s.
    const QString all = "qponmlkjihgfedcbazyxwvutsr";  // all 26, q the newest, r the oldest
    std::vector<Case> cases = {
        {"an empty store gives the first entry the letter a", "", [](RecentFiles&) { MRUFilesAdd("/x/a.doc"); }, "a",
         {{"a", "/x/a.doc"}}},
        {"the first letter missing in alphabetical order", "cab", [](RecentFiles&) { MRUFilesAdd("/x/d.txt"); }, "dcab",
         {{"d", "/x/d.txt"}}},
        {"with 26 in use the oldest is overwritten and becomes the newest", all,
         [](RecentFiles&) { MRUFilesAdd("/x/new.txt"); }, "r" + all.left(25), {{"r", "/x/new.txt"}}},
        {"updating the newest keeps the order", "abc", [](RecentFiles&) { MRUFilesUpdate("a", "/x/a2"); }, "abc",
         {{"a", "/x/a2"}}},
        {"updating a letter not in use puts it first", "abc", [](RecentFiles&) { MRUFilesUpdate("z", "/x/z"); }, "zabc",
         {{"z", "/x/z"}}},
        {"an empty letter changes nothing", "abc", [](RecentFiles&) { MRUFilesUpdate("", "/x/e"); }, "abc",
         {{"", "<none>"}}},
        {"a letter outside a to z changes nothing", "abc", [](RecentFiles&) { MRUFilesUpdate("A", "/x/e"); }, "abc",
         {{"a", "/x/a.doc\told"}}},
        {"details replaced under the same letter", "ba",
         [](RecentFiles&) {
             // The path differs in letter case from the stored "/x/b.doc" and carries other
             // details, yet b is found. Since b is already the newest, the update then leaves the
             // order "ba" alone.
             const QString l = MRUFilesGetLtr("/X/B.DOC\tconn\tsql\t");
             EXPECT_EQ(l, "b");
             MRUFilesUpdate(l, "/x/b.doc\tconn\tsql\t");
         },
         "ba", {{"b", "/x/b.doc\tconn\tsql\t"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The order is the one value removed between cases; letter values from earlier cases stay.
        // That is why z can hold a value from the 26-letter case and still count as not in use:
        // use is decided by MRUList.
        platform::Desktop::get().registry().remove(platform::HKEY_CURRENT_USER, kMRUKey, "MRUList");
        if (!c.order.isEmpty()) put("MRUList", c.order);
        for (QChar l : c.order) put(QString(l), "/x/" + QString(l) + ".doc\told");
        c.act(*this);
        EXPECT_EQ(value("MRUList"), c.orderAfter);
        for (const auto& [name, text] : c.values) EXPECT_EQ(value(name), text);
        // Nothing is deleted: every letter that had a value still has one.
        for (QChar l : c.order) EXPECT_NE(value(QString(l)), "<none>");
    }
}

TEST_F(RecentFiles, LookupIgnoresCaseAndDetailsAndOnlySearchesLettersInUse) {
    put("MRUList", "ba");
    put("a", "/Data/People.TXT");
    put("b", "");  // a letter without a value never matches a path
    put("c", "/data/other.txt");  // left the list: ignored
    EXPECT_EQ(MRUFilesGetLtr("/data/people.txt"), "a");
    // The comparison covers the text before the first tab, so a full entry finds the same letter
    // as its bare path.
    EXPECT_EQ(MRUFilesGetLtr("/DATA/PEOPLE.TXT\tconn\tsql\tsql1"), "a");
    EXPECT_EQ(MRUFilesGetLtr("/data/other.txt"), "");
    // The empty path must not match b, whose stored value is also empty.
    EXPECT_EQ(MRUFilesGetLtr(""), "");
}

TEST_F(RecentFiles, TheListShowsExistingFilesNewestFirstAndSplitsRowsBack) {
    const QString first = file("eka.doc"), third = file("kolmas.txt");
    const QString gone = dir.path() + "/poistettu.doc";
    put("MRUList", "cba");
    put("c", first);                              // a bare path
    put("b", gone + "\tconn\tsql\tsql1");         // deleted since
    put("a", third + "\tconn\tSELECT 1\t");
    MRUFilesLoad(form->List1);
    const QString folder = dir.path() + "/";
    // A row is name, letter, folder and details, joined by tabs. For a bare path the details are
    // empty but the tab before them remains, so the row can be split at fixed places.
    EXPECT_EQ(rows(), (QStringList{"eka.doc\tc\t" + folder + "\t", "kolmas.txt\ta\t" + folder + "\tconn\tSELECT 1\t"}));
    EXPECT_EQ(form->List1.ListIndex(), 0);
    EXPECT_EQ(value("b"), gone + "\tconn\tsql\tsql1");  // the deleted file keeps its entry
    EXPECT_EQ(value("MRUList"), "cba");

    QString letter = "?", path = "?", details = "?";
    // The second row is chosen so that the results cannot come from the row selected by loading.
    // The path is put together again from the row's folder and name.
    form->List1.setListIndex(1);
    GetSelectedFile(form->List1, letter, path, details);
    EXPECT_EQ(letter, "a");
    EXPECT_EQ(path, third);
    EXPECT_EQ(details, "conn\tSELECT 1\t");

    // A deleted file's letter still counts as used.
    MRUFilesAdd(first + "x");
    // Although b has no row, it is still in MRUList, so the first free letter is d rather than b.
    EXPECT_EQ(value("MRUList"), "dcba");

    // With nothing selected nothing is set.
    MRUFilesLoad(form->List1);
    form->List1.Clear();
    letter = path = details = "kept";
    GetSelectedFile(form->List1, letter, path, details);
    EXPECT_EQ(letter + path + details, "keptkeptkept");
}

TEST_F(RecentFiles, ABarePathWithoutAFolderAndALongEntryComeBackWhole) {
    form->List1.Clear();
    // The row is built without storing anything, which is why the entry added below still gets the
    // letter a.
    AddFileToList("a", "lista.doc", "", form->List1);
    EXPECT_EQ(form->List1.List(0), "lista.doc\ta\t\t");
    // An SQL statement far longer than one registry value of the old store held.
    const QString longEntry = file("iso.txt") + "\tDSN=x\tSELECT " + QString(5000, 'a') + "\t" + QString(3000, 'b');
    MRUFilesAdd(longEntry);
    EXPECT_EQ(value("a"), longEntry);
    EXPECT_EQ(MRUFilesGetLtr(longEntry), "a");
    // Loading has to replace the handmade row, because the row selected afterwards must be the
    // long entry.
    MRUFilesLoad(form->List1);
    QString letter, path, details;
    GetSelectedFile(form->List1, letter, path, details);
    // Splitting takes out just the tab between path and details. The tab between the two long runs
    // of letters must survive inside the details.
    EXPECT_EQ(path + "\t" + details, longEntry);
}

}  // namespace
