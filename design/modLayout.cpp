#include "design/modLayout.h"

#include <QLabel>
#include <QTextEdit>
#include <algorithm>
#include <cmath>

#include "catalogue/frm03.h"
#include "catalogue/labelgrid.h"
#include "catalogue/modBinFile.h"
#include "frame/globals.h"
#include "frame/texts.h"
#include "platform/measure.h"

namespace {

constexpr int kLifeTwipsPerInch = measure::kTwipsPerInch;
constexpr int kFirstTabCaption = 552;

// Far beyond any page, yet sums of a few measures stay well inside int and a control stays
// inside what a window can be drawn at: 32767 pixels.
constexpr double kMaxTwips = 32767.0 * platform::kTwipsPerPixel;

// The product's label in inches; a length that is not a finite number (a damaged record)
// counts as 0.
LabelGrid<double> ProductLabel() { return LabelGrid<double>::of(gProduct, 1.0, true); }

// A measure worked out in double is kept as single; the controls hold whole twips, so it is
// then rounded to the nearest, a half to the even neighbour.
int Twips(double v) {
    if (!std::isfinite(v)) return 0;
    v = std::clamp(v, -kMaxTwips, kMaxTwips);
    return static_cast<int>(std::nearbyint(static_cast<float>(v)));
}

// A width or height: what would be nothing or less gives the minimal box.
int SizeTwips(double v) {
    const int t = Twips(v);
    return t > 0 ? t : kMinLayoutTwips;
}

// nLabelShape 0, 1, 2 in the shape control's own numbering; another value leaves the style.
void ApplyOutlineStyle(vb::Shape& outline) {
    switch (gProduct.nLabelShape) {
    case 0: outline.setShape(vb::vbShapeRectangle); break;
    case 1: outline.setShape(vb::vbShapeRoundedRectangle); break;
    case 2: outline.setShape(vb::vbShapeCircle); break;
    default: break;
    }
}

// The box reaches 50 twips past the label's text area on every side and wraps its text at the
// text area's width.
void PlaceTextBox(const vb::Shape& outline, vb::RichTextBox& box, int k) {
    const LabelGrid<double> label = ProductLabel();
    const int width = SizeTwips(label.textWidth() * k + 100);
    const int height = SizeTwips(label.textHeight() * k + 100);
    box.Move(Twips(outline.Left() + label.insetLeft * k - 50), Twips(outline.Top() + label.insetTop * k - 50), width,
             height);
    // A minimal box still wraps at a width, never at none or less.
    box.setRightMargin(std::max(kMinLayoutTwips, box.Width() - 100));
}

// A loaded element takes element 0's look as well: ControlArray::Load copies geometry, font
// and state only.
void CopyWidgetLook(const vb::Control& from, vb::Control& to) {
    QWidget* f = from.widget();
    QWidget* t = to.widget();
    if (!f || !t) return;
    t->setPalette(f->palette());
    t->setAutoFillBackground(f->autoFillBackground());
    t->setAttribute(Qt::WA_TranslucentBackground, f->testAttribute(Qt::WA_TranslucentBackground));
    t->setStyleSheet(f->styleSheet());
    auto* fl = qobject_cast<QLabel*>(f);
    auto* tl = qobject_cast<QLabel*>(t);
    if (fl && tl) {
        tl->setAlignment(fl->alignment());
        tl->setWordWrap(fl->wordWrap());
    }
    auto* fe = qobject_cast<QTextEdit*>(f);
    auto* te = qobject_cast<QTextEdit*>(t);
    if (fe && te) {
        te->viewport()->setPalette(fe->viewport()->palette());
        te->viewport()->setAutoFillBackground(fe->viewport()->autoFillBackground());
        te->setFrameShape(fe->frameShape());
    }
}

void CopyLook(const vb::Shape& from, vb::Shape& to) { to.copyLook(from); }
void CopyLook(const vb::Control& from, vb::Control& to) { CopyWidgetLook(from, to); }

// Element i, loaded from element 0 unless an earlier layout loaded it already.
template <class T>
T& LoadElement(vb::ControlArray<T>& array, int i) {
    if (T* existing = array.at(i)) return *existing;
    T& c = array.Load(i);
    CopyLook(array(0), c);
    return c;
}

template <class T>
void PlaceBelow(vb::ControlArray<T>& array, int i, int pitch) {
    T* above = array.at(i - 1);
    T* c = array.at(i);
    if (above && c) c->setTop(Twips(static_cast<double>(above->Top()) + pitch));
}

template <class T>
void PlaceBeside(vb::ControlArray<T>& array, int i, int columnOffset, double dx) {
    T* beside = array.at(i - columnOffset);
    T* c = array.at(i);
    if (beside && c) c->Move(Twips(beside->Left() + dx), beside->Top(), c->Width(), c->Height());
}

bool HasFirstElements(const TabTitleControls& page) {
    return page.shp.at(0) && page.lbl.at(0) && page.rtf.at(0);
}

}  // namespace

