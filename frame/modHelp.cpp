/*
 * Shows, follows and closes context help through WinHelp. ShowHelpTopic sets gWizard.bHelpShown
 * once a call succeeds, and HelpIsOpen needs both that flag and an existing help window. The
 * functions that update an open help window clear the flag when they find help closed, so a help
 * window that appears later does not count until ShowHelpTopic succeeds again.
 */
#include "frame/modHelp.h"

#include "frame/globals.h"
#include "frame/modWizard.h"
#include "platform/controls/basic.h"
#include "platform/help.h"
#include "platform/windows.h"

namespace {

platform::HWND SecondaryHelpWindow() {
    const QString cls = platform::kHelpWindowClass;
    return platform::Desktop::get().windows().findWindow(&cls, nullptr);
}

}  // namespace

bool HelpIsOpen() { return SecondaryHelpWindow() != 0 && gWizard.bHelpShown; }

void ShowHelpTopic(std::int32_t contextId) {
    int result = platform::Desktop::get().help().winHelp(0, gsHelpFile, platform::HELP_CONTEXT,
                                                        static_cast<quint32>(contextId));
    if (result != 0) gWizard.bHelpShown = true;
}

void SyncHelpWithPage(vb::Form& page) {
    if (!HelpIsOpen()) {
        gWizard.bHelpShown = false;
        return;
    }
    // A page without a cmdHelp button leaves the help window as it is.
    if (auto* help = dynamic_cast<vb::CommandButton*>(page.control(QStringLiteral("cmdHelp"))))
        help->raiseClick();
}

void ShowDataFormHelp() {
    if (!HelpIsOpen()) {
        gWizard.bHelpShown = false;
        return;
    }
    ShowHelpTopic(2001);
}

void CloseHelp() {
    if (!HelpIsOpen()) return;
    platform::Desktop::get().help().winHelp(SecondaryHelpWindow(), gsHelpFile, platform::HELP_QUIT, 0);
}

void ShowHelpInTopWindow(std::int32_t contextId) {
    if (!HelpIsOpen()) {
        gWizard.bHelpShown = false;
        return;
    }
    // ShowHelpTopic reads gsHelpFile, so the name with its window suffix is swapped in for this
    // one call and then put back.
    const QString kept = gsHelpFile;
    gsHelpFile = gsAppPath + AppExeName() + QStringLiteral(".HLP>W95TOP");
    ShowHelpTopic(contextId);
    gsHelpFile = kept;
}
