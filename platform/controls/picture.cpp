/*
 * Keeps a picture as two lists of rectangles and repaints it from them, since a widget's surface
 * does not hold its pixels for the program. Drawing calls add to a list or clear both and then ask
 * for an update; the paint handler does the painting later. Stored coordinates are twips measured
 * inside the border, 15 to a pixel. Mouse presses are converted back to twips and reach MouseDown
 * by the same event route as simulated clicks.
 */
#include "platform/controls/picture.h"

#include <QMouseEvent>
#include <QPainter>

#include "platform/controls/form.h"

namespace vb {

class PictureWidget : public QWidget {
public:
    explicit PictureWidget(PictureBox* box) : box_(box) {}
    PictureBox* box_ = nullptr;

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.fillRect(rect(), box_->back_);
        p.setPen(QPen(Qt::black, 1));
        p.drawRect(rect().adjusted(0, 0, -1, -1));
        // The inner area starts inside the one-pixel border.
        p.translate(1, 1);
        // Fills go down before outlines whatever the order of the calls, so a later FillBox cannot
        // cover an earlier outline. An edge at 150 twips lands 10 pixels inside the border.
        for (const auto& o : box_->fills_)
            p.fillRect(QRectF(o.x1 / 15.0, o.y1 / 15.0, (o.x2 - o.x1) / 15.0, (o.y2 - o.y1) / 15.0), o.color);
        for (const auto& o : box_->outlines_) {
            p.setPen(QPen(o.color, 1));
            p.drawRect(QRectF(o.x1 / 15.0, o.y1 / 15.0, (o.x2 - o.x1) / 15.0, (o.y2 - o.y1) / 15.0));
        }
    }
    void mousePressEvent(QMouseEvent* e) override {
        if (box_->MouseDown) {
            // The copy keeps the running function alive if the handler assigns MouseDown anew.
            auto handler = box_->MouseDown;
            // Reverses the paint offset and scale: widget pixel 11 becomes (11 - 1) * 15 = 150
            // twips, and a press on the left border gives -15.
            double x = (e->position().x() - 1) * 15.0, y = (e->position().y() - 1) * 15.0;
            platform::RaiseEvent([&] { handler(x, y); });
        }
    }
};

PictureBox::PictureBox(Form& form, QString name, int index)
    : Control(form, std::move(name), index, nullptr) {
    auto* w = new PictureWidget(this);
    widget_ = w;
    w->setParent(form.widget());
    w->setObjectName(name_);
    w->show();
}

void PictureBox::setBackColor(const QColor& c) {
    back_ = c;
    if (widget_) widget_->update();
}

bool PictureBox::userClickAt(double x, double y) {
    if (!enabled_ || !visible_) return false;
    if (MouseDown) {
        auto handler = MouseDown;
        platform::RaiseEvent([&] { handler(x, y); });
    }
    return true;
}

void PictureBox::Cls() {
    outlines_.clear();
    fills_.clear();
    if (widget_) widget_->update();
}

void PictureBox::LineBox(double x1, double y1, double x2, double y2, const QColor& color) {
    outlines_.push_back({x1, y1, x2, y2, color});
    if (widget_) widget_->update();
}

void PictureBox::FillBox(double x1, double y1, double x2, double y2, const QColor& color) {
    fills_.push_back({x1, y1, x2, y2, color});
    if (widget_) widget_->update();
}

std::optional<QString> PictureBox::property(const QString& name, int arg) const {
    const bool filled = name == QLatin1String("Fills") || name == QLatin1String("Fill");
    const std::vector<Outline>& boxes = filled ? fills_ : outlines_;
    if (name == QLatin1String("Outlines") || name == QLatin1String("Fills")) return QString::number(boxes.size());
    if (name == QLatin1String("Outline") || name == QLatin1String("Fill")) {
        // An index outside the list reads as an empty string.
        if (arg < 0 || arg >= static_cast<int>(boxes.size())) return QString();
        const Outline& o = boxes[static_cast<std::size_t>(arg)];
        return QStringLiteral("%1,%2,%3,%4").arg(o.x1).arg(o.y1).arg(o.x2).arg(o.y2);
    }
    return Control::property(name, arg);
}

}  // namespace vb
