#pragma once
// The formatting ribbon of the label pages: the font list built once at start-up, the font
// and size combos, the Bold, Italic, Underline and alignment buttons, the Ctrl shortcuts, and
// the display scale. On screen a real size s shows as R(s × scale); the ribbon shows a box's
// size f as R(f / scale); the RTF handed to the document build is converted back. The
// tab-title page works at life size: it passes a scale of 1 wherever a scale is taken.
#include <QStringList>
#include <cstdint>
#include <optional>

#include "platform/controls/basic.h"
#include "platform/controls/callback.h"
#include "platform/controls/combo.h"
#include "platform/controls/richtext.h"
#include "platform/controls/toolbar.h"

// The font list: face names in the order the enumeration gave them, and their number.
extern QStringList gaFontNames;
extern std::int16_t gnFontCount;

// The shortcut letters' key codes; 0 until first read (nKeyBold 0: not read yet).
struct FormatKeyCodes {
    std::int16_t nKeyBold = 0, nKeyItalic = 0, nKeyUnderline = 0, nKeyLeft = 0, nKeyCenter = 0, nKeyRight = 0;
};
extern FormatKeyCodes gFormatKeys;

// --- sizes and the display scale

// gWizard.sngScale in double precision; a scale that is not set (zero, negative, not a
// number) counts as life size.
double CurrentScale();
// The rounding of every size conversion: the whole part of x + 0.51.
double RoundSize(double x);
// A box size f as the ribbon shows it: R(f / scale), then 13 becomes 12 and 23 becomes 22.
int ShownFontSize(double boxSize, double scale);
// The whole text as a number in the user's number format; nullopt for anything else.
std::optional<double> StrictNumber(const QString& text);

// --- the font list (start-up)

// Whether a family goes into the font list: not a raster font, and a character set whose
// decimal form begins with 0, 1, 4, 5, 8 or 9.
bool FontFamilyPassesTest(int charset, int fontType);
// The callback's work for one family: a family that passes is stored at fontIndex, which goes
// up by one; gnFontCount follows it. The list grows as need be.
void StoreFontFamily(const QString& name, int charset, int fontType, std::int16_t& fontIndex);
// Fills gaFontNames and gnFontCount from the screen's font families through the callback
// provider, whose procedure is the main window's (it calls StoreFontFamily). Also starts the
// run's shortcut letters afresh.
void LoadFontList(vb::Callback& callback1);

// --- the page's ribbon

// Replaces the toolbar's buttons from position 5 with Bold, Italic, Underline, a separator
// and the Left, Center and Right group, pictures from the image list and tooltips.
void SetupFormatToolbar(vb::ImageList& images, vb::Toolbar& toolbar);
// Appends the font list to the font combo.
void AddFontNames(vb::ComboBox& cboFont);
// Fills both lists (sizes from 8 when the scale is below 1, else from 6) and brings both
// combos in front of the toolbar.
void FillFontCombos(vb::ComboBox& cboFont, vb::ComboBox& cboFontSize, double scale = CurrentScale());

// Fills an empty label box with plain text (CR LF lines) in the product's alignment, and
// selects the product's font and size in the combos, whose Click applies them to the
// page's current box; leaves the caret at the start.
void InitLabelBox(const QString& text, vb::RichTextBox& box, vb::ComboBox& cboFont, vb::ComboBox& cboFontSize);
// Selects the product's font and size in the combos when they are listed (each raises Click).
void SelectProductFont(vb::ComboBox& cboFont, vb::ComboBox& cboFontSize);

// The combo's text to the box's selection, then the focus to the box when it is on screen.
// An empty name, or a size that is no number, changes nothing; so does a size whose screen
// value R(x × scale) a box cannot take (below 1 or above 1638 points).
void ApplyFontName(vb::ComboBox& cboFont, vb::RichTextBox& box);
void ApplyFontSize(vb::ComboBox& cboFontSize, vb::RichTextBox& box, double scale = CurrentScale());
// A typed size becomes the first listed size at least as large (the last when none is);
// the selection's Click applies it.
void SnapFontSize(vb::ComboBox& cboFontSize);

