// Saving a document: a save that fails at any write, at the flush or by a kill leaves the old
// file whole, is raised as an error and is not logged as saved.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <csignal>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "rtf/document.h"
#include "tests/word/word_session.h"

namespace wordtest {
namespace {

QByteArray readAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A document of some 20 kB, so that a save takes several writes.
rtf::Document longDocument() {
    rtf::Document d;
    for (int i = 0; i < 400; ++i)
        d.blocks.push_back(rtf::Paragraph{{rtf::Run{.text = u"Rivi, joka toistuu monta kertaa " + std::u16string(1, u'0' + i % 10)}}});
    return d;
}

class WordSave : public ::testing::Test {
protected:
    void SetUp() override {
        static_cast<platform::ScriptedDesktop&>(platform::Desktop::get()).setLogSink([this](const QString& l) { log << l; });
        path = dir.filePath(QStringLiteral("tarrat.doc"));
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(kOld);
        f.close();
        word.active().setContent(longDocument());
    }
    void TearDown() override { word::saveFault() = nullptr; }

    bool loggedSaved() const { return log.filter(QStringLiteral("document saved")).size() > 0; }
    // Nothing but the file itself: no temporary file is left beside it.
    QStringList folder() const { return QDir(dir.path()).entryList(QDir::Files); }

    static inline const QByteArray kOld = "{\\rtf1 vanha}";
    QTemporaryDir dir;
    QString path;
    QStringList log;
    WordSession word;
};

TEST_F(WordSave, AFailedWriteOrFlushRaisesTheErrorAndKeepsTheOldFile) {
    struct Case {
        const char* name;
        word::SaveFault fault;
    };
    const Case cases[] = {
        {"the first write", [](word::SaveStep s, qint64) { return s != word::SaveStep::Write; }},
        {"a full disk after 4096 bytes", [](word::SaveStep s, qint64 at) { return s != word::SaveStep::Write || at < 4096; }},
        {"the flush at the end", [](word::SaveStep s, qint64) { return s != word::SaveStep::Commit; }},
    };
    for (const Case& c : cases) {
        for (const bool closing : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (closing ? ", close with save" : ", save as"));
            word.active().path = closing ? path : QString();
            word.active().modified = true;
            const QString nameBefore = word.active().name;
            log.clear();
            word::saveFault() = c.fault;
            const platform::DispatchResult r = closing ? word.invoke(32928, P({1})) : word.invoke(84, P({path}));
            EXPECT_EQ(r.error, 75);
            EXPECT_EQ(r.errorText, QStringLiteral("Tiedostoa ei voi tallentaa."));
            EXPECT_EQ(readAll(path), kOld);
            EXPECT_EQ(folder(), QStringList{QStringLiteral("tarrat.doc")});
            EXPECT_FALSE(loggedSaved());
            // The document stays open, under the name it had.
            ASSERT_NE(word.app().active(), nullptr);
            EXPECT_EQ(word.active().name, nameBefore);
        }
    }

    word::saveFault() = nullptr;
    word.call(84, P({path}));
    EXPECT_TRUE(loggedSaved());
    EXPECT_EQ(rtf::read(readAll(path).toStdString()), word.active().content());
    EXPECT_EQ(folder(), QStringList{QStringLiteral("tarrat.doc")});
}

TEST_F(WordSave, AProcessKilledWhileSavingLeavesTheOldFileWhole) {
    // A child process saves over the file and is killed at a chosen write, or just before the
    // new file takes the old one's place.
    const std::string bytes = rtf::write(word.active().content());
    ASSERT_GT(bytes.size(), 3u * 4096);
    for (const qint64 killAt : {qint64{0}, qint64{4096}, qint64{8192}, static_cast<qint64>(bytes.size())}) {
        SCOPED_TRACE(killAt);
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            word::saveFault() = [killAt](word::SaveStep, qint64 at) {
                if (at >= killAt) raise(SIGKILL);
                return true;
            };
            word::writeDocumentFile(word.active().content(), path);
            _exit(0);
        }
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFSIGNALED(status));
        EXPECT_EQ(WTERMSIG(status), SIGKILL);
        EXPECT_EQ(readAll(path), kOld);
    }
    // The next save replaces the file whole, and takes away what the killed one left.
    ASSERT_TRUE(word::writeDocumentFile(word.active().content(), path));
    EXPECT_EQ(readAll(path).toStdString(), bytes);
    EXPECT_EQ(folder(), QStringList{QStringLiteral("tarrat.doc")});
}

TEST_F(WordSave, AFifoOrADeviceIsNeverReplaced) {
    const QString fifo = dir.filePath(QStringLiteral("putki.doc"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const QString device = dir.filePath(QStringLiteral("laite.doc"));
    ASSERT_TRUE(QFile::link(QStringLiteral("/dev/null"), device));
    for (const QString& target : {fifo, device}) {
        SCOPED_TRACE(target.toStdString());
        log.clear();
        const platform::DispatchResult r = word.invoke(84, P({target}));
        EXPECT_EQ(r.error, 75);
        EXPECT_FALSE(loggedSaved());
    }
    struct stat st {};
    ASSERT_EQ(::lstat(QFile::encodeName(fifo).constData(), &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode));
    EXPECT_TRUE(QFileInfo(device).isSymLink());
    ASSERT_EQ(::stat("/dev/null", &st), 0);
    EXPECT_TRUE(S_ISCHR(st.st_mode));
}

TEST_F(WordSave, AFolderThatCannotBeWrittenFailsTheSave) {
    const platform::DispatchResult r = word.invoke(84, P({dir.filePath(QStringLiteral("puuttuva/tarrat.doc"))}));
    EXPECT_EQ(r.error, 75);
    EXPECT_FALSE(loggedSaved());
}

}  // namespace
}  // namespace wordtest
