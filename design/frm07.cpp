/*
 * Turns the choices held in gWizard and gProduct into a word-processor document, then previews it
 * or ends the wizard with it. gWizard.nDocState ties the buttons together: None means a build is
 * due, Built that the document can be used as it is, Outdated that the user has gone back since it
 * was built. Preview and Finish both call CloseOutdatedDocument first and Build when the state is
 * then None; Back turns Built into Outdated. So Preview, Back, a return to this page and Finish
 * pass through Built, Outdated, None and Built, with two builds.
 */
#include "design/frm07.h"

#include "catalogue/modBinFile.h"
#include "design/modFormat.h"
#include "frame/globals.h"
#include "frame/modHelp.h"
#include "frame/modWizard.h"
#include "frame/texts.h"
#include "wordlink/modWord.h"
#include "wordlink/modWordMerge.h"

// cmdDone is a reference to the base page's cmdNext, so the Click set through it belongs to that
// same button.
frm07::frm07()
    : WizardPage(QStringLiteral("frm07"), 1070, QStringLiteral("cmdDone")),
      lbl(*this, QStringLiteral("lbl")),
      cmdPreview(*this, QStringLiteral("cmdPreview")),
      cmdDone(cmdNext) {
    vb::Label& heading = lbl.add(0);
    heading.Move(240, 60, 5655, 540);
    StyleHeading(heading);
    heading.setWordWrap(true);
    vb::Label& hint = lbl.add(1);
    hint.Move(4080, 2280, 4215, 735);
    hint.setWordWrap(true);
    hint.setTransparent(true);
    cmdPreview.Move(5400, 3960, 1935, 375);
    SetOwnSidePicture(0, 840, 3570, 4845);
    cmdPreview.Click = [this] { cmdPreview_Click(); };
    cmdDone.Click = [this] { cmdDone_Click(); };
    cmdBack.Click = [this] { cmdBack_Click(); };
}

void frm07::Form_Load() {
    StandardLoad(&cmdDone);
    LoadCaptions();
    FitButtonToCaption(cmdPreview, *this);
}

void frm07::Form_Activate() { StandardActivate(&cmdDone); }

void frm07::LoadCaptions() {
    // Kinds outside 0 to 3 take the nearer end, which keeps the heading in 301 to 304 and the hint
    // in 308 to 311; kind 2 gives 303 and 310.
    const int kind = std::clamp<int>(gProduct.nProductKind, 0, 3);
    setCaption(LoadResString(300));
    lbl(0).setCaption(LoadResString(301 + kind));
    lbl(1).setCaption(LoadResString(308 + kind));
    cmdDone.setCaption(LoadResString(315));
    cmdPreview.setCaption(LoadResString(316));
}

int frm07::DoWork() {
    platform::Desktop::get().setPointer(platform::Pointer::Hourglass);
    // Fresh copies each time: the wizard state keeps its display sizes.
    QString top, main, dataFile, details;
    // A create type without a case here leaves all four strings empty, and BuildDocument is still
    // called.
    switch (gWizard.nCreateType) {
    case CreateType::ExistingDataFile:
    case CreateType::NewAddressList:
    case CreateType::WholeSheet:
        top = gWizard.bReturnAddr ? gWizard.sReturnAddrRtf : QString();
        main = gWizard.sLabelRtf;
        UnscaleRtfFontSizes(top);
        UnscaleRtfFontSizes(main);
        if (gWizard.nCreateType == CreateType::ExistingDataFile) {
            dataFile = gWizard.sDataFile;
            details = gWizard.sDataSourceInfo;
        } else if (gWizard.nCreateType == CreateType::NewAddressList) {
            dataFile = gWizard.sNewListFile;
        }
        break;
    case CreateType::DifferentLabels:
        // These are whole lists, one item a label, each ended by a zero character as frm10 stores
        // them; the unscaling runs over a list in one go.
        top = gWizard.bReturnAddr ? gWizard.sReturnAddrList : QString();
        main = gWizard.sLabelList;
        UnscaleRtfFontSizes(top);
        UnscaleRtfFontSizes(main);
        break;
    case CreateType::TabTitles:
        // Tab titles are edited at life size, so there is no display scale to undo.
        main = gWizard.sTabTitles;
        break;
    }
    const int built = BuildDocument(gProduct, top, main, dataFile, details);
    platform::Desktop::get().setPointer(platform::Pointer::Default);
    return built;
}

void frm07::CloseOutdatedDocument() {
    if (gWizard.nDocState != DocState::Outdated) return;
    CloseWordDocument();
    gWizard.nDocState = DocState::None;
}

// Leaves nDocState to the callers: they set Built after true, and after false it is still None, so
// the next click builds again.
bool frm07::Build() {
    if (DoWork() != 0) return true;
    // A build that failed is told and not taken for the document: the page comes back with the
    // word processor locked, and the user can try again or cancel.
    const BuildError& error = LastBuildError();
    if (!error.told)
        MsgBox(QStringLiteral("Error #") + QString::number(error.number) + LoadAbsString(17) + u'(' + error.text + u')',
               platform::MB_ICONEXCLAMATION);
    MoveFormOnScreen(*this);
    BringWizardToFront();
    platform::Desktop::get().setPointer(platform::Pointer::Default);
    return false;
}

void frm07::cmdPreview_Click() {
    platform::Desktop& desktop = platform::Desktop::get();
    desktop.setPointer(platform::Pointer::Hourglass);
    CloseOutdatedDocument();
    if (gWizard.nDocState == DocState::None) {
        if (gWizard.nCreateType == CreateType::ExistingDataFile) {
            // The hourglass comes off while the question waits; DoWork puts it on again. On Cancel
            // the state stays None, and an outdated document has already been closed.
            desktop.setPointer(platform::Pointer::Default);
            if (MsgBox(LoadResString(623), platform::MB_OKCANCEL) == platform::IDCANCEL) return;
        }
        if (!Build()) return;
    }
    gWizard.nDocState = DocState::Built;
    ShowHelpTopic(2019);
    ShowPrintPreview(*this);
    desktop.setPointer(platform::Pointer::Default);
}

void frm07::cmdDone_Click() {
    platform::Desktop::get().setPointer(platform::Pointer::Hourglass);
    CloseOutdatedDocument();
    if (gWizard.nDocState == DocState::None) {
        if (!Build()) return;
        gWizard.nDocState = DocState::Built;
    }
    ShowHelpTopic(2020);
    // Set before ExitWizard, so that it already holds while the wizard closes.
    gbFinished = true;
    ExitWizard();
}

void frm07::cmdBack_Click() {
    if (gWizard.nDocState == DocState::Built) gWizard.nDocState = DocState::Outdated;
    const int type = gWizard.nCreateType;
    GoToPage(type == CreateType::DifferentLabels ? QStringLiteral("frm10")
             : type == CreateType::TabTitles     ? QStringLiteral("frm12")
                                                 : QStringLiteral("frm06"));
}
