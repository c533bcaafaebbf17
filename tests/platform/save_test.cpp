// The file layer under every save: a temporary of a short fixed name beside the target, which
// fits wherever the target fits; saves only onto regular files or new names; and the next
// save in a folder removing the temporaries a killed save left there, and nothing else.
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <csignal>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>
#include <utime.h>

#include "platform/files.h"

namespace {

using platform::saveWholeFile;

QByteArray contents(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

class SaveTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(dir.isValid()); }
    void TearDown() override { platform::saveFault() = nullptr; }
    QString at(const QString& name) const { return dir.path() + "/" + name; }
    QStringList folder() const { return QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name); }
    QTemporaryDir dir;
};

TEST_F(SaveTest, ANameOf255BytesIsSavedAsAnyOther) {
    const QString ascii = QString(251, u'a') + ".doc";
    const QString umlauts = QString(125, u'ä') + "x.doc";  // two bytes each: 255 in all
    ASSERT_EQ(QFile::encodeName(ascii).size(), 255);
    ASSERT_EQ(QFile::encodeName(umlauts).size(), 255);
    for (const QString& name : {ascii, umlauts}) {
        SCOPED_TRACE(name.toStdString());
        ASSERT_TRUE(saveWholeFile(at(name), "ensimmäinen")) << platform::lastSaveError().toStdString();
        ASSERT_TRUE(saveWholeFile(at(name), "toinen")) << platform::lastSaveError().toStdString();
        EXPECT_EQ(contents(at(name)), "toinen");
        EXPECT_EQ(folder(), QStringList{name});
        QFile::remove(at(name));
    }
}

TEST_F(SaveTest, SavesGoOnlyOntoRegularFilesAndNewNames) {
    ASSERT_EQ(::mkfifo(QFile::encodeName(at("putki")).constData(), 0600), 0);
    ASSERT_TRUE(QFile::link("/dev/null", at("laite")));
    ASSERT_TRUE(QDir().mkpath(at("kansio")));
    ASSERT_TRUE(saveWholeFile(at("oikea.doc"), "vanha"));
    ASSERT_TRUE(QFile::link(at("oikea.doc"), at("linkki.doc")));
    // A device node of its own where the machine lets one be made (as root).
    const bool device = ::mknod(QFile::encodeName(at("nolla")).constData(), S_IFCHR | 0600, makedev(1, 3)) == 0;

    QStringList refused = {"putki", "laite", "kansio"};
    if (device) refused << "nolla";
    for (const QString& name : refused) {
        SCOPED_TRACE(name.toStdString());
        struct stat before {};
        ASSERT_EQ(::lstat(QFile::encodeName(at(name)).constData(), &before), 0);
        EXPECT_FALSE(saveWholeFile(at(name), "uusi"));
        EXPECT_FALSE(platform::lastSaveError().isEmpty());
        struct stat after {};
        ASSERT_EQ(::lstat(QFile::encodeName(at(name)).constData(), &after), 0);
        EXPECT_EQ(after.st_ino, before.st_ino);
        EXPECT_EQ(after.st_mode, before.st_mode);
    }
    struct stat null {};
    ASSERT_EQ(::stat("/dev/null", &null), 0);
    EXPECT_TRUE(S_ISCHR(null.st_mode));

    // Through a link the file it names is saved, and the link stays.
    ASSERT_TRUE(saveWholeFile(at("linkki.doc"), "uusi"));
    EXPECT_TRUE(QFileInfo(at("linkki.doc")).isSymLink());
    EXPECT_EQ(contents(at("oikea.doc")), "uusi");
    ASSERT_TRUE(saveWholeFile(at("uusi.doc"), "uusi"));
    EXPECT_EQ(contents(at("uusi.doc")), "uusi");
    EXPECT_TRUE(platform::lastSaveError().isEmpty());
}

