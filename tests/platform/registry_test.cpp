/*
 * Tests the registry over two kinds of storage: an in-memory FlakyStore whose tree the tests read
 * and replace directly, and a JSON file in a temporary folder. Tests act through put, get or open
 * handles, then look at the result from the other side, in store->root or in the raw file and the
 * folder listing. In the file tests registry() builds a new Registry with a new store on the same
 * path, so what a second one reads has come through the disk. The last tests add other processes
 * that write the same file, one of them killed in mid-save.
 */
#include "platform/registry.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <csignal>
#include <functional>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/files.h"
#include "tests/sparse_file.h"

#include <string>

using namespace platform;

namespace {

// The number field keeps the default RegValue gives it; BufferSizeLimitsWhatIsRead relies on that
// when it compares both fields after a read.
RegValue sz(const QString& text) {
    RegValue v;
    v.type = REG_SZ;
    v.text = text;
    return v;
}

RegValue dword(quint32 number) {
    RegValue v;
    v.type = REG_DWORD;
    v.number = number;
    return v;
}

// A syntax error is recorded as a test failure with the input printed, but the call still returns.
// The document is then null and object() gives an empty object, so the caller's own comparisons
// run on. A top-level array also yields an empty object, without a failure here.
QJsonObject parse(const QByteArray& json) {
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(json, &error);
    EXPECT_EQ(error.error, QJsonParseError::NoError) << json.toStdString();
    return doc.object();
}

// QJsonObject keeps its members sorted by name, so two equal trees give the same string whatever
// order they were filled in, and a mismatch prints as readable JSON.
std::string text(const QJsonObject& obj) {
    return QJsonDocument(obj).toJson(QJsonDocument::Compact).toStdString();
}

// Folds presence, type and data into one string, so a single comparison checks the three together.
// The number 7 gives "DWORD:7" and the text 7 gives "SZ:7", which keeps a value of the wrong type
// from passing.
std::string str(const std::optional<RegValue>& v) {
    if (!v) return "<absent>";
    if (v->type == REG_SZ) return "SZ:" + v->text.toStdString();
    if (v->type == REG_DWORD) return "DWORD:" + std::to_string(v->number);
    return "NONE";
}

// A store whose saves can be made to fail, as a file on a read-only disk would.
class FlakyStore : public RegistryStore {
public:
    // Hands back whatever tree stands in root at that moment, so a test can swap the tree between
    // two calls and play a second writer.
    QJsonObject load() override { return root; }
    // The failure is decided before root is touched, so a refused save leaves the earlier tree
    // whole. AFailedSaveIsAccessDeniedAndChangesNothing compares against exactly that.
    bool save(const QJsonObject& r) override {
        if (failSaves) return false;
        root = r;
        return true;
    }
    QJsonObject root;
    bool failSaves = false;
};

class RegistryTest : public ::testing::Test {
protected:
    // The raw pointer is taken before the move, because s is null afterwards. The Registry then
    // owns the store.
    RegistryTest() {
        auto s = std::make_unique<FlakyStore>();
        store = s.get();
        reg = std::make_unique<Registry>(std::move(s));
    }
    // The key object at a path of exact names, for checking what was written.
    QJsonObject keyAt(const QString& root, const QStringList& names) const {
        // Goes down one "keys" object per name: {"Software", "Orlix"} reads root, keys, Software,
        // keys, Orlix. Names must match in case, unlike lookups through the Registry, which is
        // what lets tests see the stored spelling. A missing step gives an empty object, and an
        // empty list gives the root itself.
        QJsonObject key = store->root.value(root).toObject();
        for (const QString& n : names) key = key.value("keys").toObject().value(n).toObject();
        return key;
    }

