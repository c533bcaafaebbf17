/*
 * Edits one label text at a time, using the counter box as the single switch point. The navigation
 * buttons and a click on the sheet picture only write a number through SetCounter; the counter's
 * Change then clamps it, sets mCurLabel and calls SwitchLabel, which stores the boxes under the
 * old label, fills them from the new one and redraws the sheet. Between switches the current
 * label's edits live only in the boxes, so SaveLabelTexts stores them before it joins gaLabelTexts
 * into the two lists of gWizard. Form_Load splits those lists again and must run before anything
 * indexes gaLabelTexts.
 */
#include "design/frm10.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "catalogue/labelgrid.h"
#include "catalogue/modBinFile.h"
#include "design/modLayout.h"
#include "frame/globals.h"
#include "frame/mainwindow.h"
#include "frame/modString.h"
#include "frame/modWizard.h"
#include "frame/texts.h"
#include "platform/desktop.h"
#include "wordlink/modWord.h"

// Empty until LoadLabelTexts sizes it to mLabelCount + 1; the code below indexes it without a
// check.
std::vector<LabelTextPair> gaLabelTexts;

namespace {
// The marker's inset from a label's left and top edges.
constexpr int kMarkerInset = 36;

// Ends every item of the stored lists, empty ones too, so that an item's position is its label
// number: texts A, none and B are stored as A, mark, mark, B, mark.
const QChar kItemEnd(0);

struct LabelRect {
    double x1, y1, x2, y2;
};

// The sheet picture's grid.
LabelGrid<double> ViewGrid() { return LabelGrid<double>::of(gProduct, kSheetPictureTwipsPerInch); }

// Label n's rectangle on the sheet picture (n from 1, row by row).
LabelRect LabelRectangle(const LabelGrid<double>& grid, int n) {
    // At least 1, as the value is a divisor below. With 3 across, label 5 has index 4: column 4 %
    // 3 = 1 and row 4 / 3 = 1, both counted from 0.
    const int across = std::max<int>(grid.across, 1);
    const double x = grid.labelLeft((n - 1) % across), y = grid.labelTop((n - 1) / across);
    return {x, y, x + grid.width, y + grid.height};
}

// The labels the sheet really has; 0 for a record without labels across or down.
int SheetLabelCount() {
    if (gProduct.nLabelsAcross <= 0 || gProduct.nLabelsDown <= 0) return 0;
    // The cap is the largest std::int16_t, the type that holds label numbers on this page.
    return std::min(gProduct.nLabelsAcross * gProduct.nLabelsDown, 32767);
}
}  // namespace

