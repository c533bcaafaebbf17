#pragma once
// The frame every wizard page shares: its window, the four page buttons, the side picture and
// the standard handling of Next, Back, Cancel, Help, activation and closing.
#include <functional>

#include "platform/controls/basic.h"

constexpr int kPageWidth = 8775;
constexpr int kPageHeight = 5595;

class WizardPage : public vb::Form {
public:
    // nextName: "cmdNext", or "cmdDone" on the finish page.
    WizardPage(const QString& name, int helpContext, const QString& nextName = QStringLiteral("cmdNext"));

    int helpContext() const { return helpContext_; }

    vb::CommandButton cmdHelp;
    vb::CommandButton cmdBack;
    vb::CommandButton cmdNext;
    vb::CommandButton cmdCancel;
    vb::Image img;

protected:
    // The load steps every page shares: hourglass, centring, cancel and default button, the
    // four button captions.
    void StandardLoad(vb::CommandButton* defaultButton);
    // Activation: the window handle, the focus target, help follows, the pointer (unless told not to).
    void StandardActivate(vb::Control* focusTarget, bool resetPointer = true);

    // Next or Back: hourglass, store answers, show the target, navigating flag, unload this page.
    // A page that is not part of the program yet is not reached: the page stays.
    void GoToPage(const QString& target, const std::function<void()>& storeAnswers = {});

    void Form_Unload(int& cancel) override;

    // The page's own side picture at the left edge: `img` at top, that size, stretched.
    void SetOwnSidePicture(int variant, int top, int width, int height);

    virtual void cmdHelp_Click();
    virtual void cmdCancel_Click();

private:
    int helpContext_;
};

// The look of a page's question or heading: bold 9.75-point sans serif over the page's grey.
void StyleHeading(vb::Label& heading);

// The window of the wizard page now on screen, by the handle its activation recorded.
vb::Form* CurrentPage();
