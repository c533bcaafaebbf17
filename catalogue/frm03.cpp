/*
 * Turns the user's choice of how to make the labels into the wizard's next page. Each option
 * button only stores its index in gWizard.nCreateOption. On Next, CreationType combines that index
 * with the product's layout code, PageForCreationType maps the result to a page, and a callback
 * handed to GoToPage sets the scale, creation type and sample answer. gProduct must hold the
 * chosen product beforehand, as the preselection, captions and routing read it.
 */
#include "catalogue/frm03.h"

#include "catalogue/modBinFile.h"
#include "frame/globals.h"
#include "frame/texts.h"

namespace {
bool PreselectsTabTitles() { return LayoutCodeNumber(gProduct.sLayoutCode) > 2; }
}  // namespace

// "10 x" gives 10, " 4" gives 4, "4x" gives 4 and "x4" gives 0. With two characters read at most,
// the result stays within 0 to 99.
int LayoutCodeNumber(const QString& layoutCode) {
    const QString head = layoutCode.left(2);
    int i = 0;
    while (i < head.size() && head[i] == QLatin1Char(' ')) ++i;
    int n = 0;
    bool any = false;
    // isDigit also accepts the digits of other scripts; the limit of 128 keeps the ASCII ones, for
    // which subtracting '0' gives the value.
    for (; i < head.size() && head[i].isDigit() && head[i].unicode() < 128; ++i) {
        n = n * 10 + (head[i].unicode() - '0');
        any = true;
    }
    return any ? n : 0;
}

bool IsTabTitleCode(const QString& layoutCode) {
    auto digit = [&](int i) { return i < layoutCode.size() && layoutCode[i] >= QLatin1Char('0') && layoutCode[i] <= QLatin1Char('9'); };
    // Two digits ("10") are read as one number; otherwise the first character alone counts, so
    // that a code with a leading blank (" 4") is no tab-title product.
    if (digit(0) && digit(1)) return LayoutCodeNumber(layoutCode) > 2;
    return digit(0) && layoutCode[0] >= QLatin1Char('3');
}

float DisplayScale(float w, float h) {
    // One limit exceeded is enough: 3.5 by 2.5 passes both side limits, but its area of 8.75 is
    // above 7, so it gets 0.8. Exactly 4 by 1.5 stays at 1.
    if (w > 4.0f || h > 2.7f || w * h > 7.0f) return 0.8f;
    return 1.0f;
}

std::int16_t CreationType(int option, const QString& layoutCode) {
    if (option == CreateType::DifferentLabels && IsTabTitleCode(layoutCode)) return CreateType::TabTitles;
    return static_cast<std::int16_t>(option);
}

QString PageForCreationType(int createType) {
    switch (createType) {
    case CreateType::ExistingDataFile: return QStringLiteral("frm04");
    case CreateType::NewAddressList: return QStringLiteral("frm08");
    case CreateType::DifferentLabels: return QStringLiteral("frm10");
    case CreateType::WholeSheet: return QStringLiteral("frm06");
    case CreateType::TabTitles: return QStringLiteral("frm12");
    }
    return QString();
}

frm03::frm03() : WizardPage(QStringLiteral("frm03"), 1030), lbl(*this, QStringLiteral("lbl")), opt(*this, QStringLiteral("opt")) {
    lbl.Move(240, 60, 6975, 375);
    StyleHeading(lbl);
    const int tops[] = {2520, 2040, 3000, 3480};  // the new-list option stands above the existing-file one
    for (int i = 0; i < 4; ++i) {
        vb::OptionButton& o = opt.add(i);
        o.Move(4320, tops[i], 3855, 495);
        o.Click = [i] { gWizard.nCreateOption = static_cast<std::int16_t>(i); };
    }
    SetOwnSidePicture(1, 960, 3705, 4740);
    cmdNext.Click = [this] { cmdNext_Click(); };
    cmdBack.Click = [this] { GoToPage(QStringLiteral("frm02")); };
}

void frm03::Form_Load() {
    StandardLoad(&cmdNext);
    // A layout number above 2 overrides the stored option whenever the page loads. " 4" preselects
    // option 2 as well, although IsTabTitleCode refuses it, so that option keeps its ordinary
    // caption and route.
    const int preselected = PreselectsTabTitles() ? 2 : gWizard.nCreateOption;
    opt(preselected).setValue(true);
    gWizard.nCreateOption = static_cast<std::int16_t>(preselected);
    LoadCaptions();
}

void frm03::Form_Activate() { StandardActivate(&cmdNext); }

void frm03::LoadCaptions() {
    // Clamped so that the caption numbers stay within 101 to 104 and 111 to 114 whatever the
    // record holds.
    const int kind = std::clamp<int>(gProduct.nProductKind, 0, 3);
    setCaption(LoadResString(100));
    lbl.setCaption(LoadResString(101 + kind));
    opt(0).setCaption(LoadResString(108));
    opt(1).setCaption(LoadResString(109));
    opt(2).setCaption(LoadResString(IsTabTitleCode(gProduct.sLayoutCode) ? 118 : 110));
    opt(3).setCaption(LoadResString(111 + kind));
}

void frm03::cmdNext_Click() {
    GoToPage(PageForCreationType(CreationType(gWizard.nCreateOption, gProduct.sLayoutCode)), [] {
        gWizard.sngScale = DisplayScale(gProduct.sngLabelWidth, gProduct.sngLabelHeight);
        gWizard.nCreateType = CreationType(gWizard.nCreateOption, gProduct.sLayoutCode);
        gWizard.nSampleAnswer = 0;
    });
}
