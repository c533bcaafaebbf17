/*
 * Builds the ribbon the label pages share: the constructor places the frame, lays the toolbar and
 * combos inside it and then binds their events to the boxes. LoadRibbonPictures comes after that,
 * since it replaces the seven layout buttons.
 */
#include "design/labelpage.h"

#include <cmath>

#include "catalogue/modBinFile.h"
#include "frame/globals.h"
#include "frame/mainwindow.h"

LabelPage::LabelPage(const QString& name, int helpContext, int ribbonLeft, int ribbonTop, bool lifeSize)
    : WizardPage(name, helpContext),
      fraRibbon(*this, QStringLiteral("fraRibbon")),
      cboFont(*this, QStringLiteral("cboFont"), -1, vb::vbComboDropdown),
      cboFontSize(*this, QStringLiteral("cboFontSize"), -1, vb::vbComboDropdown),
      Toolbar1(*this, QStringLiteral("Toolbar1")),
      rtf(*this, QStringLiteral("rtf")),
      ribbon_(cboFont, cboFontSize, Toolbar1, rtf, mCurIndex, lifeSize) {
    fraRibbon.Move(ribbonLeft, ribbonTop, 5295, 540);
    LayOutRibbon(fraRibbon, cboFont, cboFontSize, Toolbar1);
    ribbon_.BindRibbon();
}

void LabelPage::LoadRibbonPictures() {
    if (MainWindow* main = MainWindow::instance()) SetupFormatToolbar(main->toolbarPictures(), Toolbar1);
}

void LabelPage::ApplyScaledProductFont() {
    const QString face = TrimBlanks(gProduct.sFontName);
    // The size is rounded like every other size: 10 points at a scale of 0.75 give 7.5 + 0.51, so
    // 8.
    const double shown = std::floor(static_cast<double>(gProduct.sngFontSize * gWizard.sngScale) + 0.51);
    for (int i = 0; i <= 1; ++i) {
        QFont f = rtf(i).Font();
        if (!face.isEmpty()) f.setFamily(face);
        // A product size or scale of 0 leaves the box its size.
        if (shown >= 1) f.setPointSizeF(shown);
        rtf(i).setFont(f);
    }
}
