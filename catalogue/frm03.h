#pragma once
// The creation-method page: how the labels are to be made; its Next decides every later page.
#include "frame/page.h"

class frm03 : public WizardPage {
public:
    frm03();

    vb::Label lbl;
    vb::ControlArray<vb::OptionButton> opt;

    void Form_Load() override;
    void Form_Activate() override;
    void LoadCaptions();

private:
    void cmdNext_Click();
};

// The number the first two characters of a layout code begin with (leading blanks skipped,
// digits only); 0 when there is none. Above 2 it preselects option 2; it is the tab count.
int LayoutCodeNumber(const QString& layoutCode);
// Whether option 2 is captioned and routed as tab titles: a first character 3 to 9, or a code
// whose first two characters are digits of a number above 2 (ten tabs: "10").
bool IsTabTitleCode(const QString& layoutCode);
// The display scale for a label of that size (single precision, as the limits are meant).
float DisplayScale(float labelWidth, float labelHeight);
// The creation type of an option for the chosen product.
std::int16_t CreationType(int option, const QString& layoutCode);
// The page that a creation type leads to.
QString PageForCreationType(int createType);
