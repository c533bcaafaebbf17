#pragma once
// The tab-title page: one title a section tab, each typed and formatted at life size in a box
// laid out like its tab, one or two columns of them.
#include <cstdint>

#include "design/labelpage.h"
#include "platform/controls/shape.h"

class frm12 : public LabelPage {
public:
    frm12();

    vb::Label lblText;
    vb::Label lblSubText;
    vb::ControlArray<vb::Shape> shp;
    vb::ControlArray<vb::Label> lbl;

    void Form_Load() override;
    void Form_Activate() override;
    void SaveTabTitles();
    void LoadCaptions();

private:
    void cmdNext_Click();
    void cmdBack_Click();
    void rtf_Change();
};
