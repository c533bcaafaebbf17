#pragma once
// A picture box with line drawing in twips; its drawing is kept between repaints.
#include <QColor>
#include <QRect>
#include <vector>

#include "platform/controls/control.h"

namespace vb {

class PictureBox : public Control {
public:
    PictureBox(Form& form, QString name, int index = -1);

    void setBackColor(const QColor& c);
    QColor BackColor() const { return back_; }
    void Cls();
    // Line (x1, y1)-(x2, y2), the box form (B): a rectangle outline, inner twips.
    void LineBox(double x1, double y1, double x2, double y2, const QColor& color = Qt::black);
    // Line (x1, y1)-(x2, y2), the filled box form (BF): a solid rectangle, inner twips.
    void FillBox(double x1, double y1, double x2, double y2, const QColor& color = Qt::black);

    struct Outline {
        double x1, y1, x2, y2;
        QColor color;
    };
    const std::vector<Outline>& outlines() const { return outlines_; }
    const std::vector<Outline>& fills() const { return fills_; }

    std::function<void(double x, double y)> MouseDown;
    bool userClickAt(double x, double y) override;

    // "Outlines" (their count), "Outline" with an index ("x1,y1,x2,y2"); "Fills" and "Fill"
    // likewise for the filled boxes.
    std::optional<QString> property(const QString& name, int arg) const override;

private:
    friend class PictureWidget;
    QColor back_ = Qt::white;
    std::vector<Outline> outlines_;
    std::vector<Outline> fills_;
};

}  // namespace vb