    // Borrowed from reg, which owns the store, so it is valid as long as reg keeps that Registry.
    FlakyStore* store = nullptr;
    std::unique_ptr<Registry> reg;
};

TEST_F(RegistryTest, NamesMatchWithoutCaseAndKeepTheFirstWritersCase) {
    // Three spellings of one key: the first write fixes the names, the second adds Sub beneath the
    // same key, and the third overwrites the first one's value.
    reg->put(HKEY_CURRENT_USER, "Software\\Orlix", "Path", sz("one"));
    reg->put(HKEY_CURRENT_USER, "SOFTWARE\\orlix\\Sub", "PATH", sz("two"));
    reg->put(HKEY_CURRENT_USER, "software\\ORLIX", "path", sz("three"));

    EXPECT_EQ(str(reg->get(HKEY_CURRENT_USER, "sOfTwArE\\OrLiX", "pAtH")), "SZ:three");
    EXPECT_EQ(str(reg->get(HKEY_CURRENT_USER, "Software\\Orlix\\SUB", "Path")), "SZ:two");

    const QJsonObject software = keyAt("HKCU", {"Software"});
    // A list with a single name shows that no second spelling was added beside the first. The
    // value list below likewise still reads "Path" although "path" was written last.
    EXPECT_EQ(software.value("keys").toObject().keys(), QStringList{"Orlix"});
    const QJsonObject orlix = keyAt("HKCU", {"Software", "Orlix"});
    EXPECT_EQ(orlix.value("keys").toObject().keys(), QStringList{"Sub"});
    EXPECT_EQ(orlix.value("values").toObject().keys(), QStringList{"Path"});
}

TEST_F(RegistryTest, SeparatorsAtTheEndsAndEmptyPartsAreIgnored) {
    reg->put(HKEY_CURRENT_USER, "Software\\Orlix", "V", sz("x"));
    for (const char* spelling :
         {"Software\\Orlix", "\\Software\\Orlix", "Software\\Orlix\\", "Software\\\\Orlix",
          "\\\\Software\\\\\\Orlix\\\\"}) {
        // The loop's checks fail on the same source lines for each spelling, so the trace is what
        // tells which one was at fault.
        SCOPED_TRACE(spelling);
        HKEY key = 0;
        ASSERT_EQ(reg->openKey(HKEY_CURRENT_USER, spelling, KEY_READ, &key), ERROR_SUCCESS);
        RegValue v;
        EXPECT_EQ(reg->queryValue(key, "V", &v), ERROR_SUCCESS);
        EXPECT_EQ(v.text.toStdString(), "x");
        reg->closeKey(key);
    }
    // Shows that no key with an empty name came into being at the top.
    EXPECT_EQ(keyAt("HKCU", {}).value("keys").toObject().keys(), QStringList{"Software"});
}

TEST_F(RegistryTest, RootsActAsOpenKeysAndAnEmptySubKeyOpensTheRoot) {
    // A root is passed where an open handle is expected, with no openKey before it.
    ASSERT_EQ(reg->setValue(HKEY_LOCAL_MACHINE, "Top", dword(7)), ERROR_SUCCESS);
    RegValue v;
    EXPECT_EQ(reg->queryValue(HKEY_LOCAL_MACHINE, "top", &v), ERROR_SUCCESS);
    EXPECT_EQ(v.number, 7u);
    // The value was set under the other root, so finding it here would mean that the two share a
    // tree.
    EXPECT_EQ(reg->queryValue(HKEY_CURRENT_USER, "Top", &v), ERROR_FILE_NOT_FOUND);

    HKEY root = 0;
    ASSERT_EQ(reg->openKey(HKEY_LOCAL_MACHINE, "", KEY_READ, &root), ERROR_SUCCESS);
    EXPECT_NE(root, 0u);
    EXPECT_EQ(reg->queryValue(root, "Top", &v), ERROR_SUCCESS);

    HKEY created = 0;
    ASSERT_EQ(reg->createKey(HKEY_CURRENT_USER, "A", KEY_WRITE, &created), ERROR_SUCCESS);
    // Closing a root reports success yet leaves it usable, as the open through the same root right
    // after shows.
    EXPECT_EQ(reg->closeKey(HKEY_CURRENT_USER), ERROR_SUCCESS);
    EXPECT_EQ(reg->openKey(HKEY_CURRENT_USER, "A", KEY_READ, &root), ERROR_SUCCESS);
}

TEST_F(RegistryTest, KeysOpenRelativeToAnOpenKey) {
    reg->put(HKEY_CURRENT_USER, "Software\\Orlix\\Wizard", "V", sz("deep"));
    HKEY software = 0, wizard = 0;
    ASSERT_EQ(reg->openKey(HKEY_CURRENT_USER, "software", KEY_READ, &software), ERROR_SUCCESS);
    // The parent here is the handle just opened, so the path counts from Software and not from the
    // root.
    ASSERT_EQ(reg->openKey(software, "orlix\\wizard", KEY_READ, &wizard), ERROR_SUCCESS);
    RegValue v;
    EXPECT_EQ(reg->queryValue(wizard, "V", &v), ERROR_SUCCESS);
    EXPECT_EQ(v.text.toStdString(), "deep");
}

TEST_F(RegistryTest, DefaultValueIsTheEmptyName) {
    reg->put(HKEY_CURRENT_USER, "Key", "", sz("default"));
    reg->put(HKEY_CURRENT_USER, "Key", "Named", sz("named"));
    EXPECT_EQ(str(reg->get(HKEY_CURRENT_USER, "Key", "")), "SZ:default");
    EXPECT_EQ(str(reg->get(HKEY_CURRENT_USER, "Key", "Named")), "SZ:named");
    // get gives the same empty result for a missing key as for a missing value; the caller can't
    // tell them apart.
    EXPECT_EQ(str(reg->get(HKEY_CURRENT_USER, "Other", "")), "<absent>");
}

TEST_F(RegistryTest, TypedValuesRoundTripInTheDocumentShape) {
    reg->put(HKEY_CURRENT_USER, "K", "Text", sz(QString::fromUtf8("Grüße € \u03a9")));
    reg->put(HKEY_CURRENT_USER, "K", "Zero", dword(0));
    // The largest 32-bit number, 4294967295, would come back as -1 if it passed through a signed
    // int on its way to JSON or back.
    reg->put(HKEY_CURRENT_USER, "K", "Max", dword(0xFFFFFFFFu));

    EXPECT_EQ(str(reg->get(HKEY_CURRENT_USER, "K", "Text")), "SZ:Grüße € \u03a9");
    EXPECT_EQ(str(reg->get(HKEY_CURRENT_USER, "K", "Zero")), "DWORD:0");
    EXPECT_EQ(str(reg->get(HKEY_CURRENT_USER, "K", "Max")), "DWORD:4294967295");
    // The expected text follows the sorted order of JSON members, Max, Text, Zero, and not the
    // order of the writes. For the same reason "data" stands before "type".
    EXPECT_EQ(text(keyAt("HKCU", {"K"}).value("values").toObject()),
              R"({"Max":{"data":4294967295,"type":"REG_DWORD"},)"
              R"("Text":{"data":"Grüße € Ω","type":"REG_SZ"},)"
              R"("Zero":{"data":0,"type":"REG_DWORD"}})");
}

TEST_F(RegistryTest, MissingKeyAndMissingValueAreBothNotFound) {
    reg->put(HKEY_CURRENT_USER, "Present", "V", sz("x"));
    // Starts non-zero so that the check for 0 proves the failed open cleared the handle.
    HKEY key = 0xDEAD;
    EXPECT_EQ(reg->openKey(HKEY_CURRENT_USER, "Absent", KEY_READ, &key), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(key, 0u);
    EXPECT_EQ(reg->openKey(HKEY_CURRENT_USER, "Present\\Absent", KEY_READ, &key),
              ERROR_FILE_NOT_FOUND);

    ASSERT_EQ(reg->openKey(HKEY_CURRENT_USER, "Present", KEY_READ, &key), ERROR_SUCCESS);
    RegValue v;
    EXPECT_EQ(reg->queryValue(key, "Nope", &v), ERROR_FILE_NOT_FOUND);
    // Goes through the root because key was opened for reading, and a delete through it would be
    // refused for its rights before the name mattered.
    EXPECT_EQ(reg->deleteValue(HKEY_CURRENT_USER, "Nope"), ERROR_FILE_NOT_FOUND);

    // Neither a failed open nor a failed read leaves anything behind.
    EXPECT_EQ(keyAt("HKCU", {}).value("keys").toObject().keys(), QStringList{"Present"});
}

TEST_F(RegistryTest, CreateKeyMakesEveryMissingLevelOnce) {
    HKEY key = 0;
    ASSERT_EQ(reg->createKey(HKEY_CURRENT_USER, "A\\B\\C", KEY_WRITE, &key), ERROR_SUCCESS);
    ASSERT_EQ(reg->setValue(key, "V", dword(3)), ERROR_SUCCESS);
    for (const char* path : {"A", "A\\B", "A\\B\\C"}) {
        SCOPED_TRACE(path);
        HKEY opened = 0;
        EXPECT_EQ(reg->openKey(HKEY_CURRENT_USER, path, KEY_READ, &opened), ERROR_SUCCESS);
    }
    EXPECT_EQ(str(reg->get(HKEY_CURRENT_USER, "a\\b\\c", "v")), "DWORD:3");

    HKEY again = 0;
    // A and B exist already and are matched without regard to case, so D is the one new level.
    // Were the lookup exact, a second "a" would show up in the list at the top.
    ASSERT_EQ(reg->createKey(HKEY_CURRENT_USER, "a\\b\\D", KEY_WRITE, &again), ERROR_SUCCESS);
    EXPECT_NE(again, key);
    EXPECT_EQ(keyAt("HKCU", {}).value("keys").toObject().keys(), QStringList{"A"});
    EXPECT_EQ(keyAt("HKCU", {"A", "B"}).value("keys").toObject().keys(),
              (QStringList{"C", "D"}));
    // Adding D rewrote the branch that also holds C, so C's value must have been carried along.
    EXPECT_EQ(str(reg->get(HKEY_CURRENT_USER, "A\\B\\C", "V")), "DWORD:3");
}

TEST_F(RegistryTest, HandleRightsDecideWhatItMayDo) {
    reg->put(HKEY_CURRENT_USER, "K", "V", sz("old"));
    // Lists the result expected from each operation for one access mask. The last row adds a
    // single bit to read access and gains setValue but not createKey, which shows that the two
    // rights are tested apart.
    struct Case {
        const char* name;
        int access;
        long query, set, create;
    } const cases[] = {
        {"read", KEY_READ, ERROR_SUCCESS, ERROR_ACCESS_DENIED, ERROR_ACCESS_DENIED},
        {"write", KEY_WRITE, ERROR_ACCESS_DENIED, ERROR_SUCCESS, ERROR_SUCCESS},
        {"all", KEY_ALL_ACCESS, ERROR_SUCCESS, ERROR_SUCCESS, ERROR_SUCCESS},
        {"read plus set-value bit", KEY_READ | 0x2, ERROR_SUCCESS, ERROR_SUCCESS,
         ERROR_ACCESS_DENIED},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HKEY key = 0;
        ASSERT_EQ(reg->openKey(HKEY_CURRENT_USER, "K", c.access, &key), ERROR_SUCCESS);
        RegValue v;
        EXPECT_EQ(reg->queryValue(key, "V", &v), c.query);
        EXPECT_EQ(reg->setValue(key, "V", sz(c.name)), c.set);
        // No value has this name, so the error tells which check came first: without the right to
        // set, access is denied; with it, the lookup runs and finds nothing. Deleting thus needs
        // the same right as setting.
        EXPECT_EQ(reg->deleteValue(key, "Nothing"),
                  c.set == ERROR_SUCCESS ? ERROR_FILE_NOT_FOUND : ERROR_ACCESS_DENIED);
        HKEY sub = 0;
        EXPECT_EQ(reg->createKey(key, std::string("Sub ").append(c.name).c_str(), KEY_READ, &sub),
                  c.create);
        // Checks that a refused create left no key behind. The subkey name includes the case name,
        // so a key made in an earlier round can't satisfy this lookup. A handle with write access
        // alone can still open a subkey for reading.
        EXPECT_EQ(reg->openKey(key, std::string("Sub ").append(c.name).c_str(), KEY_READ, &sub),
                  c.create == ERROR_SUCCESS ? ERROR_SUCCESS : ERROR_FILE_NOT_FOUND);
        EXPECT_EQ(str(reg->get(HKEY_CURRENT_USER, "K", "V")),
                  c.set == ERROR_SUCCESS ? std::string("SZ:") + c.name : str(sz("old")));
        // Puts the starting value back for the next round. put works from the root, so the rights
        // of the handle under test play no part.
        reg->put(HKEY_CURRENT_USER, "K", "V", sz("old"));
    }
}

TEST_F(RegistryTest, BufferSizeLimitsWhatIsRead) {
    // The size is what the value needs, and it is reported even when the buffer is too small. Text
    // needs its length plus one for the NUL: 1023 characters fill 1024 bytes exactly, while 1024
    // characters need 1025 and give ERROR_MORE_DATA. A DWORD needs 4.
    struct Case {
        const char* name;
        RegValue value;
        quint32 buffer;
        long result;
        quint32 size;
    } const cases[] = {
        {"1023 characters fit 1024 bytes", sz(QString(1023, u'a')), 1024, ERROR_SUCCESS, 1024},
        {"1024 characters do not", sz(QString(1024, u'a')), 1024, ERROR_MORE_DATA, 1025},
        {"empty text needs its NUL", sz(""), 0, ERROR_MORE_DATA, 1},
        {"empty text in one byte", sz(""), 1, ERROR_SUCCESS, 1},
        {"dword in 4", dword(9), 4, ERROR_SUCCESS, 4},
        {"dword in 3", dword(9), 3, ERROR_MORE_DATA, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        reg->put(HKEY_CURRENT_USER, "K", "V", c.value);
        RegValue v;
        // Filled with leftovers so that a read which merely skips the fields would be caught.
        v.text = "stale";
        v.number = 77;
        quint32 size = 0;
        HKEY key = 0;
        ASSERT_EQ(reg->openKey(HKEY_CURRENT_USER, "K", KEY_READ, &key), ERROR_SUCCESS);
        EXPECT_EQ(reg->queryValue(key, "V", &v, c.buffer, &size), c.result);
        EXPECT_EQ(size, c.size);
        // The type is reported even when the data doesn't fit, so a caller can learn type and size
        // first and then read again.
        EXPECT_EQ(v.type, c.value.type);
        if (c.result == ERROR_SUCCESS) {
            EXPECT_EQ(v.text, c.value.text);
            EXPECT_EQ(v.number, c.value.number);
        } else {
            // A read that doesn't fit clears both fields instead of handing over part of the data.
            EXPECT_TRUE(v.text.isEmpty());
            EXPECT_EQ(v.number, 0u);
        }
    }
}

TEST(RegValueTest, ByteSizeCountsWindows1252Bytes) {
    // Text counts one byte per character in the code page plus one for the NUL: "é€" is 2 + 1 = 3.
    // A character outside it counts as the single '?' that would replace it. U+1F600 takes two
    // UTF-16 units in a QString but still counts once, so the size is 2 and not 3.
    struct Case {
        const char* name;
        RegValue value;
        quint32 bytes;
    } const cases[] = {
        {"empty", sz(""), 1},
        {"ascii", sz("abc"), 4},
        {"latin-1 and the euro sign are one byte each", sz(QString::fromUtf8("é€")), 3},
        {"a character outside the code page is one '?'", sz(QString::fromUtf8("\u03a9")), 2},
        {"a surrogate pair is one character", sz(QString::fromUtf8("\U0001F600")), 2},
        {"dword", dword(123456), 4},
        {"none", RegValue{}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.value.byteSize(), c.bytes);
    }
}

TEST_F(RegistryTest, EntriesOfUnknownShapeReadAbsentAndSurviveWrites) {
    // Seven of the eight values have a type, a data kind or a shape that the registry doesn't
    // read, such as a DWORD given as text, below zero or with a fraction. Good has one member too
    // many, which doesn't stop it from being read.
    const QJsonObject original = parse(R"({
        "HKCU": {"keys": {"Soft": {
            "values": {
                "Bin":  {"type": "REG_BINARY", "data": "AAEC"},
                "Bare": "just text",
                "NumText": {"type": "REG_DWORD", "data": "5"},
                "Negative": {"type": "REG_DWORD", "data": -1},
                "Fraction": {"type": "REG_DWORD", "data": 1.5},
                "SzNumber": {"type": "REG_SZ", "data": 7},
                "NoData": {"type": "REG_SZ"},
                "Good": {"type": "REG_SZ", "data": "ok", "note": "extra member"}
            },
            "keys": {"OddKey": 12},
            "extra": [1, 2, 3]}}},
        "HKLM": {"note": "no keys member"},
        "Version": 3
    })");
    store->root = original;

    for (const char* name :
         {"Bin", "Bare", "NumText", "Negative", "Fraction", "SzNumber", "NoData"}) {
        SCOPED_TRACE(name);
        RegValue v;
        HKEY key = 0;
        // Opened with full access so that the not-found results below come from the shape of the
        // entry and not from missing rights.
        ASSERT_EQ(reg->openKey(HKEY_CURRENT_USER, "Soft", KEY_ALL_ACCESS, &key), ERROR_SUCCESS);
        EXPECT_EQ(reg->queryValue(key, name, &v), ERROR_FILE_NOT_FOUND);
        // Deleting an entry that reads as absent must leave it in the tree; the comparison of
        // whole trees at the end would show its loss.
        EXPECT_EQ(reg->deleteValue(key, name), ERROR_FILE_NOT_FOUND);
        reg->closeKey(key);
    }
    EXPECT_EQ(str(reg->get(HKEY_CURRENT_USER, "Soft", "good")), "SZ:ok");
    HKEY odd = 0;
    EXPECT_EQ(reg->openKey(HKEY_CURRENT_USER, "Soft\\OddKey", KEY_READ, &odd),
              ERROR_FILE_NOT_FOUND);

    reg->put(HKEY_CURRENT_USER, "Soft", "New", dword(1));
    reg->put(HKEY_LOCAL_MACHINE, "Machine", "M", sz("m"));

    // The expected tree is the original with the two writes made by hand. Taking a nested object
    // out of QJson gives a copy, so each changed level has to be put back into its parent,
    // innermost first.
    QJsonObject expected = original;
    QJsonObject hkcu = expected["HKCU"].toObject();
    QJsonObject keys = hkcu["keys"].toObject();
    QJsonObject soft = keys["Soft"].toObject();
    QJsonObject values = soft["values"].toObject();
    values["New"] = QJsonObject{{"type", "REG_DWORD"}, {"data", 1}};
    soft["values"] = values;
    keys["Soft"] = soft;
    hkcu["keys"] = keys;
    expected["HKCU"] = hkcu;
    QJsonObject hklm = expected["HKLM"].toObject();
    // A newly made key carries an empty "keys" beside its "values". The root that already existed
    // gains just the "keys" member it needed and keeps its "note".
    hklm["keys"] = QJsonObject{
        {"Machine", QJsonObject{{"keys", QJsonObject()},
                                {"values", QJsonObject{{"M", QJsonObject{{"type", "REG_SZ"},
                                                                         {"data", "m"}}}}}}}};
    expected["HKLM"] = hklm;
    // Compares the whole document, so dropping "extra", "Version" or one of the odd values would
    // fail here.
    EXPECT_EQ(text(store->root), text(expected));
}

TEST_F(RegistryTest, ReadsGoToTheStoreEachTime) {
    reg->put(HKEY_CURRENT_USER, "K", "V", sz("first"));
    HKEY key = 0;
    ASSERT_EQ(reg->openKey(HKEY_CURRENT_USER, "K", KEY_ALL_ACCESS, &key), ERROR_SUCCESS);

    // Another writer changes the tree behind the open handle.
    store->root = parse(R"({"HKCU": {"keys": {"k": {"values": {"v": {"type": "REG_SZ",
                                                                     "data": "second"}}}}}})");
    // The new tree spells key and value in lower case, and the handle was opened as "K". It must
    // look its path up again on use, without regard to case.
    RegValue v;
    ASSERT_EQ(reg->queryValue(key, "V", &v), ERROR_SUCCESS);
    EXPECT_EQ(v.text.toStdString(), "second");

    store->root = QJsonObject();
    EXPECT_EQ(reg->queryValue(key, "V", &v), ERROR_FILE_NOT_FOUND);
    // Which error comes back is left open. What matters is the next check: a write through a
    // handle whose key has vanished must not bring the key back.
    EXPECT_NE(reg->setValue(key, "V", sz("x")), ERROR_SUCCESS);
    EXPECT_TRUE(store->root.isEmpty());
}