// A toolbar button's action on the box: toggles Bold, Italic or Underline (a mixed selection
// counts as not set), or aligns the selected paragraphs; the toolbar shows the new state and
// the focus goes to the box when it is on screen.
void ApplyFormatButton(const vb::ToolbarButton& button, vb::Toolbar& toolbar, vb::RichTextBox& box);

// The shortcut letters (text 699, "BIULER"), read once, as key codes; 0 for a missing letter.
void GetFormatKeys(std::int16_t& bold, std::int16_t& italic, std::int16_t& underline, std::int16_t& left,
                   std::int16_t& center, std::int16_t& right);

enum class FormatKey { None, Bold, Italic, Underline, Left, Center, Right, FontCombo, SizeCombo };
// What a key does on the ribbon: Ctrl with a shortcut letter (Alt not looked at), Ctrl+Shift+F
// and Ctrl+Shift+P. A key code of 0 (a key already consumed) does nothing.
FormatKey FormatKeyAction(int keyCode, int shift);
// A box's KeyDown: runs the shortcut; the key code is left as it is.
void HandleFormatKeys(int keyCode, int shift, vb::Toolbar& toolbar, vb::RichTextBox& box, vb::ComboBox& cboFont,
                      vb::ComboBox& cboFontSize);

// Shows the selection's styles, alignment, font and size on the ribbon (mixed: not pressed,
// or an empty text); applies nothing.
void ShowSelectionFormat(vb::Toolbar& toolbar, vb::RichTextBox& box, vb::ComboBox& cboFont, vb::ComboBox& cboFontSize,
                         double scale = CurrentScale());

// A typed Tab (also Ctrl+I's character) enters nothing.
void SuppressTab(vb::RichTextBox& box, int& keyAscii);

// Converts the \fsN sizes of an RTF text, or of a list of RTF texts each ended by the
// character 0, from display size to real size: N becomes 2 × R(N / 2 / scale), with 13 → 12
// and 23 → 22. Only the control word \fs with a number changes; the user's text (where a
// backslash is written \\) and every other character stay. At scale 1 nothing changes.
void UnscaleRtfFontSizes(QString& text, double scale = CurrentScale());

// The ribbon as the label pages lay it out inside its frame: the toolbar with room for the two
// combos and the places of the format buttons, and the combos (the font list sorted) over it.
void LayOutRibbon(vb::Frame& frame, vb::ComboBox& cboFont, vb::ComboBox& cboFontSize, vb::Toolbar& toolbar);

// --- the wiring of a label page

// A label page's ribbon and boxes bound to the procedures above and to the field-token
// engine. The page keeps one, binds the ribbon once and each box once it exists; the combos
// and the toolbar act on the current box rtf(curIndex), a box's events on that box. A box
// becomes the current box when it gets the focus. lifeSize: the tab-title page's ribbon,
// whose size rules take the scale as 1.
class LabelRibbon {
public:
    LabelRibbon(vb::ComboBox& cboFont, vb::ComboBox& cboFontSize, vb::Toolbar& toolbar,
                vb::ControlArray<vb::RichTextBox>& rtf, std::int16_t& curIndex, bool lifeSize = false);

    double Scale() const;
    // rtf(curIndex); null when the page has no such box.
    vb::RichTextBox* CurrentBox() const;

    // Binds the combos' Click and the toolbar's ButtonClick.
    void BindRibbon();
    // Binds the box's GotFocus, SelChange, KeyDown and KeyPress.
    void BindBox(vb::RichTextBox& box);

    void cboFont_Click();
    void cboFontSize_Click();
    void Toolbar1_ButtonClick(vb::ToolbarButton& button);
    void rtf_GotFocus(vb::RichTextBox& box);
    void rtf_SelChange(vb::RichTextBox& box);
    void rtf_KeyDown(vb::RichTextBox& box, int& keyCode, int shift);
    void rtf_KeyPress(vb::RichTextBox& box, int& keyAscii);

private:
    vb::ComboBox& cboFont_;
    vb::ComboBox& cboFontSize_;
    vb::Toolbar& toolbar_;
    vb::ControlArray<vb::RichTextBox>& rtf_;
    std::int16_t& curIndex_;
    bool lifeSize_;
};
