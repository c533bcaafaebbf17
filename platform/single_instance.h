#pragma once
// Where the running wizard listens for a second start: a socket in a folder that only this
// user can reach, so that no other user can take the name first or answer in its place.
#include <QByteArray>
#include <QString>
#include <functional>
#include <map>
#include <memory>

class QSocketNotifier;

namespace platform {

// The user's runtime folder (XDG_RUNTIME_DIR) when it is a folder of this user's that no one
// else may enter; otherwise a folder of that kind made under the user's cache folder. "" when
// neither can be had.
QString privateRuntimeFolder();

// The instance socket's full path in that folder; "" when there is no private folder.
QString instanceSocketPath();

// Whether the process at the other end of a connected local socket runs as this user.
bool peerIsSameUser(qintptr socketDescriptor);

// A socket connected to the one a process of this user listens on at the path, or -1 when
// none does.
int connectToInstance(const QString& path);

// Sends one line to a connected socket and waits for one back, at most timeoutMs in all; ""
// when none came. A line is at most kMaxInstanceLine bytes.
inline constexpr int kMaxInstanceLine = 4096;
QByteArray askInstance(int socket, const QByteArray& line, int timeoutMs);

// The running instance's side: listens at the path and hands each start that a process of
// this user sends (one line, its title) to onStart, from the event loop; every start is
// answered "started".
class InstanceListener {
public:
    explicit InstanceListener(std::function<void(const QString& title)> onStart);
    ~InstanceListener();
    InstanceListener(const InstanceListener&) = delete;
    InstanceListener& operator=(const InstanceListener&) = delete;

    // Takes the name (a socket left under it is removed: call only while holding the guard).
    bool listen(const QString& path);

private:
    struct Peer;
    void accept();
    void read(Peer& peer);
    void drop(int fd);
    std::function<void(const QString&)> onStart_;
    int fd_ = -1;
    QByteArray path_;                                   // removed at the end while it is still ours
    unsigned long long device_ = 0, inode_ = 0;
    std::unique_ptr<QSocketNotifier> notifier_;
    std::map<int, std::unique_ptr<Peer>> peers_;
};

}  // namespace platform