// The positions of the sheet picture, marker and navigation row are starting values: DrawPageView
// and ArrangeNavControls move them once the product's sheet is known.
frm10::frm10()
    : LabelPage(QStringLiteral("frm10"), 1100, 240, 720),
      lbl(*this, QStringLiteral("lbl")),
      shp(*this, QStringLiteral("shp")),
      picView(*this, QStringLiteral("picView")),
      shpView(*this, QStringLiteral("shpView")),
      cmdNextLabel(*this, QStringLiteral("cmdNextLabel")),
      cmdFirstLbl(*this, QStringLiteral("cmdFirstLbl")),
      cmdPrevLbl(*this, QStringLiteral("cmdPrevLbl")),
      txtCntLbl(*this, QStringLiteral("txtCntLbl")),
      cmdNextLbl(*this, QStringLiteral("cmdNextLbl")),
      cmdLastLbl(*this, QStringLiteral("cmdLastLbl")) {
    vb::Label& heading = lbl.add(0);
    heading.Move(240, 60, 7035, 270);
    StyleHeading(heading);
    vb::Label& hint = lbl.add(1);
    hint.Move(240, 420, 7000, 255);
    hint.setTransparent(true);
    shp.Move(240, 1320, 5295, 3735);
    shp.setBackStyle(1);
    shp.setBackColor(Qt::white);
    rtf.add(0).Move(360, 1440, 5055, 1695);
    rtf.add(1).Move(360, 3240, 5055, 1695);
    lbl.add(2).Move(6540, 960, 1935, 255);
    picView.Move(6540, 1800, 1935, 1875);
    // Inside the picture the marker shares its coordinates, so DrawPageView can place it from the
    // same rectangles it draws.
    shpView.setContainer(&picView);
    shpView.Move(480, 1440, 495, 255);
    shpView.setBackStyle(1);
    shpView.setBackColor(Qt::blue);
    shpView.setFillStyle(0);
    shpView.setFillColor(Qt::blue);
    shpView.setBorderStyle(0);
    cmdNextLabel.Move(5600, 1800, 855, 555);
    const QFont navFont = vb::MakeFont(QStringLiteral("MS Sans Serif"), 9.75, false);
    struct Nav {
        vb::Control& control;
        int left, width;
    };
    for (const Nav& n : {Nav{cmdFirstLbl, 6540, 375}, Nav{cmdPrevLbl, 6900, 375}, Nav{txtCntLbl, 7260, 535},
                         Nav{cmdNextLbl, 7800, 375}, Nav{cmdLastLbl, 8160, 375}}) {
        n.control.Move(n.left, 3960, n.width, 375);
        n.control.setFont(navFont);
    }
    cmdFirstLbl.setCaption(QStringLiteral("l<"));
    cmdPrevLbl.setCaption(QStringLiteral("<"));
    cmdNextLbl.setCaption(QStringLiteral(">"));
    cmdLastLbl.setCaption(QStringLiteral(">l"));
    img.Move(0, 0, 1215, 615);

    ribbon_.BindBox(rtf(0));
    ribbon_.BindBox(rtf(1));
    cboFontSize.LostFocus = [this] { SnapFontSize(cboFontSize); };
    cmdNext.Click = [this] { cmdNext_Click(); };
    cmdBack.Click = [this] { cmdBack_Click(); };
    cmdFirstLbl.Click = [this] { cmdFirstLbl_Click(); };
    cmdPrevLbl.Click = [this] { cmdPrevLbl_Click(); };
    cmdNextLbl.Click = [this] { cmdNextLbl_Click(); };
    cmdLastLbl.Click = [this] { cmdLastLbl_Click(); };
    cmdNextLabel.Click = [this] { cmdNextLabel_Click(); };
    txtCntLbl.Change = [this] { txtCntLbl_Change(); };
    txtCntLbl.GotFocus = [this] { txtCntLbl_GotFocus(); };
    picView.MouseDown = [this](double x, double y) { picView_MouseDown(x, y); };
}

// The order matters: the texts are loaded before the boxes are filled, mCurLabel is set before
// DrawPageView places the marker, the picture has its final size before ArrangeNavControls
// measures it, and LoadCaptions comes after the boxes because it checks whether the main one is
// empty.
void frm10::Form_Load() {
    StandardLoad(nullptr);
    LoadRibbonPictures();
    LoadLabelTexts();
    if (MainWindow* main = MainWindow::instance()) PlaceSideImage(main->backgroundPicture(), *this);
    LayoutLabelPreview(shp, rtf(1), rtf(0));
    FillFontCombos(cboFont, cboFontSize);
    ApplyScaledProductFont();
    // Entry 1 exists for any product, since mLabelCount is at least 1.
    const LabelTextPair& first = gaLabelTexts[1];
    if (gWizard.bReturnAddr) {
        if (!first.sReturnAddrRtf.isEmpty())
            rtf(0).setTextRTF(first.sReturnAddrRtf);
        else
            InitLabelBox(GetWordUserAddress(), rtf(0), cboFont, cboFontSize);
    } else if (!first.sReturnAddrRtf.isEmpty()) {
        // Hidden, but it must hold label 1's stored address: the first store would drop it.
        rtf(0).setTextRTF(first.sReturnAddrRtf);
    }
    if (!first.sLabelRtf.isEmpty())
        rtf(1).setTextRTF(first.sLabelRtf);
    else
        InitLabelBox(QString(), rtf(1), cboFont, cboFontSize);
    ribbon_.rtf_SelChange(rtf(1));
    picView.setBackColor(Qt::white);
    mCurLabel = 1;
    DrawPageView();
    ArrangeNavControls();
    LoadCaptions();
    txtCntLbl.Change = nullptr;  // the counter's starting text is no choice of the user's
    txtCntLbl.setText(QStringLiteral("1"));
    txtCntLbl.Change = [this] { txtCntLbl_Change(); };
    lbl(1).ZOrder(0);
}

void frm10::Form_Activate() { StandardActivate(&rtf(1)); }

void frm10::LoadLabelTexts() {
    // A record without labels across or down still gets one label to edit.
    mLabelCount = static_cast<std::int16_t>(std::max(SheetLabelCount(), 1));
    gaLabelTexts.assign(static_cast<std::size_t>(mLabelCount) + 1, {});
    // The items are popped from copies, so the wizard state keeps its lists until SaveLabelTexts
    // replaces them.
    QString returnAddrs = gWizard.sReturnAddrList;
    QString labels = gWizard.sLabelList;
    for (int i = 1; i <= mLabelCount; ++i) {
        gaLabelTexts[static_cast<std::size_t>(i)].sReturnAddrRtf = PopItem(returnAddrs, kItemEnd);
        gaLabelTexts[static_cast<std::size_t>(i)].sLabelRtf = PopItem(labels, kItemEnd);
    }
}

