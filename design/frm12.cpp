/*
 * Gives each of the gnTabCount section tabs a rich-text box and keeps all titles in
 * gWizard.sTabTitles as one string of RTF items. Form_Load lays out the boxes, applies the
 * product's font and alignment and fills in the stored titles; SaveTabTitles packs them again on
 * both Next and Back. While no box holds text, rtf_Change keeps Next disabled.
 */
#include "design/frm12.h"

#include "design/modLayout.h"
#include "frame/globals.h"
#include "frame/mainwindow.h"
#include "frame/modString.h"
#include "catalogue/modBinFile.h"
#include "frame/modWizard.h"
#include "frame/texts.h"

namespace {
// Ends every title in the stored list.
const QString kTitleEnd = QString(QChar(0));
}  // namespace

frm12::frm12()
    : LabelPage(QStringLiteral("frm12"), 1120, 3000, 480, true),
      lblText(*this, QStringLiteral("lblText")),
      lblSubText(*this, QStringLiteral("lblSubText")),
      shp(*this, QStringLiteral("shp")),
      lbl(*this, QStringLiteral("lbl")) {
    lblText.Move(240, 60, 7575, 375);
    StyleHeading(lblText);
    lblSubText.Move(240, 420, 2685, 255);
    lblSubText.setTransparent(true);
    vb::Shape& outline = shp.add(0);
    outline.Move(3000, 1320, 975, 495);
    outline.setFillStyle(0);
    outline.setFillColor(Qt::white);
    vb::Label& caption = lbl.add(0);
    caption.Move(2640, 1500, 255, 255);
    caption.setAlignment(1);
    caption.setTransparent(true);
    rtf.add(0).Move(3000, 1440, 1455, 375);
    img.Move(0, 0, 1215, 615);
    cmdNext.Click = [this] { cmdNext_Click(); };
    cmdBack.Click = [this] { cmdBack_Click(); };
}

void frm12::Form_Load() {
    StandardLoad(&cmdNext);
    LoadRibbonPictures();
    if (MainWindow* main = MainWindow::instance()) PlaceSideImage(main->backgroundPicture(), *this);

    // The constructor adds only element 0 of each array, so the layout must run before the loop
    // below uses boxes up to gnTabCount - 1.
    LayoutTabTitles({shp, lbl, rtf});
    const QString face = TrimBlanks(gProduct.sFontName);
    for (int i = 0; i < gnTabCount; ++i) {
        vb::RichTextBox& box = rtf(i);
        ribbon_.BindBox(box);
        box.Change = [this] { rtf_Change(); };
        box.setRightMargin(box.Width() - 100);
        // The rich-text box counts 1 as right and 2 as centred, so the product's 1 and 2 change
        // places. Other values leave the alignment as it is.
        switch (gProduct.nTextAlign) {
        case 0: box.setSelAlignment(0); break;
        case 1: box.setSelAlignment(2); break;
        case 2: box.setSelAlignment(1); break;
        default: break;
        }
        // Life size: the product's size as it is, not scaled for the screen.
        QFont f = box.Font();
        if (!face.isEmpty()) f.setFamily(face);
        if (gProduct.sngFontSize > 0) f.setPointSizeF(static_cast<double>(gProduct.sngFontSize));
        box.setFont(f);
    }

    mCurIndex = 0;
    FillFontCombos(cboFont, cboFontSize, 1.0);
    cboFont.setText(QString());
    cboFontSize.setText(QString());
    SelectProductFont(cboFont, cboFontSize);

    QString stored = gWizard.sTabTitles;
    // The list may be shorter than the row of tabs, as SaveTabTitles drops empty titles at the
    // end; the boxes left over are emptied.
    for (int i = 0; i < gnTabCount; ++i) rtf(i).setTextRTF(stored.isEmpty() ? QString() : PopItem(stored, kTitleEnd));
    // Putting "" into an empty box need not raise Change: Next must still start disabled.
    rtf_Change();

    fraRibbon.ZOrder(0);
    LoadCaptions();
}

void frm12::Form_Activate() { StandardActivate(rtf.at(0)); }

void frm12::LoadCaptions() {
    setCaption(LoadResString(550));
    lblText.setCaption(LoadResString(551));
    lblSubText.setCaption(LoadResString(562));
}

void frm12::rtf_Change() {
    QString all;
    for (int i = 0; i < gnTabCount; ++i)
        if (const vb::RichTextBox* box = rtf.at(i)) all += box->Text();
    cmdNext.setEnabled(!all.isEmpty());
}

// Works from the last tab to the first so that empty boxes after the last title are skipped, while
// those before it keep their items and hold the later titles in place. With five tabs and titles
// in the first and third, three items are stored; with no title at all the result is "".
void frm12::SaveTabTitles() {
    QString result;
    bool titled = false;
    for (int i = gnTabCount - 1; i >= 0; --i) {
        const vb::RichTextBox* box = rtf.at(i);
        if (!box) continue;
        if (!box->Text().isEmpty()) titled = true;
        if (titled) result.prepend(box->TextRTF() + kTitleEnd);
    }
    gWizard.sTabTitles = result;
}

void frm12::cmdNext_Click() {
    GoToPage(QStringLiteral("frm07"), [this] { SaveTabTitles(); });
}

void frm12::cmdBack_Click() {
    GoToPage(QStringLiteral("frm03"), [this] { SaveTabTitles(); });
}
