#pragma once
// The tab-title page: one title a section tab, each typed and formatted at life size in a box
// laid out like its tab, one or two columns of them.
#include <cstdint>

#include "design/modFormat.h"
#include "frame/page.h"
#include "platform/controls/shape.h"

class frm12 : public WizardPage {
public:
    frm12();

    vb::Label lblText;
    vb::Label lblSubText;
    vb::Frame fraRibbon;
    vb::ComboBox cboFont;
    vb::ComboBox cboFontSize;
    vb::Toolbar Toolbar1;
    vb::ControlArray<vb::Shape> shp;
    vb::ControlArray<vb::Label> lbl;
    vb::ControlArray<vb::RichTextBox> rtf;
    // The tab box the ribbon acts on.
    std::int16_t mCurIndex = 0;

    void Form_Load() override;
    void Form_Activate() override;
    void SaveTabTitles();
    void LoadCaptions();

private:
    void cmdNext_Click();
    void cmdBack_Click();
    void rtf_Change();
    LabelRibbon ribbon_;
};
