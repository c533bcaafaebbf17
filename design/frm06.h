#pragma once
// The one-design page: the one text every label of the sheet carries, typed and formatted in
// a box laid out like the label, with a return-address box on two-part products.
#include "design/labelpage.h"
#include "platform/controls/shape.h"

class frm06 : public LabelPage {
public:
    frm06();

    vb::ControlArray<vb::Label> lbl;
    vb::Shape shp;

    void Form_Load() override;
    void Form_Activate() override;
    void LoadCaptions();

private:
    void cmdNext_Click();
    void cmdBack_Click();
};
