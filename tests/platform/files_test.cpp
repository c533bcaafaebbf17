/*
 * Checks the file functions against real files in a temporary folder that each fixture test gets
 * for itself. Searches are run over tables of paths and expected results, covering links, hidden
 * files, wildcards and names too long for the file system. Temporary names are tested in both
 * modes, one that only forms a name and one that also creates the file. Paths without a folder
 * depend on the current folder of the whole process, so a scoped helper changes it and puts it
 * back.
 */
#include "platform/files.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <sys/stat.h>
#include <unistd.h>

#include <set>
#include <string>

using namespace platform;

namespace {

// Turns a result into a word, so that a failed comparison prints "NotFound" and not a bare number.
const char* resultName(SearchResult r) {
    switch (r) {
    case SearchResult::Found: return "Found";
    case SearchResult::NotFound: return "NotFound";
    case SearchResult::Error: return "Error";
    }
    return "?";
}

class FilesTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(dir.isValid()); }

    // Plain joining keeps a trailing slash, so "sub/" reaches the function under test as written.
    QString at(const QString& relative) const { return dir.path() + "/" + relative; }
    void makeFile(const QString& relative) const {
        // The parent folders are made first, so a case can name "sorted/c.log" without preparing
        // its folder.
        QDir().mkpath(QFileInfo(at(relative)).path());
        QFile f(at(relative));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << relative.toStdString();
        f.write("x");
    }
    void makeFolder(const QString& relative) const { ASSERT_TRUE(QDir().mkpath(at(relative))); }

    // Removed with its contents when the fixture is destroyed, so tests need not delete what they
    // make.
    QTemporaryDir dir;
};

// Runs a block with the current folder set to another one.
class CurrentFolder {
public:
    // The current folder belongs to the whole process, so the old one is remembered here and set
    // again by the destructor, even when a failed ASSERT leaves the test early.
    explicit CurrentFolder(const QString& folder) : saved_(QDir::currentPath()) {
        QDir::setCurrent(folder);
    }
    ~CurrentFolder() { QDir::setCurrent(saved_); }

private:
    QString saved_;
};

TEST_F(FilesTest, FindFileTellsFilesFromEverythingElse) {
    makeFile("plain.txt");
    makeFile("readonly.txt");
    ASSERT_TRUE(QFile::setPermissions(at("readonly.txt"), QFile::ReadOwner | QFile::ReadGroup));
    makeFolder("sub");
    makeFile(".hidden");
    // A pipe is neither a folder nor a regular file. It must count as not found, and the search
    // must not open it, which could block.
    ASSERT_EQ(::mkfifo(QFile::encodeName(at("fifo")).constData(), 0600), 0);
    ASSERT_TRUE(QFile::link(at("plain.txt"), at("link-to-file")));
    ASSERT_TRUE(QFile::link(at("sub"), at("link-to-folder")));
    ASSERT_TRUE(QFile::link(at("gone.txt"), at("dangling")));
    makeFile("x[1].doc");
    // Made out of name order, so that the first match must come from sorting.
    for (const char* name : {"sorted/c.log", "sorted/a.log", "sorted/b.log", "sorted/B.log"})
        makeFile(name);
    makeFile("only-hidden/.secret.dat");
    makeFolder("only-hidden/folder.dat");

    // Longer than the 255 bytes that common file systems allow for one name, so the system reports
    // an error and not merely a missing file.
    const QString longName(300, u'n');
    // The table sets these rules: only * and ? are wildcards, and only in the last part of the
    // path. Brackets stand for themselves, case matters, and hidden files and folders are passed
    // over. The first match is by character code, so B.log comes before a.log.
    struct Case {
        QString path;
        SearchResult result;
        const char* match;
    } const cases[] = {
        {"plain.txt", SearchResult::Found, "plain.txt"},
        {"readonly.txt", SearchResult::Found, "readonly.txt"},
        {"sub", SearchResult::NotFound, ""},
        {"sub/", SearchResult::NotFound, ""},
        {".hidden", SearchResult::NotFound, ""},
        {"fifo", SearchResult::NotFound, ""},
        {"link-to-file", SearchResult::Found, "link-to-file"},
        {"link-to-folder", SearchResult::NotFound, ""},
        {"dangling", SearchResult::NotFound, ""},
        {"missing.txt", SearchResult::NotFound, ""},
        {"PLAIN.TXT", SearchResult::NotFound, ""},
        {"no-folder/plain.txt", SearchResult::NotFound, ""},
        {"plain.txt/inner", SearchResult::NotFound, ""},
        {"x[1].doc", SearchResult::Found, "x[1].doc"},
        {"sorted/*.log", SearchResult::Found, "B.log"},
        {"sorted/?.log", SearchResult::Found, "B.log"},
        {"sorted/[ab].log", SearchResult::NotFound, ""},
        {"sorted/b*", SearchResult::Found, "b.log"},
        {"sorted/c.*", SearchResult::Found, "c.log"},
        {"sorted/*.doc", SearchResult::NotFound, ""},
        {"sorted/*.LOG", SearchResult::NotFound, ""},
        {"sor*/a.log", SearchResult::NotFound, ""},
        {"x[1]*", SearchResult::Found, "x[1].doc"},
        {"only-hidden/*", SearchResult::NotFound, ""},
        {"only-hidden/*.dat", SearchResult::NotFound, ""},
        {"link-to-*", SearchResult::Found, "link-to-file"},
        {"no-folder/*", SearchResult::NotFound, ""},
        {"plain.txt/*", SearchResult::NotFound, ""},
        {longName, SearchResult::Error, ""},
        {"sorted/" + longName + "*", SearchResult::Error, ""},
        {longName + "/plain.txt", SearchResult::Error, ""},
        {longName + "/*", SearchResult::Error, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path.left(60).toStdString());
        // Starts with a wrong value, so a search that reports Found without storing a name is
        // caught.
        QString match = "stale";
        EXPECT_STREQ(resultName(findFile(at(c.path), &match)), resultName(c.result));
        if (c.result == SearchResult::Found) {
            EXPECT_EQ(match.toStdString(), c.match);
        }
        EXPECT_EQ(findFile(at(c.path)), c.result);  // without a name wanted
    }
}