TEST_F(RegistryTest, AFailedSaveIsAccessDeniedAndChangesNothing) {
    reg->put(HKEY_CURRENT_USER, "K", "V", sz("kept"));
    const std::string before = text(store->root);
    // Set after the first put, so there is one stored value that the failing writes could harm.
    store->failSaves = true;

    HKEY key = 0xDEAD;
    EXPECT_EQ(reg->createKey(HKEY_CURRENT_USER, "New\\Deeper", KEY_WRITE, &key),
              ERROR_ACCESS_DENIED);
    EXPECT_EQ(key, 0u);
    EXPECT_EQ(reg->setValue(HKEY_CURRENT_USER, "Root value", sz("x")), ERROR_ACCESS_DENIED);
    // Opening stores nothing, so it succeeds even for write access while saves fail. The refusal
    // comes with the first change.
    ASSERT_EQ(reg->openKey(HKEY_CURRENT_USER, "K", KEY_WRITE, &key), ERROR_SUCCESS);
    EXPECT_EQ(reg->setValue(key, "V", sz("changed")), ERROR_ACCESS_DENIED);
    EXPECT_EQ(reg->deleteValue(key, "V"), ERROR_ACCESS_DENIED);
    // The results of put and remove aren't checked here; their failure shows in the unchanged
    // tree.
    reg->put(HKEY_CURRENT_USER, "Put", "V", sz("x"));
    reg->remove(HKEY_CURRENT_USER, "K", "V");

    EXPECT_EQ(text(store->root), before);
    // The failed create must not leave the upper level of "New\\Deeper" visible, even in memory.
    EXPECT_EQ(reg->openKey(HKEY_CURRENT_USER, "New", KEY_READ, &key), ERROR_FILE_NOT_FOUND);
    // An existing key needs no write, so it still opens.
    EXPECT_EQ(reg->createKey(HKEY_CURRENT_USER, "K", KEY_READ, &key), ERROR_SUCCESS);
}

