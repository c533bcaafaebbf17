/*
 * Turns combo choices, toolbar buttons and Ctrl shortcuts into formatting of a label box's
 * selection, and reads the selection's format back onto the ribbon. LabelRibbon receives the
 * control events and hands them to the free functions, which hold the rules. Sizes are multiplied
 * by the display scale on the way into a box and divided by it on the way out, both for the combo
 * and in the RTF text. The font list must be loaded before the combos are filled, and the toolbar
 * laid out before its format buttons are set up. The global gbSuppressSelChange, shared with the
 * token engine, keeps changes made by code from being handled as the user's.
 */
#include "design/modFormat.h"

#include <QLocale>
#include <cmath>

#include "catalogue/modBinFile.h"
#include "design/modFieldToken.h"
#include "design/richtokenbox.h"
#include "frame/globals.h"
#include "frame/texts.h"

QStringList gaFontNames;
std::int16_t gnFontCount = 0;
FormatKeyCodes gFormatKeys;

namespace {

// The largest size Word takes; a box is given nothing beyond it.
constexpr double kMaxFontSize = 1638;

// One key does three jobs: it names the button for ShowButton, picks its picture and selects the
// branch in ApplyFormat. A changed key must therefore change in all three places.
struct FormatButton {
    const char* key;
    vb::ButtonStyle style;
    int tooltip;  // text offset, 0 for none
};

// Positions 5 to 11 of the ribbon's toolbar.
constexpr FormatButton kFormatButtons[] = {
    {"Bold", vb::tbrDefault, 680},       {"Italic", vb::tbrDefault, 681},     {"Underline", vb::tbrDefault, 682},
    {"", vb::tbrSeparator, 0},           {"Left", vb::tbrButtonGroup, 683},   {"Center", vb::tbrButtonGroup, 684},
    {"Right", vb::tbrButtonGroup, 685},
};
constexpr int kFirstFormatButton = 5;

// The box on screen: not while its page is loading or hidden.
bool OnScreen(const vb::Control& c) {
    // The widget is tested first because the later tests use it. isVisibleTo is also false when a
    // container between the box and its form is hidden.
    return c.widget() && c.form().Visible() && c.widget()->isVisibleTo(c.form().widget());
}

void FocusIfOnScreen(vb::Control& c) {
    if (OnScreen(c)) c.SetFocus();
}

// The box's alignment codes are not in screen order: 0 is left, 1 right and 2 centre. Any other
// key, the separator's empty one included, gives -1, so ApplyFormat leaves the box alone.
int AlignmentOfKey(const QString& key) {
    if (key == QLatin1String("Left")) return 0;
    if (key == QLatin1String("Center")) return 2;
    if (key == QLatin1String("Right")) return 1;
    return -1;
}

// A key the toolbar does not hold is passed over, as while the layout buttons still stand in the
// format buttons' places.
void ShowButton(vb::Toolbar& toolbar, const char* key, bool pressed) {
    if (vb::ToolbarButton* b = toolbar.Button(QString::fromLatin1(key))) b->setValue(pressed ? 1 : 0);
}

// The action of a format key or button; the toolbar then shows the new state.
void ApplyFormat(const QString& key, vb::Toolbar& toolbar, vb::RichTextBox& box) {
    if (key == QLatin1String("Bold")) {
        box.setSelBold(!box.SelBold().value_or(false));
        // The button shows what the box reports after the change, not what was asked for, so the
        // two cannot drift apart.
        ShowButton(toolbar, "Bold", box.SelBold().value_or(false));
    } else if (key == QLatin1String("Italic")) {
        box.setSelItalic(!box.SelItalic().value_or(false));
        ShowButton(toolbar, "Italic", box.SelItalic().value_or(false));
    } else if (key == QLatin1String("Underline")) {
        box.setSelUnderline(!box.SelUnderline().value_or(false));
        ShowButton(toolbar, "Underline", box.SelUnderline().value_or(false));
    } else if (const int alignment = AlignmentOfKey(key); alignment >= 0) {
        box.setSelAlignment(alignment);
        if (vb::ToolbarButton* b = toolbar.Button(key)) b->setValue(1);
    }
}

}  // namespace

// --- sizes and the display scale

double CurrentScale() {
    const double s = static_cast<double>(gWizard.sngScale);
    // The result is above 0 in every case, so callers may divide by it.
    return std::isfinite(s) && s > 0 ? s : 1.0;
}