TEST_F(FilesTest, FindFileRejectsMalformedPaths) {
    // A null character would end the path early in a system call, and "a" would be looked up in
    // place of the whole text. Such a path is refused, as is an empty one.
    for (const QString& path : {QString(), QString("a") + QChar(u'\0') + "b",
                                QString(QChar(u'\0'))}) {
        SCOPED_TRACE(path.size());
        EXPECT_EQ(findFile(path), SearchResult::Error);
    }
}

TEST_F(FilesTest, APathWithoutFolderIsInTheCurrentFolder) {
    makeFile("zeta.txt");
    makeFile("alpha.txt");
    CurrentFolder here(dir.path());
    QString match;
    EXPECT_EQ(findFile("zeta.txt", &match), SearchResult::Found);
    EXPECT_EQ(match.toStdString(), "zeta.txt");
    EXPECT_EQ(findFile("*.txt", &match), SearchResult::Found);
    // The match is a bare file name without a folder, and is the first by name although zeta.txt
    // was made first.
    EXPECT_EQ(match.toStdString(), "alpha.txt");
    EXPECT_EQ(findFile("*.doc", &match), SearchResult::NotFound);
}

TEST_F(FilesTest, AnUnreadableFolderIsAnError) {
    if (::geteuid() == 0) GTEST_SKIP() << "root reads every folder";
    makeFile("locked/inside.txt");
    // With no permissions the folder can be neither listed nor entered, so even a file known by
    // name cannot be checked. The permissions are given back at the end so that the temporary
    // folder can be removed.
    ASSERT_EQ(::chmod(QFile::encodeName(at("locked")).constData(), 0), 0);
    EXPECT_EQ(findFile(at("locked/*")), SearchResult::Error);
    EXPECT_EQ(findFile(at("locked/inside.txt")), SearchResult::Error);
    ::chmod(QFile::encodeName(at("locked")).constData(), 0700);
}

