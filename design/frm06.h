#pragma once
// The one-design page: the one text every label of the sheet carries, typed and formatted in
// a box laid out like the label, with a return-address box on two-part products.
#include "design/modFormat.h"
#include "frame/page.h"
#include "platform/controls/shape.h"

class frm06 : public WizardPage {
public:
    frm06();

    vb::ControlArray<vb::Label> lbl;
    vb::Frame fraRibbon;
    vb::ComboBox cboFont;
    vb::ComboBox cboFontSize;
    vb::Toolbar Toolbar1;
    vb::Shape shp;
    vb::ControlArray<vb::RichTextBox> rtf;
    // The box the ribbon acts on: 0 the return address, 1 the main text.
    std::int16_t mCurIndex = 0;

    void Form_Load() override;
    void Form_Activate() override;
    void LoadCaptions();

private:
    void cmdNext_Click();
    void cmdBack_Click();
    LabelRibbon ribbon_;
};
