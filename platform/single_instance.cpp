#include "platform/single_instance.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <cerrno>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace platform {

namespace {

// A real folder (not a link) owned by this user that no one else may enter.
bool isPrivateFolder(const QString& path) {
    struct stat st {};
    if (path.isEmpty() || ::lstat(QFile::encodeName(path).constData(), &st) != 0) return false;
    return S_ISDIR(st.st_mode) && st.st_uid == ::getuid() && (st.st_mode & 077) == 0;
}

// The folder, made with no rights for others when it is missing; "" when it is not private.
QString makePrivateFolder(const QString& path) {
    if (path.isEmpty()) return QString();
    const QByteArray native = QFile::encodeName(path);
    if (::mkdir(native.constData(), 0700) != 0 && errno != EEXIST) {
        if (errno != ENOENT || !QDir().mkpath(QFileInfo(path).absolutePath()) ||
            ::mkdir(native.constData(), 0700) != 0)
            return QString();
    }
    return isPrivateFolder(path) ? path : QString();
}

}  // namespace

QString privateRuntimeFolder() {
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (QDir::isAbsolutePath(runtime) && isPrivateFolder(runtime)) return QDir::cleanPath(runtime);
    const QString cache = QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation);
    if (cache.isEmpty()) return QString();
    return makePrivateFolder(QDir::cleanPath(cache + QStringLiteral("/orlix-wizard-runtime")));
}

QString instanceSocketPath() {
    const QString folder = privateRuntimeFolder();
    if (folder.isEmpty()) return QString();
    const QString path = folder + QStringLiteral("/orlix-wizard.socket");
    // A longer path does not fit a local socket's address.
    if (QFile::encodeName(path).size() >= static_cast<qsizetype>(sizeof(sockaddr_un::sun_path)))
        return QString();
    return path;
}

bool peerIsSameUser(qintptr socketDescriptor) {
    ucred peer{};
    socklen_t size = sizeof peer;
    if (socketDescriptor < 0 ||
        ::getsockopt(static_cast<int>(socketDescriptor), SOL_SOCKET, SO_PEERCRED, &peer, &size) != 0)
        return false;
    return peer.uid == ::getuid();
}

}  // namespace platform
