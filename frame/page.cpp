/*
 * Gives the wizard's pages their common controls and moves the user from one page to another. A
 * page is prepared by StandardLoad, and on activation its window handle goes into gWizard, where
 * CurrentPage finds it again. GoToPage shows the target, sets gbNavigating and unloads the old
 * page. Form_Unload reads that flag to tell a page change from a closed window, which ends the
 * program.
 */
#include "frame/page.h"

#include "frame/globals.h"
#include "frame/modHelp.h"
#include "frame/modWizard.h"
#include "frame/pictures.h"
#include "frame/texts.h"

WizardPage::WizardPage(const QString& name, int helpContext, const QString& nextName)
    : vb::Form(name, vb::Form::Style{false, QStringLiteral("ThunderRT5Form"), kPageWidth, kPageHeight}),
      cmdHelp(*this, QStringLiteral("cmdHelp")),
      cmdBack(*this, QStringLiteral("cmdBack")),
      cmdNext(*this, nextName),
      cmdCancel(*this, QStringLiteral("cmdCancel")),
      img(*this, QStringLiteral("img")),
      helpContext_(helpContext) {
    widget()->setPalette(QPalette(QColor(192, 192, 192)));
    cmdHelp.Move(4080, 5160, 1095, 375);
    cmdBack.Move(5280, 5160, 1095, 375);
    cmdNext.Move(6360, 5160, 1095, 375);
    cmdCancel.Move(7560, 5160, 1095, 375);
    img.ZOrder(1);
    // The handlers are virtual and are called through this, so a derived page's override is the
    // one that runs.
    cmdHelp.Click = [this] { cmdHelp_Click(); };
    cmdCancel.Click = [this] { cmdCancel_Click(); };
}

void WizardPage::StandardLoad(vb::CommandButton* defaultButton) {
    platform::Desktop::get().setPointer(platform::Pointer::Hourglass);
    CenterForm(*this);
    setCancelButton(&cmdCancel);
    setDefaultButton(defaultButton);
    cmdHelp.setCaption(LoadResString(1));
    cmdBack.setCaption(LoadResString(2));
    cmdNext.setCaption(LoadResString(3));
    cmdCancel.setCaption(LoadResString(4));
}

void WizardPage::SetOwnSidePicture(int variant, int top, int width, int height) {
    img.Move(0, top, width, height);
    img.setStretch(true);
    img.setPicture(SidePicture(variant, width, height));
}

void WizardPage::StandardActivate(vb::Control* focusTarget, bool resetPointer) {
    gWizard.hPageWnd = hWnd();
    // A hidden or disabled target is passed over, and the focus stays where it is.
    if (focusTarget && focusTarget->Visible() && focusTarget->Enabled()) focusTarget->SetFocus();
    SyncHelpWithPage(*this);
    if (resetPointer) platform::Desktop::get().setPointer(platform::Pointer::Default);
}

void WizardPage::GoToPage(const QString& target, const std::function<void()>& storeAnswers) {
    platform::Desktop& desktop = platform::Desktop::get();
    desktop.setPointer(platform::Pointer::Hourglass);
    if (storeAnswers) storeAnswers();
    if (!vb::Forms::isAvailable(target)) {
        // A page the program does not have yet: the answers are kept and the page stays.
        desktop.setPointer(platform::Pointer::Default);
        return;
    }
    if (vb::Form* next = vb::Forms::load(target)) next->Show();
    // This must come before unload: with the flag still false, Form_Unload would take the page
    // change for a closed window and end the program.
    gbNavigating = true;
    vb::Forms::unload(*this);
}

void WizardPage::Form_Unload(int&) {
    if (!gbNavigating) ExitWizard();
    // Reached just for a page change, as ExitWizard does not return. Clearing the flag makes a
    // later close of the next page count as an exit again.
    gbNavigating = false;
}

void WizardPage::cmdHelp_Click() { ShowHelpTopic(helpContext_); }

void WizardPage::cmdCancel_Click() {
    // Any answer other than No leaves the wizard.
    if (ConfirmCancel() != platform::IDNO) ExitWizard();
}

void StyleHeading(vb::Label& heading) {
    heading.setFont(vb::MakeFont(QStringLiteral("MS Sans Serif"), 9.75, true));
    heading.setTransparent(true);
}

vb::Form* CurrentPage() {
    for (vb::Form* f : vb::Forms::loaded())
        if (f->hWnd() == gWizard.hPageWnd) return f;
    // No loaded form has the recorded handle, for instance after that page was unloaded; callers
    // must expect null.
    return nullptr;
}