TEST_F(RegistryTest, HandlesAreValidFromOpenUntilClose) {
    reg->put(HKEY_CURRENT_USER, "K", "V", sz("x"));
    HKEY a = 0, b = 0;
    ASSERT_EQ(reg->openKey(HKEY_CURRENT_USER, "K", KEY_READ, &a), ERROR_SUCCESS);
    ASSERT_EQ(reg->openKey(HKEY_CURRENT_USER, "K", KEY_READ, &b), ERROR_SUCCESS);
    EXPECT_NE(a, 0u);
    // Two opens of one key give separate handles, so closing the first must leave the second
    // working, as the later read through b checks.
    EXPECT_NE(a, b);
    EXPECT_EQ(reg->closeKey(a), ERROR_SUCCESS);
    RegValue v;
    EXPECT_EQ(reg->queryValue(a, "V", &v), ERROR_INVALID_HANDLE);
    EXPECT_EQ(reg->setValue(a, "V", sz("y")), ERROR_INVALID_HANDLE);
    EXPECT_EQ(reg->closeKey(a), ERROR_INVALID_HANDLE);
    EXPECT_EQ(reg->queryValue(b, "V", &v), ERROR_SUCCESS);
    // Zero is not a valid handle, which is why a failed open can use it as its result.
    EXPECT_EQ(reg->queryValue(0, "V", &v), ERROR_INVALID_HANDLE);
    HKEY c = 0;
    // An empty path normally opens the parent itself, but the parent handle is checked too, so a
    // closed one is still refused.
    EXPECT_EQ(reg->openKey(a, "", KEY_READ, &c), ERROR_INVALID_HANDLE);
    // Has the form of a predefined root but is not one of the two supported here, so it is
    // rejected as a handle and not as a missing key.
    EXPECT_EQ(reg->openKey(0x80000003u, "K", KEY_READ, &c), ERROR_INVALID_HANDLE);
}

