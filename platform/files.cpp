/*
 * Answers questions about paths through POSIX calls and writes files through Qt, folding each
 * outcome into a return value. Name searches and volume queries share the same path encoding and
 * the same test for a missing path, so that "not there" is told apart from "could not be asked".
 * Two pieces of process-wide state change the results: the volume limits, looked up before the
 * real file system, and the save fault, consulted during a save. Neither is locked.
 */
#include "platform/files.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QFile>
#include <QSaveFile>
#include <dirent.h>
#include <fcntl.h>
#include <fnmatch.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <map>
#include <memory>
#include <optional>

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

bool saveWholeFile(const QString& path, const QByteArray& bytes) {
    QSaveFile out(path);
    if (!out.open(QIODevice::WriteOnly)) return false;
    // Writing in pieces gives the fault several offsets to refuse: 10000 bytes go out at 0, 4096
    // and 8192, the last piece being 1808 bytes. Empty content skips the loop and is still
    // committed as an empty file.
    constexpr qint64 kChunk = 4096;
    const qint64 size = bytes.size();
    const SaveFault& fault = saveFault();
    for (qint64 at = 0; at < size; at += kChunk) {
        const qint64 n = std::min(kChunk, size - at);
        // The fault is asked first, so a refused piece never reaches the file. A short write
        // counts as a failure.
        if ((fault && !fault(SaveStep::Write, at)) || out.write(bytes.constData() + at, n) != n) {
            out.cancelWriting();
            return false;
        }
    }
    // The buffer's flush is checked here: a commit after a failed flush can still report
    // success and rename a short file into place.
    if ((fault && !fault(SaveStep::Commit, size)) || !out.flush() || out.error() != QFileDevice::NoError) {
        out.cancelWriting();
        return false;
    }
    return out.commit();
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