// The plain text decides, because the RTF of an empty box can still hold markup. An empty string
// in the entry is what DrawPageView, SwitchLabel and Form_Load take as "no text".
void frm10::StoreBoxes(std::int16_t label) {
    LabelTextPair& entry = gaLabelTexts[static_cast<std::size_t>(label)];
    entry.sReturnAddrRtf = rtf(0).Text().isEmpty() ? QString() : rtf(0).TextRTF();
    entry.sLabelRtf = rtf(1).Text().isEmpty() ? QString() : rtf(1).TextRTF();
}

void frm10::SaveLabelTexts() {
    // Without this, edits made since the last switch would be missing from the lists.
    StoreBoxes(mCurLabel);
    QString returnAddrs, labels;
    for (int i = 1; i <= mLabelCount; ++i) {
        const LabelTextPair& entry = gaLabelTexts[static_cast<std::size_t>(i)];
        returnAddrs += entry.sReturnAddrRtf + kItemEnd;
        labels += entry.sLabelRtf + kItemEnd;
    }
    gWizard.sReturnAddrList = returnAddrs;
    gWizard.sLabelList = labels;
}

// mCurLabel must already be newLabel, because DrawPageView places the marker by it. Storing comes
// first, so that from holds what the boxes showed a moment ago; an address carried over to the new
// label enters that label's entry at the next StoreBoxes.
void frm10::SwitchLabel(std::int16_t oldLabel, std::int16_t newLabel, bool focusToBox) {
    if (oldLabel == newLabel) return;
    StoreBoxes(oldLabel);
    const LabelTextPair& from = gaLabelTexts[static_cast<std::size_t>(oldLabel)];
    const LabelTextPair& to = gaLabelTexts[static_cast<std::size_t>(newLabel)];
    // A label without a return address of its own takes the one shown before.
    rtf(0).setTextRTF(to.sReturnAddrRtf.isEmpty() && !from.sReturnAddrRtf.isEmpty() ? from.sReturnAddrRtf
                                                                                     : to.sReturnAddrRtf);
    rtf(1).setTextRTF(to.sLabelRtf);
    DrawPageView();
    if (focusToBox && rtf(1).Visible()) rtf(1).SetFocus();
}

// Fills labels by their stored entries, not by the boxes, so typing shows in the picture only
// after a switch. The 72 twips added to each side length leave room around the sheet.
void frm10::DrawPageView() {
    picView.setVisible(true);
    picView.Cls();
    const LabelGrid<double> grid = ViewGrid();
    const int width = static_cast<int>(std::lround(grid.sheetWidth + 72));
    const int height = static_cast<int>(std::lround(grid.sheetHeight + 72));
    picView.Move(picView.Left(), (Height() - height) / 2 - 255, width, height);
    // The inset comes off the size once and is added to the position below, so the marker ends on
    // the label's right and bottom edges: a label from 100 to 600 gets a marker from 136, 464
    // wide. The lower limit of 0 covers labels smaller than the inset.
    shpView.Move(shpView.Left(), shpView.Top(), std::max(static_cast<int>(std::lround(grid.width)) - kMarkerInset, 0),
                 std::max(static_cast<int>(std::lround(grid.height)) - kMarkerInset, 0));
    const int count = SheetLabelCount();
    shpView.setVisible(count > 0);
    for (int n = 1; n <= count; ++n) {
        const LabelRect r = LabelRectangle(grid, n);
        const LabelTextPair& entry = gaLabelTexts[static_cast<std::size_t>(n)];
        if (entry.sReturnAddrRtf.isEmpty() && entry.sLabelRtf.isEmpty())
            picView.LineBox(r.x1, r.y1, r.x2, r.y2);
        else
            picView.FillBox(r.x1, r.y1, r.x2, r.y2);
        if (n == mCurLabel)
            shpView.Move(static_cast<int>(std::lround(r.x1)) + kMarkerInset, static_cast<int>(std::lround(r.y1)) + kMarkerInset,
                         shpView.Width(), shpView.Height());
    }
}

