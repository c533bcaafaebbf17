/*
 * Keeps a Win32-like record of windows keyed by handle, with or without a Qt widget behind them,
 * and answers the program's queries from that record rather than from Qt. Top-level windows also
 * stand in zOrder_, front first, and a change of foreground_ goes through changeForeground, which
 * tells the listeners. Two filters on the application act on Qt's events: one drops input for
 * disabled windows, the other takes Qt's window activations into the record. Both need a
 * QApplication; without one the record works alone.
 */
#include "platform/windows.h"

#include <QApplication>
#include <QEvent>
#include <algorithm>
#include <utility>

namespace platform {

namespace {
// Drops the input meant for disabled windows before Qt delivers it.
class InputBlocker : public QObject {
public:
    explicit InputBlocker(std::function<bool(QObject*, QEvent*)> blocks) : blocks_(std::move(blocks)) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (!blocks_(watched, event)) return false;
        // A close request that is dropped is refused, not taken as accepted.
        if (event->type() == QEvent::Close) event->ignore();
        // True ends the delivery: the receiver never sees the event.
        return true;
    }

private:
    // Bound to blocksInput of the manager that owns this filter, so the filter must not outlive
    // that manager.
    std::function<bool(QObject*, QEvent*)> blocks_;
};

// Events not listed, such as painting, timers and focus changes, still reach a disabled window, so
// it goes on drawing as before. Close is left to blocksInput.
bool IsInput(QEvent::Type t) {
    switch (t) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::NonClientAreaMouseButtonPress:
    case QEvent::NonClientAreaMouseButtonRelease:
    case QEvent::NonClientAreaMouseButtonDblClick:
    case QEvent::NonClientAreaMouseMove:
    case QEvent::Wheel:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::ShortcutOverride:
    case QEvent::Shortcut:
    case QEvent::ContextMenu:
    case QEvent::InputMethod:
    case QEvent::HoverEnter:
    case QEvent::HoverMove:
    case QEvent::HoverLeave:
    case QEvent::Enter:
    case QEvent::TabletPress:
    case QEvent::TabletMove:
    case QEvent::TabletRelease:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::DragEnter:
    case QEvent::DragMove:
    case QEvent::Drop:
        return true;
    default:
        return false;
    }
}
}  // namespace

WindowManager::WindowManager() = default;
// qApp is null once the application object is gone, so a manager that outlives it skips the
// removal.
WindowManager::~WindowManager() {
    if (followQt_ && qApp) qApp->removeEventFilter(this);
    if (inputBlocker_ && qApp) qApp->removeEventFilter(inputBlocker_.get());
}

// Handles count up from 0x100 and are not reused, so 0 can mean "no window". A new top-level
// window goes to the back of the order and does not become the foreground; toFront or
// setForeground must follow for that.
HWND WindowManager::create(const QString& className, const QString& title, QWidget* widget,
                           HWND parent, bool ownWindow, HWND owner) {
    HWND h = next_++;
    Window w;
    w.handle = h;
    w.className = className;
    w.title = title;
    w.parent = parent;
    w.ownWindow = ownWindow;
    // An unknown owner is recorded as 0, which toFront reads as "not owned".
    w.owner = find(owner) ? owner : 0;
    w.widget = widget;
    if (widget) {
        w.visible = widget->isVisible();
        w.enabled = widget->isEnabled();
    }
    windows_[h] = w;
    if (parent == 0) zOrder_.push_back(h);
    return h;
}

void WindowManager::destroy(HWND h) {
    if (!find(h)) return;
    // The children are collected first because each recursive call erases from windows_, which
    // would break a loop still running over it.
    std::vector<HWND> children;
    for (const auto& [ch, w] : windows_)
        if (w.parent == h) children.push_back(ch);
    for (HWND c : children) destroy(c);
    windows_.erase(h);
    // Comes after the erase: if this was the last disabled window, the input filter goes with it.
    updateInputBlocker();
    // The handle must leave zOrder_ before the search below, which dereferences find(t) without a
    // null test.
    zOrder_.erase(std::remove(zOrder_.begin(), zOrder_.end(), h), zOrder_.end());
    if (foreground_ == h) {
        // The system hands the foreground to the next visible top-level window.
        HWND next = 0;
        for (HWND t : zOrder_)
            if (find(t)->visible) {
                next = t;
                break;
            }
        changeForeground(next);
    }
}

bool WindowManager::isWindow(HWND h) const { return find(h) != nullptr; }

