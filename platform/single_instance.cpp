#include "platform/single_instance.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSocketNotifier>
#include <QStandardPaths>
#include <QTimer>
#include <QElapsedTimer>
#include <cerrno>
#include <cstring>
#include <poll.h>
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

namespace {

bool addressOf(const QString& path, sockaddr_un* addr) {
    const QByteArray native = QFile::encodeName(path);
    *addr = sockaddr_un{};
    addr->sun_family = AF_UNIX;
    if (native.isEmpty() || native.size() >= static_cast<qsizetype>(sizeof addr->sun_path)) return false;
    std::memcpy(addr->sun_path, native.constData(), static_cast<std::size_t>(native.size()));
    return true;
}

// Waits for the socket to be ready for the events, at most until the deadline.
bool waitFor(int fd, short events, const QElapsedTimer& since, int timeoutMs) {
    for (;;) {
        const qint64 left = timeoutMs - since.elapsed();
        if (left <= 0) return false;
        pollfd p{fd, events, 0};
        const int n = ::poll(&p, 1, static_cast<int>(left));
        if (n > 0) return true;
        if (n < 0 && errno != EINTR) return false;
    }
}

}  // namespace

int connectToInstance(const QString& path) {
    sockaddr_un addr{};
    if (!addressOf(path, &addr)) return -1;
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0) return -1;
    int rc;
    do rc = ::connect(fd, reinterpret_cast<const sockaddr*>(&addr), sizeof addr);
    while (rc != 0 && errno == EINTR);
    if (rc != 0 || !peerIsSameUser(fd)) {
        ::close(fd);
        return -1;
    }
    return fd;
}

QByteArray askInstance(int fd, const QByteArray& line, int timeoutMs) {
    QElapsedTimer since;
    since.start();
    QByteArray out = line.left(kMaxInstanceLine - 1) + '\n';
    for (qsizetype sent = 0; sent < out.size();) {
        const ssize_t n = ::send(fd, out.constData() + sent, static_cast<std::size_t>(out.size() - sent), MSG_NOSIGNAL);
        if (n > 0) {
            sent += n;
        } else if (n < 0 && (errno == EAGAIN || errno == EINTR)) {
            if (!waitFor(fd, POLLOUT, since, timeoutMs)) return QByteArray();
        } else {
            return QByteArray();
        }
    }
    QByteArray in;
    while (!in.contains('\n')) {
        if (in.size() > kMaxInstanceLine || !waitFor(fd, POLLIN, since, timeoutMs)) return QByteArray();
        char buffer[512];
        const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
        if (n == 0) return QByteArray();
        if (n < 0) {
            if (errno == EAGAIN || errno == EINTR) continue;
            return QByteArray();
        }
        in.append(buffer, n);
    }
    return in.left(in.indexOf('\n'));
}

struct InstanceListener::Peer {
    int fd = -1;
    QByteArray text;
    std::unique_ptr<QSocketNotifier> notifier;
};

InstanceListener::InstanceListener(std::function<void(const QString&)> onStart) : onStart_(std::move(onStart)) {}

InstanceListener::~InstanceListener() {
    notifier_.reset();
    for (auto& [fd, peer] : peers_) {
        peer->notifier.reset();
        ::close(fd);
    }
    if (fd_ < 0) return;
    ::close(fd_);
    // The name goes with the listener, unless a later listener has taken it since.
    struct stat st {};
    if (::lstat(path_.constData(), &st) == 0 && S_ISSOCK(st.st_mode) && st.st_dev == device_ && st.st_ino == inode_)
        ::unlink(path_.constData());
}

bool InstanceListener::listen(const QString& path) {
    sockaddr_un addr{};
    if (fd_ >= 0 || !addressOf(path, &addr)) return false;
    // A socket left under the name is a dead process's (the guard is the caller's); nothing
    // else there is removed.
    struct stat st {};
    if (::lstat(addr.sun_path, &st) == 0 && S_ISSOCK(st.st_mode)) ::unlink(addr.sun_path);
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0) return false;
    if (::bind(fd, reinterpret_cast<const sockaddr*>(&addr), sizeof addr) != 0 || ::chmod(addr.sun_path, 0600) != 0 ||
        ::listen(fd, 16) != 0) {
        ::close(fd);
        return false;
    }
    fd_ = fd;
    path_ = addr.sun_path;
    if (::lstat(addr.sun_path, &st) == 0) {
        device_ = st.st_dev;
        inode_ = st.st_ino;
    }
    notifier_ = std::make_unique<QSocketNotifier>(fd_, QSocketNotifier::Read);
    QObject::connect(notifier_.get(), &QSocketNotifier::activated, notifier_.get(), [this] { accept(); });
    return true;
}

void InstanceListener::accept() {
    for (;;) {
        const int fd = ::accept4(fd_, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
        if (fd < 0) {
            if (errno == EINTR) continue;
            return;
        }
        // Only another start of the wizard by this user may ask for anything.
        if (!peerIsSameUser(fd)) {
            ::close(fd);
            continue;
        }
        auto peer = std::make_unique<Peer>();
        peer->fd = fd;
        peer->notifier = std::make_unique<QSocketNotifier>(fd, QSocketNotifier::Read);
        Peer* p = peer.get();
        QObject::connect(p->notifier.get(), &QSocketNotifier::activated, p->notifier.get(), [this, p] { read(*p); });
        peers_[fd] = std::move(peer);
    }
}

void InstanceListener::read(Peer& peer) {
    char buffer[512];
    for (;;) {
        const ssize_t n = ::recv(peer.fd, buffer, sizeof buffer, 0);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && errno == EAGAIN) return;
        if (n <= 0) {
            drop(peer.fd);
            return;
        }
        peer.text.append(buffer, n);
        if (const qsizetype end = peer.text.indexOf('\n'); end >= 0) {
            // One request: a start, with the title of the window to bring to the front.
            const QString title = QString::fromUtf8(peer.text.left(end)).trimmed();
            static const char answer[] = "started\n";
            (void)::send(peer.fd, answer, sizeof answer - 1, MSG_NOSIGNAL);
            drop(peer.fd);
            // From the event loop, not inside the socket's notice: a fresh wizard's start-up waits.
            QTimer::singleShot(0, [onStart = onStart_, title] {
                if (onStart) onStart(title);
            });
            return;
        }
        if (peer.text.size() > kMaxInstanceLine) {
            drop(peer.fd);
            return;
        }
    }
}

void InstanceListener::drop(int fd) {
    const auto it = peers_.find(fd);
    if (it == peers_.end()) return;
    // The notifier may be the one whose notice is being handled: it goes from the event loop.
    it->second->notifier->setEnabled(false);
    it->second->notifier.release()->deleteLater();
    ::close(fd);
    peers_.erase(it);
}

}  // namespace platform
