#pragma once
// The main window: parked below the screen for the whole run, it carries the taskbar entry,
// the wizard's title, the timer and the pictures the pages share. Start-up runs in its Load.
#include <cstdint>
#include <span>

#include "frame/mainwindow.h"
#include "platform/controls/basic.h"
#include "platform/controls/callback.h"
#include "platform/controls/subclass.h"
#include "platform/controls/toolbar.h"

class frmMain : public vb::Form, public MainWindow {
public:
    frmMain();

    vb::Image& backgroundPicture() override { return imgBackground; }
    vb::Image& oneDesignPicture() override { return img06; }
    vb::Image& returnAddressPicture() override { return img06RA; }
    vb::ImageList& toolbarPictures() override { return ImageList1; }
    void setWordWatch(bool on) override { Timer1.setTimerEnabled(on); }
    void setActivationHook(bool on) override;

    vb::Timer Timer1;
    vb::SubClass SubClass1;
    vb::Image imgBackground;
    vb::Image img06;
    vb::Image img06RA;
    // The toolbar pictures of the label pages' ribbons.
    vb::ImageList ImageList1;
    // Supplies the font enumeration's procedure (Callback1_EnumFontFamProc).
    vb::Callback Callback1;

    void Form_Load() override;
    void Form_Activate() override;
    void Form_QueryUnload(int& cancel, int unloadMode) override;

    void CheckPrevInstance();
    void ReadSettings();
    void SetAppPaths();
    std::int16_t GetWordVersion();
    void WinInOrder_Put();
    bool WinInOrder_Check();
    // Fills ImageList1 with the pictures Bold, Italic, Underline, Left, Center and Right.
    void LoadToolbarIcons();
    // ANSI bytes as text, cut before the first NUL.
    QString GetNameFromByteArray(std::span<const std::uint8_t> src) const;

private:
    void Timer1_Timer();
    void SubClass1_WndMessage(int msg, int wParam, int lParam);
    int Callback1_EnumFontFamProc(const vb::ENUMLOGFONT& elf, const vb::NEWTEXTMETRIC& ntm, int fontType, std::intptr_t lParam);
    // The next free place of the font list while the enumeration runs.
    std::int16_t mFontIndex = 0;
};