// Adding 0.51 rather than 0.5 lifts values just short of a half as well: 7.495 becomes 8, while
// 7.4 becomes 7.
double RoundSize(double x) { return std::floor(x + 0.51); }

int ShownFontSize(double boxSize, double scale) {
    if (!(scale > 0) || !std::isfinite(scale)) scale = 1;
    const double v = RoundSize(boxSize / scale);
    if (!std::isfinite(v)) return 0;
    // Converting a double outside the range of int is undefined, so the value is clamped first;
    // the test above has already turned away NaN and infinity.
    const int n = static_cast<int>(std::clamp(v, -1e6, 1e6));
    // Rounding twice can miss the size chosen: 12 at a scale of 0.55 is 6.6, stored as 7, and 7 /
    // 0.55 = 12.7 rounds to 13. Neither 13 nor 23 is in the size list, so they go back to 12 and
    // 22.
    return n == 13 ? 12 : n == 23 ? 22 : n;
}

std::optional<double> StrictNumber(const QString& text) {
    bool ok = false;
    const double x = QLocale().toDouble(text.trimmed(), &ok);
    // Qt can read words such as "inf" as numbers, which is why a successful conversion alone is
    // not enough.
    if (!ok || !std::isfinite(x)) return std::nullopt;
    return x;
}

// --- the font list

bool FontFamilyPassesTest(int charset, int fontType) {
    if (fontType == vb::RASTER_FONTTYPE) return false;
    // The sets whose first decimal digit is 2, 3, 6 or 7 are the ones whose digit's
    // character code has the bit of value 2.
    const QString digits = QString::number(charset);
    // For example, set 128 begins with "1", code 49, and passes; set 204 begins with "2", code 50,
    // and is left out.
    return (digits[0].unicode() & 2) == 0;
}

void StoreFontFamily(const QString& name, int charset, int fontType, std::int16_t& fontIndex) {
    // At INT16_MAX the increment below would no longer fit the index, so further families are
    // dropped. Names are not compared, so a face reported twice is stored twice.
    if (!FontFamilyPassesTest(charset, fontType) || fontIndex < 0 || fontIndex == INT16_MAX) return;
    while (gaFontNames.size() <= fontIndex) gaFontNames.append(QString());
    gaFontNames[fontIndex] = name;
    ++fontIndex;
    gnFontCount = fontIndex;
}

void LoadFontList(vb::Callback& callback1) {
    // Letters of an earlier run in the same process may come from another locale.
    gFormatKeys = FormatKeyCodes{};
    // Room for the printer's fonts; the callback counts the names it keeps.
    const int room = std::clamp(platform::Desktop::get().printerFontCount(), 0, INT16_MAX - 1);
    // Starting from a new list makes every reserved place an empty string, with no name left from
    // an earlier load.
    gaFontNames = QStringList();
    gaFontNames.resize(room + 1);
    gnFontCount = 0;
    vb::EnumFontFamilies(callback1, 0);
    // Cuts off the reserved places that were not used, so that the list's length and gnFontCount
    // agree.
    gaFontNames.resize(gnFontCount);
}

// --- the page's ribbon

void SetupFormatToolbar(vb::ImageList& images, vb::Toolbar& toolbar) {
    toolbar.setImageList(&images);
    // Removing at the same position seven times works because the later buttons move down each
    // time. The toolbar must already hold positions 5 to 11, from LayOutRibbon or from an earlier
    // call of this function.
    for (int i = 0; i < 7; ++i) toolbar.Remove(kFirstFormatButton);
    int position = kFirstFormatButton;
    for (const FormatButton& f : kFormatButtons) {
        const QString key = QString::fromLatin1(f.key);
        vb::ToolbarButton& b = toolbar.Add(position++, key, f.style, f.style == vb::tbrSeparator ? QString() : key);
        if (f.tooltip) b.setToolTipText(LoadResString(f.tooltip));
    }
}

void LayOutRibbon(vb::Frame& frame, vb::ComboBox& cboFont, vb::ComboBox& cboFontSize, vb::Toolbar& toolbar) {
    toolbar.setContainer(&frame);
    toolbar.Move(25, 120, 5240, 390);
    // Two placeholders and two separators take positions 1 to 4, leaving the combos their room and
    // making the format buttons start at kFirstFormatButton.
    toolbar.Add(0, {}, vb::tbrPlaceholder).setWidth(1875);
    toolbar.Add(0, {}, vb::tbrSeparator);
    toolbar.Add(0, {}, vb::tbrPlaceholder).setWidth(735);
    toolbar.Add(0, {}, vb::tbrSeparator);
    // These seven hold the places until SetupFormatToolbar replaces them. Their keys match no
    // action, so pressing one changes no format.
    for (int i = 5; i <= 11; ++i) toolbar.Add(0, QStringLiteral("layout%1").arg(i));
    cboFont.setContainer(&frame);
    cboFont.Move(120, 170, 1815, 315);
    // Sorting means a combo index is not an index into gaFontNames; fonts have to be found by
    // name, as SelectProductFont does.
    cboFont.setSorted(true);
    cboFontSize.setContainer(&frame);
    cboFontSize.Move(2040, 170, 735, 315);
}

