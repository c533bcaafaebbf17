/*
 * Checks path splitting, file lookup, name-length limits, temporary files and registry strings,
 * using real folders on disk and a scripted desktop in place of a real one. Tests that beep, show
 * messages or use the registry run on a fixture that installs a new desktop before each test and
 * removes it afterwards, so log lines and registry values don't carry over. The temporary-file
 * tests steer the code through the TMPDIR environment variable, which belongs to the whole process
 * and is therefore put back after each test. Most results are checked twice: by the returned
 * value, and by what is left in the folder, the log or the registry.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <sys/statvfs.h>

#include <memory>
#include <vector>

#include "frame/globals.h"
#include "frame/modRegistry.h"
#include "frame/modWizard.h"
#include "platform/desktop.h"
#include "platform/registry.h"
#include "platform/scripted_desktop.h"

namespace {

std::string show(const QString& s) { return s.toStdString(); }

// ASSERT_TRUE returns from this helper alone, not from the test that calls it, and needs a void
// function. The file is closed when f goes out of scope, so its content is on disk once the call
// returns.
void touch(const QString& path, const QByteArray& content = "x") {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << show(path);
    f.write(content);
}

// Lists folders and hidden entries too, in name order, so a stray entry of either kind breaks an
// equality check on the whole folder.
QStringList namesIn(const QString& folder) {
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
}

// A scripted desktop whose log the test reads.
class DesktopFixture : public ::testing::Test {
protected:
    // A derived fixture that overrides this must call it before it uses Desktop::get().
    void SetUp() override {
        platform::Desktop::install(std::make_unique<platform::ScriptedDesktop>());
        // The locale base is a global shared with the other tests: it is saved before it is set,
        // and TearDown puts it back.
        savedBase_ = gnLocaleBase;
        gnLocaleBase = 10000;
    }
    // Runs before the fixture's members are destroyed, so the log sink, which captures this, still
    // has a living list to write to.
    void TearDown() override {
        gnLocaleBase = savedBase_;
        platform::Desktop::uninstall();
    }
    // Lines are collected from this call on. Tests call it after their preparations, so that a
    // step such as setting the pointer adds no line of its own.
    void startLog() {
        platform::Desktop::get().setLogSink([this](const QString& line) { log << line; });
    }

    QStringList log;

private:
    std::int16_t savedBase_ = 0;
};

// ---- SplitPath

TEST(SplitPath, DividesAtTheLastSeparator) {
    struct Case {
        QString path, folder, file;
    };
    // The separator stays with the folder, so folder and file joined give the path back in each
    // row. In "a//b" the last slash is the third character: the folder is "a//" and the file "b".
    const std::vector<Case> cases = {
        {QStringLiteral("/home/anna/Lists/Names.doc"), QStringLiteral("/home/anna/Lists/"), QStringLiteral("Names.doc")},
        {QStringLiteral("Names.doc"), QString(), QStringLiteral("Names.doc")},
        {QStringLiteral("/home/anna/Lists/"), QStringLiteral("/home/anna/Lists/"), QString()},
        {QStringLiteral("/Names.doc"), QStringLiteral("/"), QStringLiteral("Names.doc")},
        {QStringLiteral("Lists/Names.doc"), QStringLiteral("Lists/"), QStringLiteral("Names.doc")},
        {QStringLiteral("a//b"), QStringLiteral("a//"), QStringLiteral("b")},
        {QStringLiteral("C:\\Lists\\Names.doc"), QString(), QStringLiteral("C:\\Lists\\Names.doc")},  // "\" is a letter
    };
    for (const Case& c : cases) {
        // Both results start with old text, so a part that should come out empty has to be
        // cleared: "Names.doc" must turn "old folder" into an empty string.
        QString folder = QStringLiteral("old folder");
        QString file = QStringLiteral("old file");
        SplitPath(c.path, folder, file);
        EXPECT_EQ(folder, c.folder) << show(c.path);
        EXPECT_EQ(file, c.file) << show(c.path);
    }
}

// Differs from a path without a folder, which does clear the folder: for an empty path the caller
// keeps both of its old values.
TEST(SplitPath, AnEmptyPathChangesNeither) {
    QString folder = QStringLiteral("/kept/");
    QString file = QStringLiteral("kept.doc");
    SplitPath(QString(), folder, file);
    EXPECT_EQ(folder, QStringLiteral("/kept/"));
    EXPECT_EQ(file, QStringLiteral("kept.doc"));
}

// ---- FileExists

class FileExistsTest : public DesktopFixture {
protected:
    // The desktop comes first, then the files. A fatal failure here, even one inside touch(),
    // keeps the test body from running.
    void SetUp() override {
        DesktopFixture::SetUp();
        ASSERT_TRUE(dir.isValid());
        touch(at("Names.doc"));
        touch(at("Locked.doc"));
        // Leaves the owner read access alone. Removing the file at the end still works, since that
        // depends on the rights of the folder and not on those of the file.
        ASSERT_TRUE(QFile::setPermissions(at("Locked.doc"), QFile::ReadOwner));
        touch(at(".hidden.doc"));
        // A folder with a document's name, so that a check of the name alone would wrongly count
        // it as a file.
        ASSERT_TRUE(QDir().mkpath(at("Lists.doc")));
    }
    QString at(const QString& name) const { return dir.path() + QLatin1Char('/') + name; }

    QTemporaryDir dir;
};

TEST_F(FileExistsTest, FindsOnlyFiles) {
    struct Case {
        const char* name;
        bool exists;
    };
    // "*" and "?" work as wildcards in the last part of the path. "*.doc" is true through
    // Names.doc and Locked.doc; that a folder and a hidden file don't count is shown by the rows
    // giving their exact names.
    const std::vector<Case> cases = {
        {"Names.doc", true},   {"Locked.doc", true},  {"*.doc", true},     {"N?mes.doc", true},
        {"Lists.doc", false},  {".hidden.doc", false}, {"Missing.doc", false}, {"*.txt", false},
        {"Lists.doc/x", false}, {"Nowhere/Names.doc", false},
    };
    startLog();
    for (const Case& c : cases) EXPECT_EQ(FileExists(at(c.name), false), c.exists) << c.name;
    // With false as the second argument the misses stay silent as well.
    EXPECT_TRUE(log.isEmpty()) << show(log.join('\n'));
}

TEST_F(FileExistsTest, ReportsAMissingFileWhenAsked) {
    // Set before the log starts, so the later change back to the default pointer is the one
    // pointer line recorded.
    platform::Desktop::get().setPointer(platform::Pointer::Hourglass);
    startLog();
    const QString path = at("Lists.doc");  // a folder is no file
    EXPECT_FALSE(FileExists(path, true));
    // Has to be an ASSERT: the lines below index log[0] to log[2] and would read past the end of a
    // shorter list.
    ASSERT_EQ(log.size(), 3) << show(log.join('\n'));
    EXPECT_EQ(log[0], QStringLiteral("beep"));
    EXPECT_EQ(log[1], QStringLiteral("pointer default"));
    const QString text = QStringLiteral("Ohjattu Orlix-toiminto ei löydä tiedostoa '") + path +
                         QStringLiteral("'. Sinun on ehkä asennettava ohjattu toiminto uudelleen.");
    EXPECT_TRUE(log[2].startsWith(QStringLiteral("message "))) << show(log[2]);
    EXPECT_TRUE(log[2].contains(QStringLiteral(" style=48 "))) << show(log[2]);  // OK, exclamation
    // The expected text goes through the log's own quoting, so a character in the temporary path
    // that gets escaped there still matches.
    EXPECT_TRUE(log[2].contains(QStringLiteral("text=") + platform::logQuote(text))) << show(log[2]);
    EXPECT_EQ(platform::Desktop::get().pointer(), platform::Pointer::Default);
}

// A report is asked for each time, yet a search that can't be made returns false without the beep
// and message that an ordinary miss gives.
TEST_F(FileExistsTest, SaysNothingForAFoundFileOrAFailedSearch) {
    startLog();
    EXPECT_TRUE(FileExists(at("Names.doc"), true));
    // A name longer than any file system allows: the search cannot be made.
    EXPECT_FALSE(FileExists(at(QString(300, u'n')), true));
    EXPECT_FALSE(FileExists(at(QString(300, u'n') + QStringLiteral("*")), true));
    EXPECT_FALSE(FileExists(QString(), true));
    EXPECT_TRUE(log.isEmpty()) << show(log.join('\n'));
}

// ---- GetMaxComponentLength

TEST(GetMaxComponentLength, AsksTheFileSystemOfThePath) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    struct statvfs vfs {};
    // The encoded name is a temporary that lives until the end of this full expression, long
    // enough for statvfs to read it through constData().
    ASSERT_EQ(::statvfs(QFile::encodeName(dir.path()).constData(), &vfs), 0);
    // Limited before the cast, because a larger value would change in 16 bits: 65535 would become
    // -1. A usual limit of 255 passes unchanged.
    const auto expected = static_cast<std::int16_t>(std::min<unsigned long>(vfs.f_namemax, 32767));
    EXPECT_EQ(GetMaxComponentLength(dir.path()), expected);
    // The new address list's name is asked before the file is made.
    EXPECT_EQ(GetMaxComponentLength(dir.path() + QStringLiteral("/New list.doc")), expected);
}

TEST(GetMaxComponentLength, Is256WhenNoVolumeCanBeAsked) {
    EXPECT_EQ(GetMaxComponentLength(QString()), 256);
    // As a C string this path would end at the NUL and name "/tmp/a", another file, so it must get
    // the fallback and not that file's volume.
    EXPECT_EQ(GetMaxComponentLength(QStringLiteral("/tmp/a") + QChar(u'\0') + QStringLiteral("b")), 256);
}

// ---- Temporary files, in a temporary folder of the test's own

class TempFilesTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        // Kept beside the value because putting back an empty value would leave TMPDIR set where
        // it had been unset. The test's own folder already exists by now, so it was not made
        // inside itself.
        hadTmpDir_ = qEnvironmentVariableIsSet("TMPDIR");
        savedTmpDir_ = qgetenv("TMPDIR");
        useTempFolder(dir.path());
    }
    void TearDown() override {
        if (hadTmpDir_)
            qputenv("TMPDIR", savedTmpDir_);
        else
            qunsetenv("TMPDIR");
    }
    void useTempFolder(const QString& folder) { qputenv("TMPDIR", QFile::encodeName(folder)); }
    // A temporary folder that names a file: no temporary file can be made in it.
    void useNoFolder() {
        // This file stays in the test's folder, which is why "plain" appears in the listings
        // expected after useNoFolder().
        touch(at(QStringLiteral("plain")));
        useTempFolder(at(QStringLiteral("plain")));
    }
    QString at(const QString& name) const { return dir.path() + QLatin1Char('/') + name; }
    // Counts files alone: a folder named KPT2.TMP would not show here, though namesIn() lists it.
    QStringList tempFilesLeft() const {
        return QDir(dir.path()).entryList({QStringLiteral("KPT*.TMP")}, QDir::Files | QDir::Hidden);
    }

    QTemporaryDir dir;

private:
    bool hadTmpDir_ = false;
    QByteArray savedTmpDir_;
};

// The number 0 asks for a new file. The first one exists when the second call runs, so the second
// must pick another name.
TEST_F(TempFilesTest, GetTempFileMakesAnEmptyFileInTheTemporaryFolder) {
    const QString first = GetTempFile(0);
    const QString second = GetTempFile(0);
    EXPECT_NE(first, second);
    for (const QString& path : {first, second}) {
        const QFileInfo info(path);
        EXPECT_EQ(info.absolutePath(), QDir(dir.path()).absolutePath()) << show(path);
        EXPECT_TRUE(info.fileName().startsWith(QStringLiteral("KPT"))) << show(path);
        EXPECT_TRUE(info.fileName().endsWith(QStringLiteral(".TMP"))) << show(path);
        EXPECT_TRUE(info.isFile()) << show(path);
        EXPECT_EQ(info.size(), 0) << show(path);
        // A NUL left at the end of the name would hardly show in printed output, yet would make
        // comparisons with the same name fail.
        EXPECT_FALSE(path.contains(QChar(u'\0')));
    }
}

TEST_F(TempFilesTest, GetTempFileWithANumberOnlyFormsTheName) {
    // A number other than 0 goes into the name as upper-case hexadecimal, between "KPT" and
    // ".TMP", and no file is made.
    EXPECT_EQ(GetTempFile(0x1A2B), at(QStringLiteral("KPT1A2B.TMP")));
    EXPECT_TRUE(tempFilesLeft().isEmpty());
}

TEST_F(TempFilesTest, GetTempFileGivesNothingWithoutAFolder) {
    useNoFolder();
    EXPECT_EQ(GetTempFile(0), QString());
}

TEST_F(TempFilesTest, AMissingTemporaryFolderIsNeverTheRootFolder) {
    useTempFolder(at(QStringLiteral("missing")));
    EXPECT_EQ(GetTempFile(0), QString());
    DeleteTempFiles();  // must not reach for "/" either
    EXPECT_TRUE(tempFilesLeft().isEmpty());
}

TEST_F(TempFilesTest, DeleteTempFilesClearsOnlyTheProgramsFiles) {
    // The start and the ending decide, not what lies between: "KPT.TMP" has nothing there and
    // "KPTnotes.TMP" no number, and both go.
    for (const char* name : {"KPT1.TMP", "KPTFFFF.TMP", "KPT.TMP", "KPTnotes.TMP"}) touch(at(name));
    // Each of the first two and the last miss the pattern in one place: the ending, the third
    // letter, and a letter ahead of "KPT".
    const QStringList others = {QStringLiteral("KPT1.TXT"), QStringLiteral("KPX1.TMP"), QStringLiteral("Names.doc"),
                                QStringLiteral("xKPT1.TMP")};
    for (const QString& name : others) touch(at(name));
    ASSERT_TRUE(QDir().mkpath(at(QStringLiteral("KPT2.TMP"))));  // a folder is no temporary file

    DeleteTempFiles();

    QStringList expected = others;
    expected << QStringLiteral("KPT2.TMP");
    // Sorted to match the name order of namesIn(): KPT1.TXT, KPT2.TMP, KPX1.TMP, Names.doc,
    // xKPT1.TMP.
    expected.sort();
    EXPECT_EQ(namesIn(dir.path()), expected);
}

// The folder starts empty, so a file made just to find out where the temporary folder is, and then
// left there, would show.
TEST_F(TempFilesTest, DeleteTempFilesLeavesNoFileOfItsOwn) {
    DeleteTempFiles();
    EXPECT_TRUE(namesIn(dir.path()).isEmpty());
}

TEST_F(TempFilesTest, DeleteTempFilesWithoutAFolderDoesNothing) {
    useNoFolder();
    // Lies beside "plain", in the parent of what TMPDIR names. It must survive, so the cleaning
    // may not move up to that parent.
    touch(at(QStringLiteral("KPT1.TMP")));
    DeleteTempFiles();
    EXPECT_EQ(namesIn(dir.path()), QStringList({QStringLiteral("KPT1.TMP"), QStringLiteral("plain")}));
}

TEST_F(TempFilesTest, WriteTempFileWritesTheTextAndALineBreakInWindows1252) {
    touch(at(QStringLiteral("KPT7.TMP")));
    // The euro sign becomes 0x80 and the curly apostrophe 0x92. The Japanese character has no
    // place in Windows-1252 and becomes "?", as does the surrogate pair, once for both halves.
    // U+0080 becomes "?" because the euro sign holds that byte, while U+0081 passes through as
    // 0x81.
    const QString text = QString::fromUtf16(u"\u00C4iti \u20AC5\r\nrivi \u2019 \u65E5 \U0001F600 \u0080\u0081");
    const QString path = WriteTempFile(text);
    ASSERT_FALSE(path.isEmpty());
    EXPECT_EQ(QFileInfo(path).absolutePath(), QDir(dir.path()).absolutePath());
    EXPECT_EQ(tempFilesLeft(), QStringList{QFileInfo(path).fileName()});  // the old one is gone
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // The literal is split after \x80 because a hexadecimal escape takes in every hex digit that
    // follows, and the "5" would become part of it.
    EXPECT_EQ(f.readAll(), QByteArray("\xC4iti \x80"
                                      "5\r\nrivi \x92 ? ? ?\x81\r\n"));
}

// An empty text is no reason to skip the file, so an empty returned path can mean failure alone.
TEST_F(TempFilesTest, WriteTempFileOfAnEmptyTextHoldsTheLineBreak) {
    const QString path = WriteTempFile(QString());
    ASSERT_FALSE(path.isEmpty());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("\r\n"));
}

TEST_F(TempFilesTest, WriteTempFileGivesNothingWithoutAFolder) {
    useNoFolder();
    EXPECT_EQ(WriteTempFile(QStringLiteral("x")), QString());
    EXPECT_EQ(namesIn(dir.path()), QStringList{QStringLiteral("plain")});
}

// ---- GetRegString and SetRegString

class RegStringTest : public DesktopFixture {
protected:
    platform::Registry& registry() { return platform::Desktop::get().registry(); }
    // Stores the value without SetRegString, so the reading tests don't depend on the writing
    // code.
    void putText(const QString& key, const QString& name, const QString& text) {
        platform::RegValue v;
        v.type = platform::REG_SZ;
        v.text = text;
        registry().put(platform::HKEY_CURRENT_USER, key, name, v);
    }

    const QString key = kWizardKey;
};

// The limit is 1022 characters. A longer text reads as empty and is not cut short, and the DWORD 7
// is not turned into "7".
TEST_F(RegStringTest, ReadsNothingButTextsThatFitTheBuffer) {
    platform::RegValue dword;
    dword.type = platform::REG_DWORD;
    dword.number = 7;
    registry().put(platform::HKEY_CURRENT_USER, key, QStringLiteral("Count"), dword);
    putText(key, QStringLiteral("Locale"), QStringLiteral("10000"));
    putText(key, QStringLiteral("Fits"), QString(1022, u'a'));
    putText(key, QStringLiteral("TooLong"), QString(1023, u'a'));

    struct Case {
        const char* what;
        QString key, name, expected;
    };
    const std::vector<Case> cases = {
        {"a text", key, QStringLiteral("Locale"), QStringLiteral("10000")},
        {"value names ignore letter case", key, QStringLiteral("LOCALE"), QStringLiteral("10000")},
        {"a missing key", key + QStringLiteral("Nowhere\\"), QStringLiteral("Locale"), QString()},
        {"a missing value", key, QStringLiteral("Language"), QString()},
        {"a DWORD value", key, QStringLiteral("Count"), QString()},
        {"1022 characters fit", key, QStringLiteral("Fits"), QString(1022, u'a')},
        {"1023 characters do not", key, QStringLiteral("TooLong"), QString()},
    };
    for (const Case& c : cases) EXPECT_EQ(GetRegString(platform::HKEY_CURRENT_USER, c.key, c.name), c.expected) << c.what;
    // The same key and name under another root finds nothing, so the root passed in is really
    // used.
    EXPECT_EQ(GetRegString(platform::HKEY_LOCAL_MACHINE, key, QStringLiteral("Locale")), QString());
}

// An empty name means the key's default value. GetRegString gives an empty string for a missing
// value too, so the registry itself is asked whether one was stored.
TEST_F(RegStringTest, TheDefaultValueWrittenEmptyReadsEmpty) {
    EXPECT_TRUE(SetRegString(platform::HKEY_CURRENT_USER, key, QString(), QString()));
    const auto stored = registry().get(platform::HKEY_CURRENT_USER, key, QString());
    ASSERT_TRUE(stored.has_value());
    EXPECT_EQ(stored->type, platform::REG_SZ);
    EXPECT_EQ(GetRegString(platform::HKEY_CURRENT_USER, key, QString()), QString());
}

TEST_F(RegStringTest, SetRegStringCreatesEveryMissingLevel) {
    const QString deep = QStringLiteral("Software\\Orlix\\New\\Deeper\\Deepest");
    platform::HKEY h = 0;
    // Shows that even the first level is missing, so the write below has to create five keys, from
    // Software down to Deepest.
    ASSERT_EQ(registry().openKey(platform::HKEY_CURRENT_USER, QStringLiteral("Software"), platform::KEY_READ, &h),
              platform::ERROR_FILE_NOT_FOUND);
    EXPECT_TRUE(SetRegString(platform::HKEY_CURRENT_USER, deep, QStringLiteral("Last Product"), QStringLiteral("7")));
    const auto stored = registry().get(platform::HKEY_CURRENT_USER, deep, QStringLiteral("Last Product"));
    ASSERT_TRUE(stored.has_value());
    EXPECT_EQ(stored->type, platform::REG_SZ);
    EXPECT_EQ(stored->text, QStringLiteral("7"));
    // Read back with a trailing backslash on the key and the name in lower case: neither may
    // matter.
    EXPECT_EQ(GetRegString(platform::HKEY_CURRENT_USER, deep + QStringLiteral("\\"), QStringLiteral("last product")),
              QStringLiteral("7"));
    ASSERT_EQ(registry().openKey(platform::HKEY_CURRENT_USER, QStringLiteral("Software\\Orlix\\New"),
                                 platform::KEY_READ, &h),
              platform::ERROR_SUCCESS);
    registry().closeKey(h);
}

TEST_F(RegStringTest, TextsRoundTripWhole) {
    const std::vector<QString> texts = {
        QStringLiteral("C:\\Lists\\Names.doc\t"),
        QString::fromUtf16(u"Pikkuj\u00E4ttil\u00E4inen"),
        QString::fromUtf16(u"a\U0001F600b"),  // a pair counts as one character, never halved
        QString(1022, u'z'),
    };
    for (const QString& text : texts) {
        // Each text overwrites the same value. The second and third are shorter than the one
        // before, so leftovers of a longer text would show.
        EXPECT_TRUE(SetRegString(platform::HKEY_CURRENT_USER, key, QStringLiteral("Value"), text));
        EXPECT_EQ(GetRegString(platform::HKEY_CURRENT_USER, key, QStringLiteral("Value")), text) << show(text);
    }
}

TEST_F(RegStringTest, ABadRootReadsNothingAndWritesNothing) {
    // A handle that openKey never gave out here. Writing reports the failure with false, while
    // reading gives the same empty string as a missing value.
    constexpr platform::HKEY notOpen = 0x7777;
    EXPECT_FALSE(SetRegString(notOpen, key, QStringLiteral("Value"), QStringLiteral("x")));
    EXPECT_EQ(GetRegString(notOpen, key, QStringLiteral("Value")), QString());
}

}  // namespace
