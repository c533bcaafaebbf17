// The formatting ribbon on a label page of the test's own, in the running wizard: the ribbon
// follows the selection, applies font, size, styles and alignment at the display scale,
// answers the Ctrl shortcuts and keeps Tab out of the text; the start-up's font list.
#include <gtest/gtest.h>

#include "app/frmMain.h"
#include "catalogue/modBinFile.h"
#include "design/modFormat.h"
#include "frame/globals.h"
#include "harness/harness.h"
#include "platform/scripted_desktop.h"
#include "tests/gtest_qt.h"

namespace {

// A label page as the design pages build theirs: the ribbon in its frame, two boxes.
class frmT : public vb::Form {
public:
    // Builds the page in the order the ribbon needs: controls placed, toolbar buttons added, both
    // boxes created, and only then everything bound. Binding a box needs the box to exist.
    explicit frmT(bool lifeSize)
        : vb::Form(QStringLiteral("frmT"), Style{false, QStringLiteral("ThunderRT5Form"), 9000, 6000}),
          fraRibbon(*this, QStringLiteral("fraRibbon")),
          Toolbar1(*this, QStringLiteral("Toolbar1")),
          cboFont(*this, QStringLiteral("cboFont")),
          cboFontSize(*this, QStringLiteral("cboFontSize")),
          rtf(*this, QStringLiteral("rtf")),
          ribbon(cboFont, cboFontSize, Toolbar1, rtf, mCurIndex, lifeSize) {
        fraRibbon.Move(240, 120, 5295, 540);
        // The positions below count from the frame: cboFont at 120 would otherwise lie left of the
        // frame, which itself starts at 240.
        for (vb::Control* c : std::initializer_list<vb::Control*>{&Toolbar1, &cboFont, &cboFontSize}) c->setContainer(&fraRibbon);
        Toolbar1.Move(25, 120, 5240, 390);
        cboFont.Move(120, 170, 1815, 315);
        // The list is in alphabetical order whatever order the fonts come in, so Arial is entry 0
        // even though the tests name Times New Roman first.
        cboFont.setSorted(true);
        cboFontSize.Move(2040, 170, 735, 315);
        // The placeholders keep room in the toolbar for the two combo boxes lying over it. With
        // the separators they take numbers 1 to 4, so the format buttons start at 5.
        Toolbar1.Add(0, {}, vb::tbrPlaceholder).setWidth(1875);
        Toolbar1.Add(0, {}, vb::tbrSeparator);
        Toolbar1.Add(0, {}, vb::tbrPlaceholder).setWidth(735);
        Toolbar1.Add(0, {}, vb::tbrSeparator);
        // The loop values equal the button numbers the scripts use, such as 5 for Bold and 11 for
        // Right. SetupFormatToolbar replaces the keys given here.
        for (int i = 5; i <= 11; ++i) Toolbar1.Add(0, QStringLiteral("layout%1").arg(i));
        rtf.add(0).Move(600, 900, 4000, 800);
        rtf.add(1).Move(600, 1900, 4000, 1500);
        ribbon.BindRibbon();
        ribbon.BindBox(rtf(0));
        ribbon.BindBox(rtf(1));
    }

    // Fills the ribbon before the text, then gives box 1 the product's format and lets the ribbon
    // read it back. Box 0 stays empty for the test of what an empty box takes.
    void Form_Load() override {
        // The cast relies on frmMain being loaded already, which holds because Start runs the
        // wizard's start-up first.
        auto& main = static_cast<frmMain&>(*vb::Forms::find(QStringLiteral("frmMain")));
        SetupFormatToolbar(main.ImageList1, Toolbar1);
        FillFontCombos(cboFont, cboFontSize, ribbon.Scale());
        for (int i : {0, 1}) {
            rtf(i).setFontName(QStringLiteral("Times New Roman"));
            // At scale 0.8 a product size of 10 gives 8 points on the screen.
            rtf(i).setFontSize(RoundSize(gProduct.sngFontSize * ribbon.Scale()));
        }
        mCurIndex = 1;
        InitLabelBox(QStringLiteral("Aino Virtanen\r\nKatu 1"), rtf(1), cboFont, cboFontSize);
        // Called directly so that the ribbon shows the format of the text just put in.
        ribbon.rtf_SelChange(rtf(1));
    }
    void Form_Activate() override { rtf(1).SetFocus(); }