const WindowManager::Window* WindowManager::find(HWND h) const {
    auto it = windows_.find(h);
    return it == windows_.end() ? nullptr : &it->second;
}
WindowManager::Window* WindowManager::find(HWND h) {
    auto it = windows_.find(h);
    return it == windows_.end() ? nullptr : &it->second;
}

QString WindowManager::className(HWND h) const {
    const Window* w = find(h);
    return w ? w->className : QString();
}
QString WindowManager::title(HWND h) const {
    const Window* w = find(h);
    return w ? w->title : QString();
}
void WindowManager::setTitle(HWND h, const QString& title) {
    Window* w = find(h);
    if (!w) return;
    w->title = title;
    // A widget embedded in another has no title bar, so for it the title stays in the record
    // alone.
    if (w->widget && w->widget->isWindow()) w->widget->setWindowTitle(title);
}

bool WindowManager::isEnabled(HWND h) const {
    const Window* w = find(h);
    return w && w->enabled;
}
bool WindowManager::enable(HWND h, bool enabled) {
    Window* w = find(h);
    if (!w) return false;
    bool wasDisabled = !w->enabled;
    w->enabled = enabled;
    updateInputBlocker();
    // True just when the state changed: wasDisabled true with enabled true is a window switched
    // on, false with false one switched off. Enabling an enabled window gives false == true, and
    // no listener is called.
    if (wasDisabled == enabled) {
        // Iterates over a copy so that a listener may add or remove listeners; one removed during
        // the round is still called in it.
        auto listeners = enableListeners_;
        for (auto& [id, l] : listeners) l(h, enabled);
    }
    return wasDisabled;
}

// Must run after a change to an enabled flag or to the set of windows. Without qApp nothing is
// installed, and the next call tries again.
void WindowManager::updateInputBlocker() {
    const bool anyDisabled = std::any_of(windows_.begin(), windows_.end(), [](const auto& e) { return !e.second.enabled; });
    if (anyDisabled && !inputBlocker_ && qApp) {
        inputBlocker_ = std::make_unique<InputBlocker>([this](QObject* o, QEvent* e) { return blocksInput(o, e); });
        qApp->installEventFilter(inputBlocker_.get());
    } else if (!anyDisabled && inputBlocker_) {
        if (qApp) qApp->removeEventFilter(inputBlocker_.get());
        inputBlocker_.reset();
    }
}

// Climbs from the receiver to the nearest registered widget. Objects that are not widgets, such as
// an action receiving a shortcut, are passed through to their parents. An unregistered dialog ends
// the climb with 0, so its input is not blocked by a disabled window it was opened from.
HWND WindowManager::managedWindowOf(const QObject* o) const {
    for (; o; o = o->parent()) {
        if (!o->isWidgetType()) continue;
        const auto* w = static_cast<const QWidget*>(o);
        if (HWND h = handleOf(w)) return h;
        // A popup menu or tip belongs to the window that opened it; a dialog is a window of its own.
        if (w->isWindow() && w->windowType() != Qt::Popup && w->windowType() != Qt::ToolTip) return 0;
    }
    return 0;
}

bool WindowManager::blocksInput(QObject* receiver, const QEvent* event) const {
    // A close request (its close box, Alt+F4) is the user's input too.
    if (!IsInput(event->type()) && event->type() != QEvent::Close) return false;
    // The flag of the top-level window decides; a child's own flag is not consulted. Handle 0
    // finds no record, so input to unmanaged objects passes.
    const Window* w = find(topLevelOf(managedWindowOf(receiver)));
    return w && !w->enabled;
}
bool WindowManager::isVisible(HWND h) const {
    const Window* w = find(h);
    return w && w->visible;
}
bool WindowManager::isIconic(HWND h) const {
    const Window* w = find(h);
    return w && w->iconic;
}

// Returns whether the window was visible before the call, as ShowWindow does. For a parked window
// just the flags change, and the widget stays off the screen.
bool WindowManager::showWindow(HWND h, int cmd) {
    Window* w = find(h);
    if (!w) return false;
    bool wasVisible = w->visible;
    switch (cmd) {
    case SW_HIDE:
        setVisible(h, false);
        break;
    case SW_MINIMIZE:
    case SW_SHOWMINIMIZED:
        w->iconic = true;
        w->visible = true;
        if (w->widget && !w->parked) w->widget->showMinimized();
        break;
    case SW_RESTORE:
    case SW_SHOWNORMAL:
        w->iconic = false;
        w->visible = true;
        if (w->widget && !w->parked) w->widget->showNormal();
        break;
    // SW_SHOW and unlisted commands make the window visible and leave its iconic flag as it was.
    default:
        setVisible(h, true);
        break;
    }
    return wasVisible;
}