void AddFontNames(vb::ComboBox& cboFont) {
    // Both limits count: while the list is being loaded it can be longer than the number of names
    // kept.
    for (int i = 0; i < gnFontCount && i < gaFontNames.size(); ++i) cboFont.AddItem(gaFontNames[i]);
}

void FillFontCombos(vb::ComboBox& cboFont, vb::ComboBox& cboFontSize, double scale) {
    AddFontNames(cboFont);
    cboFont.ZOrder(0);
    // The sizes must be added in rising order, because SnapFontSize takes the first one that is
    // large enough. Items are appended without clearing, so each combo should be filled once.
    for (int size = scale < 1 ? 8 : 6; size <= 12; ++size) cboFontSize.AddItem(QString::number(size));
    for (int size = 14; size <= 28; size += 2) cboFontSize.AddItem(QString::number(size));
    cboFontSize.AddItem(QStringLiteral("36"));
    cboFontSize.AddItem(QStringLiteral("48"));
    cboFontSize.ZOrder(0);
}

void SelectProductFont(vb::ComboBox& cboFont, vb::ComboBox& cboFontSize) {
    if (int i = cboFont.FindStringExact(-1, gProduct.sFontName.trimmed()); i >= 0) cboFont.setListIndex(i);
    // Seven significant digits suit a single-precision value and drop trailing zeros: 12 gives
    // "12", which is listed, while 10.5 gives "10.5", which is not and leaves the combo as it was.
    const QString size = QString::number(static_cast<double>(gProduct.sngFontSize), 'g', 7);
    if (int i = cboFontSize.FindStringExact(-1, size); i >= 0) cboFontSize.setListIndex(i);
}

void InitLabelBox(const QString& text, vb::RichTextBox& box, vb::ComboBox& cboFont, vb::ComboBox& cboFontSize) {
    // Emptied first, so that a product font or size missing from the lists leaves a blank and not
    // the previous value.
    cboFont.setText(QString());
    cboFontSize.setText(QString());
    // Setting the text and selecting it would otherwise run the token engine on a half-prepared
    // box.
    gbSuppressSelChange = true;
    box.setText(text);
    box.setSelStart(0);
    // The whole text stays selected until the last line, so that the alignment and the font and
    // size applied through the combos' Click reach all of it.
    box.setSelLength(static_cast<int>(box.Text().size()));
    gbSuppressSelChange = false;
    // The product counts left, centre, right as 0, 1, 2, whereas the box uses 0, 2, 1. Any other
    // value leaves the alignment unchanged.
    switch (gProduct.nTextAlign) {
    case 0: box.setSelAlignment(0); break;
    case 1: box.setSelAlignment(2); break;
    case 2: box.setSelAlignment(1); break;
    default: break;
    }
    // The combos' Click formats the page's current box, so the box passed in has to be that one.
    SelectProductFont(cboFont, cboFontSize);
    box.setSelStart(0);
}

void ApplyFontName(vb::ComboBox& cboFont, vb::RichTextBox& box) {
    const QString name = cboFont.Text();
    if (name.isEmpty()) return;
    box.setSelFontName(name);
    FocusIfOnScreen(box);
}

void ApplyFontSize(vb::ComboBox& cboFontSize, vb::RichTextBox& box, double scale) {
    const std::optional<double> x = StrictNumber(cboFontSize.Text());
    if (!x) return;
    const double size = RoundSize(*x * scale);
    // Written as a negated range so that NaN is refused too. A typed 1 at a scale of 0.4 rounds to
    // 0 and is ignored.
    if (!(size >= 1 && size <= kMaxFontSize)) return;
    box.setSelFontSize(size);
    FocusIfOnScreen(box);
}

