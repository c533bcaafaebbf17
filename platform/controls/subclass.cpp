/*
 * Turns changes of the foreground window into activation messages for one watched form. The
 * constructor registers a listener with the window manager and the destructor removes it. In
 * between, a change is compared with the program's loaded forms, and the resulting messages go to
 * WndMessage through Fire. Nothing is sent while no form name is set or no handler is assigned.
 */
#include "platform/controls/subclass.h"

#include "platform/controls/form.h"
#include "platform/windows.h"

namespace vb {

SubClass::SubClass(Form& form, QString name, int index) : Control(form, std::move(name), index, nullptr) {
    visible_ = false;
    listener_ = platform::Desktop::get().windows().addForegroundListener(
        [this](platform::HWND from, platform::HWND to) { onForeground(from, to); });
}

SubClass::~SubClass() {
    // The desktop may already be gone at shutdown, and get() needs one.
    if (platform::Desktop::exists()) platform::Desktop::get().windows().removeForegroundListener(listener_);
}

void SubClass::onForeground(platform::HWND from, platform::HWND to) {
    if (watched_.isEmpty() || !WndMessage) return;
    Form* watched = Forms::find(watched_);
    if (!watched) return;
    auto own = [&](platform::HWND h) {
        // The program's own windows share its activation.
        for (Form* f : Forms::loaded())
            if (f->hWnd() == h) return true;
        return false;
    };
    // Coming from another program to the watched form gives false and true, so WM_ACTIVATEAPP 1
    // goes out before WM_ACTIVATE 1; moving between two own forms sends no WM_ACTIVATEAPP.
    const bool wasActive = from && own(from), isActive = to && own(to);
    std::vector<std::pair<int, int>> messages;
    if (wasActive != isActive) messages.push_back({WM_ACTIVATEAPP, isActive ? 1 : 0});
    if (to == watched->hWnd()) messages.push_back({WM_ACTIVATE, 1});
    if (from == watched->hWnd() && to != watched->hWnd()) messages.push_back({WM_ACTIVATE, 0});
    for (auto [msg, wParam] : messages) {
        if (watched_.isEmpty()) return;  // paused by an earlier message's handler
        // A copy, so a handler that reassigns WndMessage does not destroy the function while it
        // runs.
        auto handler = WndMessage;
        Fire([handler, msg, wParam] { handler(msg, wParam, 0); });
    }
}

std::optional<QString> SubClass::property(const QString& name, int arg) const {
    if (name == QLatin1String("HwndParam")) return watched_;
    return Control::property(name, arg);
}

}  // namespace vb
