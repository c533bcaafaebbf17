#pragma once
// What the three label pages share: the format ribbon (frame, font and size combos, toolbar)
// and the rich text boxes it acts on. Each page adds its headings, outline and own controls;
// the ribbon's controls are made first, as the pages have always laid them.
#include <cstdint>

#include "design/modFormat.h"
#include "frame/page.h"

class LabelPage : public WizardPage {
public:
    vb::Frame fraRibbon;
    vb::ComboBox cboFont;
    vb::ComboBox cboFontSize;
    vb::Toolbar Toolbar1;
    vb::ControlArray<vb::RichTextBox> rtf;
    // The box the ribbon acts on: on the design pages 0 the return address and 1 the main text;
    // on the tab-title page the tab's box. Only a box's focus changes it.
    std::int16_t mCurIndex = 0;

protected:
    // The ribbon at (left, top), laid out and bound; lifeSize: sizes as they are, unscaled.
    LabelPage(const QString& name, int helpContext, int ribbonLeft, int ribbonTop, bool lifeSize = false);

    // The toolbar takes its pictures from the main window.
    void LoadRibbonPictures();
    // Boxes 0 and 1 take the product's font face and its size at the display scale.
    void ApplyScaledProductFont();

    LabelRibbon ribbon_;
};