void SnapFontSize(vb::ComboBox& cboFontSize) {
    // A list index means the text was picked from the list, and its Click has already applied it.
    if (cboFontSize.ListIndex() >= 0 || cboFontSize.ListCount() == 0) return;
    const std::optional<double> x = StrictNumber(cboFontSize.Text());
    if (!x) return;
    const double n = RoundSize(*x);
    // The last entry is the fallback: 60 ends at 48. Otherwise 12.4 rounds to 12 and stays 12,
    // while 12.5 rounds to 13 and moves up to 14.
    int chosen = cboFontSize.ListCount() - 1;
    for (int i = 0; i < cboFontSize.ListCount(); ++i)
        if (StrictNumber(cboFontSize.List(i)).value_or(0) >= n) {
            chosen = i;
            break;
        }
    cboFontSize.setListIndex(chosen);
}

void ApplyFormatButton(const vb::ToolbarButton& button, vb::Toolbar& toolbar, vb::RichTextBox& box) {
    // The key is copied: the action may change the toolbar.
    const QString key = button.Key();
    ApplyFormat(key, toolbar, box);
    FocusIfOnScreen(box);
}

void GetFormatKeys(std::int16_t& bold, std::int16_t& italic, std::int16_t& underline, std::int16_t& left,
                   std::int16_t& center, std::int16_t& right) {
    // A text without a first letter leaves nKeyBold at 0, and the text is then read again on the
    // next call.
    if (gFormatKeys.nKeyBold == 0) {
        // A letter key's code equals its upper-case character, so the letters are raised before
        // they are compared with key codes.
        const QString letters = LoadResString(699).toUpper();
        // The order of these pointers is the order of the letters in the text; the arrays in
        // FormatKeyAction follow it too.
        std::int16_t* keys[] = {&gFormatKeys.nKeyBold, &gFormatKeys.nKeyItalic, &gFormatKeys.nKeyUnderline,
                                &gFormatKeys.nKeyLeft, &gFormatKeys.nKeyCenter, &gFormatKeys.nKeyRight};
        for (int i = 0; i < 6; ++i) *keys[i] = i < letters.size() ? static_cast<std::int16_t>(letters[i].unicode()) : 0;
    }
    bold = gFormatKeys.nKeyBold;
    italic = gFormatKeys.nKeyItalic;
    underline = gFormatKeys.nKeyUnderline;
    left = gFormatKeys.nKeyLeft;
    center = gFormatKeys.nKeyCenter;
    right = gFormatKeys.nKeyRight;
}

FormatKey FormatKeyAction(int keyCode, int shift) {
    if (!(shift & vb::vbCtrlMask) || keyCode == 0) return FormatKey::None;
    // Shift is settled before the letters are looked at, so Ctrl+Shift+B does not toggle bold.
    if (shift & vb::vbShiftMask) {
        if (keyCode == 70) return FormatKey::FontCombo;
        if (keyCode == 80) return FormatKey::SizeCombo;
        return FormatKey::None;
    }
    std::int16_t keys[6];
    GetFormatKeys(keys[0], keys[1], keys[2], keys[3], keys[4], keys[5]);
    constexpr FormatKey actions[] = {FormatKey::Bold, FormatKey::Italic, FormatKey::Underline,
                                     FormatKey::Left, FormatKey::Center, FormatKey::Right};
    // A letter missing from the text has the code 0, which no key has.
    for (int i = 0; i < 6; ++i)
        if (keys[i] != 0 && keys[i] == keyCode) return actions[i];
    return FormatKey::None;
}

void HandleFormatKeys(int keyCode, int shift, vb::Toolbar& toolbar, vb::RichTextBox& box, vb::ComboBox& cboFont,
                      vb::ComboBox& cboFontSize) {
    // The key came from the box, which therefore has the focus already; ApplyFormat is enough,
    // without the focus step of ApplyFormatButton.
    switch (FormatKeyAction(keyCode, shift)) {
    case FormatKey::None: break;
    case FormatKey::Bold: ApplyFormat(QStringLiteral("Bold"), toolbar, box); break;
    case FormatKey::Italic: ApplyFormat(QStringLiteral("Italic"), toolbar, box); break;
    case FormatKey::Underline: ApplyFormat(QStringLiteral("Underline"), toolbar, box); break;
    case FormatKey::Left: ApplyFormat(QStringLiteral("Left"), toolbar, box); break;
    case FormatKey::Center: ApplyFormat(QStringLiteral("Center"), toolbar, box); break;
    case FormatKey::Right: ApplyFormat(QStringLiteral("Right"), toolbar, box); break;
    case FormatKey::FontCombo: cboFont.SetFocus(); break;
    case FormatKey::SizeCombo: cboFontSize.SetFocus(); break;
    }
}

