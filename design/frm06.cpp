/*
 * Shows two rich-text boxes over a drawn label, fills them at load and hands their contents to the
 * wizard state on leaving. Box 1 holds the label text, box 0 the return address. Form_Load prefers
 * the texts kept in gWizard and otherwise starts from defaults; cmdNext_Click keeps both texts,
 * while cmdBack_Click empties them, so that the next load starts from the defaults again.
 */
#include "design/frm06.h"

#include "catalogue/modBinFile.h"
#include "design/modLayout.h"
#include "frame/globals.h"
#include "frame/mainwindow.h"
#include "frame/modWizard.h"
#include "frame/texts.h"
#include "wordlink/modWord.h"

frm06::frm06()
    : LabelPage(QStringLiteral("frm06"), 1060, 3120, 480),
      lbl(*this, QStringLiteral("lbl")),
      shp(*this, QStringLiteral("shp")) {
    vb::Label& heading = lbl.add(0);
    heading.Move(240, 60, 7695, 315);
    StyleHeading(heading);
    vb::Label& hint = lbl.add(1);
    hint.Move(240, 420, 2655, 795);
    hint.setWordWrap(true);
    hint.setTransparent(true);
    shp.Move(3120, 1080, 5295, 3735);
    shp.setBackStyle(1);
    shp.setBackColor(Qt::white);
    rtf.add(0).Move(3240, 1200, 5055, 1695);
    rtf.add(1).Move(3240, 3000, 5055, 1695);
    img.Move(0, 0, 975, 615);
    ribbon_.BindBox(rtf(0));
    ribbon_.BindBox(rtf(1));
    cmdNext.Click = [this] { cmdNext_Click(); };
    cmdBack.Click = [this] { cmdBack_Click(); };
}

void frm06::Form_Load() {
    StandardLoad(nullptr);
    LoadRibbonPictures();
    LayoutLabelPreview(shp, rtf(1), rtf(0));
    FillFontCombos(cboFont, cboFontSize);
    ApplyScaledProductFont();
    if (gWizard.bReturnAddr) {
        if (MainWindow* main = MainWindow::instance()) PlaceSideImage(main->returnAddressPicture(), *this);
        if (!gWizard.sReturnAddrRtf.isEmpty())
            rtf(0).setTextRTF(gWizard.sReturnAddrRtf);
        else
            InitLabelBox(GetWordUserAddress(), rtf(0), cboFont, cboFontSize);
    } else if (MainWindow* main = MainWindow::instance()) {
        PlaceSideImage(main->oneDesignPicture(), *this);
    }
    mCurIndex = 1;
    if (!gWizard.sLabelRtf.isEmpty())
        rtf(1).setTextRTF(gWizard.sLabelRtf);
    else
        InitLabelBox(gWizard.sFieldText, rtf(1), cboFont, cboFontSize);
    ribbon_.rtf_SelChange(rtf(1));
    // Puts the ribbon's bottom edge 72 twips above the outline. LayoutLabelPreview takes shp, so
    // it has to run before this.
    fraRibbon.setTop(shp.Top() - fraRibbon.Height() - 72);
    LoadCaptions();
    lbl(1).ZOrder(0);
}

void frm06::Form_Activate() { StandardActivate(&rtf(1)); }

void frm06::LoadCaptions() {
    const int kind = std::clamp<int>(gProduct.nProductKind, 0, 3);
    setCaption(LoadResString(250));
    // The clamp keeps the string number within 252 to 255: kind 2 gives 254, and a kind of 7 gives
    // 255.
    lbl(0).setCaption(LoadResString(gWizard.nCreateType == CreateType::WholeSheet ? 252 + kind : 251));
    lbl(1).setCaption(LoadResString(gWizard.bReturnAddr ? 259 : rtf(1).Text().isEmpty() ? 260 : 261));
}

void frm06::cmdNext_Click() {
    GoToPage(QStringLiteral("frm07"), [this] {
        // Box 0 is stored even without a return address; DoWork in frm07 leaves it out then.
        gWizard.sReturnAddrRtf = rtf(0).TextRTF();
        gWizard.sLabelRtf = rtf(1).TextRTF();
    });
}

void frm06::cmdBack_Click() {
    // A whole sheet goes back to frm03 whatever nSampleAnswer holds; the answer only decides
    // between frm09 and frm05 for the other types.
    const QString target = gWizard.nCreateType == CreateType::WholeSheet ? QStringLiteral("frm03")
                           : gWizard.nSampleAnswer != 0                  ? QStringLiteral("frm09")
                                                                         : QStringLiteral("frm05");
    GoToPage(target, [] {
        gWizard.sReturnAddrRtf.clear();
        gWizard.sLabelRtf.clear();
    });
}
