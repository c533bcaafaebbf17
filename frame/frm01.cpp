/*
 * Builds the wizard's welcome page and wires its buttons. The constructor creates label elements 0
 * to 5 at fixed positions; Form_Load then disables Back and calls LoadCaptions, which needs those
 * six elements to exist. Next goes to frm02, and Cancel hands over to ExitWizard.
 */
#include "frame/frm01.h"

#include "frame/modWizard.h"
#include "frame/pictures.h"
#include "frame/texts.h"

frm01::frm01() : WizardPage(QStringLiteral("frm01"), 1010), lbl(*this, QStringLiteral("lbl")) {
    img.Move(0, 600, 5520, 5070);
    img.setStretch(true);
    img.setPicture(WelcomePicture(5520, 5070));

    vb::Label& heading = lbl.add(0);
    heading.Move(240, 60, 0, 0);
    heading.setFont(vb::MakeFont(QStringLiteral("Arial"), 24, false, true));
    heading.setTransparent(true);
    heading.setAutoSize(true);
    // Indexed by i - 1: paragraph 1 sits at 3000 and paragraph 3 at 4080.
    const int paragraphTops[] = {3000, 3540, 4080};
    for (int i = 1; i <= 3; ++i) {
        vb::Label& para = lbl.add(i);
        para.Move(4560, paragraphTops[i - 1], 3795, 510);
        para.setFont(vb::MakeFont(QStringLiteral("MS Sans Serif"), 9.75));
        para.setWordWrap(true);
        para.setTransparent(true);
    }
    vb::Label& version = lbl.add(4);
    version.Move(120, 4800, 3852, 252);
    vb::Label& smallPrint = lbl.add(5);
    smallPrint.Move(120, 5040, 3852, 492);
    for (vb::Label* l : {&version, &smallPrint}) {
        l->setFont(vb::MakeFont(QStringLiteral("Small Fonts"), 6.75));
        l->setTransparent(true);
        l->setWordWrap(true);
    }
    // Sends the picture to the back, so that it shows through the transparent labels instead of
    // covering them.
    img.ZOrder(1);
    cmdNext.Click = [this] { cmdNext_Click(); };
}

void frm01::Form_Load() {
    StandardLoad(&cmdNext);
    cmdBack.setEnabled(false);
    LoadCaptions();
}

void frm01::LoadCaptions() {
    setCaption(LoadResString(10));
    for (int i = 0; i <= 5; ++i) lbl(i).setCaption(LoadResString(11 + i));
    // Appends to the text the loop has just loaded, so it must come after it; calling LoadCaptions
    // again reloads that text first and the suffix does not pile up.
    lbl(4).setCaption(lbl(4).Caption() + QStringLiteral("1.00"));
}

void frm01::Form_Activate() { StandardActivate(&cmdNext, false); }

void frm01::cmdCancel_Click() { ExitWizard(); }

void frm01::cmdNext_Click() { GoToPage(QStringLiteral("frm02")); }
