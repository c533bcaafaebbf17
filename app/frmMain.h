#pragma once
// The main window: parked below the screen for the whole run, it carries the taskbar entry,
// the wizard's title, the timer and the pictures the pages share. Start-up runs in its Load.
#include "platform/controls/basic.h"
#include "platform/controls/subclass.h"

class frmMain : public vb::Form {
public:
    frmMain();

    vb::Timer Timer1;
    vb::SubClass SubClass1;
    vb::Image imgBackground;
    vb::Image img06;
    vb::Image img06RA;

    void Form_Load() override;
    void Form_Activate() override;
    void Form_QueryUnload(int& cancel, int unloadMode) override;

    void CheckPrevInstance();
    void ReadSettings();
    void SetAppPaths();
    std::int16_t GetWordVersion();
    void WinInOrder_Put();
    bool WinInOrder_Check();

private:
    void Timer1_Timer();
    void SubClass1_WndMessage(int msg, int wParam, int lParam);
};
