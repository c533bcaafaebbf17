/*
 * Draws a geometric figure on a form: the control holds the look settings and a private child
 * widget paints from them. Setters bring their value into range, store it and call repaint, which
 * schedules a paint event. paintEvent later reads the control's fields directly through its back
 * pointer, so the painter relies on the ranges the setters enforce.
 */
#include "platform/controls/shape.h"

#include <QPainter>
#include <QPainterPath>
#include <algorithm>

#include "platform/controls/form.h"

namespace vb {

class ShapeWidget : public QWidget {
public:
    explicit ShapeWidget(Shape* shape) : shape_(shape) {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAttribute(Qt::WA_NoSystemBackground);
        setFocusPolicy(Qt::NoFocus);
    }
    Shape* shape_ = nullptr;

protected:
    void paintEvent(QPaintEvent*) override {
        const Shape& s = *shape_;
        if (width() <= 0 || height() <= 0) return;
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing, s.shape_ != vbShapeRectangle && s.shape_ != vbShapeSquare);

        QRectF r(0, 0, width(), height());
        const bool squareForm = s.shape_ == vbShapeSquare || s.shape_ == vbShapeCircle || s.shape_ == vbShapeRoundedSquare;
        // A square or circle takes the shorter side and is centred: in 100 by 60, side is 60 and r
        // becomes x 20, y 0, 60 by 60.
        if (squareForm) {
            const double side = std::min(r.width(), r.height());
            r = QRectF(r.center().x() - side / 2, r.center().y() - side / 2, side, side);
        }
        // The border is drawn inside the control's bounds: a widget cannot paint past its edge.
        const bool border = s.borderStyle_ != 0;
        // Half the shorter side is the limit, so inner keeps a positive size: in 40 by 10 a border
        // of 20 is cut to 5, leaving inner 35 by 5.
        const double pw = border ? std::min<double>(s.borderWidth_, std::min(r.width(), r.height()) / 2) : 0;
        // A stroke is centred on its path, so the path is inset by half the pen width and the
        // outer edge of the line lands on r.
        const QRectF inner = r.adjusted(pw / 2, pw / 2, -pw / 2, -pw / 2);

        QPainterPath path;
        switch (s.shape_) {
        case vbShapeOval:
        case vbShapeCircle: path.addEllipse(inner); break;
        case vbShapeRoundedRectangle:
        case vbShapeRoundedSquare: {
            // Taken from r, not inner, so the border width does not change the rounding: 160 by 80
            // gives 10.
            const double radius = std::min(r.width(), r.height()) / 8;
            path.addRoundedRect(inner, radius, radius);
            break;
        }
        default: path.addRect(inner); break;
        }

        // The order matters: back, then fill, then border. Hatch brushes paint just their lines,
        // so the back colour shows between them.
        if (s.backStyle_ == 1) p.fillPath(path, s.backColor_);
        if (s.fillStyle_ != 1) p.fillPath(path, QBrush(s.fillColor_, fillPattern(s.fillStyle_)));
        if (border) {
            QPen pen(s.borderColor_, pw, penStyle(s.borderStyle_));
            pen.setJoinStyle(Qt::MiterJoin);
            p.strokePath(path, pen);
        }
    }

private:
    static Qt::BrushStyle fillPattern(int style) {
        switch (style) {
        case 2: return Qt::HorPattern;
        case 3: return Qt::VerPattern;
        case 4: return Qt::BDiagPattern;  // upward diagonal
        case 5: return Qt::FDiagPattern;  // downward diagonal
        case 6: return Qt::CrossPattern;
        case 7: return Qt::DiagCrossPattern;
        }
        return Qt::SolidPattern;
    }
    static Qt::PenStyle penStyle(int style) {
        switch (style) {
        case 2: return Qt::DashLine;
        case 3: return Qt::DotLine;
        case 4: return Qt::DashDotLine;
        case 5: return Qt::DashDotDotLine;
        }
        // Styles 1 and 6 both end here; the inset path already keeps either one inside the bounds.
        return Qt::SolidLine;
    }
};

Shape::Shape(Form& form, QString name, int index) : Control(form, std::move(name), index, nullptr) {
    // The widget refers back to the control, so it is made once the control exists.
    auto* w = new ShapeWidget(this);
    widget_ = w;
    w->setParent(form.widget());
    w->setObjectName(index_ < 0 ? name_ : QStringLiteral("%1(%2)").arg(name_).arg(index_));
    // setParent leaves a widget hidden, so it has to be shown explicitly.
    w->show();
}

void Shape::repaint() {
    if (widget_) widget_->update();
}

void Shape::setShape(int shape) {
    // An unknown shape keeps the current one, unlike the fill and border styles, which are
    // clamped: a fill style of 9 becomes 7.
    if (shape < vbShapeRectangle || shape > vbShapeRoundedSquare) return;
    shape_ = shape;
    repaint();
}

void Shape::setBackStyle(int style) {
    backStyle_ = style == 1 ? 1 : 0;
    repaint();
}

void Shape::setBackColor(const QColor& c) {
    backColor_ = c;
    repaint();
}

void Shape::setFillStyle(int style) {
    fillStyle_ = std::clamp(style, 0, 7);
    repaint();
}

void Shape::setFillColor(const QColor& c) {
    fillColor_ = c;
    repaint();
}

void Shape::setBorderStyle(int style) {
    borderStyle_ = std::clamp(style, 0, 6);
    repaint();
}

void Shape::setBorderColor(const QColor& c) {
    borderColor_ = c;
    repaint();
}

void Shape::setBorderWidth(int pixels) {
    borderWidth_ = std::max(1, pixels);
    repaint();
}

// Copies the fields directly for a single repaint at the end; the values already passed the other
// control's setters, so they need no check. A new look setting has to be added here too.
void Shape::copyLook(const Shape& from) {
    shape_ = from.shape_;
    backStyle_ = from.backStyle_;
    backColor_ = from.backColor_;
    fillStyle_ = from.fillStyle_;
    fillColor_ = from.fillColor_;
    borderStyle_ = from.borderStyle_;
    borderColor_ = from.borderColor_;
    borderWidth_ = from.borderWidth_;
    repaint();
}

std::optional<QString> Shape::property(const QString& name, int arg) const {
    if (name == QLatin1String("Shape")) return QString::number(shape_);
    if (name == QLatin1String("BackStyle")) return QString::number(backStyle_);
    if (name == QLatin1String("BackColor")) return backColor_.name();
    if (name == QLatin1String("FillStyle")) return QString::number(fillStyle_);
    if (name == QLatin1String("FillColor")) return fillColor_.name();
    if (name == QLatin1String("BorderStyle")) return QString::number(borderStyle_);
    if (name == QLatin1String("BorderColor")) return borderColor_.name();
    if (name == QLatin1String("BorderWidth")) return QString::number(borderWidth_);
    return Control::property(name, arg);
}

}  // namespace vb
