#pragma once
// The finish page: Preview builds the document and shows it in the word processor's print
// preview; Finish! builds it if need be and ends the wizard in the word processor.
#include "frame/page.h"

class frm07 : public WizardPage {
public:
    frm07();

    vb::ControlArray<vb::Label> lbl;
    vb::CommandButton cmdPreview;
    // The button in the place of Next.
    vb::CommandButton& cmdDone;

    void Form_Load() override;
    void Form_Activate() override;
    void LoadCaptions();
    // Builds the document from the wizard state; 1 built, 0 failed.
    int DoWork();

private:
    void CloseOutdatedDocument();
    // DoWork; on a failed build the page comes back in front of a locked word processor.
    bool Build();
    void cmdPreview_Click();
    void cmdDone_Click();
    void cmdBack_Click();
};
