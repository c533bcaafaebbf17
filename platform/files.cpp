#include "platform/files.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QFile>
#include <dirent.h>
#include <fcntl.h>
#include <fnmatch.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <ctime>
#include <map>
#include <memory>
#include <optional>
#include <random>

namespace platform {

namespace {

QByteArray nativePath(const QString& path) { return QFile::encodeName(path); }

bool hasWildcards(const QString& name) {
    return name.contains(u'*') || name.contains(u'?');
}

// ENOTDIR counts as missing too: for "a.txt/b", where a.txt is a plain file, nothing can exist at
// that path.
bool isMissing(int error) { return error == ENOENT || error == ENOTDIR; }

// Only * and ? are wildcards here; fnmatch's brackets and escapes are taken literally.
QByteArray literalExceptWildcards(const QByteArray& pattern) {
    QByteArray out;
    out.reserve(pattern.size() * 2);
    for (const char c : pattern) {
        // A backslash before each of these makes fnmatch match it as itself: "a[1]*.txt" becomes
        // "a\[1\]*.txt", and the star still matches anything.
        if (c == '[' || c == ']' || c == '\\') out += '\\';
        out += c;
    }
    return out;
}

// Lets unique_ptr close the directory on every return from findFile. It is not called for a null
// pointer, so a failed opendir needs no extra check.
struct DirCloser {
    void operator()(DIR* dir) const { ::closedir(dir); }
};

// The folder that holds path, for walking up to an existing ancestor; path itself at the top.
QString parentFolder(QString path) {
    while (path.size() > 1 && path.endsWith(u'/')) path.chop(1);
    // Returning the path unchanged is the sign that the top is reached; maxComponentLength ends
    // its walk on it.
    if (path == QStringLiteral("/") || path == QStringLiteral(".")) return path;
    const qsizetype slash = path.lastIndexOf(u'/');
    // A bare relative name lies in the current folder: "x" gives ".", "/x" gives "/" and "a/x/"
    // gives "a".
    if (slash < 0) return QStringLiteral(".");
    if (slash == 0) return QStringLiteral("/");
    return path.left(slash);
}

}  // namespace

SearchResult findFile(const QString& path, QString* firstMatch) {
    if (firstMatch) firstMatch->clear();
    // The system calls stop at the first null character, so a path with one inside would be looked
    // up as a different, shorter path.
    if (path.isEmpty() || path.contains(QChar(u'\0'))) return SearchResult::Error;

    const qsizetype slash = path.lastIndexOf(u'/');
    const QString name = path.mid(slash + 1);

    if (!hasWildcards(name)) {
        struct stat st {};
        // stat follows symbolic links, so a link to a regular file is found and a dangling one is
        // missing.
        if (::stat(nativePath(path).constData(), &st) != 0)
            return isMissing(errno) ? SearchResult::NotFound : SearchResult::Error;
        if (!S_ISREG(st.st_mode) || name.startsWith(u'.')) return SearchResult::NotFound;
        if (firstMatch) *firstMatch = name;
        return SearchResult::Found;
    }

    // Wildcards are expanded in the last part only; the folder part is opened literally.
    const QString folder = slash < 0 ? QStringLiteral(".") : slash == 0 ? QStringLiteral("/")
                                                                        : path.left(slash);
    std::unique_ptr<DIR, DirCloser> dir(::opendir(nativePath(folder).constData()));
    if (!dir) return isMissing(errno) ? SearchResult::NotFound : SearchResult::Error;

    const QByteArray nativeName = nativePath(name);
    struct statvfs vfs {};
    // The length is that of the encoded bytes, wildcards included. When the volume cannot be
    // asked, the check is skipped and the search goes on.
    if (::fstatvfs(::dirfd(dir.get()), &vfs) == 0 && vfs.f_namemax > 0 &&
        static_cast<unsigned long>(nativeName.size()) > vfs.f_namemax)
        return SearchResult::Error;  // a name the file system could not hold: malformed search
    const QByteArray pattern = literalExceptWildcards(nativeName);

    std::optional<QByteArray> best;
    for (;;) {
        // readdir returns null both at the end and on failure; only an errno cleared beforehand
        // tells the two apart.
        errno = 0;
        const dirent* entry = ::readdir(dir.get());
        if (!entry) {
            if (errno != 0) return SearchResult::Error;
            break;
        }
        const char* entryName = entry->d_name;
        if (entryName[0] == '.') continue;  // hidden, and "." and ".."
        if (::fnmatch(pattern.constData(), entryName, 0) != 0) continue;
        // readdir gives no useful order, so the smallest name so far is kept. The comparison is by
        // bytes, which puts "B.txt" before "a.txt", and it comes before the file check to save a
        // system call on names that cannot win.
        if (best && std::strcmp(entryName, best->constData()) >= 0) continue;
        struct stat st {};
        // The entry is looked up relative to the open directory and links are followed. One that
        // has vanished since it was read is passed over, not reported as an error.
        if (::fstatat(::dirfd(dir.get()), entryName, &st, 0) != 0 || !S_ISREG(st.st_mode))
            continue;
        best = QByteArray(entryName);
    }
    if (!best) return SearchResult::NotFound;
    if (firstMatch) *firstMatch = QFile::decodeName(*best);
    return SearchResult::Found;
}

namespace {
std::map<QString, int>& volumeLimits() {
    static std::map<QString, int> limits;
    return limits;
}
}  // namespace

void setVolumeMaxName(const QString& folder, int maxName) {
    // The key is absolute and cleaned, as maxComponentLength cleans the path it compares:
    // "/a/b/../c" is kept as "/a/c". Setting the same folder again replaces its limit.
    volumeLimits()[QDir::cleanPath(QFileInfo(folder).absoluteFilePath())] = maxName;
}

void clearVolumeLimits() { volumeLimits().clear(); }

int maxComponentLength(const QString& path) {
    if (path.isEmpty() || path.contains(QChar(u'\0'))) return -1;
    if (!volumeLimits().empty()) {
        // The innermost folder set up that holds the path.
        const QString full = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
        qsizetype best = -1;
        int limit = -1;
        // The added slash keeps "/vol1" from claiming "/vol10/x". The longest folder wins: with
        // "/mnt" at 255 and "/mnt/old" at 12, "/mnt/old/a" gets 12. A path under none of them is
        // asked of the real volume below.
        for (const auto& [folder, n] : volumeLimits())
            if ((full == folder || full.startsWith(folder + u'/')) && folder.size() > best) {
                best = folder.size();
                limit = n;
            }
        if (best >= 0) return limit;
    }
    QString current = path;
    // Climbs until a folder answers: for "/data/new/x.doc" where only "/data" exists, the file and
    // "new" fail and "/data" gives the limit.
    for (;;) {
        struct statvfs vfs {};
        if (::statvfs(nativePath(current).constData(), &vfs) == 0)
            return vfs.f_namemax > static_cast<unsigned long>(INT_MAX)
                       ? INT_MAX
                       : static_cast<int>(vfs.f_namemax);
        // A name too long to exist is still a name whose folder can be asked.
        if (!isMissing(errno) && errno != ENAMETOOLONG) return -1;
        const QString parent = parentFolder(current);
        if (parent == current) return -1;
        current = parent;
    }
}

// Callers assign through the returned reference; an empty function refuses nothing. A fault stays
// set until it is replaced.
SaveFault& saveFault() {
    static SaveFault fault;
    return fault;
}

namespace {

constexpr char kTempPrefix[] = "~ORL";
constexpr char kTempSuffix[] = ".TMP";
constexpr int kTempLetters = 4;
constexpr std::size_t kTempNameLength = sizeof kTempPrefix - 1 + kTempLetters + sizeof kTempSuffix - 1;
constexpr char kTempAlphabet[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";
// A temporary is created without any permission and gets its own once it is locked; one that
// never got them is taken for stale only when it is this old (its maker died in between).
constexpr time_t kUnlockedBirthSeconds = 60;
constexpr int kMaxLinks = 40;

QString& lastError() {
    static QString text;
    return text;
}

bool failWith(int error) {
    lastError() = QString::fromLocal8Bit(std::strerror(error));
    return false;
}

bool failWith(const char* text) {
    lastError() = QString::fromLatin1(text);
    return false;
}

bool ownTemporaryName(const char* name) {
    if (std::strlen(name) != kTempNameLength || std::strncmp(name, kTempPrefix, sizeof kTempPrefix - 1) != 0 ||
        std::strcmp(name + kTempNameLength - (sizeof kTempSuffix - 1), kTempSuffix) != 0)
        return false;
    for (int i = 0; i < kTempLetters; ++i) {
        const char c = name[sizeof kTempPrefix - 1 + i];
        if (!(c >= '0' && c <= '9') && !(c >= 'A' && c <= 'Z')) return false;
    }
    return true;
}

// The temporaries of a killed save in the folder: the user's own regular files of the name,
// that no process holds locked. The file is removed only while it is locked here and still
// the one of that name, so a save that just renamed its temporary into place loses nothing.
void removeStaleTemporaries(int folder) {
    const int listing = ::dup(folder);
    if (listing < 0) return;
    std::unique_ptr<DIR, DirCloser> dir(::fdopendir(listing));
    if (!dir) {
        ::close(listing);
        return;
    }
    const time_t now = ::time(nullptr);
    while (const dirent* entry = ::readdir(dir.get())) {
        if (!ownTemporaryName(entry->d_name)) continue;
        struct stat st {};
        if (::fstatat(folder, entry->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(st.st_mode) ||
            st.st_uid != ::geteuid())
            continue;
        if ((st.st_mode & 07777) == 0 && now - st.st_mtime < kUnlockedBirthSeconds) continue;
        const int fd = ::openat(folder, entry->d_name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
        if (fd < 0) continue;
        struct stat held {}, named {};
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0 && ::fstat(fd, &held) == 0 &&
            ::fstatat(folder, entry->d_name, &named, AT_SYMLINK_NOFOLLOW) == 0 && held.st_dev == named.st_dev &&
            held.st_ino == named.st_ino)
            ::unlinkat(folder, entry->d_name, 0);
        ::close(fd);
    }
}

// The file a save replaces: the target with its symbolic links followed, as far as they go.
QString finalTarget(const QString& path) {
    QFileInfo info(path);
    for (int n = 0; n < kMaxLinks && info.isSymLink(); ++n) info.setFile(info.symLinkTarget());
    return info.isSymLink() ? QString() : info.filePath();
}

// One save: the target checked, the temporary beside it made and locked, written, and renamed
// into place; anything left undone removes the temporary.
class Save {
public:
    ~Save() {
        if (fd_ >= 0) {
            if (!committed_) ::unlinkat(folder_, name_.constData(), 0);
            ::close(fd_);
        }
        if (folder_ >= 0) ::close(folder_);
    }

    bool open(const QString& path) {
        lastError().clear();
        if (path.isEmpty() || path.contains(QChar(u'\0'))) return failWith(ENOENT);
        const QString target = finalTarget(path);
        if (target.isEmpty()) return failWith(ELOOP);
        const QFileInfo info(target);
        folderPath_ = QFile::encodeName(info.absolutePath());
        targetName_ = QFile::encodeName(info.fileName());
        if (targetName_.isEmpty()) return failWith(EISDIR);
        folder_ = ::open(folderPath_.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (folder_ < 0) return failWith(errno);
        if (::fstatat(folder_, targetName_.constData(), &old_, AT_SYMLINK_NOFOLLOW) == 0) {
            exists_ = true;
            if (S_ISDIR(old_.st_mode)) return failWith(EISDIR);
            if (!S_ISREG(old_.st_mode)) return failWith("Not a regular file");
            if (::faccessat(folder_, targetName_.constData(), W_OK, AT_EACCESS) != 0) return failWith(errno);
        } else if (errno != ENOENT) {
            return failWith(errno);
        }
        removeStaleTemporaries(folder_);
        std::random_device random;
        for (int attempt = 0; attempt < 100 && fd_ < 0; ++attempt) {
            name_ = kTempPrefix;
            for (int i = 0; i < kTempLetters; ++i) name_ += kTempAlphabet[random() % (sizeof kTempAlphabet - 1)];
            name_ += kTempSuffix;
            fd_ = ::openat(folder_, name_.constData(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0);
            if (fd_ < 0 && errno != EEXIST) return failWith(errno);
        }
        if (fd_ < 0) return failWith(EEXIST);
        if (::flock(fd_, LOCK_EX) != 0 || ::fchmod(fd_, 0600) != 0) return failWith(errno);
        return true;
    }

    QString temporaryPath() const { return QFile::decodeName(folderPath_ + '/' + name_); }

    bool write(const QByteArray& bytes) {
        constexpr qint64 kChunk = 4096;
        const SaveFault& fault = saveFault();
        for (qint64 at = 0; at < bytes.size();) {
            const qint64 n = std::min(kChunk, bytes.size() - at);
            if (fault && !fault(SaveStep::Write, at)) return failWith(ENOSPC);
            const ssize_t done = ::write(fd_, bytes.constData() + at, static_cast<std::size_t>(n));
            if (done < 0 && errno == EINTR) continue;
            if (done <= 0) return failWith(done < 0 ? errno : ENOSPC);
            at += done;
        }
        return true;
    }

    // The temporary synced with the target's permissions (a new file's: 0666 less the umask),
    // and renamed into its place.
    bool commit() {
        struct stat now {};
        if (::fstat(fd_, &now) != 0) return failWith(errno);
        const SaveFault& fault = saveFault();
        if (fault && !fault(SaveStep::Commit, now.st_size)) return failWith(ENOSPC);
        mode_t mode;
        if (exists_) {
            mode = old_.st_mode & 07777;
            // Another owner's file stays theirs where the system lets it be given (as root);
            // elsewhere the saved file is the user's own, as a save by any editor leaves it.
            if (old_.st_uid != now.st_uid || old_.st_gid != now.st_gid) {
                const bool given = ::fchown(fd_, old_.st_uid, old_.st_gid) == 0;
                (void)given;
            }
        } else {
            mode = ::umask(0);
            ::umask(mode);
            mode = 0666 & ~mode;
        }
        if (::fchmod(fd_, mode) != 0 || ::fsync(fd_) != 0) return failWith(errno);
        if (::renameat(folder_, name_.constData(), folder_, targetName_.constData()) != 0) return failWith(errno);
        committed_ = true;
        ::fsync(folder_);
        return true;
    }

private:
    int folder_ = -1;
    int fd_ = -1;
    QByteArray folderPath_, targetName_, name_;
    struct stat old_ {};
    bool exists_ = false;
    bool committed_ = false;
};

}  // namespace

bool isSaveTemporaryName(const QString& fileName) { return ownTemporaryName(QFile::encodeName(fileName).constData()); }

QString lastSaveError() { return lastError(); }

bool saveWholeFile(const QString& path, const QByteArray& bytes) {
    Save save;
    return save.open(path) && save.write(bytes) && save.commit();
}

bool saveThroughTemporary(const QString& path, const std::function<bool(const QString& temporary)>& write) {
    Save save;
    if (!save.open(path)) return false;
    if (!write(save.temporaryPath())) return failWith("The file could not be written whole");
    return save.commit();
}

namespace {

FileStamp stampOf(const struct stat& st) {
    FileStamp s;
    s.device = st.st_dev;
    s.inode = st.st_ino;
    s.size = st.st_size;
    s.modifiedNs = static_cast<long long>(st.st_mtim.tv_sec) * 1000000000LL + st.st_mtim.tv_nsec;
    s.changedNs = static_cast<long long>(st.st_ctim.tv_sec) * 1000000000LL + st.st_ctim.tv_nsec;
    return s;
}

// Longer than the coarsest time stamps of a file system the program writes to (two seconds).
constexpr long long kSettledNs = 3000000000LL;

}  // namespace

std::optional<FileStamp> FileStamp::of(const QString& file) {
    struct stat st {};
    if (::stat(QFile::encodeName(file).constData(), &st) != 0) return std::nullopt;
    return stampOf(st);
}

QByteArray readRegularFile(const QString& file, qint64 maxBytes, ReadError* error, FileStamp* stamp) {
    const auto fail = [error](ReadError e) {
        if (error) *error = e;
        return QByteArray();
    };
    if (error) *error = ReadError::None;
    const QByteArray native = QFile::encodeName(file);
    if (file.isEmpty() || native.contains('\0')) return fail(ReadError::Missing);
    // Non-blocking, so that a FIFO with no writer or a device cannot hold the caller.
    const int fd = ::open(native.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) return fail(errno == ENOENT || errno == ENOTDIR ? ReadError::Missing : ReadError::Unreadable);
    struct Closer {
        int fd;
        ~Closer() { ::close(fd); }
    } closer{fd};
    struct stat st {};
    if (::fstat(fd, &st) != 0) return fail(ReadError::Unreadable);
    if (!S_ISREG(st.st_mode)) return fail(ReadError::NotRegular);
    if (st.st_size > maxBytes) return fail(ReadError::TooBig);
    struct timespec now {};
    ::clock_gettime(CLOCK_REALTIME, &now);
    const long long readAtNs = static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec;
    QByteArray bytes;
    bytes.reserve(static_cast<qsizetype>(st.st_size));
    char buffer[65536];
    for (;;) {
        const ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) return fail(ReadError::Unreadable);
        if (got == 0) break;
        if (bytes.size() + got > maxBytes) return fail(ReadError::TooBig);  // grew while being read
        bytes.append(buffer, got);
    }
    if (stamp) {
        *stamp = stampOf(st);
        struct stat after {};
        stamp->settled = ::fstat(fd, &after) == 0 && stampOf(after).sameFile(*stamp) &&
                         std::max(stamp->modifiedNs, stamp->changedNs) <= readAtNs - kSettledNs;
    }
    return bytes;
}

QString tempFolder() {
    // No usable temporary folder is "", never the root folder.
    QString folder = QDir::tempPath();
    if (folder.isEmpty() || !QFileInfo(folder).isDir()) return QString();
    if (!folder.endsWith(u'/')) folder += u'/';
    return folder;
}

QString tempFileName(const QString& folder, const QString& prefix, unsigned unique) {
    // An empty folder stands for the current one, not for "/".
    QString base = folder;
    if (!base.isEmpty() && !base.endsWith(u'/')) base += u'/';
    // For folder "/tmp", prefix "wizard" and unique 0x1002A the result is "/tmp/wiz2A.TMP": three
    // letters of the prefix and the low 16 bits of the number.
    base += prefix.left(3);
    const auto nameFor = [&base](unsigned n) {
        return base + QString::number(n, 16).toUpper() + QStringLiteral(".TMP");
    };

    constexpr unsigned kNumbers = 0x10000;
    if (unique != 0) {
        const unsigned n = unique % kNumbers;
        // A multiple of 0x10000 leaves 0, the value that asks for a free number, so 1 is used
        // instead.
        return nameFor(n == 0 ? 1 : n);
    }

    // Mixing the process id into the clock makes it less likely that two processes starting
    // together try the same numbers.
    unsigned n = static_cast<unsigned>(QDateTime::currentMSecsSinceEpoch() ^
                                       (static_cast<qint64>(::getpid()) << 7)) %
                 kNumbers;
    // Every number but 0 once, starting anywhere.
    for (unsigned tries = 0; tries < kNumbers - 1; ++tries, n = (n + 1) % kNumbers) {
        if (n == 0) n = 1;
        const QString name = nameFor(n);
        // O_EXCL makes the test and the creation one step, so two processes cannot both take a
        // name. The empty file stays behind to hold it, open to its owner only.
        const int fd = ::open(nativePath(name).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC,
                              0600);
        if (fd >= 0) {
            ::close(fd);
            return name;
        }
        if (errno != EEXIST) return QString();  // a missing or unwritable folder
    }
    return QString();
}

}  // namespace platform
