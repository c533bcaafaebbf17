#pragma once
// The label layouts: the chosen product's label geometry turned into the outline and the text
// boxes on which the user designs, for the one-design and different-labels pages (at the
// display scale) and for the tab-title page (at life size, one outline, caption and box a tab).
#include "platform/controls/basic.h"
#include "platform/controls/richtext.h"
#include "platform/controls/shape.h"

// The tab-title layout supports as many tabs as the string table has captions for.
constexpr int kMaxTabTitles = 10;
// The smallest width or height a layout gives a control: one pixel. A damaged product whose
// geometry would give nothing (or less) still gets a box that the page can handle.
constexpr int kMinLayoutTwips = 15;

// Screen twips per inch at a display scale: 1440 at 1, 1152 at 0.8. A scale that is not set
// (zero, negative, not a number) counts as life size.
int ScreenTwipsPerInch(float scale);

// The number of tab boxes for a layout code: its leading number, kept within 1 to 10.
std::int16_t TabTitleCount(const QString& layoutCode);

// Sizes the outline at the display scale about the centre its page gave it, places the main
// box inside the label's margins and, for a two-part label, the return-address box; the main
// box ends in front.
void LayoutLabelPreview(vb::Shape& outline, vb::RichTextBox& mainBox, vb::RichTextBox& returnBox);

// The tab-title page's three control arrays; only element 0 of each exists at design time.
struct TabTitleControls {
    vb::ControlArray<vb::Shape>& shp;
    vb::ControlArray<vb::Label>& lbl;
    vb::ControlArray<vb::RichTextBox>& rtf;
};

// Sets gnTabCount and lays out that many outlines, captions and boxes at life size, in one
// column below 6 tabs and in two from 6 on, the first column holding the larger half.
void LayoutTabTitles(const TabTitleControls& page);

// Loads element i of the three arrays and places it: columnOffset 0 below element i - 1,
// columnOffset F > 0 in the second column beside element i - F.
void AddTabTitleBox(const TabTitleControls& page, int i, int columnOffset);