TEST_F(RegistryTest, DeleteRemovesTheValueOnly) {
    reg->put(HKEY_CURRENT_USER, "K", "A", sz("a"));
    reg->put(HKEY_CURRENT_USER, "K", "B", sz("b"));
    HKEY key = 0;
    ASSERT_EQ(reg->openKey(HKEY_CURRENT_USER, "K", KEY_WRITE, &key), ERROR_SUCCESS);
    // Deletes "A" by its lower-case name. The second try uses the stored spelling and still finds
    // nothing, so the entry is really gone.
    EXPECT_EQ(reg->deleteValue(key, "a"), ERROR_SUCCESS);
    EXPECT_EQ(reg->deleteValue(key, "A"), ERROR_FILE_NOT_FOUND);
    reg->remove(HKEY_CURRENT_USER, "k", "b");
    EXPECT_EQ(str(reg->get(HKEY_CURRENT_USER, "K", "A")), "<absent>");
    EXPECT_EQ(str(reg->get(HKEY_CURRENT_USER, "K", "B")), "<absent>");
    HKEY again = 0;
    // Both values have been removed by now; a key stays even when it holds nothing.
    EXPECT_EQ(reg->openKey(HKEY_CURRENT_USER, "K", KEY_READ, &again), ERROR_SUCCESS);
}

TEST_F(RegistryTest, OnlyStorableTypesAreWritten) {
    EXPECT_EQ(reg->setValue(HKEY_CURRENT_USER, "None", RegValue{}), ERROR_INVALID_DATA);
    reg->put(HKEY_CURRENT_USER, "K", "None", RegValue{});
    // The refused put must not create key K on the way either, so the type has to be checked
    // before a new key is saved.
    EXPECT_TRUE(store->root.isEmpty());
}

TEST(RegistryRootNameTest, NamesTheRoots) {
    EXPECT_EQ(Registry::rootName(HKEY_CURRENT_USER).toStdString(), "HKCU");
    EXPECT_EQ(Registry::rootName(HKEY_LOCAL_MACHINE).toStdString(), "HKLM");
    // An unsupported root is shown by its number in upper-case hex without padding, so 0x1A stays
    // "0x1A".
    EXPECT_EQ(Registry::rootName(0x80000003u).toStdString(), "HKEY(0x80000003)");
    EXPECT_EQ(Registry::rootName(0x1A).toStdString(), "HKEY(0x1A)");
}

// ---------------------------------------------------------------------------------------------

class FileRegistryStoreTest : public ::testing::Test {
protected:
    // Stops the test before its body if there is no temporary folder, as paths built from an
    // invalid one would lead elsewhere.
    void SetUp() override { ASSERT_TRUE(dir.isValid()); }

    // The fixture doesn't create these two levels. Tests that start with a put therefore also
    // check that saving makes missing folders.
    QString folder() const { return dir.filePath("config/orlix-wizard"); }
    QString path() const { return folder() + "/registry.json"; }
    // A new store on each call means nothing remembered in memory carries over, much as if the
    // program had been started again.
    Registry registry() const { return Registry(std::make_unique<FileRegistryStore>(path())); }

    static QByteArray read(const QString& file) {
        // The marker keeps a file that can't be opened apart from an empty one.
        QFile f(file);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
    }
    // ASSERT_TRUE needs a function returning void. A failure here ends this helper but not the
    // test that called it.
    void write(const QByteArray& contents) const {
        QDir().mkpath(folder());
        ASSERT_TRUE(platform::saveWholeFile(path(), contents));
    }
    QStringList filesInFolder() const {
        // Hidden and system entries are included so that leftover temporaries, locks or special
        // files show up in the comparison. Folders are not listed, which
        // AFileThatCannotBeReadIsNotReplaced depends on.
        return QDir(folder()).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
    }

    QTemporaryDir dir;
};

TEST_F(FileRegistryStoreTest, RoundTripThroughTheFile) {
    registry().put(HKEY_CURRENT_USER, "Software\\Orlix", "Path", sz("/opt/word"));
    // A separate Registry makes the second write, so it has to load the first one's file and add
    // to it. Starting from an empty tree would lose Path.
    registry().put(HKEY_LOCAL_MACHINE, "Software\\Orlix", "Count", dword(5));

    Registry other = registry();
    EXPECT_EQ(str(other.get(HKEY_CURRENT_USER, "software\\orlix", "path")), "SZ:/opt/word");
    EXPECT_EQ(str(other.get(HKEY_LOCAL_MACHINE, "Software\\Orlix", "Count")), "DWORD:5");

    const QByteArray contents = read(path());
    // The line break and four spaces show that the file is written indented, so that people can
    // read it.
    EXPECT_TRUE(contents.contains("\n    \"HKCU\"")) << contents.toStdString();
    EXPECT_EQ(filesInFolder(), QStringList{"registry.json"});
}

TEST_F(FileRegistryStoreTest, AMissingFileReadsEmpty) {
    FileRegistryStore store(path());
    EXPECT_TRUE(store.load().isEmpty());
    EXPECT_EQ(str(registry().get(HKEY_CURRENT_USER, "K", "V")), "<absent>");
    EXPECT_FALSE(QFileInfo::exists(folder()));  // reading creates nothing
}

TEST_F(FileRegistryStoreTest, ADamagedFileReadsEmptyAndIsSetAsideOnTheNextSave) {
    // The last case is well-formed JSON, but a root that is a string makes the whole file count as
    // damaged, although its HKLM part has the right shape.
    struct Case {
        const char* name;
        QByteArray contents;
    } const cases[] = {
        {"not JSON", "{ \"HKCU\": { this is not json"},
        {"a JSON array", "[1, 2, 3]"},
        {"HKCU a string", R"({"HKCU": "text", "HKLM": {"values": {"M": {"type": "REG_SZ",
                                                                       "data": "m"}}}})"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Without a clean folder the copy from the previous case would hold the name ".damaged",
        // and this case's copy would get a numbered one.
        QDir(folder()).removeRecursively();
        write(c.contents);

        Registry reg = registry();
        HKEY key = 0;
        EXPECT_EQ(reg.openKey(HKEY_CURRENT_USER, "Software", KEY_READ, &key),
                  ERROR_FILE_NOT_FOUND);
        EXPECT_TRUE(FileRegistryStore(path()).load().value("HKCU").toObject().isEmpty());

        reg.put(HKEY_CURRENT_USER, "Software", "V", sz("new"));
        EXPECT_EQ(str(registry().get(HKEY_CURRENT_USER, "Software", "V")), "SZ:new");
        // The copy must match byte for byte, since it is what remains of the user's settings.
        EXPECT_EQ(read(path() + ".damaged"), c.contents);

        // Once repaired the file is written in place of itself, with no further copies.
        reg.put(HKEY_CURRENT_USER, "Software", "W", sz("more"));
        EXPECT_EQ(filesInFolder(), (QStringList{"registry.json", "registry.json.damaged"}));
    }
}

