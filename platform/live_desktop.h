#pragma once
// The desktop of a person at the machine: real windows, the registry file under the user's
// configuration folder, the machine's printers and fonts, and the instance socket in a private folder.
#include <QObject>
#include <map>
#include <memory>

#include "platform/desktop.h"

class QTimer;

namespace platform {

class InstanceListener;

// The registry file of the user (also written by the set-up tool).
QString liveRegistryPath();

// The text of a message box with room to break its long runs (paths, names) where the box
// would otherwise cut them; it reads and shows as the text.
QString wrappableText(const QString& text);

class LiveDesktop : public Desktop {
public:
    LiveDesktop();
    ~LiveDesktop() override;

    bool isScripted() const override { return false; }

    qint64 now() const override;
    int startTimer(int intervalMs, std::function<void()> onTick) override;
    void stopTimer(int id) override;

    bool printerInstalled() const override;
    QStringList fontFamilies() const override;
    std::vector<FontFamilyInfo> enumerateFonts() const override;
    int printerFontCount() const override;

    // The word processor runs in this process: its window is there as soon as it is made.
    int programStartDelay() const override { return 0; }

    bool otherInstanceRunning() override;
    bool bringOtherInstanceToFront(const QString& title) override;

protected:
    int askMessage(const QString& text, int style, const QString& title) override;
    std::optional<OpenDataChoice> askOpenData(const QString& folder, HWND owner) override;
    QString askSaveAs(const SaveAsRequest& request) override;
    void applyPointer(Pointer p) override;
    void processEvents(bool waiting) override;

private:
    // The single-instance guard: a lock on a file beside the socket, held while this process
    // lives. Whoever holds it listens for later starts.
    enum class Guard { Unknown, Ours, Others, None };
    Guard takeGuard(const QString& lockFile);
    void listen(const QString& name);
    std::map<int, QTimer*> timers_;
    int nextTimer_ = 1;
    std::unique_ptr<InstanceListener> listener_;
    Guard guard_ = Guard::Unknown;
    int guardFile_ = -1;  // the lock file, open while this process holds the guard
    bool overrideCursor_ = false;
};

}  // namespace platform
