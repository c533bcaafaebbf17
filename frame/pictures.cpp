/*
 * Paints the wizard's artwork in code, so that each picture is made at the size asked for. The two
 * page pictures convert twips to pixels, lay a blue gradient over the page's grey and put a label
 * sheet on top; the icon has a fixed size and a transparent ground. DrawSheet is shared by them
 * and restores the painter's state when it is done.
 */
#include "frame/pictures.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>

#include "platform/types.h"

namespace {

QSize PixelSize(int w, int h) { return {w / platform::kTwipsPerPixel, h / platform::kTwipsPerPixel}; }

// A sheet of pre-cut labels seen at a slant: rows and columns of rounded rectangles.
void DrawSheet(QPainter& p, const QRectF& sheet, int rows, int cols, const QColor& accent) {
    p.save();
    p.setPen(QPen(QColor(120, 120, 120), 1));
    p.setBrush(Qt::white);
    // The same rectangle moved by 4 pixels is drawn first, so the sheet covers it except for a
    // strip at the right and bottom.
    p.drawRect(sheet.translated(4, 4).adjusted(0, 0, 0, 0));
    p.setBrush(QColor(250, 250, 245));
    p.drawRect(sheet);
    const double mx = sheet.width() * 0.08, my = sheet.height() * 0.06;
    // The margins are taken off before dividing. A sheet 100 wide with 2 columns has margins of 8
    // and a column step of 42; the cell is 38 wide, leaving a gap of 4 between neighbours.
    const double gw = (sheet.width() - 2 * mx) / cols, gh = (sheet.height() - 2 * my) / rows;
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < cols; ++c) {
            QRectF cell(sheet.left() + mx + c * gw + 2, sheet.top() + my + r * gh + 2, gw - 4, gh - 4);
            p.setPen(QPen(QColor(160, 160, 160), 1));
            // One label, second row and first column, carries the accent colour, so a sheet needs
            // at least two rows to show it.
            p.setBrush(r == 1 && c == 0 ? accent.lighter(170) : QColor(255, 255, 255));
            p.drawRoundedRect(cell, 4, 4);
            p.setPen(QPen(r == 1 && c == 0 ? accent : QColor(190, 190, 190), 2));
            for (int line = 0; line < 3; ++line) {
                // The three lines lie at 30, 50 and 70 percent of the cell's height, each ending 6
                // pixels further left than the one above.
                double y = cell.top() + cell.height() * (0.3 + 0.2 * line);
                p.drawLine(QPointF(cell.left() + 6, y), QPointF(cell.right() - 6 - line * 6, y));
            }
        }
    p.restore();
}

}  // namespace

QPixmap WelcomePicture(int widthTwips, int heightTwips) {
    QPixmap pm(PixelSize(widthTwips, heightTwips));
    pm.fill(QColor(192, 192, 192));
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    // The right and lower parts stay plain: the page's texts lie over them.
    QLinearGradient g(0, 0, 0, pm.height() * 0.8);
    g.setColorAt(0, QColor(40, 70, 140));
    g.setColorAt(1, QColor(192, 192, 192));
    p.fillRect(QRect(0, 0, pm.width() * 0.78, pm.height() * 0.7), g);
    // Moving before rotating makes the sheet turn about its own top left corner; the other way
    // round, the offset would be rotated too.
    p.translate(pm.width() * 0.12, pm.height() * 0.12);
    p.rotate(-8);
    DrawSheet(p, QRectF(0, 0, pm.width() * 0.5, pm.height() * 0.55), 5, 2, QColor(200, 60, 40));
    return pm;
}

QPixmap SidePicture(int variant, int widthTwips, int heightTwips, int plainTwips) {
    const QColor page(192, 192, 192);
    QPixmap pm(PixelSize(widthTwips, heightTwips));
    pm.fill(page);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    // A negative value counts as 0, and the plain part takes at most half the height, so the
    // artwork keeps the rest.
    const int plain = std::clamp(plainTwips / platform::kTwipsPerPixel, 0, pm.height() / 2);
    const QRect art(0, plain, pm.width(), pm.height() - plain);
    QLinearGradient g(art.topLeft(), art.bottomRight());
    g.setColorAt(0, QColor(40, 70, 140));
    g.setColorAt(1, QColor(110, 140, 200));
    p.fillRect(art, g);
    if (plain > 0) {
        // Text over the lower edge of the plain part stays on a light ground.
        const int fade = std::max(1, plain / 3);
        // The fade lies inside the artwork, from solid grey at its top edge to clear. A plain part
        // of 90 pixels fades over 30.
        QLinearGradient edge(0, plain, 0, plain + fade);
        edge.setColorAt(0, page);
        edge.setColorAt(1, QColor(page.red(), page.green(), page.blue(), 0));
        p.fillRect(QRect(0, plain, pm.width(), fade), edge);
    }
    const QColor accent = variant == 2 ? QColor(40, 140, 70) : QColor(200, 60, 40);
    // Variant 0 gives 6 rows by 2 columns, variant 2 gives 4 by 1 in green, and other values give
    // 4 by 2.
    const int rows = variant == 0 ? 6 : 4;
    const int cols = variant == 2 ? 1 : 2;
    DrawSheet(p, QRectF(art.width() * 0.12, art.top() + art.height() * 0.1, art.width() * 0.76, art.height() * 0.8),
              rows, cols, accent);
    return pm;
}

QPixmap ProgramIcon() {
    QPixmap pm(32, 32);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    DrawSheet(p, QRectF(3, 2, 24, 27), 3, 1, QColor(200, 60, 40));
    return pm;
}
