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

QString BoolText(bool b) { return b ? QStringLiteral("True") : QStringLiteral("False"); }

Control::Control(Form& form, QString name, int index, QWidget* widget)
    : form_(form), name_(std::move(name)), index_(index), widget_(widget) {
    if (widget_) {
        widget_->setParent(form.widget());
        widget_->setObjectName(index_ < 0 ? name_ : QStringLiteral("%1(%2)").arg(name_).arg(index_));
        widget_->show();
    }
    form_.addControl(this);
}

Control::~Control() {
    form_.removeControl(this);
    if (widget_) {
        widget_->hide();
        widget_->deleteLater();
    }
}

void Control::applyGeometry() {
    if (!widget_) return;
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

QFont Control::Font() const { return widget_ ? widget_->font() : QFont(); }
void Control::setFont(const QFont& f) {
    if (widget_) widget_->setFont(f);
}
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
}

bool Control::HasFocus() const { return widget_ && form_.widget()->focusWidget() == widget_; }

void Control::ZOrder(int position) {
    if (!widget_) return;
    if (position == 0)
        widget_->raise();
    else
        widget_->lower();
}

void Control::setContainer(Control* container) {
    if (!widget_) return;
    widget_->setParent(container && container->widget() ? container->widget() : form_.widget());
    applyGeometry();
    widget_->setVisible(visible_);
}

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