int ScreenTwipsPerInch(float scale) {
    if (!std::isfinite(scale) || scale <= 0.0f) return kLifeTwipsPerInch;
    const double k = std::nearbyint(std::min(kLifeTwipsPerInch * static_cast<double>(scale), 32767.0));
    return std::max(1, static_cast<int>(k));
}

std::int16_t TabTitleCount(const QString& layoutCode) {
    // The page always shows its first box; the string table captions ten.
    return static_cast<std::int16_t>(std::clamp(LayoutCodeNumber(layoutCode), 1, kMaxTabTitles));
}

void LayoutLabelPreview(vb::Shape& outline, vb::RichTextBox& mainBox, vb::RichTextBox& returnBox) {
    const int k = ScreenTwipsPerInch(gWizard.sngScale);
    ApplyOutlineStyle(outline);

    // The outline grows or shrinks about the centre that the page's design gave it.
    const double cx = std::nearbyint(outline.Left() + outline.Width() / 2.0);
    const double cy = std::nearbyint(outline.Top() + outline.Height() / 2.0);
    const LabelGrid<double> label = ProductLabel();
    const int width = SizeTwips(label.width * k);
    const int height = SizeTwips(label.height * k);
    outline.Move(Twips(cx - width / 2.0), Twips(cy - height / 2.0), width, height);

    PlaceTextBox(outline, mainBox, k);

    if (gWizard.bReturnAddr) {
        returnBox.setVisible(true);
        returnBox.Move(mainBox.Left(), Twips(outline.Top() + label.insetBottom * k - 50),
                       mainBox.Width(), mainBox.Height());
        returnBox.setRightMargin(mainBox.RightMargin());
        returnBox.ZOrder(0);
    } else {
        returnBox.setVisible(false);
    }
    // Where the two boxes overlap, the main box lies above.
    mainBox.ZOrder(0);
}

void LayoutTabTitles(const TabTitleControls& page) {
    gnTabCount = TabTitleCount(gProduct.sLayoutCode);
    if (!HasFirstElements(page)) return;

    // Life size whatever the display scale; shp(0)'s top-left corner anchors the layout.
    vb::Shape& shp0 = page.shp(0);
    ApplyOutlineStyle(shp0);
    const LabelGrid<double> label = ProductLabel();
    shp0.Move(shp0.Left(), shp0.Top(), SizeTwips(label.width * kLifeTwipsPerInch),
              SizeTwips(label.height * kLifeTwipsPerInch));

    vb::RichTextBox& rtf0 = page.rtf(0);
    PlaceTextBox(shp0, rtf0, kLifeTwipsPerInch);
    rtf0.ZOrder(0);

    vb::Label& lbl0 = page.lbl(0);
    lbl0.setTop(Twips(shp0.Top() + (shp0.Height() - lbl0.Height()) / 2.0));

    const int n = gnTabCount;
    if (n < 6) {
        for (int i = 1; i < n; ++i) AddTabTitleBox(page, i, 0);
    } else {
        // The first column holds the larger half; the second starts beside the first's top.
        const int firstColumn = (n + 1) / 2;
        for (int i = 1; i < firstColumn; ++i) AddTabTitleBox(page, i, 0);
        for (int i = firstColumn; i < n; ++i) AddTabTitleBox(page, i, firstColumn);
    }

    for (int i = 0; i < n; ++i) {
        if (vb::Label* caption = page.lbl.at(i)) {
            caption->setCaption(LoadResString(kFirstTabCaption + i));
            caption->ZOrder(0);
        }
    }
}

void AddTabTitleBox(const TabTitleControls& page, int i, int columnOffset) {
    if (i < 1 || columnOffset < 0 || columnOffset > i || !HasFirstElements(page)) return;
    LoadElement(page.lbl, i).setVisible(true);
    LoadElement(page.shp, i).setVisible(true);
    LoadElement(page.rtf, i).setVisible(true);

    const vb::Shape& shp0 = page.shp(0);
    if (columnOffset == 0) {
        // No gap between tabs: the pitch is the outline's height.
        const int pitch = shp0.Height();
        PlaceBelow(page.lbl, i, pitch);
        PlaceBelow(page.shp, i, pitch);
        PlaceBelow(page.rtf, i, pitch);
    } else {
        const double dx = std::nearbyint(shp0.Width() + page.lbl(0).Width() + 160.0);
        PlaceBeside(page.lbl, i, columnOffset, dx);
        PlaceBeside(page.shp, i, columnOffset, dx);
        PlaceBeside(page.rtf, i, columnOffset, dx);
    }
}
