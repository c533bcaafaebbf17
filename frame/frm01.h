/*
 * Declares the page whose constructor builds the labels that LoadCaptions later fills, elements 0
 * to 5.
 */
#pragma once
// The welcome page.
#include "frame/page.h"

class frm01 : public WizardPage {
public:
    frm01();

    vb::ControlArray<vb::Label> lbl;

    void Form_Load() override;
    void Form_Activate() override;
    void LoadCaptions();

protected:
    void cmdCancel_Click() override;

private:
    void cmdNext_Click();
};
