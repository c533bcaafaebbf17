#pragma once
// The field chooser: the data source's field names, placed as tokens on the lines of a box.
#include "design/richtokenbox.h"
#include "frame/page.h"
#include "platform/controls/richtext.h"

class frm05 : public WizardPage {
public:
    frm05();

    vb::ControlArray<vb::Label> lbl;
    vb::ListBox List1;
    vb::CommandButton cmdInsFld;
    vb::CommandButton cmdNL;
    vb::Frame Frame1;
    vb::RichTextBox rtf;
    vb::CommandButton cmdDelFld;
    vb::CommandButton cmdClearAll;

    void Form_Load() override;
    void Form_Activate() override;
    void UpdateButtons();
    void LoadCaptions();

private:
    void cmdInsFld_Click();
    void cmdNL_Click();
    void cmdDelFld_Click();
    void cmdClearAll_Click();
    void cmdNext_Click();
    void cmdBack_Click();
    void rtf_KeyDown(int& keyCode, int shift);
    void rtf_SelChange();
    RichTokenBox box_;
};