void WindowManager::showWidget(Window& w) {
    const bool shown = w.visible && !w.parked;
    QWidget* widget = w.widget;
    // Leaving early also protects clientOffset: measuring a widget that is already hidden would
    // overwrite the stored offset with zero.
    if (!widget || widget->isVisible() == shown) return;
    if (widget->isWindow()) {
        // A window's place is its frame's. Qt forgets the frame of a window while it is off the
        // screen and places it again by its client area, which would put the client where the
        // frame was: it is moved by the frame it had.
        if (!shown)
            w.clientOffset = widget->geometry().topLeft() - widget->frameGeometry().topLeft();
        else if (widget->geometry().topLeft() == widget->frameGeometry().topLeft())
            widget->move(widget->pos() + std::exchange(w.clientOffset, QPoint()));
    }
    widget->setVisible(shown);
}

// The visible flag is untouched, so a parked window can keep or receive the foreground, unlike one
// hidden by setVisible.
void WindowManager::setParked(HWND h, bool parked) {
    Window* w = find(h);
    if (!w || w->parked == parked) return;
    w->parked = parked;
    showWidget(*w);
}

void WindowManager::setVisible(HWND h, bool visible) {
    Window* w = find(h);
    if (!w) return;
    w->visible = visible;
    showWidget(*w);
    // Hiding the foreground window passes the foreground to the frontmost window still visible, or
    // to 0 when there is none. The z-order stays as it is.
    if (!visible && foreground_ == h) {
        HWND next = 0;
        for (HWND t : zOrder_)
            if (t != h && find(t)->visible) {
                next = t;
                break;
            }
        changeForeground(next);
    }
}

// Follows parent links, not owners: an owned dialog is its own top level, so it still takes input
// while its owner is disabled. Gives 0 for an unknown handle or a broken parent chain.
HWND WindowManager::topLevelOf(HWND h) const {
    const Window* w = find(h);
    while (w && w->parent) w = find(w->parent);
    return w ? w->handle : 0;
}

// True at any depth below parent; a window is not its own child.
bool WindowManager::isChild(HWND parent, HWND child) const {
    const Window* w = find(child);
    while (w && w->parent) {
        if (w->parent == parent) return true;
        w = find(w->parent);
    }
    return false;
}

// A null pointer matches anything, while an empty string matches only an empty value. Searches
// top-level windows from the front, hidden ones included; class names ignore case, titles must
// match exactly.
HWND WindowManager::findWindow(const QString* className, const QString* title) const {
    for (HWND h : zOrder_) {
        const Window* w = find(h);
        if (className && w->className.compare(*className, Qt::CaseInsensitive) != 0) continue;
        if (title && w->title != *title) continue;
        return h;
    }
    return 0;
}

HWND WindowManager::getWindow(HWND h, int cmd) const {
    const Window* w = find(h);
    if (!w) return 0;
    // Top-level siblings come in z-order. Child siblings come in handle order, which is creation
    // order: with children 0x101 and 0x103, the one after 0x101 is 0x103, and after that 0.
    auto siblings = [&]() {
        std::vector<HWND> s;
        if (w->parent == 0) return zOrder_;
        for (const auto& [ch, cw] : windows_)
            if (cw.parent == w->parent) s.push_back(ch);
        return s;
    }();
    auto it = std::find(siblings.begin(), siblings.end(), h);
    switch (cmd) {
    case GW_HWNDFIRST:
        return siblings.empty() ? 0 : siblings.front();
    case GW_HWNDLAST:
        return siblings.empty() ? 0 : siblings.back();
    case GW_HWNDNEXT:
        return (it == siblings.end() || it + 1 == siblings.end()) ? 0 : *(it + 1);
    case GW_HWNDPREV:
        return (it == siblings.end() || it == siblings.begin()) ? 0 : *(it - 1);
    case GW_OWNER:
        return 0;
    case GW_CHILD:
        for (const auto& [ch, cw] : windows_)
            if (cw.parent == h) return ch;
        return 0;
    }
    return 0;
}

HWND WindowManager::firstTopLevel() const { return zOrder_.empty() ? 0 : zOrder_.front(); }
std::vector<HWND> WindowManager::topLevels() const { return zOrder_; }

