#pragma once
// The shape control: a drawn outline (rectangle, square, oval, circle, rounded rectangle or
// square) with the old control's border, back and fill settings. Like the old lightweight
// control it takes no input: clicks go to whatever lies beneath it.
#include <QColor>

#include "platform/controls/control.h"

namespace vb {

enum ShapeStyle {
    vbShapeRectangle = 0,
    vbShapeSquare = 1,
    vbShapeOval = 2,
    vbShapeCircle = 3,
    vbShapeRoundedRectangle = 4,
    vbShapeRoundedSquare = 5,
};

class Shape : public Control {
public:
    Shape(Form& form, QString name, int index = -1);

    // 0 to 5 as ShapeStyle numbers them; other values are ignored.
    int ShapeKind() const { return shape_; }
    void setShape(int shape);

    // 0 transparent (the default), 1 opaque: the inside is painted with BackColor.
    int BackStyle() const { return backStyle_; }
    void setBackStyle(int style);
    QColor BackColor() const { return backColor_; }
    void setBackColor(const QColor& c);

    // 0 solid, 1 transparent (the default), 2 to 7 hatches, drawn over the back.
    int FillStyle() const { return fillStyle_; }
    void setFillStyle(int style);
    QColor FillColor() const { return fillColor_; }
    void setFillColor(const QColor& c);

    // 0 none, 1 solid (the default), 2 dash, 3 dot, 4 dash-dot, 5 dash-dot-dot, 6 inside solid.
    int BorderStyle() const { return borderStyle_; }
    void setBorderStyle(int style);
    QColor BorderColor() const { return borderColor_; }
    void setBorderColor(const QColor& c);
    // Pixels, at least 1.
    int BorderWidth() const { return borderWidth_; }
    void setBorderWidth(int pixels);

    // Everything but position and size: a control-array element loaded at run time looks
    // like the element it was loaded from.
    void copyLook(const Shape& from);

    // "Shape", "BackStyle", "BackColor", "FillStyle", "FillColor", "BorderStyle",
    // "BorderColor", "BorderWidth" (colours as #rrggbb), and the common ones.
    std::optional<QString> property(const QString& name, int arg) const override;

private:
    friend class ShapeWidget;
    void repaint();
    int shape_ = vbShapeRectangle;
    int backStyle_ = 0;
    QColor backColor_ = Qt::white;
    int fillStyle_ = 1;
    QColor fillColor_ = Qt::black;
    int borderStyle_ = 1;
    QColor borderColor_ = Qt::black;
    int borderWidth_ = 1;
};

}  // namespace vb