void ShowSelectionFormat(vb::Toolbar& toolbar, vb::RichTextBox& box, vb::ComboBox& cboFont, vb::ComboBox& cboFontSize,
                         double scale) {
    ShowButton(toolbar, "Bold", box.SelBold().value_or(false));
    ShowButton(toolbar, "Italic", box.SelItalic().value_or(false));
    ShowButton(toolbar, "Underline", box.SelUnderline().value_or(false));
    const std::optional<int> alignment = box.SelAlignment();
    // An empty optional equals no number, so paragraphs of differing alignment release all three
    // buttons.
    ShowButton(toolbar, "Left", alignment == 0);
    ShowButton(toolbar, "Center", alignment == 2);
    ShowButton(toolbar, "Right", alignment == 1);
    // The combos are given a text and not a list index, because selecting an index raises Click
    // and would apply that format to the selection.
    cboFont.setText(box.SelFontName().value_or(QString()));
    const std::optional<double> size = box.SelFontSize();
    cboFontSize.setText(size ? QString::number(ShownFontSize(*size, scale)) : QString());
}

void SuppressTab(vb::RichTextBox&, int& keyAscii) {
    if (keyAscii == 9) keyAscii = 0;
}

void UnscaleRtfFontSizes(QString& text, double scale) {
    // Besides life size, this turns away scales that cannot be divided by; the text then stays as
    // it is.
    if (scale == 1 || !(scale > 0) || !std::isfinite(scale)) return;
    // Walks the control words, so that the user's own "\\fs12" (an escaped backslash and
    // text) is passed over; only \fs followed by a number is a size.
    QString out;
    out.reserve(text.size());
    const qsizetype n = text.size();
    qsizetype i = 0;
    // Control words consist of ASCII letters only, so QChar's own test, which accepts letters of
    // every script, would run past their end.
    auto isLetter = [](QChar c) { return (c >= QLatin1Char('a') && c <= QLatin1Char('z')) || (c >= QLatin1Char('A') && c <= QLatin1Char('Z')); };
    auto isDigit = [](QChar c) { return c >= QLatin1Char('0') && c <= QLatin1Char('9'); };
    while (i < n) {
        if (text[i] != QLatin1Char('\\')) {
            out += text[i++];
            continue;
        }
        if (i + 1 >= n || !isLetter(text[i + 1])) {
            // A control symbol (\\, \{, \}, \', \*, ...) or a lone backslash at the end.
            out += text.mid(i, 2);
            // Both characters are passed together; otherwise the second backslash of an escaped
            // pair would be taken for the start of a control word.
            i += 2;
            continue;
        }
        qsizetype end = i + 1;
        while (end < n && isLetter(text[end])) ++end;
        const QStringView word = QStringView(text).mid(i + 1, end - i - 1);
        out += text.mid(i, end - i);
        i = end;
        // A minus sign is not a digit: in \li-360 no digits are found here, and "-360" is copied
        // by the plain-character branch.
        qsizetype digitsEnd = i;
        while (digitsEnd < n && isDigit(text[digitsEnd])) ++digitsEnd;
        const QStringView digits = QStringView(text).mid(i, digitsEnd - i);
        // More digits than any size the box writes: left as it stands.
        if (word == QLatin1String("fs") && !digits.isEmpty() && digits.size() <= 9) {
            // RTF gives font sizes in half points. At a scale of 0.75, \fs18 is 9 points on
            // screen, 9 / 0.75 = 12 in truth, and is written as \fs24.
            const double halfPoints = digits.toString().toDouble();
            if (halfPoints != 0) {
                double p = RoundSize(halfPoints / 2 / scale);
                if (p == 13) p = 12;
                if (p == 23) p = 22;
                // A very small scale can make the size enormous; the limit keeps the conversion to
                // an integer in range, and a size beyond it is copied unchanged below.
                if (p >= 0 && p < 1e9) {
                    out += QString::number(static_cast<qint64>(2 * p));
                    i = digitsEnd;
                    continue;
                }
            }
        }
        if (word == QLatin1String("bin") && !digits.isEmpty() && digits.size() <= 9) {
            // \binN: N characters of data follow the delimiting blank; none of them is RTF.
            qsizetype skip = digitsEnd + (digitsEnd < n && text[digitsEnd] == QLatin1Char(' ') ? 1 : 0);
            // The count is capped at the text's end, so data shorter than announced finishes the
            // walk instead of reading past it.
            skip = std::min<qsizetype>(n, skip + digits.toString().toLongLong());
            out += text.mid(i, skip - i);
            i = skip;
            continue;
        }
        out += digits.toString();
        i = digitsEnd;
    }
    // Replaced only now, because the views taken in the loop point into the old text.
    text = out;
}

