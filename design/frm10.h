#pragma once
// The different-labels page: a text of its own for every label of the sheet. One label is
// edited at a time in boxes laid out like the label; a picture of the sheet shows which labels
// hold text and which one is being edited.
#include <cstdint>
#include <vector>

#include "design/labelpage.h"
#include "platform/controls/picture.h"
#include "platform/controls/shape.h"

// The two texts of one label position; "" for a box that was empty when the label was stored.
struct LabelTextPair {
    QString sReturnAddrRtf;
    QString sLabelRtf;
};

// Entry n is label n (entry 0 is unused); made anew from the wizard state at each load.
extern std::vector<LabelTextPair> gaLabelTexts;

class frm10 : public LabelPage {
public:
    frm10();

    vb::ControlArray<vb::Label> lbl;
    vb::Shape shp;
    vb::PictureBox picView;
    vb::Shape shpView;
    vb::CommandButton cmdNextLabel;
    vb::CommandButton cmdFirstLbl;
    vb::CommandButton cmdPrevLbl;
    vb::TextBox txtCntLbl;
    vb::CommandButton cmdNextLbl;
    vb::CommandButton cmdLastLbl;

    std::int16_t mLabelCount = 0;
    std::int16_t mCurLabel = 1;

    void Form_Load() override;
    void Form_Activate() override;

    // The label whose drawn rectangle holds (x, y) strictly inside, twips in picView; 0 for none.
    std::int16_t GetLabelFromPoint(double x, double y) const;

private:
    void LoadLabelTexts();
    void SaveLabelTexts();
    void StoreBoxes(std::int16_t label);
    void SwitchLabel(std::int16_t oldLabel, std::int16_t newLabel, bool focusToBox);
    void DrawPageView();
    void ArrangeNavControls();
    void LoadCaptions();
    void SetCounter(int label);

    void cmdNext_Click();
    void cmdBack_Click();
    void cmdFirstLbl_Click();
    void cmdPrevLbl_Click();
    void cmdNextLbl_Click();
    void cmdLastLbl_Click();
    void cmdNextLabel_Click();
    void txtCntLbl_Change();
    void txtCntLbl_GotFocus();
    void picView_MouseDown(double x, double y);

    // Set while the counter's Change runs: the clamp writes the counter again, and that nested
    // Change must neither beep nor switch a second time.
    bool inCounterChange_ = false;
    bool settingCounter_ = false;   // a control puts a number into the counter
};
