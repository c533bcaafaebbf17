#pragma once
// Context help in the help file's secondary window.
#include <cstdint>

namespace vb {
class Form;
}

void ShowHelpTopic(std::int32_t contextId);
// An open help window turns to the page's context (the page's Help button runs).
void SyncHelpWithPage(vb::Form& page);
void ShowDataFormHelp();
void CloseHelp();
void ShowHelpInTopWindow(std::int32_t contextId);
// Help counts as open when the wizard opened it and a secondary help window exists.
bool HelpIsOpen();