TEST_F(SaveTest, TheNextSaveRemovesTheTemporariesOfKilledSavesAndNothingElse) {
    // Saves killed at their first write, at a later one and just before the rename.
    const QByteArray bytes = QByteArray("rivi\n").repeated(3000);
    for (const qint64 killAt : {qint64{0}, qint64{8192}, bytes.size()}) {
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            platform::saveFault() = [killAt](platform::SaveStep, qint64 offset) {
                if (offset >= killAt) raise(SIGKILL);
                return true;
            };
            saveWholeFile(at("lista.doc"), bytes);
            _exit(0);
        }
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFSIGNALED(status));
    }
    // Each save took away the one killed before it: the last one's temporary is left.
    const QStringList stale = folder();
    ASSERT_EQ(stale.size(), 1) << stale.join(' ').toStdString();
    EXPECT_TRUE(platform::isSaveTemporaryName(stale[0])) << stale[0].toStdString();
    EXPECT_EQ(stale[0].size(), 12);

    // Beside them what is not theirs: names of another shape, a folder and a link of their
    // shape, one held by a live save, one that has not got its permissions yet, and one of
    // another user.
    for (const char* name : {"~ORL12345.TMP", "~orlabcd.tmp", "~ORLABCD.TMP.bak", "~ORLAB_D.TMP", "ORLABCD.TMP"})
        ASSERT_TRUE(saveWholeFile(at(name), "muu"));
    ASSERT_TRUE(QDir().mkpath(at("~ORLDIR1.TMP")));
    ASSERT_TRUE(QFile::link(at("~ORL12345.TMP"), at("~ORLLINK.TMP")));
    auto makeTemporary = [&](const QString& name, mode_t mode) {
        const int fd = ::open(QFile::encodeName(at(name)).constData(), O_RDWR | O_CREAT | O_EXCL, mode);
        EXPECT_GE(fd, 0);
        EXPECT_EQ(::fchmod(fd, mode), 0);
        return fd;
    };
    const int held = makeTemporary("~ORLHELD.TMP", 0600);
    const pid_t holder = fork();
    ASSERT_GE(holder, 0);
    if (holder == 0) {
        ::flock(held, LOCK_EX);
        pause();
        _exit(0);
    }
    ::close(held);
    ::close(makeTemporary("~ORLBORN.TMP", 0));
    const bool root = ::geteuid() == 0;
    if (root) {
        ::close(makeTemporary("~ORLUSER.TMP", 0600));
        ASSERT_EQ(::chown(QFile::encodeName(at("~ORLUSER.TMP")).constData(), 12345, 12345), 0);
    }
    // The holder has its lock before the save looks.
    for (int i = 0; i < 1000; ++i) {
        const int fd = ::open(QFile::encodeName(at("~ORLHELD.TMP")).constData(), O_RDONLY);
        const bool locked = ::flock(fd, LOCK_EX | LOCK_NB) != 0;
        ::close(fd);
        if (locked) break;
        ::usleep(1000);
    }

    ASSERT_TRUE(saveWholeFile(at("lista.doc"), bytes));
    EXPECT_EQ(contents(at("lista.doc")), bytes);
    QStringList kept = {"~ORL12345.TMP", "~orlabcd.tmp", "~ORLABCD.TMP.bak", "~ORLAB_D.TMP", "ORLABCD.TMP", "~ORLDIR1.TMP",
                        "~ORLLINK.TMP", "~ORLHELD.TMP", "~ORLBORN.TMP", "lista.doc"};
    if (root) kept << "~ORLUSER.TMP";
    kept.sort();
    QStringList now = folder();
    now.sort();
    EXPECT_EQ(now, kept);

    // Once its maker has died, a temporary that never got its permissions goes too; and one
    // whose save died holding it.
    const utimbuf old{::time(nullptr) - 120, ::time(nullptr) - 120};
    ASSERT_EQ(::utime(QFile::encodeName(at("~ORLBORN.TMP")).constData(), &old), 0);
    ::kill(holder, SIGKILL);
    ::waitpid(holder, nullptr, 0);
    ASSERT_TRUE(saveWholeFile(at("toinen.doc"), "x"));
    EXPECT_FALSE(QFileInfo::exists(at("~ORLBORN.TMP")));
    EXPECT_FALSE(QFileInfo::exists(at("~ORLHELD.TMP")));
    EXPECT_TRUE(QFileInfo::exists(at("~ORL12345.TMP")));
}

TEST_F(SaveTest, AFailedSaveSaysWhy) {
    platform::saveFault() = [](platform::SaveStep step, qint64) { return step != platform::SaveStep::Write; };
    EXPECT_FALSE(saveWholeFile(at("lista.doc"), "x"));
    EXPECT_EQ(platform::lastSaveError().toStdString(), std::strerror(ENOSPC));
    platform::saveFault() = nullptr;
    EXPECT_FALSE(saveWholeFile(at("puuttuva/lista.doc"), "x"));
    EXPECT_EQ(platform::lastSaveError().toStdString(), std::strerror(ENOENT));
    EXPECT_EQ(folder(), QStringList{});
}

}  // namespace
