// The different-labels page: one label edited at a time, the counter as the one place that
// switches labels, and the per-label lists carried to the label document.
#include <QRegularExpression>
#include <gtest/gtest.h>

#include "catalogue/modBinFile.h"
#include "design/frm10.h"
#include "frame/globals.h"
#include "harness/harness.h"
#include "tests/gtest_qt.h"

namespace {

// Takes the wizard to frm10 and checks which label is shown, what is stored for the others and
// what reaches gWizard and the word processor. OnDifferentLabelsPage starts a fresh Harness and
// picks a product by its row in frm02.List1, which is what these constants hold; Page then looks
// up the loaded form, so it has to come second. Typed text stays in the rtf boxes until a switch
// through txtCntLbl stores it in gaLabelTexts. Leaving by cmdNext or cmdBack writes the lists in
// gWizard, one item per label.
constexpr int kThirtyLabels = 0;  // 3 across, 10 down
constexpr int kTwoPart = 18;      // 2 across, 5 down

// The setup lines run after install and before start, so they can prepare what the wizard finds at
// start-up. The checks use EXPECT because a gtest ASSERT can only return from a void function.
std::unique_ptr<harness::Harness> OnDifferentLabelsPage(int productRow, const QString& setup = {}) {
    auto h = std::make_unique<harness::Harness>();
    EXPECT_EQ(h->run("install\n" + setup + "start\nclick frm01.cmdNext\n" +
                     QStringLiteral("select frm02.List1 %1\n").arg(productRow) +
                     "click frm02.cmdNext\nclick frm03.opt(2)\nclick frm03.cmdNext\nexpect page \"frm10\"\n"),
              0)
        << h->logText().toStdString();
    return h;
}

frm10& Page() {
    auto* page = dynamic_cast<frm10*>(vb::Forms::find(QStringLiteral("frm10")));
    EXPECT_NE(page, nullptr);
    return *page;
}

// Counts from the start of the log, so callers take the difference between two calls. The anchors
// keep out longer lines that merely contain the word.
int Beeps(harness::Harness& h) { return static_cast<int>(h.log().filter(QRegularExpression("^beep$")).size()); }

// Counts terminators and not separators: two items, each ended by the character 0, give 2, where
// split would give 3 parts.
int Items(const QString& list) { return static_cast<int>(list.count(QChar(0))); }

TEST(Frm10DifferentLabels, FirstVisitOnATwoPartProductCarriesTheAddressToShownLabels) {
    auto h = OnDifferentLabelsPage(kTwoPart, "word user-address \"Orlix Oy\\rPL 1\"\n");
    frm10& page = Page();
    EXPECT_EQ(page.mLabelCount, 10);
    EXPECT_EQ(page.mCurLabel, 1);
    EXPECT_EQ(page.txtCntLbl.Text(), "1");
    EXPECT_EQ(page.rtf(0).Text(), "Orlix Oy\r\nPL 1");
    EXPECT_EQ(page.picView.outlines().size(), 10u);
    // The address is already in the box for label 1 but nothing is stored yet, so no label is
    // drawn as filled.
    EXPECT_TRUE(page.picView.fills().empty());
    ASSERT_EQ(h->run("click frm10.cmdNextLbl\nexpect frm10.txtCntLbl.Text \"2\"\n"), 0) << h->logText().toStdString();
    EXPECT_EQ(page.mCurLabel, 2);
    EXPECT_EQ(page.rtf(0).Text(), "Orlix Oy\r\nPL 1");
    EXPECT_EQ(page.picView.fills().size(), 1u);  // label 1, stored at the switch
    // The marker stands on label 2, 36 twips inside its top-left corner.
    const auto& second = page.picView.outlines()[0];
    // Label 1 is now among the fills, so the outline at index 0 is the one of label 2.
    EXPECT_NEAR(page.shpView.Left(), second.x1 + 36, 1);
    EXPECT_NEAR(page.shpView.Top(), second.y1 + 36, 1);
    ASSERT_EQ(h->run("click frm10.cmdNext\nexpect page \"frm07\"\n"), 0) << h->logText().toStdString();
    const QStringList addrs = gWizard.sReturnAddrList.split(QChar(0));
    // Ten items that each end with the character 0 split into eleven parts, the last one empty.
    ASSERT_EQ(addrs.size(), 11);
    EXPECT_TRUE(addrs[0].contains("Orlix Oy"));
    EXPECT_TRUE(addrs[1].contains("Orlix Oy"));
    // Labels 3 to 10 were never shown, so they get no address although the product has room for
    // ten.
    for (int i = 2; i < 10; ++i) EXPECT_TRUE(addrs[i].isEmpty()) << i;
}

// label is the one expected after the clicks, and beeps counts only those the clicks themselves
// cause.
struct NavCase {
    const char* name;
    const char* clicks;  // script lines
    int label;
    int beeps;
};

class Frm10Navigation : public ::testing::TestWithParam<NavCase> {};

TEST_P(Frm10Navigation, MovesWithoutWrapping) {
    const NavCase& c = GetParam();
    auto h = OnDifferentLabelsPage(kThirtyLabels);
    const int before = Beeps(*h);
    ASSERT_EQ(h->run(QString::fromUtf8(c.clicks)), 0) << h->logText().toStdString();
    EXPECT_EQ(Page().mCurLabel, c.label);
    EXPECT_EQ(Page().txtCntLbl.Text(), QString::number(c.label));
    EXPECT_EQ(Beeps(*h) - before, c.beeps);
}

// A step past either end beeps once and stays put. cmdNextLbl and cmdNextLabel are two separate
// buttons with the same limit at label 30. The last case goes 30, 29, 1 without a beep.
INSTANTIATE_TEST_SUITE_P(
    Cases, Frm10Navigation,
    ::testing::Values(NavCase{"PrevAtFirst", "click frm10.cmdPrevLbl\n", 1, 1},
                      NavCase{"NextTwice", "click frm10.cmdNextLbl\nclick frm10.cmdNextLbl\n", 3, 0},
                      NavCase{"Last", "click frm10.cmdLastLbl\n", 30, 0},
                      NavCase{"NextAtLast", "click frm10.cmdLastLbl\nclick frm10.cmdNextLbl\n", 30, 1},
                      NavCase{"NextLabelAtLast", "click frm10.cmdLastLbl\nclick frm10.cmdNextLabel\n", 30, 1},
                      NavCase{"FirstAfterLast", "click frm10.cmdLastLbl\nclick frm10.cmdPrevLbl\nclick frm10.cmdFirstLbl\n", 1, 0}),
    [](const auto& info) { return std::string(info.param.name); });

struct CounterCase {
    const char* name;
    int from;          // the label shown before
    const char* text;  // the counter's new text
    int label;
    const char* shown;  // the counter's text afterwards
    int beeps;
};

class Frm10Counter : public ::testing::TestWithParam<CounterCase> {};

TEST_P(Frm10Counter, SwitchesOnceAndStoresOnlyTheLabelShownBefore) {
    const CounterCase& c = GetParam();
    auto h = OnDifferentLabelsPage(kThirtyLabels);
    frm10& page = Page();
    // Setting the counter's text is enough to switch labels. This first switch happens before the
    // typing, so label 1 is stored without the test's word.
    page.txtCntLbl.setText(QString::number(c.from));
    ASSERT_EQ(h->run("type frm10.rtf(1) \"Oma\"\n"), 0) << h->logText().toStdString();
    const int before = Beeps(*h);
    page.txtCntLbl.setText(QString::fromUtf8(c.text));
    EXPECT_EQ(page.mCurLabel, c.label);
    EXPECT_EQ(page.txtCntLbl.Text(), QString::fromUtf8(c.shown));
    EXPECT_EQ(Beeps(*h) - before, c.beeps);
    for (int n = 1; n <= 30; ++n) {
        SCOPED_TRACE(n);
        // A label's text is stored only when another label replaces it. From 5 to 30, entry 5
        // alone holds the word; with "5x" the label stays 5, nothing is stored and the word
        // remains in the box.
        const bool own = n == c.from && c.from != c.label;
        // The array is indexed by label number, so label 1 is entry 1 and not entry 0.
        EXPECT_EQ(gaLabelTexts[static_cast<std::size_t>(n)].sLabelRtf.contains("Oma"), own);
    }
    // After a real switch the box must show the new label's own text, which is empty here, and not
    // carry the word over.
    EXPECT_EQ(page.rtf(1).Text(), c.from == c.label ? QStringLiteral("Oma") : QString());
}

// Text that gives no label from 1 to 30 beeps and is replaced: "99" becomes "30", while "", "0"
// and "ab" become "1". Usable text stays as typed. Halves round to the even number, so "2.5" shows
// label 2 and "3.5" label 4; blanks between digits are skipped, so " 1 2" is 12; reading stops at
// the first letter, so "5x" is 5.
INSTANTIATE_TEST_SUITE_P(Cases, Frm10Counter,
                         ::testing::Values(CounterCase{"Above", 5, "99", 30, "30", 1}, CounterCase{"Empty", 5, "", 1, "1", 1},
                                           CounterCase{"Zero", 5, "0", 1, "1", 1}, CounterCase{"Letters", 5, "ab", 1, "1", 1},
                                           CounterCase{"HalfDown", 5, "2.5", 2, "2.5", 0},
                                           CounterCase{"HalfUp", 5, "3.5", 4, "3.5", 0},
                                           CounterCase{"Blanks", 5, " 1 2", 12, " 1 2", 0},
                                           CounterCase{"Same", 5, "5x", 5, "5x", 0}),
                         [](const auto& info) { return std::string(info.param.name); });

struct HitCase {
    const char* name;
    double dx, dy;  // from label 4's top-left corner
    int label;
};

class Frm10Hit : public ::testing::TestWithParam<HitCase> {};

TEST_P(Frm10Hit, InsideALabelOnly) {
    auto h = OnDifferentLabelsPage(kThirtyLabels);
    frm10& page = Page();
    // Label 4 opens the second row, one vertical pitch below label 1.
    const double x = gProduct.sngLeftMargin * 240, y = gProduct.sngTopMargin * 240 + gProduct.sngVertPitch * 240;
    // The lookup returns 0 for a point that is in no label.
    EXPECT_EQ(page.GetLabelFromPoint(x + GetParam().dx, y + GetParam().dy), GetParam().label);
    page.picView.MouseDown(x + GetParam().dx, y + GetParam().dy);
    // A click that hits nothing leaves the page on label 1, where it opened.
    EXPECT_EQ(page.mCurLabel, GetParam().label == 0 ? 1 : GetParam().label);
}

// The left and top edges do not belong to the label: an offset of 0 in either direction is a miss,
// as is a point 5 units out in the margin.
INSTANTIATE_TEST_SUITE_P(Cases, Frm10Hit,
                         ::testing::Values(HitCase{"Inside", 10, 10, 4}, HitCase{"OnLeftEdge", 0, 10, 0},
                                           HitCase{"OnTopEdge", 10, 0, 0}, HitCase{"Margin", -5, 10, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Frm10DifferentLabels, ListsHoldExactlyTheLabelCountAndFollowAProductChange) {
    auto h = OnDifferentLabelsPage(kThirtyLabels);
    ASSERT_EQ(h->run("type frm10.rtf(1) \"Yksi\"\nclick frm10.cmdLastLbl\ntype frm10.rtf(1) \"Kolmekymmenen\"\n"
                     "click frm10.cmdBack\nexpect page \"frm03\"\n"),
              0)
        << h->logText().toStdString();
    // Only labels 1 and 30 have text, yet both lists hold 30 items. The empty ones keep each text
    // at the position of its label.
    EXPECT_EQ(Items(gWizard.sLabelList), 30);
    EXPECT_EQ(Items(gWizard.sReturnAddrList), 30);
    // The page opens on label 1 again with its text restored.
    ASSERT_EQ(h->run("click frm03.cmdNext\nexpect page \"frm10\"\nexpect frm10.rtf(1).Text \"Yksi\"\n"
                     "click frm10.cmdNext\nexpect page \"frm07\"\n"),
              0)
        << h->logText().toStdString();
    EXPECT_EQ(Items(gWizard.sLabelList), 30);
    // Index 29 is label 30. Its text was not shown again after the return, so it must survive the
    // trip from the lists to the page and back unseen.
    EXPECT_TRUE(gWizard.sLabelList.split(QChar(0))[29].contains("Kolmekymmenen"));
}

TEST(Frm10DifferentLabels, AnotherProductGivesListsOfItsOwnSize) {
    auto h = OnDifferentLabelsPage(kThirtyLabels);
    // 30 labels, then a product of 10 (2 x 5), then 30 again: the lists follow each product.
    for (auto [row, count] : {std::pair{7, 10}, std::pair{0, 30}}) {
        // Each round starts on frm10, goes back two pages to choose the product, and ends with
        // cmdBack on frm07, which returns to frm10 for the next round.
        ASSERT_EQ(h->run(QStringLiteral("click frm10.cmdBack\nclick frm03.cmdBack\nselect frm02.List1 %1\n"
                                        "click frm02.cmdNext\nclick frm03.opt(2)\nclick frm03.cmdNext\n"
                                        "expect page \"frm10\"\nclick frm10.cmdNext\nexpect page \"frm07\"\n"
                                        "click frm07.cmdBack\n")
                             .arg(row)),
                  0)
            << h->logText().toStdString();
        EXPECT_EQ(Items(gWizard.sLabelList), count) << row;
    }
    // A click inside the third label of the first row of the sheet picture shows that label.
    ASSERT_EQ(h->run("click-at frm10.picView 1500 200\nexpect frm10.txtCntLbl.Text \"3\"\n"), 0) << h->logText().toStdString();
}

TEST(Frm10DifferentLabels, RoadToTheWordProcessorPutsEachTextInItsCell) {
    auto h = OnDifferentLabelsPage(kThirtyLabels);
    ASSERT_EQ(h->run("type frm10.rtf(1) \"Eka\"\nclick frm10.cmdNextLbl\ntype frm10.rtf(1) \"Toka\"\n"
                     "click frm10.cmdLastLbl\ntype frm10.rtf(1) \"Viimeinen\"\nclick frm10.cmdNext\nexpect page \"frm07\"\n"
                     "click frm07.cmdDone\nexpect ended \"True\"\nexpect foreground \"word\"\n"),
              0)
        << h->logText().toStdString();
    const int before = h->log().size();
    ASSERT_EQ(h->run("dump word\n"), 0);
    const QStringList dump = h->log().mid(before);
    const QStringList rows = dump.filter(QRegularExpression("^word row "));
    ASSERT_EQ(rows.size(), 19) << dump.join('\n').toStdString();  // 10 label rows, 9 gaps
    // Both texts are in the same row, so their order in the line shows that label 1 is left of
    // label 2.
    EXPECT_LT(rows[0].indexOf("Eka"), rows[0].indexOf("Toka")) << rows[0].toStdString();
    // Gap rows take the odd indexes, so the tenth label row is at 2 * 9 = 18.
    EXPECT_TRUE(rows[18].contains("Viimeinen")) << rows[18].toStdString();
    // A single occurrence in the whole dump shows that the text was not repeated in other cells.
    EXPECT_EQ(dump.join('\n').count("Eka"), 1);
    EXPECT_EQ(dump.join('\n').count("Viimeinen"), 1);
}

}  // namespace
