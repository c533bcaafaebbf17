// The formatting ribbon's pure rules (sizes at the display scale, the RTF conversion, the font
// list's test, the shortcut keys) and its controls on a small form of the test's own.
#include "design/modFormat.h"

#include <QCoreApplication>
#include <QImage>
#include <QLocale>
#include <gtest/gtest.h>

#include "frame/globals.h"
#include "frame/texts.h"
#include "platform/scripted_desktop.h"
#include "tests/gtest_qt.h"

namespace {

// The value is widened from float because the results are compared exactly; the double 0.8 is a
// different number and would not equal what CurrentScale returns.
constexpr double kScale08 = static_cast<double>(0.8f);  // 0.800000011920929, as the state holds it

// --- sizes

TEST(FormatScale, RoundingAndTheShownSize) {
    // Rounding up begins between .48 and .49, below the usual half. It matters at scale 0.8: 6 /
    // 0.800000012 is 7.4999999, which has to become 8, and ordinary rounding would give 7.
    EXPECT_EQ(RoundSize(12.48), 12);
    EXPECT_EQ(RoundSize(12.49), 13);
    EXPECT_EQ(RoundSize(9.6), 10);
    struct Case {
        double boxSize, scale;
        int shown;
    };
    // The box size is divided by the scale and rounded, and then 13 and 23 step down to 12 and 22.
    // So 18 at 0.8 gives 22.5, rounds to 23 and is shown as 22, while 38 gives 47.5 and is shown
    // as 48.
    const Case cases[] = {
        {13, 1, 12}, {23, 1, 22}, {12, 1, 12}, {14, 1, 14}, {10, kScale08, 12}, {18, kScale08, 22},
        {8, kScale08, 10}, {6, kScale08, 8}, {38, kScale08, 48}, {10.5, 1, 11}, {0, 1, 0},
        {12, 0, 12},  // a scale that is not set counts as 1
    };
    for (const Case& c : cases) EXPECT_EQ(ShownFontSize(c.boxSize, c.scale), c.shown) << c.boxSize << " at " << c.scale;
}

TEST(FormatScale, EveryListedSizeComesBackFromTheScreenAtScale08) {
    // The way out and back must agree: 12 becomes 9.6, is held as 10, returns as 12.5, rounds to
    // 13 and steps down to 12. The list leaves out 7, which could not return: 5.6 is held as 6,
    // and 6 comes back as 8.
    for (int size : {8, 9, 10, 11, 12, 14, 16, 18, 20, 22, 24, 26, 28, 36, 48}) {
        const double onScreen = RoundSize(size * kScale08);
        EXPECT_EQ(ShownFontSize(onScreen, kScale08), size);
        // RTF writes font sizes in half points, so both the screen size and the expected size are
        // doubled in the text.
        QString rtf = QStringLiteral("\\fs%1 x").arg(2 * onScreen);
        UnscaleRtfFontSizes(rtf, kScale08);
        EXPECT_EQ(rtf, QStringLiteral("\\fs%1 x").arg(2 * size)) << size;
    }
}

TEST(FormatScale, DisplayScaleOfTheState) {
    // This test has no fixture to reset the globals, so it puts the scale back itself.
    const float saved = gWizard.sngScale;
    // Zero and negative scales count as 1, which keeps later divisions by the scale from failing
    // or changing sign.
    for (auto [state, want] : {std::pair{0.8f, kScale08}, {1.0f, 1.0}, {0.0f, 1.0}, {-2.0f, 1.0}}) {
        gWizard.sngScale = state;
        EXPECT_EQ(CurrentScale(), want) << state;
    }
    gWizard.sngScale = saved;
}

TEST(FormatScale, StrictNumbersInTheUsersFormat) {
    // A default-constructed QLocale is a copy of the current default, kept here so that the last
    // line can restore it.
    const QLocale saved;
    QLocale::setDefault(QLocale::c());
    struct Case {
        const char* text;
        std::optional<double> value;
    };
    // The whole text has to be one number; blanks around it are accepted, but a unit or a second
    // number after it is not. A number too large for a double and "nan" give no value rather than
    // an infinity or a NaN.
    const Case cases[] = {
        {"12", 12}, {"12.49", 12.49}, {" 14 ", 14}, {"-3", -3}, {"", std::nullopt}, {"abc", std::nullopt},
        {"12pt", std::nullopt}, {"12 14", std::nullopt}, {"1e999", std::nullopt}, {"nan", std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(StrictNumber(QString::fromUtf8(c.text)), c.value) << c.text;
    QLocale::setDefault(QLocale(QLocale::Finnish, QLocale::Finland));
    // The decimal sign follows the default locale at the time of the call, so a Finnish user types
    // a comma.
    EXPECT_EQ(StrictNumber("10,5"), 10.5);
    QLocale::setDefault(saved);
}

// --- the RTF conversion

TEST(FormatUnscale, SizesAtScale08) {
    struct Case {
        const char* name;
        QString in, out;
    };
    // Sizes follow the rules of ShownFontSize. \fs21 is 10.5 points, 10.5 / 0.8 = 13.1 rounds to
    // 13, steps down to 12 and is written \fs24. \fs024 is 12 points and becomes 15, written \fs30
    // without the leading zero.
    const Case cases[] = {
        {"sizes", "\\fs20 a\\fs16 b\\fs36 c\\fs21 d\\fs19 e", "\\fs24 a\\fs20 b\\fs44 c\\fs24 d\\fs24 e"},
        {"size 0 and leading zeros", "\\fs0 a\\fs024 b", "\\fs0 a\\fs30 b"},
        {"font table words that begin with fs", "{\\fonttbl{\\f0\\fswiss Arial;}}\\f0\\fs20 x", "{\\fonttbl{\\f0\\fswiss Arial;}}\\f0\\fs24 x"},
        {"what follows the number", "{\\fs20}\\fs20\\b\\fs20\r\n\\par", "{\\fs24}\\fs24\\b\\fs24\r\n\\par"},
        {"the user's text \\fs12", "\\fs20 see \\\\fs12 and \\\\\\fs20 x", "\\fs24 see \\\\fs12 and \\\\\\fs24 x"},
        {"escaped braces and hex", "\\{\\fs20\\}\\'ab\\fs20", "\\{\\fs24\\}\\'ab\\fs24"},
        {"no number", "\\fs \\fs-4 \\fs", "\\fs \\fs-4 \\fs"},
        {"a number no box writes", "\\fs12345678901 x", "\\fs12345678901 x"},
        {"binary data", "\\bin4 \\fs2\\fs20", "\\bin4 \\fs2\\fs24"},
        {"truncated", "\\fs20\\", "\\fs24\\"},
        {"capital letters are another word", "\\FS20", "\\FS20"},
    };
    // The text has to be read token by token, not searched for "\fs". In \\fs12 the first two
    // characters are an escaped backslash and fs12 is plain text, while in \\\fs20 a real control
    // word follows the escape. After \bin4 and its blank the next four characters, \fs2, are data
    // and are skipped.
    for (const Case& c : cases) {
        QString text = c.in;
        UnscaleRtfFontSizes(text, kScale08);
        EXPECT_EQ(text, c.out) << c.name;
    }
}

TEST(FormatUnscale, AListKeepsItsSeparatorsAndGainsNothing) {
    // The separator is a zero character inside the string, so the conversion must go by the
    // string's length and not stop at the first zero. The second and third texts would otherwise
    // stay unread.
    const QChar nul(0);
    QString list = QStringLiteral("{\\rtf1\\fs16 a}") + nul + QStringLiteral("{\\rtf1\\fs20 b}") + nul +
                   QStringLiteral("{\\rtf1 }") + nul;
    UnscaleRtfFontSizes(list, kScale08);
    // \fs16 is 8 points and becomes 10, and \fs20 is 10 points and becomes 12. The third text has
    // no size and must not be given one, and the closing separator stays.
    EXPECT_EQ(list, QStringLiteral("{\\rtf1\\fs20 a}") + nul + QStringLiteral("{\\rtf1\\fs24 b}") + nul +
                        QStringLiteral("{\\rtf1 }") + nul);
}

TEST(FormatUnscale, LifeSizeLeavesTheTextAsItIs) {
    for (double scale : {1.0, 0.0}) {
        // \fs13 and \fs23 are 6.5 and 11.5 points. Running them through the rounding would change
        // them even at scale 1, so life size has to skip the conversion altogether. The lone
        // backslash at the end must survive too.
        const QString in = QStringLiteral("{\\rtf1\\fs13\\fs23 \\\\fs12\\");
        QString text = in;
        UnscaleRtfFontSizes(text, scale);
        EXPECT_EQ(text, in) << scale;
    }
}

// --- the font list

TEST(FormatFontList, FamilyTest) {
    for (int charset : {0, 1, 128, 129, 130, 134, 136, 161, 162, 163, 177, 178, 186})
        EXPECT_TRUE(FontFamilyPassesTest(charset, vb::TRUETYPE_FONTTYPE)) << charset;
    // These character sets are refused even for TrueType fonts; 2, 204 and 238 are the ones
    // Symbol, Arial Cyr and Arial CE carry in the list test below.
    for (int charset : {2, 77, 204, 222, 238, 255})
        EXPECT_FALSE(FontFamilyPassesTest(charset, vb::TRUETYPE_FONTTYPE)) << charset;
    // Character set 0 passes for TrueType, so here it is the raster type alone that refuses the
    // family. A device font is accepted.
    EXPECT_FALSE(FontFamilyPassesTest(0, vb::RASTER_FONTTYPE));
    EXPECT_TRUE(FontFamilyPassesTest(0, vb::DEVICE_FONTTYPE));
}

class EmptyForm : public vb::Form {
public:
    EmptyForm() : vb::Form("frmTest", Style{false, "ThunderRT5Form", 9000, 6000}) {}
};

class FormatFormTest : public ::testing::Test {
protected:
    void SetUp() override {
        auto d = std::make_unique<platform::ScriptedDesktop>();
        // The plain pointer is taken before ownership moves to Desktop, since d is empty
        // afterwards. It lets tests set the font list and stays valid until TearDown uninstalls
        // the desktop.
        desktop = d.get();
        platform::Desktop::install(std::move(d));
        ResetGlobals();
        form = std::make_unique<EmptyForm>();
    }
    void TearDown() override {
        form.reset();
        vb::Forms::reset();
        platform::Desktop::uninstall();
        ResetGlobals();
        // The font list, its count and the shortcut letters are cleared by hand, so that a test
        // that fills them leaves nothing for the next one.
        gaFontNames.clear();
        gnFontCount = 0;
        gFormatKeys = {};
        // Objects released with deleteLater wait for an event loop, and none runs between tests.
        // Sending the pending deletions here destroys them before the next test begins.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    platform::ScriptedDesktop* desktop = nullptr;
    std::unique_ptr<EmptyForm> form;
};

// A provider whose procedure does what the main window's does with each family.
struct Collector {
    explicit Collector(vb::Form& f) : callback(f, "Callback1") {
        // The procedure captures this collector's address, so a collector must stay where it was
        // built for as long as its callback may be called.
        callback.EnumFontFamProc = [this](const vb::ENUMLOGFONT& elf, const vb::NEWTEXTMETRIC&, int type, std::intptr_t) {
            const auto& bytes = elf.elfLogFont.lfFaceName;
            // The whole fixed-length field is kept, zeros included, so that a test can check where
            // the name ends and not just what it says.
            faceNames.push_back(QByteArray(reinterpret_cast<const char*>(bytes.data()), static_cast<int>(bytes.size())));
            QString name;
            // The name ends at the first zero byte, and each byte before it is turned into a
            // character through code page 1252.
            for (auto b : bytes) {
                if (!b) break;
                name += QChar(rtf::fromCp1252(b));
            }
            // The position lives in the collector rather than in the procedure, so it carries over
            // from one family to the next.
            StoreFontFamily(name, elf.elfLogFont.lfCharSet, type, index);
            // A result other than zero asks for the next family, as with the Windows font
            // enumeration; zero would end the list early.
            return 1;
        };
    }
    vb::Callback callback;
    std::int16_t index = 0;
    std::vector<QByteArray> faceNames;
};

TEST_F(FormatFormTest, FontListKeepsThePassingFamiliesInTheirOrderBeyondThePrintersCount) {
    // Symbol, Arial Cyr and Arial CE fail on their character sets and Fixedsys fails as a raster
    // font, which leaves seven of the eleven.
    desktop->setFontInfos({{"Times New Roman", 0, false}, {"Symbol", 2, false}, {"Arial Cyr", 204, false},
                           {"Tahoma", 161, false}, {"Fixedsys", 0, true}, {"MS Mincho", 128, false},
                           {"Arial", 0, false}, {"Verdana", 1, false}, {"Courier New", 186, false},
                           {"Georgia", 0, false}, {"Arial CE", 238, false}});
    Collector c(*form);
    LoadFontList(c.callback);
    // Seven pass, more than the printer's five allow for.
    EXPECT_EQ(gaFontNames, QStringList({"Times New Roman", "Tahoma", "MS Mincho", "Arial", "Verdana", "Courier New", "Georgia"}));
    EXPECT_EQ(gnFontCount, 7);
    // Refused families reach the procedure as well; the choice is made in StoreFontFamily, not by
    // the enumeration.
    EXPECT_EQ(c.faceNames.size(), 11u);
}

TEST_F(FormatFormTest, FontListOfNoPassingFamilyIsEmpty) {
    desktop->setFontInfos({{"Symbol", 2, false}, {"System", 0, true}});
    Collector c(*form);
    LoadFontList(c.callback);
    EXPECT_TRUE(gaFontNames.isEmpty());
    EXPECT_EQ(gnFontCount, 0);
}

TEST_F(FormatFormTest, FaceNamesAreAnsiBytesCutAt31) {
    const QString longName = QString(40, QLatin1Char('x'));
    desktop->setFontInfos({{QString::fromUtf8("Café €"), 0, false}, {longName, 0, false}, {QString::fromUtf8("Шрифт"), 0, false}});
    Collector c(*form);
    LoadFontList(c.callback);
    ASSERT_EQ(c.faceNames.size(), 3u);
    // The length is given because the text ends in a zero that QByteArray would otherwise drop. In
    // code page 1252 é is the byte E9 and the euro sign is 80.
    EXPECT_EQ(c.faceNames[0].left(7), QByteArray("Caf\xE9 \x80\0", 7));
    // The field has room for 31 characters and the closing zero, so the name of 40 letters loses
    // its last nine.
    EXPECT_EQ(c.faceNames[1].left(32), QByteArray(31, 'x') + QByteArray(1, '\0'));
    // The stored names come from the bytes, so the cut is permanent, and the five Cyrillic
    // letters, which the code page lacks, have become five question marks.
    EXPECT_EQ(gaFontNames, QStringList({QString::fromUtf8("Café €"), QString(31, QLatin1Char('x')), "?????"}));
}

// --- the shortcut keys

TEST(FormatKeys, ShortcutsOfTheShippedLetters) {
    // An empty record makes the first FormatKeyAction call fill in the letters, as the two checks
    // at the end show.
    gFormatKeys = {};
    constexpr int kShift = vb::vbShiftMask, kCtrl = vb::vbCtrlMask, kAlt = vb::vbAltMask;
    struct Case {
        int key, shift;
        FormatKey action;
    };
    // Letters act with Ctrl and without Shift, the two combo boxes need Ctrl and Shift together,
    // and Alt makes no difference to either. Codes are those of capital letters, so 98, a small b,
    // does nothing.
    const Case cases[] = {
        {66, kCtrl, FormatKey::Bold},           {73, kCtrl, FormatKey::Italic},
        {85, kCtrl, FormatKey::Underline},      {76, kCtrl, FormatKey::Left},
        {69, kCtrl, FormatKey::Center},         {82, kCtrl, FormatKey::Right},
        {66, kCtrl | kAlt, FormatKey::Bold},    {69, kCtrl | kAlt, FormatKey::Center},
        {66, kCtrl | kShift, FormatKey::None},  {66, 0, FormatKey::None},
        {66, kAlt, FormatKey::None},            {98, kCtrl, FormatKey::None},
        {70, kCtrl | kShift, FormatKey::FontCombo}, {80, kCtrl | kShift, FormatKey::SizeCombo},
        {80, kCtrl | kShift | kAlt, FormatKey::SizeCombo}, {70, kCtrl, FormatKey::None},
        {70, kShift, FormatKey::None},          {0, kCtrl, FormatKey::None},
        {17, kCtrl, FormatKey::None},
    };
    for (const Case& c : cases) EXPECT_EQ(FormatKeyAction(c.key, c.shift), c.action) << c.key << " shift " << c.shift;
    EXPECT_EQ(gFormatKeys.nKeyBold, 'B');
    EXPECT_EQ(gFormatKeys.nKeyRight, 'R');
}

TEST(FormatKeys, AMissingLetterIsNoShortcutForAConsumedKey) {
    // As from a text of two letters: the other four have the code 0, as a consumed key has.
    gFormatKeys = {66, 73, 0, 0, 0, 0};
    // A missing letter has the code 0 and so does this key, so a plain comparison would find a
    // match; code 0 has to be ruled out first.
    EXPECT_EQ(FormatKeyAction(0, vb::vbCtrlMask), FormatKey::None);
    // A record with some letters set is not filled in again. If it were, 85 would be the letter U
    // and give Underline.
    EXPECT_EQ(FormatKeyAction(85, vb::vbCtrlMask), FormatKey::None);
    EXPECT_EQ(FormatKeyAction(73, vb::vbCtrlMask), FormatKey::Italic);
    gFormatKeys = {};
}

// --- the ribbon's controls

TEST_F(FormatFormTest, ToolbarPicturesFallBackToTheShippedTable) {
    for (std::int16_t base : {std::int16_t(10000), std::int16_t(1000)}) {
        gnLocaleBase = base;
        for (int offset = 701; offset <= 706; ++offset) {
            const QPixmap p = LoadResPicture(offset);
            EXPECT_EQ(p.size(), QSize(16, 16)) << base << "+" << offset;
            // The direct decoding gives the pixels Qt's own image reader gives.
            const QImage byReader(QStringLiteral(":/icons/%1.xpm").arg(10000 + offset), "XPM");
            // Both images are brought to one pixel format first, because QImage equality would
            // otherwise depend on how each was stored. The expected icon is the one at 10000 for
            // both locale bases, which is what shows the fallback.
            EXPECT_EQ(p.toImage().convertToFormat(QImage::Format_ARGB32), byReader.convertToFormat(QImage::Format_ARGB32))
                << offset;
        }
    }
    EXPECT_TRUE(LoadResPicture(707).isNull());
}

TEST_F(FormatFormTest, APictureGivenByItsMakerIsMadeOnceWhenFirstAskedFor) {
    int made = 0;
    auto maker = [&made] {
        ++made;
        return QPixmap(16, 15);
    };
    vb::ImageList images(*form, "ImageList1");
    images.Add(0, "Bold", maker);
    vb::Image image(*form, "img");
    image.setVisible(false);
    image.setPicture(maker);
    EXPECT_EQ(made, 0);
    // Asking for the width already needs the picture, so this is the list's first call to the
    // maker; the picture asked for next is the same one.
    EXPECT_EQ(images.property("ImageWidth", 1), QStringLiteral("16"));
    EXPECT_EQ(images.Picture("Bold").height(), 15);
    EXPECT_EQ(image.Picture().height(), 15);
    image.setVisible(true);
    // One call was made for the image list and one for the image. Showing the image afterwards
    // uses the picture it already has.
    EXPECT_EQ(made, 2);
    // An image on a page not yet on the screen draws its picture when the page is shown; an
    // image sharing another's picture does not draw it again.
    vb::Image waiting(*form, "img2");
    waiting.setPicture(maker);
    vb::Image sharing(*form, "img3");
    sharing.sharePicture(waiting);
    EXPECT_EQ(made, 2);
    form->widget()->show();
    // Showing the form makes the waiting image's picture, the third call. The sharing image takes
    // that one, so the count stays at 3 when both are read.
    EXPECT_EQ(made, 3);
    EXPECT_EQ(sharing.Picture().height(), 15);
    EXPECT_EQ(waiting.Picture().height(), 15);
    EXPECT_EQ(made, 3);
    // On a page on the screen it draws at once.
    vb::Image shown(*form, "img4");
    shown.setPicture(maker);
    EXPECT_EQ(made, 4);
}

TEST_F(FormatFormTest, SetupReplacesTheLayoutsButtonsFromFive) {
    vb::ImageList images(*form, "ImageList1");
    for (const char* key : {"Bold", "Italic", "Underline", "Left", "Center", "Right"}) images.Add(0, key, QPixmap(16, 16));
    vb::Toolbar bar(*form, "Toolbar1");
    bar.Add(0, "", vb::tbrPlaceholder).setWidth(1875);
    bar.Add(0, "", vb::tbrSeparator);
    bar.Add(0, "", vb::tbrPlaceholder).setWidth(735);
    bar.Add(0, "", vb::tbrSeparator);
    for (int i = 0; i < 7; ++i) bar.Add(0, QStringLiteral("layout%1").arg(i));
    gnLocaleBase = 10000;
    // The first four buttons stay and the seven layout buttons after them are removed. Three
    // styles, a separator and three alignments take their place, so the count is 11 again.
    SetupFormatToolbar(images, bar);
    struct Want {
        const char* key;
        vb::ButtonStyle style;
        const char* tooltip;
    };
    const Want want[] = {{"", vb::tbrPlaceholder, ""},          {"", vb::tbrSeparator, ""},
                         {"", vb::tbrPlaceholder, ""},          {"", vb::tbrSeparator, ""},
                         {"Bold", vb::tbrDefault, "Lihavoi"},   {"Italic", vb::tbrDefault, "Kursivoi"},
                         {"Underline", vb::tbrDefault, "Alleviivaa"}, {"", vb::tbrSeparator, ""},
                         {"Left", vb::tbrButtonGroup, "Tasaa vasemmalle"}, {"Center", vb::tbrButtonGroup, "Keskitä"},
                         {"Right", vb::tbrButtonGroup, "Tasaa oikealle"}};
    ASSERT_EQ(bar.ButtonCount(), 11);
    for (int i = 1; i <= 11; ++i) {
        const vb::ToolbarButton& b = *bar.Button(i);
        EXPECT_EQ(b.Key(), want[i - 1].key) << i;
        EXPECT_EQ(b.Style(), want[i - 1].style) << i;
        EXPECT_EQ(b.ToolTipText(), QString::fromUtf8(want[i - 1].tooltip)) << i;
        // Icons are found by the button's key. Placeholders have an empty key and so an empty
        // image name, which the same comparison covers.
        EXPECT_EQ(b.Image(), want[i - 1].style == vb::tbrSeparator ? QString() : b.Key()) << i;
    }
    // The group: one pressed at a time; the plain buttons are on their own.
    bar.Button("Left")->setValue(1);
    bar.Button("Bold")->setValue(1);
    bar.Button("Right")->setValue(1);
    EXPECT_EQ(bar.Button("Left")->Value(), 0);
    EXPECT_EQ(bar.Button("Right")->Value(), 1);
    EXPECT_EQ(bar.Button("Bold")->Value(), 1);
    // A placeholder holds a control over its room, in front of the toolbar.
    vb::ComboBox held(*form, "cboFont");
    held.Move(0, 0, 100, 315);
    bar.Move(25, 120, 5240, 390);
    // The held control takes its width from the placeholder, 735 instead of 100, but keeps its own
    // height of 315. It is centred in the bar: 120 + 75 / 2 = 157 in whole numbers.
    bar.Button(3)->setControl(&held);
    EXPECT_EQ(held.Left(), 25 + bar.Button(3)->Left());
    EXPECT_GT(bar.Button(3)->Left(), 1875);
    EXPECT_EQ(held.Width(), 735);
    EXPECT_EQ(held.Top(), 120 + (390 - 315) / 2);
    // A toolbar that has fewer buttons than the layout's loses nothing it has not.
    vb::Toolbar small(*form, "Toolbar2");
    small.Add(0, "", vb::tbrPlaceholder);
    SetupFormatToolbar(images, small);
    // With fewer than five buttons there is nothing to remove; the seven new ones follow the
    // single placeholder, so Bold comes second.
    EXPECT_EQ(small.ButtonCount(), 8);
    EXPECT_EQ(small.Button(2)->Key(), "Bold");
}

TEST_F(FormatFormTest, SizeListsByScale) {
    struct Case {
        double scale;
        QStringList sizes;
    };
    const Case cases[] = {
        {1, {"6", "7", "8", "9", "10", "11", "12", "14", "16", "18", "20", "22", "24", "26", "28", "36", "48"}},
        {kScale08, {"8", "9", "10", "11", "12", "14", "16", "18", "20", "22", "24", "26", "28", "36", "48"}},
    };
    gaFontNames = {"Times New Roman", "arial", "Courier New", "Arial Black"};
    gnFontCount = 4;
    for (const Case& c : cases) {
        vb::ComboBox font(*form, "cboFont");
        // Sorting is switched on before the list is filled. It ignores letter case, which is why
        // "arial" comes before "Arial Black" and not after the capitals.
        font.setSorted(true);
        vb::ComboBox size(*form, "cboFontSize");
        FillFontCombos(font, size, c.scale);
        QStringList got;
        for (int i = 0; i < size.ListCount(); ++i) got << size.List(i);
        EXPECT_EQ(got, c.sizes) << c.scale;
        QStringList fonts;
        for (int i = 0; i < font.ListCount(); ++i) fonts << font.List(i);
        EXPECT_EQ(fonts, QStringList({"arial", "Arial Black", "Courier New", "Times New Roman"}));
        EXPECT_EQ(font.Text(), "");  // filling the list leaves the text alone
        EXPECT_EQ(font.ListIndex(), -1);
    }
}

TEST_F(FormatFormTest, ComboChoicesRaiseClickAndTextsDoNot) {
    vb::ComboBox combo(*form, "cboFontSize");
    int clicks = 0;
    combo.Click = [&] { ++clicks; };
    for (const char* s : {"8", "10", "12"}) combo.AddItem(s);
    // Setting the text selects a matching entry without raising Click, so code can show the
    // current size without applying it. A text with no match, such as 11, stays in the box with no
    // entry selected.
    combo.setText("10");
    EXPECT_EQ(clicks, 0);
    EXPECT_EQ(combo.ListIndex(), 1);
    combo.setText("11");
    EXPECT_EQ(combo.ListIndex(), -1);
    EXPECT_EQ(combo.Text(), "11");
    combo.setListIndex(2);
    combo.setListIndex(2);  // the same entry again is chosen again
    EXPECT_EQ(clicks, 2);
    EXPECT_EQ(combo.Text(), "12");
    combo.setListIndex(7);  // no such entry: nothing
    combo.setListIndex(-1);
    EXPECT_EQ(clicks, 2);
    EXPECT_EQ(combo.Text(), "");
    // Exact search: whole text, letter case ignored, after the start, wrapping round.
    vb::ComboBox names(*form, "cboFont");
    for (const char* s : {"Arial", "Arial Black", "arial", "Times"}) names.AddItem(s);
    EXPECT_EQ(names.FindStringExact(-1, "ARIAL"), 0);
    EXPECT_EQ(names.FindStringExact(0, "arial"), 2);
    // The search begins after entry 2, passes "Times" and wraps round to entry 0. This lets a
    // caller step through names that differ only in letter case.
    EXPECT_EQ(names.FindStringExact(2, "arial"), 0);
    EXPECT_EQ(names.FindStringExact(-1, "Aria"), -1);
    EXPECT_EQ(names.FindStringExact(-1, ""), -1);
    // The chosen entry stays chosen while the list changes around it.
    names.setListIndex(3);
    names.AddItem("Aaa", 0);
    EXPECT_EQ(names.ListIndex(), 4);
    EXPECT_EQ(names.Text(), "Times");
    names.RemoveItem(0);
    EXPECT_EQ(names.ListIndex(), 3);
    names.RemoveItem(3);
    EXPECT_EQ(names.ListIndex(), -1);
}

TEST_F(FormatFormTest, SnappingATypedSize) {
    vb::ComboBox size(*form, "cboFontSize");
    vb::ComboBox font(*form, "cboFont");
    FillFontCombos(font, size, kScale08);
    QStringList applied;
    // The text is read inside Click, so it must already be the snapped size when the event is
    // raised.
    size.Click = [&] { applied << size.Text(); };
    struct Case {
        const char* typed;
        const char* chosen;  // nullptr: nothing chosen
    };
    // A number is rounded first and then takes the next listed size: 12.49 becomes 13 and so 14,
    // while 12.48 becomes 12. Numbers outside the list go to its ends, 8 and 48, and a text that
    // is no number chooses nothing.
    const Case cases[] = {{"13", "14"}, {"100", "48"}, {"0", "8"}, {"12.49", "14"}, {"12.48", "12"}, {"abc", nullptr}, {"", nullptr}};
    QLocale::setDefault(QLocale::c());
    for (const Case& c : cases) {
        applied.clear();
        size.setText(c.typed);
        SnapFontSize(size);
        EXPECT_EQ(applied, c.chosen ? QStringList{c.chosen} : QStringList{}) << c.typed;
    }
    // An entry already chosen is left as it is.
    size.setListIndex(3);
    // Choosing the entry by its index has itself raised Click, so the record is emptied before the
    // call under test.
    applied.clear();
    SnapFontSize(size);
    EXPECT_TRUE(applied.isEmpty());
}

}  // namespace
