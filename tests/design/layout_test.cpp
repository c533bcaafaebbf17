// The label layouts on test forms laid out as the design pages are: the preview outline and
// its boxes at the display scale, the tab titles at life size in one or two columns, and
// damaged product geometry.
#include <QApplication>
#include <QLabel>
#include <cctype>
#include <cmath>
#include <gtest/gtest.h>
#include <limits>
#include <string>

#include "catalogue/modBinFile.h"
#include "design/modLayout.h"
#include "frame/globals.h"
#include "platform/scripted_desktop.h"
#include "tests/gtest_qt.h"

namespace {

// The one-design page's outline and boxes as designed.
class PreviewForm : public vb::Form {
public:
    // The tests use element 0 as the return-address box and element 1 as the main box. Both begin
    // at the same left edge inside the outline, one above the other.
    PreviewForm() : vb::Form("frmPreview", Style{false, "ThunderRT5Form", 8775, 5595}), shp(*this, "shp"), rtf(*this, "rtf") {
        shp.Move(3120, 1080, 5295, 3735);
        shp.setFillStyle(0);
        shp.setFillColor(Qt::white);
        rtf.add(0).Move(3240, 1200, 5055, 1695);
        rtf.add(1).Move(3240, 3000, 5055, 1695);
    }
    vb::Shape shp;
    vb::ControlArray<vb::RichTextBox> rtf;
};

// The tab-title page's three arrays with their design-time element 0.
class TabForm : public vb::Form {
public:
    TabForm() : vb::Form("frmTabs", Style{false, "ThunderRT5Form", 8775, 5595}), shp(*this, "shp"), lbl(*this, "lbl"), rtf(*this, "rtf") {
        // Element 0 is the pattern: further elements take their look from it, and its place is
        // where the first row starts. Its fill, alignment and font are therefore set here and
        // compared later on the loaded elements.
        vb::Shape& s = shp.add(0);
        s.Move(3000, 1320, 975, 495);
        s.setFillStyle(0);
        s.setFillColor(Qt::white);
        vb::Label& l = lbl.add(0);
        l.Move(2640, 1500, 255, 255);
        l.setAlignment(1);
        l.setTransparent(true);
        rtf.add(0).Move(3000, 1440, 1455, 375);
        rtf(0).setFont(vb::MakeFont("Arial", 12));
    }
    vb::ControlArray<vb::Shape> shp;
    vb::ControlArray<vb::Label> lbl;
    vb::ControlArray<vb::RichTextBox> rtf;
    TabTitleControls controls() { return {shp, lbl, rtf}; }
};

struct Box {
    int left, top, width, height;
};

Box BoxOf(const vb::Control& c) { return {c.Left(), c.Top(), c.Width(), c.Height()}; }

// Each measure has its own check, so a failure names the one that is off and still reports the
// other three.
void ExpectBox(const vb::Control& c, Box want, const char* what) {
    EXPECT_EQ(c.Left(), want.left) << what << " Left";
    EXPECT_EQ(c.Top(), want.top) << what << " Top";
    EXPECT_EQ(c.Width(), want.width) << what << " Width";
    EXPECT_EQ(c.Height(), want.height) << what << " Height";
}

// Place in the form's stacking order: higher is further in front.
int StackPlace(const vb::Control& c) { return static_cast<int>(c.form().widget()->children().indexOf(c.widget())); }

class LayoutTest : public ::testing::Test {
protected:
    void SetUp() override {
        platform::Desktop::install(std::make_unique<platform::ScriptedDesktop>());
        ResetGlobals();
        // The product record is global and each test fills in only part of it. Clearing it here
        // and again afterwards keeps one test's label from reaching the next.
        gProduct = ProductRecord{};
        gWizard.sngScale = 1.0f;
    }
    void TearDown() override {
        vb::Forms::reset();
        platform::Desktop::uninstall();
        gProduct = ProductRecord{};
        ResetGlobals();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    template <class F>
    F& Load(const QString& name) {
        // The form is made through the registered factory and belongs to vb::Forms, so the
        // returned reference is good until TearDown resets the forms. The cast holds because the
        // factory for this name makes an F.
        vb::Forms::registerForm(name, [] { return std::make_unique<F>(); });
        return *static_cast<F*>(vb::Forms::load(name));
    }
    // Measures are in inches. The insets come as left, right, top, bottom, which is not the
    // clockwise order that might be expected.
    static void SetLabel(float w, float h, float left, float right, float top, float bottom, std::int16_t shape = 0) {
        gProduct.sngLabelWidth = w;
        gProduct.sngLabelHeight = h;
        gProduct.sngInsetLeft = left;
        gProduct.sngInsetRight = right;
        gProduct.sngInsetTop = top;
        gProduct.sngInsetBottom = bottom;
        gProduct.nLabelShape = shape;
    }
};

// --- the preview at the display scale

struct PreviewCase {
    const char* name;
    float w, h, il, ir, it, ib;
    std::int16_t shape;
    float scale;
    bool twoPart;
    // These boxes are in twips on the screen, after the display scale has been applied; the label
    // measures above are in inches.
    Box outline, main;
    int rightMargin;
    Box ret;  // when twoPart
    int wantShape;
};

// The design outline 3120, 1080, 5295 × 3735 has its centre at N(5767.5), N(2947.5) = 5768, 2948.
const PreviewCase kPreviewCases[] = {
    {"one part, 3 x 2 at scale 1", 3, 2, 0.1f, 0.1f, 0.1f, 0.1f, 0, 1.0f, false,
     {3608, 1508, 4320, 2880}, {3702, 1602, 4132, 2692}, 4032, {}, vb::vbShapeRectangle},
    {"4 x 2 at scale 0.8", 4, 2, 0, 0, 0, 0, 0, 0.8f, false,
     {3464, 1796, 4608, 2304}, {3414, 1746, 4708, 2404}, 4608, {}, vb::vbShapeRectangle},
    {"4 x 2 at scale 1", 4, 2, 0, 0, 0, 0, 0, 1.0f, false,
     {2888, 1508, 5760, 2880}, {2838, 1458, 5860, 2980}, 5760, {}, vb::vbShapeRectangle},
    {"scale not set counts as life size", 3, 2, 0.1f, 0.1f, 0.1f, 0.1f, 0, 0.0f, false,
     {3608, 1508, 4320, 2880}, {3702, 1602, 4132, 2692}, 4032, {}, vb::vbShapeRectangle},
    {"two part, main area in the lower half", 3, 2, 0.1f, 0.1f, 1.0f, 0.1f, 1, 1.0f, true,
     {3608, 1508, 4320, 2880}, {3702, 2898, 4132, 1396}, 4032, {3702, 1602, 4132, 1396},
     vb::vbShapeRoundedRectangle},
    {"two part at scale 0.8", 4, 2, 0.125f, 0.125f, 1.0f, 0.125f, 1, 0.8f, true,
     {3464, 1796, 4608, 2304}, {3558, 2898, 4420, 1108}, 4320, {3558, 1890, 4420, 1108},
     vb::vbShapeRoundedRectangle},
    {"circle", 2.5f, 2.5f, 0.375f, 0.375f, 0.375f, 0.375f, 2, 1.0f, false,
     {3968, 1148, 3600, 3600}, {4458, 1638, 2620, 2620}, 2520, {}, vb::vbShapeCircle},
    // An odd width puts the left edge on a half twip: rounded to the even neighbour.
    {"odd width rounds half to even", 1.0f + 3.0f / 1440, 1, 0, 0, 0, 0, 0, 1.0f, false,
     {5046, 2228, 1443, 1440}, {4996, 2178, 1543, 1540}, 1443, {}, vb::vbShapeRectangle},
};

// GoogleTest finds this function by the argument's type and prints the case's name in a failure,
// instead of the bytes of the struct.
void PrintTo(const PreviewCase& c, std::ostream* os) { *os << c.name; }

// LayoutTest already is a Test, so just the parameter interface is added; TestWithParam would
// bring in Test a second time.
class LabelPreviewLayout : public LayoutTest, public ::testing::WithParamInterface<PreviewCase> {};

// For 3 x 2 at scale 1 the outline is 4320 x 2880 about the centre, so its left is 5768 - 2160 =
// 3608. The box starts at the inset less 50, 3608 + 144 - 50 = 3702, and is 100 wider than the
// text area: 4320 - 288 + 100 = 4132. The right margin is the text width without that reach, 4032.
TEST_P(LabelPreviewLayout, SizesTheOutlineAboutItsCentreAndPlacesTheBoxes) {
    const PreviewCase& c = GetParam();
    auto& form = Load<PreviewForm>("frmPreview");
    SetLabel(c.w, c.h, c.il, c.ir, c.it, c.ib, c.shape);
    // Scale and two-part setting are read during the layout call, so it is enough to set them
    // before it, after the form is loaded.
    gWizard.sngScale = c.scale;
    gWizard.bReturnAddr = c.twoPart;
    vb::RichTextBox& ret = form.rtf(0);
    vb::RichTextBox& main = form.rtf(1);

    LayoutLabelPreview(form.shp, main, ret);

    ExpectBox(form.shp, c.outline, "outline");
    EXPECT_EQ(form.shp.ShapeKind(), c.wantShape);
    ExpectBox(main, c.main, "main box");
    EXPECT_EQ(main.RightMargin(), c.rightMargin);
    EXPECT_EQ(ret.Visible(), c.twoPart);
    if (c.twoPart) {
        ExpectBox(ret, c.ret, "return-address box");
        EXPECT_EQ(ret.RightMargin(), c.rightMargin);
        // The two boxes overlap by their extra reach, so the order decides which one is seen and
        // clicked there.
        EXPECT_GT(StackPlace(main), StackPlace(ret)) << "the main box lies in front";
    }
    // The outline is filled white and would cover the box if it were in front.
    EXPECT_GT(StackPlace(main), StackPlace(form.shp));
}

INSTANTIATE_TEST_SUITE_P(Products, LabelPreviewLayout, ::testing::ValuesIn(kPreviewCases),
                         [](const auto& info) {
                             std::string n = info.param.name;
                             // Test names may hold only letters, digits and underscores, so
                             // blanks, commas and points are replaced. The cast is needed because
                             // isalnum is undefined for negative char values.
                             for (char& ch : n)
                                 if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
                             return n;
                         });

// The return-address box mirrors the main one, with the bottom inset used at the top. The main box
// starts at 1508 + 1440 - 50 = 2898 and is 2880 - 1440 - 288 + 100 = 1252 high. The other starts
// at 1508 + 288 - 50 = 1746 and ends at 2998, 100 further down.
TEST_F(LayoutTest, TwoPartBoxesOverlapByOneHundredTwipsWhenTheMainAreaStartsHalfWay) {
    auto& form = Load<PreviewForm>("frmPreview");
    SetLabel(3, 2, 0.1f, 0.1f, 1.0f, 0.2f);
    gWizard.bReturnAddr = true;
    LayoutLabelPreview(form.shp, form.rtf(1), form.rtf(0));
    EXPECT_EQ(form.rtf(0).Top() + form.rtf(0).Height() - form.rtf(1).Top(), 100);
    EXPECT_EQ(form.rtf(0).Height(), form.rtf(1).Height());
}

TEST_F(LayoutTest, WithoutAReturnAddressItsBoxIsHiddenAndKeepsWhatItHeld) {
    auto& form = Load<PreviewForm>("frmPreview");
    SetLabel(3, 2, 0.1f, 0.1f, 0.1f, 0.1f);
    vb::RichTextBox& ret = form.rtf(0);
    ret.setText("Aino Virtanen\r\nKatu 1");
    // The box's place is noted before the layout, since hiding it must not move or resize it
    // either.
    const Box before = BoxOf(ret);
    LayoutLabelPreview(form.shp, form.rtf(1), ret);
    EXPECT_FALSE(ret.Visible());
    EXPECT_EQ(ret.Text(), "Aino Virtanen\r\nKatu 1");
    ExpectBox(ret, before, "return-address box");
}

TEST_F(LayoutTest, AnUnknownShapeNumberLeavesTheOutlineStyle) {
    auto& form = Load<PreviewForm>("frmPreview");
    SetLabel(3, 2, 0, 0, 0, 0, 7);
    // Product shapes 0, 1 and 2 select rectangle, rounded rectangle and circle. Another number has
    // to leave the style alone, so an oval, which none of the three gives, is set first.
    form.shp.setShape(vb::vbShapeOval);
    LayoutLabelPreview(form.shp, form.rtf(1), form.rtf(0));
    EXPECT_EQ(form.shp.ShapeKind(), vb::vbShapeOval);
}

TEST_F(LayoutTest, RepeatedLayoutsKeepTheOutlineCentre) {
    auto& form = Load<PreviewForm>("frmPreview");
    // Each layout starts from the outline the last one left, so an error in finding the centre
    // would add up. The first size comes again at the end to show that growing and shrinking
    // leaves no drift.
    const float sizes[][2] = {{3, 2}, {4, 2.5f}, {1, 1}, {3, 2}};
    for (const auto& s : sizes) {
        SetLabel(s[0], s[1], 0, 0, 0, 0);
        LayoutLabelPreview(form.shp, form.rtf(1), form.rtf(0));
        // The widths and heights here are even numbers of twips, so halving them in whole numbers
        // loses nothing and the centre can be compared exactly.
        EXPECT_EQ(form.shp.Left() + form.shp.Width() / 2, 5768) << s[0] << " x " << s[1];
        EXPECT_EQ(form.shp.Top() + form.shp.Height() / 2, 2948) << s[0] << " x " << s[1];
    }
}

// --- damaged geometry: a minimal box, never a crash

struct DamagedCase {
    const char* name;
    float w, h, il, ir, it, ib;
};

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

// Infinity less infinity is not a number, and a comparison with a NaN is false, so a simple lower
// limit could let it through. Converting a float that does not fit an int is undefined in C++, so
// values have to be limited before the conversion.
const DamagedCase kDamagedCases[] = {
    {"zero label", 0, 0, 0, 0, 0, 0},
    {"negative label", -3, -2, 0.1f, 0.1f, 0.1f, 0.1f},
    {"insets wider than the label", 1, 1, 2, 2, 2, 2},
    {"not a number", kNaN, kNaN, kNaN, kNaN, kNaN, kNaN},
    {"infinite", kInf, -kInf, kInf, -kInf, kInf, kInf},
    {"huge", 1e30f, 1e30f, 1e30f, -1e30f, 3e38f, -3e38f},
};

// Every measure a finite whole number of twips inside what a window can be placed at.
void ExpectSane(const vb::Control& c, const char* what) {
    // This is 1,966,020 twips. It is a loose outer bound that catches values run out of range, not
    // a place where a box is expected.
    constexpr int kFar = 32767 * 15 * 4;
    EXPECT_GE(c.Width(), kMinLayoutTwips) << what;
    EXPECT_GE(c.Height(), kMinLayoutTwips) << what;
    EXPECT_LE(std::abs(c.Left()), kFar) << what;
    EXPECT_LE(std::abs(c.Top()), kFar) << what;
    EXPECT_LE(c.Width(), kFar) << what;
    EXPECT_LE(c.Height(), kFar) << what;
}

void PrintTo(const DamagedCase& c, std::ostream* os) { *os << c.name; }

class LayoutOfDamagedGeometry : public LayoutTest, public ::testing::WithParamInterface<DamagedCase> {};

TEST_P(LayoutOfDamagedGeometry, PreviewGivesMinimalBoxes) {
    const DamagedCase& c = GetParam();
    auto& form = Load<PreviewForm>("frmPreview");
    SetLabel(c.w, c.h, c.il, c.ir, c.it, c.ib);
    // The two-part layout is switched on so that the damaged measures pass through the
    // return-address box's sums as well.
    gWizard.bReturnAddr = true;
    LayoutLabelPreview(form.shp, form.rtf(1), form.rtf(0));
    ExpectSane(form.shp, "outline");
    ExpectSane(form.rtf(1), "main box");
    ExpectSane(form.rtf(0), "return-address box");
    EXPECT_GE(form.rtf(1).RightMargin(), kMinLayoutTwips);
}

TEST_P(LayoutOfDamagedGeometry, TabTitlesGiveMinimalBoxes) {
    const DamagedCase& c = GetParam();
    auto& form = Load<TabForm>("frmTabs");
    SetLabel(c.w, c.h, c.il, c.ir, c.it, c.ib);
    // Ten boxes fill both columns, so the row and column steps derived from the damaged size are
    // multiplied as far as they go.
    gProduct.sLayoutCode = "10";
    LayoutTabTitles(form.controls());
    ASSERT_EQ(gnTabCount, 10);
    for (int i = 0; i < gnTabCount; ++i) {
        // The element is looked up by pointer first, and a missing one ends the test instead of
        // being used below.
        ASSERT_NE(form.rtf.at(i), nullptr) << i;
        ExpectSane(form.shp(i), "outline");
        ExpectSane(form.rtf(i), "box");
        ExpectSane(form.lbl(i), "caption");
    }
}

INSTANTIATE_TEST_SUITE_P(Products, LayoutOfDamagedGeometry, ::testing::ValuesIn(kDamagedCases), [](const auto& info) {
    std::string n = info.param.name;
    for (char& ch : n)
        if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
    return n;
});

// With no size the outline falls to the least one allowed. The box then begins 50 twips outside
// it, 5760 - 50 = 5710, and its width is 0 + 100.
TEST_F(LayoutTest, AZeroLabelIsAMinimalOutlineAtTheDesignCentre) {
    auto& form = Load<PreviewForm>("frmPreview");
    SetLabel(0, 0, 0, 0, 0, 0);
    LayoutLabelPreview(form.shp, form.rtf(1), form.rtf(0));
    // 5768 - 7.5 and 2948 - 7.5, a half to the even neighbour.
    ExpectBox(form.shp, {5760, 2940, kMinLayoutTwips, kMinLayoutTwips}, "outline");
    // The text area itself is 0: the box is its 100-twip reach, wrapping at the least width.
    ExpectBox(form.rtf(1), {5710, 2890, 100, 100}, "main box");
    EXPECT_EQ(form.rtf(1).RightMargin(), kMinLayoutTwips);
}

TEST_F(LayoutTest, ANegativeTextAreaIsNotRefusedWhileTheBoxKeepsAWidth) {
    auto& form = Load<PreviewForm>("frmPreview");
    // The insets overrun the label by 0.03125 inch = 45 twips: the box is 100 - 45 wide.
    SetLabel(1, 1, 0.515625f, 0.515625f, 0, 0);
    LayoutLabelPreview(form.shp, form.rtf(1), form.rtf(0));
    // The width is the text area, 1440 - 1485 = -45, plus the reach of 100. Raising the text area
    // to the minimum first would give a wider box. The insets are binary fractions, so these sums
    // are exact in a float.
    EXPECT_EQ(form.rtf(1).Width(), 55);
    // 5048 + 742.5 - 50: a half to the even neighbour.
    EXPECT_EQ(form.rtf(1).Left(), 5740);
    // The right margin is the text width itself, -45, and is lifted to the minimum because text
    // cannot wrap at a negative width.
    EXPECT_EQ(form.rtf(1).RightMargin(), kMinLayoutTwips);
}

// --- the tab titles at life size

struct TabCase {
    const char* layoutCode;
    int count;
    int firstColumn;  // boxes in the first column
};

// Up to five boxes stand in one column. From six on the first column takes half, rounded up, so 7
// splits into 4 and 3 and 9 into 5 and 4. The count is the number at the start of the code: "4
// tabs" gives 4, and "A5" has none and gives 1.
const TabCase kTabCases[] = {
    {"3", 3, 3},   {"5", 5, 5},   {"6", 6, 3},       {"7", 7, 4},       {"8", 8, 4},
    {"9", 9, 5},   {"10", 10, 5}, {" 5T", 5, 5},     {"4 tabs", 4, 4},
    // No captions beyond ten: the layout stops at ten boxes.
    {"12", 10, 5}, {"99", 10, 5},
    // No count: the page still has its first box.
    {"", 1, 1},    {"0", 1, 1},   {"A5", 1, 1},
};

void PrintTo(const TabCase& c, std::ostream* os) { *os << '"' << c.layoutCode << '"'; }

class TabTitleLayout : public LayoutTest, public ::testing::WithParamInterface<TabCase> {};

// A 0.75 x 0.5 inch tab with insets of 1/16 inch: outline 1080 x 720, box 1000 x 640 at 40, 40
// from the outline's corner, caption centred beside the outline at 1320 + 232.5 -> 1552.
TEST_P(TabTitleLayout, OneOrTwoColumnsOfOutlinesCaptionsAndBoxes) {
    const TabCase& c = GetParam();
    auto& form = Load<TabForm>("frmTabs");
    SetLabel(0.75f, 0.5f, 0.0625f, 0.0625f, 0.0625f, 0.0625f, 1);
    gProduct.sLayoutCode = c.layoutCode;

    LayoutTabTitles(form.controls());

    // The test ends here if the count is wrong, since the loop below would otherwise ask the
    // arrays for elements that were not loaded.
    ASSERT_EQ(gnTabCount, c.count);
    EXPECT_EQ(form.shp.Count(), c.count);
    EXPECT_EQ(form.lbl.Count(), c.count);
    EXPECT_EQ(form.rtf.Count(), c.count);
    ExpectBox(form.shp(0), {3000, 1320, 1080, 720}, "shp(0)");
    ExpectBox(form.rtf(0), {3040, 1360, 1000, 640}, "rtf(0)");
    // The text width is the outline less both insets, 1080 - 90 - 90; the box is 100 wider than
    // that.
    EXPECT_EQ(form.rtf(0).RightMargin(), 900);
    ExpectBox(form.lbl(0), {2640, 1552, 255, 255}, "lbl(0)");

    // A column's step is the outline's width, the room for the next column's caption and a gap of
    // 160, 1495 in all.
    const int dx = 1080 + 255 + 160;
    for (int i = 0; i < c.count; ++i) {
        SCOPED_TRACE(testing::Message() << "box " << i);
        const int column = i < c.firstColumn ? 0 : 1;
        // Rows start again at the top of the second column. With 7 boxes, box 5 is in column 1 and
        // row 1, so its outline stands at 4495, 2040.
        const int row = column == 0 ? i : i - c.firstColumn;
        ExpectBox(form.shp(i), {3000 + column * dx, 1320 + row * 720, 1080, 720}, "shp");
        ExpectBox(form.rtf(i), {3040 + column * dx, 1360 + row * 720, 1000, 640}, "rtf");
        ExpectBox(form.lbl(i), {2640 + column * dx, 1552 + row * 720, 255, 255}, "lbl");
        EXPECT_TRUE(form.shp(i).Visible() && form.lbl(i).Visible() && form.rtf(i).Visible());
        EXPECT_EQ(form.shp(i).ShapeKind(), vb::vbShapeRoundedRectangle);
        // The ampersand marks the Alt key of the caption. The tenth box uses 0, because 1 already
        // belongs to the first.
        const QString caption = i == 9 ? QStringLiteral("1&0:") : QStringLiteral("&%1:").arg(i + 1);
        EXPECT_EQ(form.lbl(i).Caption(), caption);
        EXPECT_GT(StackPlace(form.rtf(i)), StackPlace(form.shp(i)));
    }
}

// The case's index is part of the name because several codes give the same count, as "12" and "99"
// do, and test names must differ.
INSTANTIATE_TEST_SUITE_P(LayoutCodes, TabTitleLayout, ::testing::ValuesIn(kTabCases), [](const auto& info) {
    return "code_" + std::to_string(info.index) + "_" + std::to_string(info.param.count) + "_tabs";
});

TEST_F(LayoutTest, TabTitlesAreAtLifeSizeWhateverTheDisplayScale) {
    auto& form = Load<TabForm>("frmTabs");
    SetLabel(4.5f, 0.5f, 0, 0, 0, 0);  // a large label: its display scale would be 0.8
    gProduct.sLayoutCode = "7";
    gWizard.sngScale = 0.8f;
    LayoutTabTitles(form.controls());
    // The width is 4.5 x 1440 = 6480; with the scale of 0.8 applied it would be 5184. With no
    // insets the box reaches 50 twips beyond the outline on each side.
    ExpectBox(form.shp(0), {3000, 1320, 6480, 720}, "shp(0)");
    ExpectBox(form.rtf(0), {2950, 1270, 6580, 820}, "rtf(0)");
    // Seven boxes put four in the first column, so box 4 opens the second one and box 3 is the
    // last of the first.
    EXPECT_EQ(form.shp(4).Left(), 3000 + 6480 + 255 + 160);
    EXPECT_EQ(form.shp(3).Top(), 1320 + 3 * 720);
}

TEST_F(LayoutTest, LoadedTabElementsLookLikeElementZero) {
    auto& form = Load<TabForm>("frmTabs");
    SetLabel(0.75f, 0.5f, 0, 0, 0, 0, 2);
    gProduct.sLayoutCode = "3";
    LayoutTabTitles(form.controls());
    // The loop starts at 1 because element 0 comes from the form; the others are loaded by the
    // layout and have to be given its settings.
    for (int i = 1; i < 3; ++i) {
        SCOPED_TRACE(testing::Message() << "element " << i);
        const vb::Shape& s = form.shp(i);
        EXPECT_EQ(s.ShapeKind(), vb::vbShapeCircle);
        EXPECT_EQ(s.FillStyle(), 0);
        EXPECT_EQ(s.FillColor(), QColor(Qt::white));
        EXPECT_EQ(s.BorderStyle(), form.shp(0).BorderStyle());
        EXPECT_EQ(form.rtf(i).Font().family(), form.rtf(0).Font().family());
        EXPECT_EQ(form.rtf(i).Font().pointSizeF(), 12.0);
        // Alignment and transparency are read from the Qt label itself, so the check covers what
        // is drawn and not just what the control reports.
        auto* caption = qobject_cast<QLabel*>(form.lbl(i).widget());
        ASSERT_NE(caption, nullptr);
        EXPECT_TRUE(caption->alignment() & Qt::AlignRight);
        EXPECT_TRUE(caption->testAttribute(Qt::WA_TranslucentBackground));
    }
}

TEST(LayoutTabTitleCount, LeadingNumberOfTheFirstTwoCharactersWithinOneToTen) {
    // Two characters are read, so "105" counts as 10. A larger number such as 30 is held at 10,
    // and a text without a number or with a negative one gives 1, so the page keeps at least one
    // box.
    const std::pair<const char*, int> cases[] = {{"3", 3}, {"10", 10}, {"105", 10}, {" 7", 7}, {"7 ", 7},
                                                 {"30", 10}, {"", 1}, {"-5", 1}, {"x", 1}};
    for (const auto& [code, want] : cases) EXPECT_EQ(TabTitleCount(code), want) << '"' << code << '"';
}

TEST(LayoutScreenTwipsPerInch, ScaleRoundedToWholeTwips) {
    // A scale of 0.8 gives 1440 x 0.8 = 1152. Zero, negative, infinite and NaN scales count as
    // life size, while a finite scale that is too large is held at 32767.
    const std::pair<float, int> cases[] = {{1.0f, 1440}, {0.8f, 1152}, {0.0f, 1440}, {-1.0f, 1440},
                                           {kNaN, 1440}, {kInf, 1440}, {1e9f, 32767}};
    for (const auto& [scale, want] : cases) EXPECT_EQ(ScreenTwipsPerInch(scale), want) << scale;
}

// --- the shape control itself

TEST_F(LayoutTest, ShapeReportsItsSettingsToScripts) {
    auto& form = Load<PreviewForm>("frmPreview");
    vb::Shape& s = form.shp;
    s.setShape(vb::vbShapeCircle);
    s.setShape(9);  // not a shape: ignored
    s.setBorderWidth(0);
    s.setBorderColor(QColor(255, 0, 0));
    EXPECT_EQ(s.property("Shape", -1), "3");
    // A border width of 0 is raised to 1, so the outline stays visible.
    EXPECT_EQ(s.property("BorderWidth", -1), "1");
    EXPECT_EQ(s.property("BorderColor", -1), "#ff0000");
    EXPECT_EQ(s.property("FillStyle", -1), "0");
    EXPECT_EQ(s.property("Width", -1), "5295");
    // A property the shape does not have gives no value at all, which a script can tell from an
    // empty text.
    EXPECT_FALSE(s.property("Caption", -1).has_value());
}

TEST_F(LayoutTest, ShapeLetsClicksThroughAndPaintsAtAnySize) {
    auto& form = Load<PreviewForm>("frmPreview");
    vb::Shape& s = form.shp;
    // The shape lies over part of the form, and without this attribute it would take clicks meant
    // for what is beneath it.
    EXPECT_TRUE(s.widget()->testAttribute(Qt::WA_TransparentForMouseEvents));
    for (int kind = vb::vbShapeRectangle; kind <= vb::vbShapeRoundedSquare; ++kind) {
        s.setShape(kind);
        // The sizes run from nothing through one narrower than the border to a negative width, so
        // sums that take the border off the size can fall below zero in each shape's drawing.
        for (const Box& b : {Box{0, 0, 0, 0}, Box{0, 0, 15, 15}, Box{10, 10, 3000, 450}, Box{0, 0, -30, 600}}) {
            s.Move(b.left, b.top, b.width, b.height);
            s.setBorderWidth(8);
            const QPixmap shot = s.widget()->grab();  // paints; must not fail on tiny or empty sizes
            // A negative width has to end as an empty picture, so the expected width is held at 0.
            EXPECT_EQ(shot.width(), std::max(0, vb::TwipsToPixels(b.width)));
        }
    }
}

}  // namespace
