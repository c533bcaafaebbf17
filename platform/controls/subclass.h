#pragma once
// A window-message hook on a form: reports the activation messages of the window it watches.
#include "platform/controls/control.h"

namespace vb {

constexpr int WM_ACTIVATE = 0x0006;
constexpr int WM_ACTIVATEAPP = 0x001C;

class SubClass : public Control {
public:
    SubClass(Form& form, QString name, int index = -1);
    ~SubClass() override;

    // The name of the watched window ("frmMain"); "" pauses the hook.
    QString HwndParam() const { return watched_; }
    void setHwndParam(const QString& formName) { watched_ = formName; }

    // One event a watched message: (message, wParam, lParam). wParam is nonzero when a
    // window (WM_ACTIVATE) or the program (WM_ACTIVATEAPP) becomes active.
    std::function<void(int msg, int wParam, int lParam)> WndMessage;

    std::optional<QString> property(const QString& name, int arg) const override;

private:
    void onForeground(platform::HWND from, platform::HWND to);
    QString watched_;
    int listener_ = 0;
};

}  // namespace vb
