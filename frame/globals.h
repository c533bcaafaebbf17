#pragma once
// The wizard state and the named globals that the pages share. They live for the run.
#include <QString>
#include <cstdint>

#include "platform/types.h"

// How the labels are made (gWizard.nCreateType): the option of the creation-method page, a
// tab-title product's own type for its different-texts option.
enum CreateType : std::int16_t {
    ExistingDataFile = 0,
    NewAddressList = 1,
    DifferentLabels = 2,
    WholeSheet = 3,
    TabTitles = 4,
};

// The label document in Word (gWizard.nDocState): none yet, built and current, built but
// outdated by a change the user went back to make.
enum DocState : std::int16_t {
    None = 0,
    Built = 1,
    Outdated = 2,
};

struct WizardState {
    platform::HWND hPageWnd = 0;
    std::int16_t nCreateType = 0;
    bool bHelpShown = false;
    bool bReturnAddr = false;
    float sngScale = 0.0f;
    QString sDocFolder;
    QString sFieldFormat;
    std::int16_t nProductNo = 0;
    std::int16_t nListOrder = 0;
    std::int16_t nCreateOption = 0;
    QString sDataFile;
    QString sDataSourceInfo;
    QString sFieldText;
    QString sReturnAddrRtf;
    QString sLabelRtf;
    std::int16_t nDocState = 0;
    QString sNewListFile;
    std::int16_t nSampleAnswer = 0;
    QString sReturnAddrList;
    QString sLabelList;
    QString sTabTitles;
};

extern WizardState gWizard;

extern std::int16_t gnLocaleBase;
extern QString gsAppPath;
extern QString gsAppTitle;
extern QString gsHelpFile;
extern QString gsLanguage;
extern QString gsAddressLayout;
extern QString gsProductFile;
extern QString gsTemplatePath;
extern QString gsCrLf;
extern QString gsTab;
extern std::int16_t gnWordVersion;
extern bool gbNavigating;
extern bool gbFinished;
extern platform::HWND ghWordWnd;
extern std::int16_t gnTabCount;
extern bool gbSuppressSelChange;
extern QString gsPrompt;

// Every global back to its first value (a fresh run in the same process).
void ResetGlobals();

// The text form of a field of gWizard or of a named global, for scripts and tests;
// false when there is no such name.
bool GlobalText(const QString& name, QString* text);