TEST_F(FileRegistryStoreTest, EarlierDamagedCopiesAreNotOverwritten) {
    write("first damage");
    registry().put(HKEY_CURRENT_USER, "K", "V", sz("1"));
    // Overwrites the file the previous put had repaired, so the next save meets new damage while
    // an earlier copy already exists.
    write("second damage");
    registry().put(HKEY_CURRENT_USER, "K", "V", sz("2"));
    write("third damage");
    registry().put(HKEY_CURRENT_USER, "K", "V", sz("3"));

    // The first copy has no number. Later ones count up from 1, so the order of the names is the
    // order of the damage.
    EXPECT_EQ(read(path() + ".damaged"), "first damage");
    EXPECT_EQ(read(path() + ".damaged.1"), "second damage");
    EXPECT_EQ(read(path() + ".damaged.2"), "third damage");
    EXPECT_EQ(str(registry().get(HKEY_CURRENT_USER, "K", "V")), "SZ:3");
}

TEST_F(FileRegistryStoreTest, AnEmptyFileIsJustEmpty) {
    write("");
    registry().put(HKEY_CURRENT_USER, "K", "V", sz("x"));
    // Zero bytes are no valid JSON document either, but there is nothing to keep, so no copy is
    // made.
    EXPECT_EQ(filesInFolder(), QStringList{"registry.json"});
    EXPECT_EQ(str(registry().get(HKEY_CURRENT_USER, "K", "V")), "SZ:x");
}

TEST_F(FileRegistryStoreTest, AValueOfTheWrongTypeReadsAbsentAndSurvivesWrites) {
    // A bad value deep in the tree hides just itself. Compare the damaged-file test, where a root
    // of the wrong type makes the file be set aside.
    write(R"({"HKCU": {"keys": {"K": {"keys": {}, "values": {
        "Good": {"type": "REG_SZ", "data": "fine"},
        "Bad": {"type": "REG_SZ", "data": [1, 2]},
        "Count": {"type": "REG_DWORD", "data": 12}}}}}})");
    Registry reg = registry();
    EXPECT_EQ(str(reg.get(HKEY_CURRENT_USER, "K", "Bad")), "<absent>");
    EXPECT_EQ(str(reg.get(HKEY_CURRENT_USER, "K", "Good")), "SZ:fine");
    EXPECT_EQ(str(reg.get(HKEY_CURRENT_USER, "K", "Count")), "DWORD:12");

    // A put saves the whole tree, so Bad has to pass through load and save unchanged to be found
    // in the file below.
    reg.put(HKEY_CURRENT_USER, "K", "Added", dword(1));

    const QJsonObject values = parse(read(path()))
                                   .value("HKCU").toObject()
                                   .value("keys").toObject()
                                   .value("K").toObject()
                                   .value("values").toObject();
    EXPECT_EQ(text(values["Bad"].toObject()), R"({"data":[1,2],"type":"REG_SZ"})");
    EXPECT_EQ(values.keys(), (QStringList{"Added", "Bad", "Count", "Good"}));
    EXPECT_EQ(str(reg.get(HKEY_CURRENT_USER, "K", "Good")), "SZ:fine");
    EXPECT_EQ(filesInFolder(), QStringList{"registry.json"});
}

TEST_F(FileRegistryStoreTest, SavingReplacesTheFileInsteadOfRewritingIt) {
    registry().put(HKEY_CURRENT_USER, "K", "V", sz("before"));
    const QByteArray before = read(path());
    // A second name for the same file: an in-place write would change what it shows too.
    const QString link = dir.filePath("second-name.json");
    ASSERT_EQ(::link(QFile::encodeName(path()).constData(), QFile::encodeName(link).constData()),
              0);

    registry().put(HKEY_CURRENT_USER, "K", "V", sz("after"));

    // The link still leads to the old file. Old contents there, together with the new value under
    // the real name, mean that the save put another file in its place.
    EXPECT_EQ(read(link), before);
    EXPECT_EQ(str(registry().get(HKEY_CURRENT_USER, "K", "V")), "SZ:after");
    EXPECT_EQ(filesInFolder(), QStringList{"registry.json"});  // no temporary left behind
}

TEST_F(FileRegistryStoreTest, AFileChangedByAnotherWriterIsReadAgainHoweverItChanged) {
    // The values used are four letters long, so the versions have the same size and a change can't
    // be noticed by size alone.
    const auto doc = [](const char* value) {
        return QByteArray(R"({"HKCU": {"keys": {"K": {"keys": {}, "values": {"V": {"type": "REG_SZ", "data": ")") +
               value + R"("}}}}}})";
    };
    // Rewritten in place: the same file, the same size.
    const auto rewrite = [this](const QByteArray& contents) {
        // ReadWrite opens without truncating, so the bytes are written over the old ones and the
        // file stays the same one with the same length.
        QFile f(path());
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        ASSERT_EQ(f.write(contents), contents.size());
    };
    write(doc("aaaa"));
    // One Registry serves the whole test, unlike in most others here, so whatever its store
    // remembers between reads is put to the test.
    Registry reg = registry();
    // A file that has just changed may change again within the same tick of its time stamp.
    EXPECT_EQ(str(reg.get(HKEY_CURRENT_USER, "K", "V")), "SZ:aaaa");
    rewrite(doc("bbbb"));
    EXPECT_EQ(str(reg.get(HKEY_CURRENT_USER, "K", "V")), "SZ:bbbb");
    // One that has stayed as it was for a while: its next change still shows.
    QTest::qSleep(3200);
    EXPECT_EQ(str(reg.get(HKEY_CURRENT_USER, "K", "V")), "SZ:bbbb");
    rewrite(doc("cccc"));
    EXPECT_EQ(str(reg.get(HKEY_CURRENT_USER, "K", "V")), "SZ:cccc");
    // This change comes from a replaced file instead of an in-place one, and the next from the
    // registry's own put.
    write(doc("dddd"));
    EXPECT_EQ(str(reg.get(HKEY_CURRENT_USER, "K", "V")), "SZ:dddd");
    reg.put(HKEY_CURRENT_USER, "K", "V", sz("eeee"));
    EXPECT_EQ(str(reg.get(HKEY_CURRENT_USER, "K", "V")), "SZ:eeee");
}

