#pragma once
// The window manager: every window the program sees is registered here. It owns handles,
// classes, titles, the z-order of top-level windows, enabled state and the foreground.
#include <QObject>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <functional>
#include <map>
#include <memory>
#include <vector>

#include "platform/types.h"

namespace platform {

class WindowManager : public QObject {
    Q_OBJECT
public:
    struct Window {
        HWND handle = 0;
        QString className;
        QString title;
        HWND parent = 0;          // 0 for a top-level window
        HWND owner = 0;           // owned top-level windows stay above their owner
        bool ownWindow = false;   // one of the program's own windows (forms, frmMain)
        bool enabled = true;
        bool visible = false;
        bool iconic = false;
        bool parked = false;      // placed below the screen: shown to the program, not on the screen
        QPointer<QWidget> widget; // may be null: a window with no Qt widget
        QPoint clientOffset;      // where its client area lay in its frame when last on the screen
    };

    // Called with (previous, next) whenever the foreground window changes.
    using ForegroundListener = std::function<void(HWND, HWND)>;
    // Called with (window, enabled) whenever a window is enabled or disabled.
    using EnableListener = std::function<void(HWND, bool)>;

    WindowManager();
    ~WindowManager() override;

    HWND create(const QString& className, const QString& title, QWidget* widget = nullptr,
                HWND parent = 0, bool ownWindow = false, HWND owner = 0);
    void destroy(HWND h);
    bool isWindow(HWND h) const;

    QString className(HWND h) const;
    QString title(HWND h) const;
    void setTitle(HWND h, const QString& title);

    bool isEnabled(HWND h) const;
    // A disabled window takes no input from the mouse or the keyboard and looks as it did, as
    // in Windows: nothing in it is greyed or painted again. Returns whether it was disabled.
    bool enable(HWND h, bool enabled);
    bool isVisible(HWND h) const;
    bool isIconic(HWND h) const;
    bool showWindow(HWND h, int cmd);
    void setVisible(HWND h, bool visible);  // the widget shows or hides itself
    // A window placed wholly below the screen is parked: the program still finds it visible, in
    // its place and state, but the screen shows none of it and it takes no click (window
    // managers would keep its title bar in view at the bottom edge, to be clicked).
    void setParked(HWND h, bool parked);

    bool isChild(HWND parent, HWND child) const;
    HWND findWindow(const QString* className, const QString* title) const;
    HWND getWindow(HWND h, int cmd) const;
    HWND firstTopLevel() const;
    std::vector<HWND> topLevels() const;  // front to back

    HWND foreground() const { return foreground_; }
    bool setForeground(HWND h);
    // Places h directly behind `after` (0: at the front).
    void placeBehind(HWND h, HWND after);

    HWND handleOf(const QWidget* w) const;
    QWidget* widgetOf(HWND h) const;

    int addForegroundListener(ForegroundListener listener);
    void removeForegroundListener(int id);
    int addEnableListener(EnableListener listener);
    void removeEnableListener(int id);

    // Live desktops follow the user's clicks on Qt windows; scripted ones change the
    // foreground only through the program and the script.
    void setFollowQtActivation(bool follow);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    const Window* find(HWND h) const;
    Window* find(HWND h);
    HWND topLevelOf(HWND h) const;
    // The registered window an object (a widget, its popup menus, their actions) belongs to.
    HWND managedWindowOf(const QObject* o) const;
    bool blocksInput(QObject* receiver, const QEvent* event) const;
    // The input filter is there while some window is disabled, and only then.
    void updateInputBlocker();
    void toFront(HWND h);
    void changeForeground(HWND h);
    // The widget shows what the program made of the window: visible and not parked.
    void showWidget(Window& w);

    std::map<HWND, Window> windows_;
    std::vector<HWND> zOrder_;  // top-level windows, front first
    HWND next_ = 0x100;
    HWND foreground_ = 0;
    bool followQt_ = false;
    std::map<int, ForegroundListener> listeners_;
    std::map<int, EnableListener> enableListeners_;
    int nextListener_ = 1;
    // Filters the application's input while some window is disabled.
    std::unique_ptr<QObject> inputBlocker_;
};

}  // namespace platform
