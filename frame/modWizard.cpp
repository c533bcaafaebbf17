/*
 * Holds the helpers that wizard pages use to place themselves and their controls, to ask the user
 * something, and to leave the program. Layout works in twips, with halves rounded by RoundTwips.
 * Leaving goes through ExitWizard, which runs the steps stored by SetExitSteps, so these must be
 * registered before the first exit for them to take effect.
 */
#include "frame/modWizard.h"

#include <QFileInfo>
#include <cmath>

#include "frame/globals.h"
#include "frame/modHelp.h"
#include "frame/texts.h"
#include "platform/controls/basic.h"
#include "platform/desktop.h"
#include "platform/windows.h"

namespace {
// Assigning a fraction to a twips property rounds half to even.
int RoundTwips(double v) { return static_cast<int>(std::nearbyint(v)); }

ExitSteps& Steps() {
    static ExitSteps steps;
    return steps;
}

void Run(const std::function<void()>& step) {
    if (step) step();
}
}  // namespace

void SetExitSteps(ExitSteps steps) { Steps() = std::move(steps); }

QString AppExeName() { return QFileInfo(platform::Desktop::get().programFile()).completeBaseName(); }

int MsgBox(const QString& prompt, int style) {
    gsPrompt = prompt;
    int answer = platform::Desktop::get().messageBox(prompt, style, gsAppTitle);
    gsPrompt.clear();
    return answer;
}

void CenterForm(vb::Form& form) {
    platform::Desktop& d = platform::Desktop::get();
    form.Move(RoundTwips((d.screenWidth() - form.Width()) / 2.0), RoundTwips((d.screenHeight() - form.Height()) / 2.0));
}

void FitButtonToCaption(vb::CommandButton& button, vb::Form& form) {
    // The centre is taken before the width changes. With left 1000 and width 1200 it is 1600; a
    // new width of 1360 then gives left 920.
    int centre = RoundTwips(button.Left() + button.Width() / 2.0);
    int width = RoundTwips(form.TextWidth(button.Caption())) + 360;
    button.setWidth(width);
    button.setLeft(RoundTwips(centre - button.Width() / 2.0));
}

void PlaceSideImage(vb::Image& image, vb::Form& page) {
    auto* img = dynamic_cast<vb::Image*>(page.control(QStringLiteral("img")));
    if (!img) return;
    img->setStretch(true);
    img->Move(img->Left(), page.Height() - image.Height() - 300, image.Width(), image.Height());
    img->sharePicture(image);
    img->ZOrder(1);
}

int ConfirmCancel() {
    return MsgBox(LoadResString(617), platform::MB_YESNO | platform::MB_ICONEXCLAMATION);
}

void ExitWizard() {
    if (!gbFinished) CloseHelp();
    Run(Steps().releaseWord);  // ends the program here when Word's window has gone
    // Set before anything else is closed: a page's Form_Unload calls ExitWizard while this flag is
    // false, which would start the exit a second time.
    gbNavigating = true;
    Run(Steps().closeAllFiles);
    platform::Desktop::get().setPointer(platform::Pointer::Default);
    platform::End();
}

int NoOperation() { return 0; }

void MoveFormOffScreen(vb::Form& form) {
    const int screen = platform::Desktop::get().screenHeight();
    // With a screen height of 9000, a top of 2000 becomes 12000. A second call then changes
    // nothing, and MoveFormOnScreen takes off the same 10000 to restore 2000.
    if (form.Top() < screen) form.setTop(form.Top() + screen + 1000);
}

void MoveFormOnScreen(vb::Form& form) {
    const int screen = platform::Desktop::get().screenHeight();
    if (form.Top() > screen) {
        form.setTop(form.Top() - (screen + 1000));
        form.setVisible(true);
    }
}
