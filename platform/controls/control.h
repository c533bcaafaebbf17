#pragma once
// VB-like controls over Qt widgets. Positions and sizes are twips (15 to a pixel). Setting a
// value from code raises the control's event before the setter returns, as on the old platform;
// Qt's own signals are blocked while the program sets values and serve only the user's input.
#include <QFont>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <functional>
#include <optional>

#include "platform/desktop.h"
#include "platform/types.h"

namespace vb {

class Form;

// Runs a handler if one is bound, through the platform's event trampoline.
inline void Fire(const std::function<void()>& handler) {
    if (handler) platform::RaiseEvent(handler);
}

int TwipsToPixels(double twips);

// Key codes as the old platform numbered them (65 'A', 38 Up, 8 Backspace, ...).
int VbKeyCode(int qtKey, Qt::KeyboardModifiers mods);
int QtKeyFromVb(int vbKey);
constexpr int vbShiftMask = 1, vbCtrlMask = 2, vbAltMask = 4;
double PixelsToTwips(int pixels);

// Creates or finds a font the way the old platform named them (family and points).
QFont MakeFont(const QString& family, double points, bool bold = false, bool italic = false,
               bool underline = false);

// Gives a widget the font its layout names, shown in the face the machine has (or as named),
// and keeps the face as named; LayoutFont reads it back, from the widget or the nearest parent
// that was given one.
void SetLayoutFont(QWidget* widget, const QFont& named, bool showAsNamed = false);
QFont LayoutFont(const QWidget* widget);

class Control {
public:
    Control(Form& form, QString name, int index, QWidget* widget);
    virtual ~Control();
    Control(const Control&) = delete;
    Control& operator=(const Control&) = delete;

    const QString& name() const { return name_; }
    int index() const { return index_; }
    Form& form() const { return form_; }
    QWidget* widget() const { return widget_; }

    int Left() const { return left_; }
    int Top() const { return top_; }
    int Width() const { return width_; }
    int Height() const { return height_; }
    void setLeft(int v) { Move(v, top_, width_, height_); }
    void setTop(int v) { Move(left_, v, width_, height_); }
    void setWidth(int v) { Move(left_, top_, v, height_); }
    void setHeight(int v) { Move(left_, top_, width_, v); }
    virtual void Move(int left, int top, int width, int height);

    bool Visible() const { return visible_; }
    virtual void setVisible(bool v);
    bool Enabled() const { return enabled_; }
    virtual void setEnabled(bool v);

    // The font as the layout names it; the widget shows its face in the one the machine has.
    QFont Font() const;
    void setFont(const QFont& f);
    void setFontName(const QString& name);
    void setFontSize(double points);
    void setFontBold(bool b);
    void setFontItalic(bool b);

    // Gives the focus to the control; its form becomes the active window first.
    void SetFocus();
    bool HasFocus() const;
    // 0 brings it in front of its siblings, 1 sends it behind them.
    void ZOrder(int position = 0);

    // Puts the control just before next in the tab order, as a label is designed in front of the
    // control it captions.
    void setTabOrderBefore(Control& next);

    // Puts the control inside a container (a frame); positions are then relative to it.
    void setContainer(Control* container);

    // Events common to focusable controls. KeyDown may change or clear (0: drop) the key code,
    // KeyPress the character.
    std::function<void()> GotFocus;
    std::function<void()> LostFocus;
    std::function<void(int& keyCode, int shift)> KeyDown;
    std::function<void(int& keyAscii)> KeyPress;

    // The text form of a property for scripts ("Left", "Caption", "List" with arg, ...);
    // nullopt when the control has no such property.
    virtual std::optional<QString> property(const QString& name, int arg) const;

    // What a user does to the control, for the acceptance harness.
    virtual bool userClick();
    virtual bool userDblClick() { return userClick(); }
    virtual bool userSelect(int /*row*/) { return false; }
    virtual bool userSelectText(const QString& /*text*/) { return false; }
    // Puts the selection there with the mouse.
    virtual bool userCaret(int /*start*/, int /*length*/) { return false; }
    // A click inside the control at twips from its inner top-left corner.
    virtual bool userClickAt(double /*x*/, double /*y*/) { return false; }

protected:
    // A control whose face is part of its text (a rich text box, whose runs name the face they
    // inherit) shows the face as named.
    bool faceAsNamed_ = false;

    // Bound Qt signals report the user's actions through here.
    void applyGeometry();

    Form& form_;
    QString name_;
    int index_;
    QPointer<QWidget> widget_;
    int left_ = 0, top_ = 0, width_ = 0, height_ = 0;
    bool visible_ = true;
    bool enabled_ = true;
};

// Blocks the widget's Qt signals for the scope: the program's own setters raise events themselves.
class SignalBlock {
public:
    explicit SignalBlock(QObject* o) : o_(o), was_(o ? o->blockSignals(true) : false) {}
    ~SignalBlock() {
        if (o_) o_->blockSignals(was_);
    }

private:
    QObject* o_;
    bool was_;
};

QString BoolText(bool b);

}  // namespace vb
