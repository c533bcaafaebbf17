/*
 * Loads the field names of the wizard's data source into a list and lets the user build the label
 * text in a rich text box, where each field stands as a token. The constructor places the controls
 * and wires their events, Form_Load fills them from gWizard, and the handlers then edit the box,
 * directly or through box_, the token wrapper around it. Next and Back both write the text to
 * gWizard.sFieldText, from which Form_Load restores it.
 */
#include "datasource/frm05.h"

#include <algorithm>

#include "catalogue/modBinFile.h"
#include "design/modFieldToken.h"
#include "frame/globals.h"
#include "frame/mainwindow.h"
#include "frame/modWizard.h"
#include "frame/texts.h"
#include "platform/desktop.h"
#include "wordlink/modWordMerge.h"

// box_ wraps rtf and is declared last in the class, so rtf is already constructed when box_ takes
// it; keep that order of declaration.
frm05::frm05()
    : WizardPage(QStringLiteral("frm05"), 1050),
      lbl(*this, QStringLiteral("lbl")),
      List1(*this, QStringLiteral("List1")),
      cmdInsFld(*this, QStringLiteral("cmdInsFld")),
      cmdNL(*this, QStringLiteral("cmdNL")),
      Frame1(*this, QStringLiteral("Frame1")),
      rtf(*this, QStringLiteral("rtf")),
      cmdDelFld(*this, QStringLiteral("cmdDelFld")),
      cmdClearAll(*this, QStringLiteral("cmdClearAll")),
      box_(rtf) {
    vb::Label& heading = lbl.add(0);
    heading.Move(240, 60, 7695, 315);
    StyleHeading(heading);
    lbl.add(1).Move(240, 420, 6015, 255);
    lbl.add(2).Move(360, 1440, 1935, 240);
    lbl.add(3).Move(4020, 1440, 4515, 270);
    for (int i = 1; i <= 3; ++i) lbl(i).setTransparent(true);
    List1.Move(360, 1740, 1935, 2700);
    List1.setFont(vb::MakeFont(QStringLiteral("MS Sans Serif"), 9.75));
    cmdInsFld.Move(2460, 1920, 1395, 375);
    cmdNL.Move(2460, 2520, 1395, 375);
    Frame1.Move(4020, 1630, 4515, 2800);
    // Positions inside Frame1 count from the frame's corner: the box ends at 240 + 1695 = 1935,
    // above the buttons at 2160.
    rtf.setContainer(&Frame1);
    rtf.Move(300, 240, 3915, 1695);
    cmdDelFld.setContainer(&Frame1);
    cmdDelFld.Move(720, 2160, 1185, 375);
    cmdClearAll.setContainer(&Frame1);
    cmdClearAll.Move(2520, 2160, 1245, 375);
    img.Move(0, 0, 1215, 615);
    lbl(2).setTabOrderBefore(List1);
    lbl(3).setTabOrderBefore(rtf);

    List1.DblClick = [this] { cmdInsFld_Click(); };
    cmdInsFld.Click = [this] { cmdInsFld_Click(); };
    cmdNL.Click = [this] { cmdNL_Click(); };
    cmdDelFld.Click = [this] { cmdDelFld_Click(); };
    cmdClearAll.Click = [this] { cmdClearAll_Click(); };
    cmdNext.Click = [this] { cmdNext_Click(); };
    cmdBack.Click = [this] { cmdBack_Click(); };
    rtf.KeyDown = [this](int& keyCode, int shift) { rtf_KeyDown(keyCode, shift); };
    rtf.SelChange = [this] { rtf_SelChange(); };
}

void frm05::Form_Load() {
    StandardLoad(nullptr);
    if (MainWindow* main = MainWindow::instance()) PlaceSideImage(main->backgroundPicture(), *this);

    const bool newList = gWizard.nCreateType != CreateType::ExistingDataFile;
    QString file = newList ? gWizard.sNewListFile : gWizard.sDataFile;
    QString details = newList ? QString() : gWizard.sDataSourceInfo;
    // Keeps the path as it was before the call, so the message shows it even if file is changed.
    const QString shownFile = file;
    // Only a result of 1 counts as success; any other number is shown as the error and ends the
    // wizard.
    const std::int16_t n = GetDataFieldNames(file, details, List1);
    if (n != 1) {
        MsgBox(QStringLiteral("Error #") + QString::number(n) + LoadAbsString(12) + QStringLiteral("sDataFile$=") + shownFile +
                   DataSourceRefusal(),
               platform::MB_OK | platform::MB_ICONEXCLAMATION);
        ExitWizard();
    }
    if (List1.ListCount() > 0)
        List1.setListIndex(0);
    else
        cmdInsFld.setEnabled(false);
    // The text goes in before UpdateButtons, which reads it to decide whether Clear All is
    // enabled.
    rtf.setText(gWizard.sFieldText);
    UpdateButtons();
    LoadCaptions();
}

void frm05::Form_Activate() { StandardActivate(nullptr); }

void frm05::UpdateButtons() {
    cmdDelFld.setEnabled(!rtf.SelText().isEmpty());
    cmdClearAll.setEnabled(!rtf.Text().isEmpty());
}

void frm05::LoadCaptions() {
    // Clamping keeps the sum inside the four captions of each group: a kind of 5 becomes 3 and
    // gives 204 and 213.
    const int kind = std::clamp<int>(gProduct.nProductKind, 0, 3);
    setCaption(LoadResString(200));
    lbl(0).setCaption(LoadResString(201 + kind));
    lbl(1).setCaption(LoadResString(208));
    lbl(2).setCaption(LoadResString(209));
    lbl(3).setCaption(LoadResString(210 + kind));
    cmdInsFld.setCaption(LoadResString(217));
    cmdNL.setCaption(LoadResString(218));
    cmdDelFld.setCaption(LoadResString(219));
    cmdClearAll.setCaption(LoadResString(220));
}

void frm05::cmdInsFld_Click() {
    const int row = List1.ListIndex();
    // No field chosen (an empty list, a deselection): nothing to insert, never an empty token.
    if (row < 0) return;
    InsertFieldToken(List1.List(row), box_);
    // Moves on so that repeated clicks insert successive fields; on the last row the choice stays,
    // and another click inserts that field again.
    if (row < List1.ListCount() - 1) List1.setListIndex(row + 1);
    UpdateButtons();
}

void frm05::cmdNL_Click() {
    rtf.setSelText(gsCrLf);
    rtf.SetFocus();
}

void frm05::cmdDelFld_Click() {
    rtf.SetFocus();
    rtf.setSelText(QString());
    UpdateButtons();
}

void frm05::cmdClearAll_Click() {
    rtf.SetFocus();
    rtf.setText(QString());
    UpdateButtons();
}

void frm05::cmdNext_Click() {
    GoToPage(QStringLiteral("frm06"), [this] { gWizard.sFieldText = rtf.Text(); });
}

void frm05::cmdBack_Click() {
    GoToPage(gWizard.nCreateType == CreateType::ExistingDataFile ? QStringLiteral("frm04") : QStringLiteral("frm09"),
             [this] { gWizard.sFieldText = rtf.Text(); });
}

void frm05::rtf_KeyDown(int& keyCode, int shift) { HandleTokenKeys(box_, keyCode, shift); }

void frm05::rtf_SelChange() {
    // While this shared flag is set, the buttons are not refreshed here either.
    if (gbSuppressSelChange) return;
    // Buttons come last, so they reflect the selection and text left by the expansion and repair.
    ExpandSelectionToTokens(box_);
    RepairTokens(box_);
    UpdateButtons();
}