    vb::Frame fraRibbon;
    vb::Toolbar Toolbar1;
    vb::ComboBox cboFont;
    vb::ComboBox cboFontSize;
    vb::ControlArray<vb::RichTextBox> rtf;
    // Number of the box the ribbon works on. The page sets it only on loading; after that it
    // changes as the user clicks into a box.
    std::int16_t mCurIndex = 0;
    // Must stay the last member: members are built in the order they are declared, and the ribbon
    // is given all the others.
    LabelRibbon ribbon;
};

class RibbonTest : public ::testing::Test {
protected:
    // The product record is global and outlives the harness, so it is emptied for the next test
    // once the wizard is gone.
    void TearDown() override {
        h.reset();
        gProduct = ProductRecord{};
    }
    // Starts the wizard, then shows the test page at the scale for a product of Arial 10,
    // centred.
    frmT& Start(float scale, bool lifeSize = false) {
        h = std::make_unique<harness::Harness>();
        EXPECT_EQ(h->run("install\nfonts \"Times New Roman\" \"Arial\" \"Courier New\"\nstart\n"), 0) << h->logText().toStdString();
        // Scale and product are set after the start-up and before frmT loads, because Form_Load
        // reads them.
        gWizard.sngScale = scale;
        // The name is padded with spaces to 25 characters, yet the box must report plain "Arial".
        gProduct.sFontName = QStringLiteral("Arial").leftJustified(25);
        gProduct.sngFontSize = 10;
        // This 1 for centred appears in the box as SelAlignment 2 and on the toolbar as button 10.
        gProduct.nTextAlign = 1;
        vb::Forms::registerForm(QStringLiteral("frmT"), [lifeSize] { return std::make_unique<frmT>(lifeSize); });
        // Loads and shows the page inside an event, as the program would. The reference returned
        // below is good only while the form is loaded.
        platform::RaiseEvent([] { vb::Forms::load(QStringLiteral("frmT"))->Show(); });
        return static_cast<frmT&>(*vb::Forms::find(QStringLiteral("frmT")));
    }
    void Expect(const QString& script) { EXPECT_EQ(h->run(script), 0) << h->logText().toStdString(); }
    // Selects length characters from start in the box, as the program does.
    static void Select(vb::RichTextBox& box, int start, int length) {
        // Start and length are set within one event, the start first.
        platform::RaiseEvent([&] {
            box.setSelStart(start);
            box.setSelLength(length);
        });
    }
    std::unique_ptr<harness::Harness> h;
};

// Checks the state straight after loading. Text of 8 points at scale 0.8 must appear in the ribbon
// as 8 / 0.8 = 10, and the second line must have the same format as the first.
TEST_F(RibbonTest, LoadSetsUpTheRibbonAndFillsTheBoxInTheProductsFormat) {
    Start(0.8f);
    Expect("expect frmT.Toolbar1.ButtonCount \"11\"\n"
           "expect frmT.Toolbar1.Key(5) \"Bold\"\nexpect frmT.Toolbar1.ToolTipText(5) \"Lihavoi\"\n"
           "expect frmT.Toolbar1.Image(11) \"Right\"\nexpect frmT.Toolbar1.Style(10) \"2\"\n"
           "expect frmMain.ImageList1.Count \"6\"\nexpect frmMain.ImageList1.ImageWidth(6) \"16\"\n"
           "expect frmT.cboFont.ListCount \"3\"\nexpect frmT.cboFont.List(0) \"Arial\"\n"
           "expect frmT.cboFont.List(2) \"Times New Roman\"\n"
           "expect frmT.cboFontSize.ListCount \"15\"\nexpect frmT.cboFontSize.List(0) \"8\"\n"
           "expect frmT.rtf(1).Text \"Aino Virtanen\\r\\nKatu 1\"\n"
           "expect frmT.rtf(1).SelStart \"0\"\nexpect frmT.rtf(1).SelLength \"0\"\n"
           "expect frmT.ActiveControl \"rtf(1)\"\n"
           // The product's 10 points at 0.8, centred; the ribbon shows the real size.
           "expect frmT.rtf(1).SelFontName \"Arial\"\nexpect frmT.rtf(1).SelFontSize \"8\"\n"
           "expect frmT.rtf(1).SelAlignment \"2\"\n"
           "expect frmT.cboFont.Text \"Arial\"\nexpect frmT.cboFontSize.Text \"10\"\n"
           "expect frmT.Toolbar1.Value(10) \"1\"\nexpect frmT.Toolbar1.Value(9) \"0\"\n"
           "expect frmT.Toolbar1.Value(5) \"0\"\n"
           "key frmT.rtf(1) Down\nkey frmT.rtf(1) End shift\n"
           "expect frmT.rtf(1).SelText \"Katu 1\"\nexpect frmT.rtf(1).SelFontSize \"8\"\n");
}

TEST_F(RibbonTest, ChoicesApplyAtTheDisplayScaleAndTheRibbonFollows) {
    frmT& page = Start(0.8f);
    // 12 * 0.8 = 9.6 becomes 10 in the box and 22 * 0.8 = 17.6 becomes 18. Dividing back gives
    // 12.5 and 22.5, but the combo box has to go on showing the chosen 12 and 22. After each
    // choice the focus must return to the text.
    Expect("key frmT.rtf(1) End shift\nexpect frmT.rtf(1).SelText \"Aino Virtanen\"\n"
           "select frmT.cboFontSize \"12\"\n"
           "expect frmT.rtf(1).SelFontSize \"10\"\nexpect frmT.cboFontSize.Text \"12\"\n"
           "expect frmT.ActiveControl \"rtf(1)\"\n"
           "select frmT.cboFontSize \"22\"\n"
           "expect frmT.rtf(1).SelFontSize \"18\"\nexpect frmT.cboFontSize.Text \"22\"\n"
           "select frmT.cboFont \"Courier New\"\n"
           "expect frmT.rtf(1).SelFontName \"Courier New\"\nexpect frmT.ActiveControl \"rtf(1)\"\n"
           "select frmT.Toolbar1 5\nexpect frmT.rtf(1).SelBold \"True\"\nexpect frmT.Toolbar1.Value(5) \"1\"\n"
           "expect frmT.ActiveControl \"rtf(1)\"\n"
           "select frmT.Toolbar1 \"Right\"\nexpect frmT.rtf(1).SelAlignment \"1\"\n"
           "expect frmT.Toolbar1.Value(11) \"1\"\nexpect frmT.Toolbar1.Value(10) \"0\"\n"
           // The caret on the second line: the ribbon shows its format.
           "key frmT.rtf(1) Down\n"
           "expect frmT.Toolbar1.Value(5) \"0\"\nexpect frmT.Toolbar1.Value(10) \"1\"\n"
           "expect frmT.cboFont.Text \"Arial\"\nexpect frmT.cboFontSize.Text \"10\"\n");
    // Over both lines: two fonts, two sizes, two alignments.
    Select(page.rtf(1), 0, 20);
    // A mixed selection has no single value: both combo boxes go blank and no alignment button is
    // down, instead of showing the format of one of the lines.
    Expect("expect frmT.cboFont.Text \"\"\nexpect frmT.cboFontSize.Text \"\"\n"
           "expect frmT.Toolbar1.Value(9) \"0\"\nexpect frmT.Toolbar1.Value(10) \"0\"\n"
           "expect frmT.Toolbar1.Value(11) \"0\"\nexpect frmT.Toolbar1.Value(5) \"0\"\n"
           "expect frmT.rtf(1).SelFontSize \"\"\n");
}

// An empty box has no text to carry a format, so on entry it takes font and size from the ribbon,
// where a filled box would set the ribbon instead.
TEST_F(RibbonTest, AnEmptyBoxTakesWhatTheRibbonShows) {
    frmT& page = Start(0.8f);
    // 14 * 0.8 = 11.2 gives 11 points, and 11 / 0.8 = 13.75 still shows as 14, also after the font
    // changes.
    Expect("select frmT.cboFontSize \"14\"\nexpect frmT.cboFontSize.Text \"14\"\nexpect frmT.rtf(1).SelFontSize \"11\"\nselect frmT.cboFont \"Courier New\"\nexpect frmT.cboFontSize.Text \"14\"\n"
           "click frmT.rtf(0)\nexpect frmT.ActiveControl \"rtf(0)\"\n"
           "expect frmT.rtf(0).SelFontName \"Courier New\"\nexpect frmT.rtf(0).SelFontSize \"11\"\n");
    // Nothing in the page itself changes the index on a click; the ribbon does.
    EXPECT_EQ(page.mCurIndex, 0);
    Expect("click frmT.rtf(1)\n");
    EXPECT_EQ(page.mCurIndex, 1);
    // An empty font text and a size that is no number apply nothing.
    page.cboFont.setText({});
    page.cboFontSize.setText(QStringLiteral("abc"));
    // Box 0 is still empty and is entered again with unusable entries: it keeps its earlier font
    // and size, and "abc" is left standing in the combo box.
    Expect("click frmT.rtf(0)\nexpect frmT.rtf(0).SelFontName \"Courier New\"\nexpect frmT.rtf(0).SelFontSize \"11\"\n"
           "expect frmT.cboFontSize.Text \"abc\"\n");
}

// Runs the shortcuts on one selection, each checked both in the text and on the toolbar button.
// The unchanged text at the end shows that no shortcut letter was typed into it.
TEST_F(RibbonTest, CtrlShortcuts) {
    frmT& page = Start(0.8f);
    Select(page.rtf(1), 0, 4);
    Expect("key frmT.rtf(1) B ctrl\nexpect frmT.Toolbar1.Value(5) \"1\"\n");
    // "Aino Vi": partly bold counts as not bold; one toggle makes all of it bold.
    Select(page.rtf(1), 0, 7);
    // Shift stops Ctrl+B from working, while Alt does not. The alignment keys release one
    // another's buttons. F moves the focus only with Shift, so plain Ctrl+F stays in the box.
    Expect("expect frmT.rtf(1).SelBold \"\"\nexpect frmT.Toolbar1.Value(5) \"0\"\n"
           "key frmT.rtf(1) B ctrl\nexpect frmT.rtf(1).SelBold \"True\"\nexpect frmT.Toolbar1.Value(5) \"1\"\n"
           "key frmT.rtf(1) B ctrl\nexpect frmT.rtf(1).SelBold \"False\"\nexpect frmT.Toolbar1.Value(5) \"0\"\n"
           "key frmT.rtf(1) B ctrl shift\nexpect frmT.rtf(1).SelBold \"False\"\n"
           "key frmT.rtf(1) B ctrl alt\nexpect frmT.rtf(1).SelBold \"True\"\n"
           "key frmT.rtf(1) U ctrl\nexpect frmT.rtf(1).SelUnderline \"True\"\nexpect frmT.Toolbar1.Value(7) \"1\"\n"
           "key frmT.rtf(1) I ctrl\nexpect frmT.rtf(1).SelItalic \"True\"\nexpect frmT.Toolbar1.Value(6) \"1\"\n"
           "expect frmT.rtf(1).Text \"Aino Virtanen\\r\\nKatu 1\"\n"
           "key frmT.rtf(1) L ctrl\nexpect frmT.rtf(1).SelAlignment \"0\"\n"
           "expect frmT.Toolbar1.Value(9) \"1\"\nexpect frmT.Toolbar1.Value(10) \"0\"\n"
           "key frmT.rtf(1) R ctrl\nexpect frmT.rtf(1).SelAlignment \"1\"\n"
           "expect frmT.Toolbar1.Value(11) \"1\"\nexpect frmT.Toolbar1.Value(9) \"0\"\n"
           "key frmT.rtf(1) E ctrl\nexpect frmT.rtf(1).SelAlignment \"2\"\n"
           "expect frmT.Toolbar1.Value(10) \"1\"\nexpect frmT.Toolbar1.Value(9) \"0\"\nexpect frmT.Toolbar1.Value(11) \"0\"\n"
           // The letters leave the focus in the box; F and P with Shift move it.
           "expect frmT.ActiveControl \"rtf(1)\"\n"
           "key frmT.rtf(1) F ctrl shift\nexpect frmT.ActiveControl \"cboFont\"\n"
           "key frmT.rtf(1) P ctrl shift\nexpect frmT.ActiveControl \"cboFontSize\"\n"
           "key frmT.rtf(1) F ctrl\nexpect frmT.ActiveControl \"rtf(1)\"\n"
           "expect frmT.rtf(1).Text \"Aino Virtanen\\r\\nKatu 1\"\n");
}

// With the caret after "Aino", neither the Tab key nor a tab inside typed text may enter anything:
// "x\ty" becomes "xy" and gives "Ainoxy". The focus stays in the box as well.
TEST_F(RibbonTest, TabEntersNothing) {
    frmT& page = Start(0.8f);
    Select(page.rtf(1), 4, 0);
    Expect("key frmT.rtf(1) Tab\ntype frmT.rtf(1) \"x\\ty\"\n"
           "expect frmT.rtf(1).Text \"Ainoxy Virtanen\\r\\nKatu 1\"\nexpect frmT.ActiveControl \"rtf(1)\"\n");
}

// With lifeSize set, the 0.8 in gWizard must have no effect: 10 stays 10 and a chosen 12 is 12 in
// the text. The size list is also longer and starts at 6 instead of 8.
TEST_F(RibbonTest, TheTabTitleRibbonWorksAtLifeSize) {
    Start(0.8f, true);
    Expect("expect frmT.cboFontSize.ListCount \"17\"\nexpect frmT.cboFontSize.List(0) \"6\"\n"
           "expect frmT.rtf(1).SelFontSize \"10\"\nexpect frmT.cboFontSize.Text \"10\"\n"
           "key frmT.rtf(1) End shift\nselect frmT.cboFontSize \"12\"\n"
           "expect frmT.rtf(1).SelFontSize \"12\"\nexpect frmT.cboFontSize.Text \"12\"\n");
}

TEST(RibbonStartup, FontListFromTheScreensFamilies) {
    harness::Harness h;
    ASSERT_EQ(h.run("install\n"), 0);
    // Has to come between install and start, as the font list is built during start-up. The
    // entries differ in their second and third values, which decide whether a family is kept.
    h.desktop().setFontInfos({{"Times New Roman", 0, false}, {"Symbol", 2, false}, {"Arial Cyr", 204, false},
                              {"Tahoma", 161, false}, {"Fixedsys", 0, true}, {"Arial", 0, false}});
    ASSERT_EQ(h.run("start\n"), 0) << h.logText().toStdString();
    // Symbol with 2, Arial Cyr with 204 and Fixedsys with its flag set drop out, while Tahoma with
    // 161 stays. The order is the screen's, not alphabetical; sorting is left to the combo box.
    EXPECT_EQ(gaFontNames, QStringList({"Times New Roman", "Tahoma", "Arial"}));
    EXPECT_EQ(gnFontCount, 3);
}

}  // namespace
