#pragma once
// The label grid of a sheet: where label (row, column) lies, how wide and high it is, its text
// area inside the insets, and the gaps and middle rows between the text areas, from the
// product's single-precision inches. T is the precision a caller works in; every length is
// the record's value times k, and each measure is worked out in T in one fixed order, so a
// caller's results keep the rounding they had.
#include <cmath>

#include "catalogue/modBinFile.h"
#include "platform/label_pitch.h"

// The sheet pictures of the product page and the different-labels page: one sixth of life size.
constexpr int kSheetPictureTwipsPerInch = 240;

template <class T>
struct LabelGrid {
    T left = 0, top = 0;            // the first label's top-left corner on the sheet
    T hPitch = 0, vPitch = 0;       // from one label to the next across and down
    T width = 0, height = 0;        // a label
    T insetLeft = 0, insetRight = 0, insetTop = 0, insetBottom = 0;
    T sheetWidth = 0, sheetHeight = 0;
    int across = 0, down = 0;

    // finiteOnly: a length that is not a finite number (a damaged record) counts as 0.
    static LabelGrid of(const ProductRecord& p, T k = T(1), bool finiteOnly = false) {
        auto v = [&](float f) { return finiteOnly && !std::isfinite(f) ? T(0) : static_cast<T>(f) * k; };
        LabelGrid g;
        g.left = v(p.sngLeftMargin);
        g.top = v(p.sngTopMargin);
        g.hPitch = v(p.sngHorzPitch);
        g.vPitch = v(p.sngVertPitch);
        g.width = v(p.sngLabelWidth);
        g.height = v(p.sngLabelHeight);
        g.insetLeft = v(p.sngInsetLeft);
        g.insetRight = v(p.sngInsetRight);
        g.insetTop = v(p.sngInsetTop);
        g.insetBottom = v(p.sngInsetBottom);
        g.sheetWidth = v(p.sngSheetWidth);
        g.sheetHeight = v(p.sngSheetHeight);
        g.across = p.nLabelsAcross;
        g.down = p.nLabelsDown;
        return g;
    }

    // Column and row from 0.
    T labelLeft(int column) const { return platform::LabelStart(left, hPitch, column); }
    T labelTop(int row) const { return platform::LabelStart(top, vPitch, row); }

    // The text area inside the insets.
    T textWidth() const { return width - insetLeft - insetRight; }
    T textHeight() const { return height - insetTop - insetBottom; }
    // From one text area to the next across.
    T gapColumn() const { return (hPitch - width) + insetRight + insetLeft; }
    // From one label's text to the next one's down; a two-part label's main part ends iB above
    // its bottom edge, its return-address part starts iB below its top edge.
    T gapRow(bool twoPart) const {
        return twoPart ? (vPitch - height) + insetBottom + insetBottom : (vPitch - height) + insetBottom + insetTop;
    }
    // Between a two-part label's return-address part and its main part.
    T middleRow() const { return insetTop - (height - insetTop); }
    // Where the first text area starts on the sheet.
    T textTop(bool twoPart) const { return twoPart ? top + insetBottom : top + insetTop; }
    T textLeft() const { return left + insetLeft; }
};