TEST_F(FileRegistryStoreTest, SaveFailsWhenTheFolderCannotBeMade) {
    // A plain file takes the name of the first folder level, so the path can't be created. This
    // works for root as well, whom permissions wouldn't stop.
    QFile blocker(dir.filePath("config"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();

    FileRegistryStore store(path());
    EXPECT_FALSE(store.save(QJsonObject{{"HKCU", QJsonObject()}}));
    // The same failure seen from above: a save that returns false reaches the caller as
    // ERROR_ACCESS_DENIED.
    EXPECT_EQ(Registry(std::make_unique<FileRegistryStore>(path()))
                  .setValue(HKEY_CURRENT_USER, "V", sz("x")),
              ERROR_ACCESS_DENIED);
}

TEST_F(FileRegistryStoreTest, NothingIsReplacedThatCannotBeReadOrWrittenSafely) {
    if (::geteuid() == 0) GTEST_SKIP() << "root reads and writes regardless of permissions";
    registry().put(HKEY_CURRENT_USER, "K", "V", sz("kept"));
    const QByteArray before = read(path());

    // The file can still be read, but the folder takes no new entries, so a save has nowhere to
    // put its replacement.
    ASSERT_TRUE(QFile::setPermissions(folder(), QFile::ReadOwner | QFile::ExeOwner));
    EXPECT_EQ(registry().setValue(HKEY_CURRENT_USER, "V", sz("x")), ERROR_ACCESS_DENIED);
    EXPECT_EQ(read(path()), before);
    EXPECT_EQ(filesInFolder(), QStringList{"registry.json"});
    // Given back so that the next step starts from a writable folder and the temporary folder can
    // be removed at the end.
    QFile::setPermissions(folder(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

    // Now the folder allows a replacement but the old contents can't be read. Saving would drop
    // the values it couldn't load, so the write must be refused.
    ASSERT_TRUE(QFile::setPermissions(path(), QFile::WriteOwner));
    EXPECT_EQ(registry().setValue(HKEY_CURRENT_USER, "V", sz("x")), ERROR_ACCESS_DENIED);
    // The test itself needs read access again to compare the contents.
    QFile::setPermissions(path(), QFile::ReadOwner | QFile::WriteOwner);
    EXPECT_EQ(read(path()), before);
}

}  // namespace

namespace {

// Well-formed JSON with three entries of unexpected shape: a binary value, a number where a key
// belongs and an array where the values object belongs. Good is there to show that its neighbours
// survive.
const char* const kOdd = R"({
    "HKCU": {"keys": {"Soft": {
        "values": {"Bin": {"type": "REG_BINARY", "data": "AAEC"}, "Good": {"type": "REG_SZ", "data": "ok"}},
        "keys": {"OddKey": 12}}}},
    "HKLM": {"keys": {"Flat": {"values": [1, 2], "keys": {}}}, "values": {}}
})";

// Each write would put a key or a value where an entry of another shape stands.
struct OddWrite {
    const char* name;
    HKEY root;
    const char* key;
    const char* value;
};
// One row for each odd entry in kOdd. These writes land on the entry itself, while
// EntriesOfUnknownShapeReadAbsentAndSurviveWrites writes beside such entries and goes through.
const OddWrite kOddWrites[] = {
    {"value over a binary value", HKEY_CURRENT_USER, "Soft", "Bin"},
    {"key over a number", HKEY_CURRENT_USER, "Soft\\OddKey", "V"},
    {"value into a values array", HKEY_LOCAL_MACHINE, "Flat", "V"},
};

}  // namespace

TEST_F(RegistryTest, AWriteThatWouldReplaceAnOddEntryIsRefusedWhereNoCopyCanBeKept) {
    for (const OddWrite& w : kOddWrites) {
        SCOPED_TRACE(w.name);
        store->root = parse(kOdd);
        reg->put(w.root, w.key, w.value, sz("new"));
        // FlakyStore offers just load and save and has no means to keep a copy, so the odd entry
        // must stay and the new value is dropped.
        EXPECT_EQ(text(store->root), text(parse(kOdd)));
    }
}

TEST_F(FileRegistryStoreTest, AWriteThatReplacesAnOddEntryKeepsTheFileAsItWasBesideIt) {
    for (const OddWrite& w : kOddWrites) {
        SCOPED_TRACE(w.name);
        QDir(folder()).removeRecursively();
        write(kOdd);
        const QByteArray before = read(path());

        Registry reg = registry();
        HKEY key = 0;
        // For OddKey this is the step that replaces the number 12 with a key. In the other two
        // cases the key exists already, and setValue does the replacing.
        ASSERT_EQ(reg.createKey(w.root, w.key, KEY_WRITE, &key), ERROR_SUCCESS);
        ASSERT_EQ(reg.setValue(key, w.value, sz("new")), ERROR_SUCCESS);

        // For OddKey two saves have happened by now. The copy must show the file from before the
        // first of them.
        EXPECT_EQ(read(path() + ".damaged"), before);
        EXPECT_EQ(str(registry().get(w.root, w.key, w.value)), "SZ:new");
        EXPECT_EQ(str(registry().get(HKEY_CURRENT_USER, "Soft", "Good")), "SZ:ok");
        // Writes that replace nothing odd make no further copies.
        reg.put(HKEY_CURRENT_USER, "Soft", "Other", sz("x"));
        EXPECT_EQ(filesInFolder(), (QStringList{"registry.json", "registry.json.damaged"}));
    }
}

TEST_F(FileRegistryStoreTest, ADamagedFileIsSetAsideWhenFirstReadAndTheCopyIsNamed) {
    // The byte 0xFF can't occur in UTF-8, so the later comparison also shows that the copy is made
    // from raw bytes and not from decoded text.
    write("{\"HKCU\": {\"keys\": \xff}}");
    FileRegistryStore store(path());
    // Constructing the store leaves the file alone; there is no copy to name until load has met
    // the damage.
    EXPECT_TRUE(store.damagedCopy().isEmpty());
    EXPECT_TRUE(store.load().isEmpty());
    EXPECT_EQ(store.damagedCopy(), path() + ".damaged");
    EXPECT_EQ(read(path() + ".damaged"), QByteArray("{\"HKCU\": {\"keys\": \xff}}"));
    // Setting aside moves the file, so its old name is free and the next load finds a missing
    // file, which reads as empty.
    EXPECT_FALSE(QFileInfo::exists(path()));
    // Read again: nothing further is set aside.
    EXPECT_TRUE(store.load().isEmpty());
    EXPECT_EQ(filesInFolder(), QStringList{"registry.json.damaged"});
}

TEST_F(FileRegistryStoreTest, AFileThatCannotBeReadIsNotReplaced) {
    // A folder where the file should be exists and cannot be read as a file, even by root.
    ASSERT_TRUE(QDir().mkpath(path()));
    // Gives the folder some content, whose survival is checked after the refused write.
    ASSERT_TRUE(QDir().mkpath(path() + "/inside"));
    Registry reg = registry();
    EXPECT_EQ(reg.setValue(HKEY_CURRENT_USER, "V", sz("x")), ERROR_ACCESS_DENIED);
    EXPECT_TRUE(QFileInfo(path() + "/inside").isDir());
    // The folder named registry.json isn't listed as a file, so an empty list means that no
    // temporary, lock or copy was left.
    EXPECT_EQ(filesInFolder(), QStringList{});
}

TEST_F(FileRegistryStoreTest, WhatIsNoRegularFileOfASaneSizeIsSetAsideUnread) {
    // A FIFO would hold the reader for ever, a link to /dev/zero fill the memory: each is set
    // aside as damaged, itself, and the settings read as empty; the next write makes a file.
    struct Case {
        const char* what;
        std::function<void(const QString&)> make;
    };
    // Each entry makes its obstacle at the registry's own path. The last is a sparse file of 64
    // MiB, 67108864 bytes, which has the size without filling the disk.
    const Case cases[] = {
        {"a FIFO", [](const QString& p) { ASSERT_EQ(::mkfifo(QFile::encodeName(p).constData(), 0600), 0); }},
        {"a link to /dev/zero", [](const QString& p) { ASSERT_TRUE(QFile::link("/dev/zero", p)); }},
        {"a file larger than any registry", [](const QString& p) { ASSERT_TRUE(WriteSparseFile(p, {}, 64LL * 1024 * 1024)); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QDir(folder()).removeRecursively();
        QDir().mkpath(folder());
        c.make(path());
        struct stat before {};
        // lstat describes the link itself, where stat would follow it to /dev/zero.
        ASSERT_EQ(::lstat(QFile::encodeName(path()).constData(), &before), 0);
        FileRegistryStore store(path());
        EXPECT_TRUE(store.load().isEmpty());
        EXPECT_EQ(store.damagedCopy(), path() + ".damaged");
        struct stat aside {};
        ASSERT_EQ(::lstat(QFile::encodeName(path() + ".damaged").constData(), &aside), 0);
        // The same inode number before and after shows that the entry was renamed and not copied,
        // which for the FIFO or the endless device would have meant reading it.
        EXPECT_EQ(aside.st_ino, before.st_ino);
        Registry reg(std::make_unique<FileRegistryStore>(path()));
        reg.put(HKEY_CURRENT_USER, "Software\\Orlix", "Locale", sz("10000"));
        EXPECT_EQ(str(reg.get(HKEY_CURRENT_USER, "Software\\Orlix", "Locale")), "SZ:10000");
        EXPECT_TRUE(QFileInfo(path()).isFile());
    }
}

TEST_F(FileRegistryStoreTest, ALockThatIsNoFileFailsTheWriteAtOnce) {
    registry().put(HKEY_CURRENT_USER, "Software\\Orlix", "Locale", sz("10000"));
    const QByteArray before = read(path());
    // A folder under the lock's name can't be taken as a lock, however long a writer waits.
    ASSERT_TRUE(QDir().mkpath(path() + ".lock"));
    Registry reg = registry();
    QElapsedTimer waited;
    waited.start();
    EXPECT_EQ(reg.setValue(HKEY_CURRENT_USER, "V", sz("x")), ERROR_ACCESS_DENIED);
    // The lock's wait of ten seconds is not waited out.
    EXPECT_LT(waited.elapsed(), 5000);
    EXPECT_EQ(reg.store().location(), path());
    EXPECT_EQ(read(path()), before);
}

TEST_F(FileRegistryStoreTest, ReadersMeetTheFileWhileAnotherProcessReplacesIt) {
    // Every read while writers replace the file finds what was stored before them.
    registry().put(HKEY_CURRENT_USER, "Software\\Orlix", "Locale", sz("10000"));
    QProcess writer;
    // Starts a separate program with the path, a name prefix and a count.
    // WritersInTwoProcessesLoseNothing shows where its values go: the prefix plus a number, under
    // Software\\Orlix\\Program.
    writer.start(ORLIX_REGISTRY_WRITER, {path(), "w", "400"});
    ASSERT_TRUE(writer.waitForStarted());
    int reads = 0, missing = 0;
    for (bool writing = true; writing; ++reads) {
        // A wait of zero just polls, so reads go on for as long as the writer runs, with one more
        // after it has ended.
        writing = !writer.waitForFinished(0);
        // A new store per round has nothing remembered and must go to the file, which is the
        // moment a replacement could get in the way.
        Registry reg(std::make_unique<FileRegistryStore>(path()));
        if (!reg.get(HKEY_CURRENT_USER, "Software\\Orlix", "Locale")) ++missing;
    }
    EXPECT_EQ(writer.exitCode(), 0);
    EXPECT_EQ(missing, 0) << "of " << reads;
    EXPECT_EQ(filesInFolder(), QStringList{"registry.json"});
}

TEST_F(FileRegistryStoreTest, ItsSavesGoThroughTemporariesBesideItThatAKilledSaveLeavesForTheNext) {
    registry().put(HKEY_CURRENT_USER, "Software\\Orlix", "Locale", sz("10000"));
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // Set in the child after the fork, so the parent's saves aren't affected. SIGKILL can't be
        // caught, so no cleanup code runs and the temporary stays, fully written or not, just as
        // after a crash.
        platform::saveFault() = [](SaveStep step, qint64) {
            if (step == SaveStep::Commit) raise(SIGKILL);
            return true;
        };
        registry().put(HKEY_CURRENT_USER, "Software\\Orlix", "Target", sz("Word8"));
        // Reached if the kill didn't happen; the parent then fails on WIFSIGNALED. _exit skips
        // destructors and exit handlers, so the child can't remove the temporary folder that the
        // parent still uses.
        _exit(0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status));
    QStringList left = filesInFolder();
    left.removeAll("registry.json");
    left.removeAll("registry.json.lock");  // the dead writer's lock, taken over by the next
    ASSERT_EQ(left.size(), 1) << left.join(' ').toStdString();
    EXPECT_TRUE(platform::isSaveTemporaryName(left[0]));
    // An ordinary save has to get past the dead writer's lock, store its value and clear away the
    // temporary that was left.
    registry().put(HKEY_CURRENT_USER, "Software\\Orlix", "Target", sz("Word8"));
    EXPECT_EQ(str(registry().get(HKEY_CURRENT_USER, "Software\\Orlix", "Target")), "SZ:Word8");
    QStringList now = filesInFolder();
    now.removeAll("registry.json.lock");
    EXPECT_EQ(now, QStringList{"registry.json"});
}

TEST_F(FileRegistryStoreTest, WritersInTwoProcessesLoseNothing) {
    // These values are there before the writers start and must outlast their saves.
    Registry seed = registry();
    for (const char* name : {"Template", "Locale", "Target"})
        seed.put(HKEY_CURRENT_USER, "Software\\Orlix", name, sz(name));

    // Three writers with 120 values each add 360. A save writes the whole tree, so a writer that
    // loaded before another's save would erase that value unless load and save happen under one
    // lock.
    constexpr int kCount = 120;
    std::vector<std::unique_ptr<QProcess>> writers;
    for (const char* prefix : {"a", "b", "c"}) {
        auto p = std::make_unique<QProcess>();
        // The three are started before the first wait, so their writes overlap.
        p->start(ORLIX_REGISTRY_WRITER, {path(), prefix, QString::number(kCount)});
        writers.push_back(std::move(p));
    }
    for (auto& p : writers) {
        ASSERT_TRUE(p->waitForFinished(60000));
        EXPECT_EQ(p->exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(p->exitCode(), 0) << p->readAllStandardError().toStdString();
    }

    Registry after = registry();
    for (const char* name : {"Template", "Locale", "Target"})
        EXPECT_EQ(str(after.get(HKEY_CURRENT_USER, "Software\\Orlix", name)), std::string("SZ:") + name);
    // Lost values are counted, so a failure prints one number instead of hundreds of messages.
    int missing = 0;
    for (const char* prefix : {"a", "b", "c"})
        for (int i = 0; i < kCount; ++i)
            if (!after.get(HKEY_CURRENT_USER, "Software\\Orlix\\Program", prefix + QString::number(i))) ++missing;
    EXPECT_EQ(missing, 0);
    // Writers that end normally leave neither a lock nor a temporary, unlike the killed one in the
    // test before.
    EXPECT_EQ(filesInFolder(), QStringList{"registry.json"});
}