TEST_F(FilesTest, MaxComponentLengthAsksTheNearestExistingFolder) {
    makeFile("file.txt");
    const int length = maxComponentLength(dir.path());
    ASSERT_GT(length, 0);
    // A missing path, a file, a path below a file and a name that is itself too long all lead back
    // to the temporary folder, so the answer is the same.
    for (const QString& path : {at("not/yet/there"), at("file.txt"), at("file.txt/below"),
                                at(QString(400, u'n')), at("trailing/")}) {
        SCOPED_TRACE(path.toStdString());
        EXPECT_EQ(maxComponentLength(path), length);
    }
    {
        CurrentFolder here(dir.path());
        EXPECT_EQ(maxComponentLength("not-there/either"), length);
        EXPECT_EQ(maxComponentLength("file.txt"), length);
    }
    // An empty path has no folder to ask about, and -1 tells that apart from a real length.
    EXPECT_EQ(maxComponentLength(QString()), -1);
}

TEST(TempFolderTest, IsTheSystemTemporaryFolderWithASeparator) {
    const QString folder = tempFolder();
    EXPECT_TRUE(folder.endsWith('/'));
    EXPECT_FALSE(folder.endsWith("//"));
    // Compared in canonical form, because the temporary folder may be reached through a link and
    // one of the two has a trailing slash.
    EXPECT_EQ(QDir(folder).canonicalPath(), QDir(QDir::tempPath()).canonicalPath());
}

TEST_F(FilesTest, TempFileNameWithANumberOnlyFormsTheName) {
    // The prefix is cut to three characters, and the low 16 bits of the number follow in
    // upper-case hex without leading zeros: 0x12345 gives 2345. 0x10000 leaves 0, which becomes 1.
    struct Case {
        QString folder;
        const char* prefix;
        unsigned unique;
        QString expected;
    } const cases[] = {
        {dir.path() + "/", "ABCDEF", 0x1A2B, dir.path() + "/ABC1A2B.TMP"},
        {dir.path(), "ab", 0xF, dir.path() + "/abF.TMP"},
        {dir.path(), "", 0x10, dir.path() + "/10.TMP"},
        {dir.path(), "PRE", 0x12345, dir.path() + "/PRE2345.TMP"},
        {dir.path(), "PRE", 0x10000, dir.path() + "/PRE1.TMP"},
        {dir.path(), "PRE", 0xFFFF, dir.path() + "/PREFFFF.TMP"},
        {dir.path() + "/missing", "PRE", 0x7, dir.path() + "/missing/PRE7.TMP"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected.toStdString());
        const QString name = tempFileName(c.folder, c.prefix, c.unique);
        EXPECT_EQ(name.toStdString(), c.expected.toStdString());
        // With a number given nothing is created or checked on disk, which is why even a missing
        // folder gets a name.
        EXPECT_FALSE(QFileInfo::exists(name));
    }
}

TEST_F(FilesTest, TempFileNameWithoutANumberCreatesDistinctEmptyFiles) {
    // One to four hex digits, the first of them not 0, after a prefix cut from PREFIX to PRE.
    const QRegularExpression shape("^PRE[1-9A-F][0-9A-F]{0,3}\\.TMP$");
    std::set<std::string> names;
    for (int i = 0; i < 3; ++i) {
        const QString name = tempFileName(dir.path(), "PREFIX", 0);
        ASSERT_FALSE(name.isEmpty());
        const QFileInfo info(name);
        EXPECT_EQ(info.path(), dir.path());
        EXPECT_TRUE(shape.match(info.fileName()).hasMatch()) << info.fileName().toStdString();
        // The file must exist already, since that is what keeps the next call from handing out the
        // same name.
        EXPECT_TRUE(info.isFile());
        EXPECT_EQ(info.size(), 0);
        names.insert(name.toStdString());
    }
    EXPECT_EQ(names.size(), 3u);
    EXPECT_EQ(tempFileName(dir.path() + "/missing", "PRE", 0).toStdString(), "");
}

TEST_F(FilesTest, TempFileNameTriesEveryNumberBeforeGivingUp) {
    // Every number but 1 is taken, so only a search that goes round past 0 to 1 finds it.
    for (unsigned n = 2; n <= 0xFFFF; ++n) {
        QFile f(tempFileName(dir.path(), "T", n));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << n;
    }
    // This call creates T1.TMP and so takes the last free number. The same call again must stop
    // after one full round and return an empty name, not search for ever.
    EXPECT_EQ(tempFileName(dir.path(), "T", 0).toStdString(), at("T1.TMP").toStdString());
    EXPECT_EQ(tempFileName(dir.path(), "T", 0).toStdString(), "");
}

}  // namespace
