/*
 * Implements the shared base of the controls: geometry in twips, visibility, fonts, focus, tab
 * order and script properties, together with key-code and font helpers. Each control registers
 * with its form on construction and leaves it on destruction, and it keeps its own copy of
 * position, size and flags, which the setters push to the Qt widget. A control may have no widget,
 * so the methods here that touch one test for it first. Fonts live in two places: the widget shows
 * a face the screen has, while a dynamic property on it remembers the face the layout asked for.
 */
#include "platform/controls/control.h"

#include <QFontInfo>
#include <cmath>

#include "platform/controls/form.h"
#include "platform/windows.h"

namespace vb {

int TwipsToPixels(double twips) { return static_cast<int>(std::lround(twips / platform::kTwipsPerPixel)); }
double PixelsToTwips(int pixels) { return static_cast<double>(pixels) * platform::kTwipsPerPixel; }

QFont MakeFont(const QString& family, double points, bool bold, bool italic, bool underline) {
    QFont f(family);
    f.setPointSizeF(points);
    f.setBold(bold);
    f.setItalic(italic);
    f.setUnderline(underline);
    return f;
}

namespace {
// The widget property that holds the face its layout named, where the widget shows another.
constexpr char kLayoutFace[] = "layoutFace";
}  // namespace

void SetLayoutFont(QWidget* widget, const QFont& named, bool showAsNamed) {
    widget->setProperty(kLayoutFace, named.family());
    QFont shown = named;
    if (!showAsNamed) shown.setFamily(platform::screenFace(named.family()));
    widget->setFont(shown);
}

// Only the face comes from the property; size, weight and slant are the widget's own. The climb
// through the parents serves a widget that was never given a layout font, and with no property
// found the widget's font is returned as it is.
QFont LayoutFont(const QWidget* widget) {
    QFont f = widget->font();
    for (const QWidget* w = widget; w; w = w->parentWidget())
        if (const QVariant face = w->property(kLayoutFace); face.isValid()) {
            f.setFamily(face.toString());
            break;
        }
    return f;
}

int VbKeyCode(int key, Qt::KeyboardModifiers mods) {
    // Digits on the keypad have codes of their own: 5 in the main row gives 53, 5 on the keypad 96
    // + 5 = 101.
    if (key >= Qt::Key_0 && key <= Qt::Key_9) return (mods & Qt::KeypadModifier) ? 96 + (key - Qt::Key_0) : key;
    if (key >= Qt::Key_A && key <= Qt::Key_Z) return key;
    if (key >= Qt::Key_F1 && key <= Qt::Key_F12) return 112 + (key - Qt::Key_F1);
    switch (key) {
    case Qt::Key_Backspace: return 8;
    case Qt::Key_Tab: return 9;
    case Qt::Key_Return:
    case Qt::Key_Enter: return 13;
    case Qt::Key_Shift: return 16;
    case Qt::Key_Control: return 17;
    case Qt::Key_Alt: return 18;
    case Qt::Key_Escape: return 27;
    case Qt::Key_Space: return 32;
    case Qt::Key_PageUp: return 33;
    case Qt::Key_PageDown: return 34;
    case Qt::Key_End: return 35;
    case Qt::Key_Home: return 36;
    case Qt::Key_Left: return 37;
    case Qt::Key_Up: return 38;
    case Qt::Key_Right: return 39;
    case Qt::Key_Down: return 40;
    case Qt::Key_Insert: return 45;
    case Qt::Key_Delete: return 46;
    case Qt::Key_Minus: return (mods & Qt::KeypadModifier) ? 109 : 189;
    case Qt::Key_Plus: return 107;
    case Qt::Key_Period: return 190;
    case Qt::Key_Comma: return 188;
    }
    // A Latin-1 character's key keeps its code; other keys have none.
    return key <= 0xFF ? key : 0;
}

// Not a full inverse of VbKeyCode: codes not listed here, such as Shift (16) or F1 (112), give 0.
// Keypad digits return as plain digit keys, so 101 becomes Key_5 and the caller must add the
// keypad modifier if it matters, and 13 always becomes Return, not the keypad's Enter.
int QtKeyFromVb(int vb) {
    if ((vb >= 48 && vb <= 57) || (vb >= 65 && vb <= 90)) return vb;
    if (vb >= 96 && vb <= 105) return Qt::Key_0 + (vb - 96);
    switch (vb) {
    case 8: return Qt::Key_Backspace;
    case 9: return Qt::Key_Tab;
    case 13: return Qt::Key_Return;
    case 27: return Qt::Key_Escape;
    case 33: return Qt::Key_PageUp;
    case 34: return Qt::Key_PageDown;
    case 35: return Qt::Key_End;
    case 36: return Qt::Key_Home;
    case 37: return Qt::Key_Left;
    case 38: return Qt::Key_Up;
    case 39: return Qt::Key_Right;
    case 40: return Qt::Key_Down;
    case 46: return Qt::Key_Delete;
    }
    return 0;
}

QString BoolText(bool b) { return b ? QStringLiteral("True") : QStringLiteral("False"); }

Control::Control(Form& form, QString name, int index, QWidget* widget)
    : form_(form), name_(std::move(name)), index_(index), widget_(widget) {
    if (widget_) {
        widget_->setParent(form.widget());
        widget_->setObjectName(index_ < 0 ? name_ : QStringLiteral("%1(%2)").arg(name_).arg(index_));
        // Qt hides a widget when it is given a new parent, so it has to be shown again.
        widget_->show();
    }
    form_.addControl(this);
}

Control::~Control() {
    // Leaves the form's list first, which also clears the form's focus pointer if it names this
    // control.
    form_.removeControl(this);
    if (widget_) {
        // The widget outlives the control until Qt deletes it; what it still receives must
        // not reach the handlers bound to this control.
        widget_->blockSignals(true);
        // Blocking signals affects one object only, so inner widgets must be silenced one by one.
        for (QObject* child : widget_->findChildren<QObject*>()) child->blockSignals(true);
        widget_->hide();
        widget_->deleteLater();
    }
}

void Control::applyGeometry() {
    if (!widget_) return;
    // A negative size is clamped to 0 for the widget only; width_ and height_ keep the value that
    // was set.
    widget_->setGeometry(TwipsToPixels(left_), TwipsToPixels(top_), std::max(0, TwipsToPixels(width_)),
                         std::max(0, TwipsToPixels(height_)));
}

void Control::Move(int left, int top, int width, int height) {
    left_ = left;
    top_ = top;
    width_ = width;
    height_ = height;
    applyGeometry();
}

void Control::setVisible(bool v) {
    visible_ = v;
    if (widget_) widget_->setVisible(v);
}

void Control::setEnabled(bool v) {
    enabled_ = v;
    if (widget_) widget_->setEnabled(v);
}

QFont Control::Font() const { return widget_ ? LayoutFont(widget_) : QFont(); }
void Control::setFont(const QFont& f) {
    if (widget_) SetLayoutFont(widget_, f, faceAsNamed_);
}
// Like the other single-attribute setters, it starts from Font(), which carries the layout's face.
// Starting from the widget's own font would record the substituted screen face as the named one.
void Control::setFontName(const QString& name) {
    QFont f = Font();
    f.setFamily(name);
    setFont(f);
}
void Control::setFontSize(double points) {
    QFont f = Font();
    f.setPointSizeF(points);
    setFont(f);
}
void Control::setFontBold(bool b) {
    QFont f = Font();
    f.setBold(b);
    setFont(f);
}
void Control::setFontItalic(bool b) {
    QFont f = Font();
    f.setItalic(b);
    setFont(f);
}

void Control::SetFocus() {
    if (!widget_) return;
    platform::WindowManager& wm = platform::Desktop::get().windows();
    if (wm.foreground() != form_.hWnd() && form_.Visible()) wm.setForeground(form_.hWnd());
    widget_->setFocus(Qt::OtherFocusReason);
    // Qt may report no focus change, for instance while the window is inactive, so the form is
    // told directly. If it was already told through focusChanged, noteFocus sees the same control
    // and raises nothing twice.
    form_.noteFocus(this);
}

bool Control::HasFocus() const { return form_.ActiveControl() == this; }

void Control::ZOrder(int position) {
    if (!widget_) return;
    if (position == 0)
        widget_->raise();
    else
        widget_->lower();
}

void Control::setTabOrderBefore(Control& next) {
    QWidget* w = widget_;
    QWidget* n = next.widget();
    if (!w || !n || w == n || w->window() != n->window()) return;
    // Walks back over widgets that take no focus to find the real predecessor of next. Coming
    // round to next itself, or finding w already there, means there is nothing to move.
    QWidget* before = n->previousInFocusChain();
    while (before != n && before->focusPolicy() == Qt::NoFocus) before = before->previousInFocusChain();
    if (before == n || before == w) return;
    // Qt orders only widgets that take the focus; a label takes it for the moment of the move.
    const Qt::FocusPolicy policy = w->focusPolicy();
    w->setFocusPolicy(Qt::TabFocus);
    QWidget::setTabOrder(before, w);
    w->setFocusPolicy(policy);
}

void Control::setContainer(Control* container) {
    if (!widget_) return;
    // A null container, or one without a widget, puts the control back directly on the form.
    widget_->setParent(container && container->widget() ? container->widget() : form_.widget());
    applyGeometry();
    // The change of parent hid the widget, so the recorded visibility is applied again.
    widget_->setVisible(visible_);
}

// Names are matched exactly, letter case included, and the answers come from the control's own
// fields, so Visible is what was set and not whether the widget can be seen at the moment.
std::optional<QString> Control::property(const QString& name, int) const {
    if (name == QLatin1String("Left")) return QString::number(left_);
    if (name == QLatin1String("Top")) return QString::number(top_);
    if (name == QLatin1String("Width")) return QString::number(width_);
    if (name == QLatin1String("Height")) return QString::number(height_);
    if (name == QLatin1String("Visible")) return BoolText(visible_);
    if (name == QLatin1String("Enabled")) return BoolText(enabled_);
    if (name == QLatin1String("FontName")) return Font().family();
    if (name == QLatin1String("FontSize")) return QString::number(Font().pointSizeF());
    if (name == QLatin1String("FontBold")) return BoolText(Font().bold());
    if (name == QLatin1String("FontItalic")) return BoolText(Font().italic());
    if (name == QLatin1String("HasFocus")) return BoolText(HasFocus());
    return std::nullopt;
}

bool Control::userClick() { return false; }

}  // namespace vb