// Tests the same rectangles that DrawPageView draws. A point on an edge or in a gap gives 0, which
// picView_MouseDown ignores.
std::int16_t frm10::GetLabelFromPoint(double x, double y) const {
    const LabelGrid<double> grid = ViewGrid();
    const int count = SheetLabelCount();
    for (int n = 1; n <= count; ++n) {
        const LabelRect r = LabelRectangle(grid, n);
        if (x > r.x1 && x < r.x2 && y > r.y1 && y < r.y2) return static_cast<std::int16_t>(n);
    }
    return 0;
}

// Everything here but the ribbon hangs on the picture's position, so it must follow DrawPageView.
void frm10::ArrangeNavControls() {
    cmdNextLabel.setTop(picView.Top());
    lbl(2).setTop(picView.Top() - lbl(2).Height());
    const int navTop = picView.Top() + picView.Height() + 72;
    for (vb::Control* c : std::initializer_list<vb::Control*>{&cmdFirstLbl, &cmdPrevLbl, &txtCntLbl, &cmdNextLbl, &cmdLastLbl})
        c->setTop(navTop);
    fraRibbon.setTop(shp.Top() - (fraRibbon.Height() + 72));
}

void frm10::LoadCaptions() {
    const int kind = std::clamp<int>(gProduct.nProductKind, 0, 3);
    setCaption(LoadResString(450));
    lbl(0).setCaption(LoadResString(451 + kind));
    lbl(1).setCaption(LoadResString(gWizard.bReturnAddr ? 259 : rtf(1).Text().isEmpty() ? 260 : 261));
    lbl(2).setCaption(LoadResString(458));
    cmdNextLabel.setCaption(LoadResString(459 + kind));
}

// Marks the change as not typed while the Change raised by setText runs. The earlier value is put
// back rather than false, so a call made from inside another one leaves the outer mark standing.
void frm10::SetCounter(int label) {
    const bool before = std::exchange(settingCounter_, true);
    txtCntLbl.setText(QString::number(label));
    settingCounter_ = before;
}

void frm10::cmdFirstLbl_Click() { SetCounter(1); }

void frm10::cmdPrevLbl_Click() {
    if (mCurLabel <= 1)
        platform::Desktop::get().beep();
    else
        SetCounter(mCurLabel - 1);
}

void frm10::cmdNextLbl_Click() {
    if (mCurLabel >= mLabelCount)
        platform::Desktop::get().beep();
    else
        SetCounter(mCurLabel + 1);
}

void frm10::cmdLastLbl_Click() { SetCounter(mLabelCount); }

// On the last label this beeps and stays there, but the focus still goes to the text box.
void frm10::cmdNextLabel_Click() {
    cmdNextLbl_Click();
    rtf(1).SetFocus();
}

void frm10::picView_MouseDown(double x, double y) {
    if (const std::int16_t n = GetLabelFromPoint(x, y); n != 0) SetCounter(n);
}

void frm10::txtCntLbl_GotFocus() {
    txtCntLbl.setSelStart(0);
    txtCntLbl.setSelLength(static_cast<int>(txtCntLbl.Text().size()));
}

// Clamps the number and makes it the current label. With 30 labels, 45 beeps, rewrites the counter
// to 30 and goes to label 30; 0 does the same with label 1.
void frm10::txtCntLbl_Change() {
    if (inCounterChange_) return;
    inCounterChange_ = true;
    const bool typed = !settingCounter_;
    const std::int16_t old = mCurLabel;
    const double v = Val(txtCntLbl.Text());
    std::int16_t target;
    // The limits are checked on the double, before narrowing, so a huge number cannot overflow
    // std::int16_t and the rounded one is a valid index.
    if (v > mLabelCount) {
        platform::Desktop::get().beep();
        target = mLabelCount;
        SetCounter(target);
    } else if (v < 1) {
        platform::Desktop::get().beep();
        target = 1;
        SetCounter(target);
    } else {
        target = CIntRound(v);
    }
    inCounterChange_ = false;
    // Set before SwitchLabel, which redraws by mCurLabel; old still names the entry that the boxes
    // belong to.
    mCurLabel = target;
    // A number the user types into the counter goes on into the counter: its first digit would
    // otherwise send the next into the label's text.
    SwitchLabel(old, mCurLabel, !typed);
}

void frm10::cmdNext_Click() {
    // The finish page builds from the lists in gWizard, so the texts have to be saved on the way
    // there.
    GoToPage(QStringLiteral("frm07"), [this] { SaveLabelTexts(); });
}

void frm10::cmdBack_Click() {
    // Going back saves too, so a later Form_Load finds the texts again.
    GoToPage(QStringLiteral("frm03"), [this] { SaveLabelTexts(); });
}