// --- the wiring of a label page

LabelRibbon::LabelRibbon(vb::ComboBox& cboFont, vb::ComboBox& cboFontSize, vb::Toolbar& toolbar,
                         vb::ControlArray<vb::RichTextBox>& rtf, std::int16_t& curIndex, bool lifeSize)
    : cboFont_(cboFont), cboFontSize_(cboFontSize), toolbar_(toolbar), rtf_(rtf), curIndex_(curIndex), lifeSize_(lifeSize) {}

// Worked out at each use, so a change of the display scale takes effect without binding anew.
double LabelRibbon::Scale() const { return lifeSize_ ? 1.0 : CurrentScale(); }

vb::RichTextBox* LabelRibbon::CurrentBox() const { return rtf_.at(curIndex_); }

void LabelRibbon::BindRibbon() {
    // The handlers keep a pointer to this ribbon, so it must stay in place for as long as the
    // controls can raise events.
    cboFont_.Click = [this] { cboFont_Click(); };
    cboFontSize_.Click = [this] { cboFontSize_Click(); };
    toolbar_.ButtonClick = [this](vb::ToolbarButton& b) { Toolbar1_ButtonClick(b); };
}

void LabelRibbon::BindBox(vb::RichTextBox& box) {
    // The handlers hold the box's address; the box must not move or be destroyed while they can
    // still run.
    vb::RichTextBox* b = &box;
    box.GotFocus = [this, b] { rtf_GotFocus(*b); };
    box.SelChange = [this, b] { rtf_SelChange(*b); };
    box.KeyDown = [this, b](int& keyCode, int shift) { rtf_KeyDown(*b, keyCode, shift); };
    box.KeyPress = [this, b](int& keyAscii) { rtf_KeyPress(*b, keyAscii); };
}

void LabelRibbon::cboFont_Click() {
    if (vb::RichTextBox* box = CurrentBox()) ApplyFontName(cboFont_, *box);
}

void LabelRibbon::cboFontSize_Click() {
    if (vb::RichTextBox* box = CurrentBox()) ApplyFontSize(cboFontSize_, *box, Scale());
}

void LabelRibbon::Toolbar1_ButtonClick(vb::ToolbarButton& button) {
    if (vb::RichTextBox* box = CurrentBox()) ApplyFormatButton(button, toolbar_, *box);
}

void LabelRibbon::rtf_GotFocus(vb::RichTextBox& box) {
    // Recorded before anything else, so that the combos and the toolbar act on this box from here
    // on.
    curIndex_ = static_cast<std::int16_t>(box.index());
    if (!box.Text().isEmpty()) {
        ShowSelectionFormat(toolbar_, box, cboFont_, cboFontSize_, Scale());
    } else {
        // An empty box takes the font and size the ribbon shows. The box reports a format
        // change as a selection change, whose display would put the box's old size into the
        // size combo before that is applied; the ribbon shows the new format already.
        const bool suppressed = gbSuppressSelChange;
        gbSuppressSelChange = true;
        ApplyFontName(cboFont_, box);
        ApplyFontSize(cboFontSize_, box, Scale());
        // The earlier value is put back, not simply false, so that a caller who had set the flag
        // still finds it set.
        gbSuppressSelChange = suppressed;
    }
}

void LabelRibbon::rtf_SelChange(vb::RichTextBox& box) {
    if (gbSuppressSelChange) return;
    RichTokenBox tokens(box);
    ExpandSelectionToTokens(tokens);
    RepairTokens(tokens);
    // Comes last because the two steps above can change both the selection and the text.
    ShowSelectionFormat(toolbar_, box, cboFont_, cboFontSize_, Scale());
}

void LabelRibbon::rtf_KeyDown(vb::RichTextBox& box, int& keyCode, int shift) {
    RichTokenBox tokens(box);
    // Runs before the shortcuts, so that a key it consumes arrives there as 0 and starts nothing.
    HandleTokenKeys(tokens, keyCode, shift);
    HandleFormatKeys(keyCode, shift, toolbar_, box, cboFont_, cboFontSize_);
}

void LabelRibbon::rtf_KeyPress(vb::RichTextBox& box, int& keyAscii) { SuppressTab(box, keyAscii); }
