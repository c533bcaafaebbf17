/*
 * Defines the state that the pages share and makes it readable by name. ResetGlobals puts the
 * variables back to their starting values, while GlobalText finds a name in a table of getters
 * that read the variable at the moment of the call. A new global therefore needs a definition, a
 * line in ResetGlobals and, to be found by name, a table entry.
 */
#include "frame/globals.h"

#include <functional>
#include <map>

WizardState gWizard;

std::int16_t gnLocaleBase = 1000;
QString gsAppPath;
QString gsAppTitle = QStringLiteral("Orlix Wizard");
QString gsHelpFile;
QString gsLanguage;
QString gsAddressLayout;
QString gsProductFile;
QString gsTemplatePath;
QString gsCrLf;
QString gsTab;
std::int16_t gnWordVersion = 0;
bool gbNavigating = false;
bool gbFinished = false;
platform::HWND ghWordWnd = 0;
std::int16_t gnTabCount = 0;
bool gbSuppressSelChange = false;
QString gsPrompt;

// The starting values are repeated by hand, so a changed initialiser above must be changed here
// too; gWizard takes its defaults from the struct.
void ResetGlobals() {
    gWizard = WizardState{};
    gnLocaleBase = 1000;
    gsAppPath.clear();
    gsAppTitle = QStringLiteral("Orlix Wizard");
    gsHelpFile.clear();
    gsLanguage.clear();
    gsAddressLayout.clear();
    gsProductFile.clear();
    gsTemplatePath.clear();
    gsCrLf.clear();
    gsTab.clear();
    gnWordVersion = 0;
    gbNavigating = false;
    gbFinished = false;
    ghWordWnd = 0;
    gnTabCount = 0;
    gbSuppressSelChange = false;
    gsPrompt.clear();
}

namespace {
QString text(bool b) { return b ? QStringLiteral("True") : QStringLiteral("False"); }
QString text(std::int16_t n) { return QString::number(n); }
QString text(platform::HWND h) { return QString::number(h); }
// Seven significant digits hide the noise of widening to double: 0.8f gives "0.8", not
// 0.800000011920929.
QString text(float f) { return QString::number(static_cast<double>(f), 'g', 7); }
QString text(const QString& s) { return s; }

using Getter = std::function<QString()>;
// The member's name becomes the key, so FIELD(sngScale) is found as "gWizard.sngScale", and its
// type picks the overload of text.
#define FIELD(name) {QStringLiteral("gWizard." #name), [] { return text(gWizard.name); }}
#define GLOBAL(name) {QStringLiteral(#name), [] { return text(name); }}

const std::map<QString, Getter>& getters() {
    static const std::map<QString, Getter> g = {
        FIELD(hPageWnd), FIELD(nCreateType), FIELD(bHelpShown), FIELD(bReturnAddr), FIELD(sngScale),
        FIELD(sDocFolder), FIELD(sFieldFormat), FIELD(nProductNo), FIELD(nListOrder), FIELD(nCreateOption),
        FIELD(sDataFile), FIELD(sDataSourceInfo), FIELD(sFieldText), FIELD(sReturnAddrRtf), FIELD(sLabelRtf),
        FIELD(nDocState), FIELD(sNewListFile), FIELD(nSampleAnswer), FIELD(sReturnAddrList), FIELD(sLabelList),
        FIELD(sTabTitles),
        GLOBAL(gnLocaleBase), GLOBAL(gsAppPath), GLOBAL(gsAppTitle), GLOBAL(gsHelpFile), GLOBAL(gsLanguage),
        GLOBAL(gsAddressLayout), GLOBAL(gsProductFile), GLOBAL(gsTemplatePath), GLOBAL(gsCrLf), GLOBAL(gsTab),
        GLOBAL(gnWordVersion), GLOBAL(gbNavigating), GLOBAL(gbFinished), GLOBAL(ghWordWnd), GLOBAL(gnTabCount),
        GLOBAL(gbSuppressSelChange), GLOBAL(gsPrompt),
    };
    return g;
}
#undef FIELD
#undef GLOBAL
}  // namespace

// The match is exact, case included; for an unknown name *out is left untouched.
bool GlobalText(const QString& name, QString* out) {
    auto it = getters().find(name);
    if (it == getters().end()) return false;
    *out = it->second();
    return true;
}
