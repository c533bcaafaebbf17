// The instance socket: in a folder only this user can reach, and answered only for this user.
#include "platform/single_instance.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <cstring>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>
#include <QTemporaryDir>
#include <sys/stat.h>

#include "platform/live_desktop.h"
#include "tests/gtest_qt.h"

namespace {

// Sets an environment variable for the scope and puts back what was there.
class ScopedEnv {
public:
    // The old value is read in the initialisers, before qputenv overwrites it. When scopes for the
    // same variable nest, they unwind in reverse order, so each puts back what it found.
    ScopedEnv(const char* name, const QByteArray& value)
        : name_(name), had_(qEnvironmentVariableIsSet(name)), old_(qgetenv(name)) {
        qputenv(name, value);
    }
    ~ScopedEnv() {
        // qgetenv gives an empty array both for an unset variable and for one set to nothing, so
        // had_ decides between restoring and removing.
        if (had_)
            qputenv(name_, old_);
        else
            qunsetenv(name_);
    }

private:
    // Kept as a pointer and used again in the destructor, so the name must outlive the scope; the
    // tests pass string literals.
    const char* name_;
    bool had_;
    QByteArray old_;
};

// Permission bits alone, without the file type. lstat reports a link itself, not its target. On
// failure the test is marked failed and the zeroed st yields 0.
mode_t modeOf(const QString& path) {
    struct stat st {};
    EXPECT_EQ(::lstat(QFile::encodeName(path).constData(), &st), 0) << path.toStdString();
    return st.st_mode & 0777;
}

class SingleInstanceTest : public ::testing::Test {
protected:
    // The mode mkpath leaves depends on the umask, so a test that relies on the folder's
    // permissions sets them with chmod first.
    void SetUp() override {
        ASSERT_TRUE(home.isValid());
        runtime = home.filePath("run");
        ASSERT_TRUE(QDir().mkpath(runtime));
    }
    QTemporaryDir home;
    QString runtime;
};

TEST_F(SingleInstanceTest, TheSocketLiesInThePrivateRuntimeFolder) {
    ASSERT_EQ(::chmod(QFile::encodeName(runtime).constData(), 0700), 0);
    ScopedEnv env("XDG_RUNTIME_DIR", QFile::encodeName(runtime));
    EXPECT_EQ(platform::instanceSocketPath(), runtime + "/orlix-wizard.socket");
    EXPECT_FALSE(platform::instanceSocketPath().startsWith(QDir::tempPath() + "/orlix-wizard-"));
}

TEST_F(SingleInstanceTest, ARuntimeFolderOthersMayEnterGivesWayToAPrivateOne) {
    const QString cacheHome = home.filePath("cache");
    ScopedEnv cacheEnv("XDG_CACHE_HOME", QFile::encodeName(cacheHome));
    struct Case {
        const char* name;
        QByteArray runtime;
    } const cases[] = {
        {"open to everyone", QFile::encodeName(runtime)},
        {"unset", QByteArray()},
        {"relative", "run"},
    };
    // This matters to the first case alone; the other two never name the folder.
    ASSERT_EQ(::chmod(QFile::encodeName(runtime).constData(), 0777), 0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScopedEnv env("XDG_RUNTIME_DIR", c.runtime);
        const QString path = platform::instanceSocketPath();
        // Nothing here creates the cache folder, so asking for the path must have made it, or
        // modeOf would fail. The first case makes it and the later ones accept it as it stands.
        const QString folder = QFileInfo(path).absolutePath();
        EXPECT_EQ(folder, cacheHome + "/orlix-wizard-runtime");
        EXPECT_EQ(modeOf(folder), 0700u);
    }
    // A folder of that name that others may enter is not used.
    ASSERT_EQ(::chmod(QFile::encodeName(cacheHome + "/orlix-wizard-runtime").constData(), 0755), 0);
    // Reading and entering by others (0755) is enough to refuse the folder, even without write
    // permission. The answer is then an empty path, not a third place.
    ScopedEnv env("XDG_RUNTIME_DIR", QByteArray());
    EXPECT_EQ(platform::instanceSocketPath(), QString());
}

// Starts at the same moment: exactly one takes the guard, and every other one is handed to it.
TEST_F(SingleInstanceTest, OfStartsAtTheSameMomentExactlyOneRuns) {
    ASSERT_EQ(::chmod(QFile::encodeName(runtime).constData(), 0700), 0);
    // The variable is changed for the child processes alone; this process keeps its own
    // environment.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("XDG_RUNTIME_DIR", runtime);
    for (int trial = 0; trial < 3; ++trial) {
        SCOPED_TRACE(trial);
        // A socket a crashed run left behind (the file, and nobody listening) is taken over.
        if (trial == 1) {
            const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
            sockaddr_un addr{};
            addr.sun_family = AF_UNIX;
            const QByteArray path = QFile::encodeName(runtime + "/orlix-wizard.socket");
            std::memcpy(addr.sun_path, path.constData(), static_cast<std::size_t>(path.size()));
            // bind creates the file and fails if the name exists, so trial 1 also needs the first
            // trial's socket to be gone. Closing the descriptor does not remove the file.
            ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
            ::close(fd);
            ASSERT_TRUE(QFileInfo::exists(runtime + "/orlix-wizard.socket"));
        }
        std::vector<std::unique_ptr<QProcess>> starts;
        for (int i = 0; i < 6; ++i) {
            auto p = std::make_unique<QProcess>();
            p->setProcessEnvironment(env);
            p->start(QStringLiteral(ORLIX_INSTANCE_START), {QStringLiteral("10000"), QStringLiteral("5")});
            starts.push_back(std::move(p));
        }
        QStringList outputs;
        // Waiting begins only after all six are started; waiting in the loop above would run them
        // one after another and nothing would compete.
        for (auto& p : starts) {
            ASSERT_TRUE(p->waitForFinished(15000));
            outputs << QString::fromUtf8(p->readAllStandardOutput());
        }
        // The primary's pattern has no end anchor because more lines follow its first; a
        // handed-over start must print nothing else. Six starts thus split into 1 and 5.
        EXPECT_EQ(outputs.filter(QRegularExpression("^primary\n")).size(), 1) << outputs.join("|").toStdString();
        EXPECT_EQ(outputs.filter(QRegularExpression("^handed over\n$")).size(), 5) << outputs.join("|").toStdString();
        // value(0) is an empty string if no primary was found, so the count below fails as 0
        // instead of reading past the list.
        const QString primary = outputs.filter(QRegularExpression("^primary\n")).value(0);
        EXPECT_EQ(primary.count("start Ohjattu Orlix-toiminto\n"), 5) << primary.toStdString();
    }
}

TEST_F(SingleInstanceTest, TheSecondStartFindsTheFirstThroughTheSocket) {
    ASSERT_EQ(::chmod(QFile::encodeName(runtime).constData(), 0700), 0);
    ScopedEnv env("XDG_RUNTIME_DIR", QFile::encodeName(runtime));
    platform::LiveDesktop first;
    // The order matters: first must ask before second exists, and it stays alive to the end of the
    // test so that the later connections find it.
    EXPECT_FALSE(first.otherInstanceRunning());
    EXPECT_TRUE(QFileInfo::exists(runtime + "/orlix-wizard.socket"));
    platform::LiveDesktop second;
    EXPECT_TRUE(second.otherInstanceRunning());

    const int socket = platform::connectToInstance(platform::instanceSocketPath());
    ASSERT_GE(socket, 0);
    EXPECT_TRUE(platform::peerIsSameUser(socket));
    // With no valid descriptor the peer cannot be identified, and the answer must then be no.
    EXPECT_FALSE(platform::peerIsSameUser(-1));
    ::close(socket);
}

}  // namespace