void WindowManager::toFront(HWND h) {
    if (std::find(zOrder_.begin(), zOrder_.end(), h) == zOrder_.end()) return;
    // A window comes forward with its owner and the owner's other windows: h first, the
    // others in their order, the owner last. Owned windows stay above their owner, also
    // when the owner itself is brought forward.
    const Window* w = find(h);
    // Example: A owns B and C, and the order is X, B, C, A. Bringing C forward gives C, B, A, X;
    // bringing A forward gives B, C, A, X. A window without an owner heads its own group.
    HWND owner = w->owner ? w->owner : h;
    std::vector<HWND> group;
    if (owner != h) group.push_back(h);
    for (HWND t : zOrder_)
        if (t != h && t != owner && find(t)->owner == owner) group.push_back(t);
    group.push_back(owner);
    std::erase_if(zOrder_, [&](HWND t) { return std::find(group.begin(), group.end(), t) != group.end(); });
    zOrder_.insert(zOrder_.begin(), group.begin(), group.end());
}

// Moves this one window, without its owner group, and leaves the foreground alone.
void WindowManager::placeBehind(HWND h, HWND after) {
    h = topLevelOf(h);
    auto it = std::find(zOrder_.begin(), zOrder_.end(), h);
    if (it == zOrder_.end()) return;
    zOrder_.erase(it);
    // Searched after the erase, which invalidates earlier iterators. An `after` that is 0, a
    // child, or h itself is not found, and h goes to the front.
    auto pos = std::find(zOrder_.begin(), zOrder_.end(), after);
    zOrder_.insert(pos == zOrder_.end() ? zOrder_.begin() : pos + 1, h);
}

// A child's handle brings its top-level window forward. Hidden and disabled windows are accepted
// too; false means that no window was found.
bool WindowManager::setForeground(HWND h) {
    h = topLevelOf(h);
    Window* w = find(h);
    if (!w) return false;
    toFront(h);
    // The live desktop's window system follows; the scripted one keeps the order here alone.
    if (w->widget && followQt_) {
        w->widget->raise();
        w->widget->activateWindow();
    }
    // If Qt's activation has already come back through eventFilter, foreground_ is h by now and
    // this call does nothing, so listeners hear of the change once.
    changeForeground(h);
    return true;
}

void WindowManager::changeForeground(HWND h) {
    if (foreground_ == h) return;
    HWND previous = foreground_;
    // Set before the listeners run, so foreground() already gives them the new window. A listener
    // that changes it again starts a nested round, and the rest of this round then still reports
    // the older pair.
    foreground_ = h;
    // Copy: a listener may add or remove listeners.
    auto listeners = listeners_;
    for (auto& [id, l] : listeners) l(previous, h);
}

HWND WindowManager::handleOf(const QWidget* widget) const {
    // Needed because windows without a widget hold a null pointer, and a null argument would match
    // the first of them.
    if (!widget) return 0;
    for (const auto& [h, w] : windows_)
        if (w.widget == widget) return h;
    return 0;
}

QWidget* WindowManager::widgetOf(HWND h) const {
    const Window* w = find(h);
    return w ? w->widget.data() : nullptr;
}

int WindowManager::addForegroundListener(ForegroundListener listener) {
    // Both kinds of listener draw from one counter, so an id passed to the wrong remove function
    // matches nothing.
    int id = nextListener_++;
    listeners_[id] = std::move(listener);
    return id;
}
void WindowManager::removeForegroundListener(int id) { listeners_.erase(id); }

int WindowManager::addEnableListener(EnableListener listener) {
    int id = nextListener_++;
    enableListeners_[id] = std::move(listener);
    return id;
}

void WindowManager::removeEnableListener(int id) { enableListeners_.erase(id); }

void WindowManager::setFollowQtActivation(bool follow) {
    // Without an application the flag stays unchanged, so following must be requested again once
    // there is one.
    if (follow == followQt_ || !qApp) return;
    followQt_ = follow;
    if (follow)
        qApp->installEventFilter(this);
    else
        qApp->removeEventFilter(this);
}

bool WindowManager::eventFilter(QObject* watched, QEvent* event) {
    // A widget that shows asks to be painted later; a window exposed before that is painted
    // whole once more. Asked now, it is painted with the exposure.
    if (event->type() == QEvent::Expose && watched->isWindowType()) QCoreApplication::sendPostedEvents(nullptr, QEvent::UpdateLater);
    if (event->type() == QEvent::WindowActivate && watched->isWidgetType()) {
        auto* widget = static_cast<QWidget*>(watched);
        if (widget->isWindow()) {
            HWND h = handleOf(widget);
            // Skips the echo of setForeground's own activateWindow call.
            if (h && h != foreground_) {
                // Reordered first, so that foreground listeners find the window already at the
                // front.
                toFront(h);
                changeForeground(h);
            }
        }
    }
    // The base class returns false, so the event goes on to its receiver; this filter only
    // observes.
    return QObject::eventFilter(watched, event);
}

}  // namespace platform
