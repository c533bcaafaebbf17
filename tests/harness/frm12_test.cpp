// The tab-title page: one box a tab at life size, the titles kept as a list of RTF items on
// both ways out, restored on return, and carried to the label document.
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "design/frm12.h"
#include "frame/globals.h"
#include "harness/harness.h"
#include "tests/gtest_qt.h"
#include "tests/harness/catalogue_fixture.h"

namespace {

// Catalogue rows of the tab-title products.
constexpr int kFiveTabs = 42;
constexpr int kEightTabs = 44;
constexpr int kTenTabs = 45;

const QString kToTabPage = QStringLiteral("click frm02.cmdNext\nclick frm03.opt(2)\nclick frm03.cmdNext\nexpect page \"frm12\"\n");

std::unique_ptr<harness::Harness> OnTabPage(int productRow) {
    auto h = std::make_unique<harness::Harness>();
    EXPECT_EQ(h->run(QStringLiteral("install\nstart\nclick frm01.cmdNext\nselect frm02.List1 %1\n").arg(productRow) + kToTabPage), 0)
        << h->logText().toStdString();
    return h;
}

frm12& Page() {
    auto* page = dynamic_cast<frm12*>(vb::Forms::find(QStringLiteral("frm12")));
    EXPECT_NE(page, nullptr);
    return *page;
}

// The last terminator leaves one empty part after the split, which is checked and dropped. Two
// stored items split into three parts and come back as two.
QStringList StoredItems() {
    QStringList items = gWizard.sTabTitles.split(QChar(0));
    EXPECT_TRUE(items.last().isEmpty()) << "every item ends with the character 0";
    items.removeLast();
    return items;
}

// Types each non-empty title into its tab's box.
QString TypeTitles(const QStringList& titles) {
    QString script;
    // An empty title gives no script line but still uses up its index, so {"Tammi", "", "Maalis"}
    // types into boxes 0 and 2.
    for (int i = 0; i < titles.size(); ++i)
        if (!titles[i].isEmpty()) script += QStringLiteral("type frm12.rtf(%1) \"%2\"\n").arg(i).arg(titles[i]);
    return script;
}

// firstColumn is the number of boxes in the left column; the remaining tabs go into the right one.
struct LayoutCase {
    const char* name;
    int row;
    int tabs;
    int firstColumn;
};

class Frm12Layout : public ::testing::TestWithParam<LayoutCase> {};

TEST_P(Frm12Layout, OneEmptyBoxATabAtLifeSize) {
    const LayoutCase& c = GetParam();
    auto h = OnTabPage(c.row);
    // Next must be off on a first visit, while no tab has a title.
    ASSERT_EQ(h->run("expect frm12.cmdNext.Enabled \"False\"\n"), 0) << h->logText().toStdString();
    frm12& page = Page();
    ASSERT_EQ(gnTabCount, c.tabs);
    ASSERT_EQ(page.rtf.Count(), c.tabs);
    EXPECT_EQ(page.mCurIndex, 0);
    EXPECT_EQ(page.cboFont.Text(), "Arial");
    EXPECT_EQ(page.cboFontSize.Text(), "10");
    EXPECT_EQ(page.lblText.Caption(), "Mitkä otsikot haluat tarroihin?");
    // A 2 x 0.5 inch tab at 1440 twips an inch, whatever the display scale.
    EXPECT_EQ(page.shp(0).Width(), 2880);
    EXPECT_EQ(page.shp(0).Height(), 720);
    for (int i = 0; i < c.tabs; ++i) {
        SCOPED_TRACE(i);
        const vb::RichTextBox& box = page.rtf(i);
        EXPECT_TRUE(box.Visible());
        EXPECT_TRUE(box.Text().isEmpty());
        EXPECT_EQ(box.Font().family(), "Arial");
        EXPECT_EQ(box.Font().pointSizeF(), 10.0);
        EXPECT_EQ(box.RightMargin(), box.Width() - 100);
        // The ampersand marks the access key, which is a single character, so the tenth tab is
        // marked on its 0 and not on the 1 that the first tab uses.
        EXPECT_EQ(page.lbl(i).Caption(), i == 9 ? QStringLiteral("1&0:") : QStringLiteral("&%1:").arg(i + 1));
        const int column = i < c.firstColumn ? 0 : 1;
        // With eight tabs, box 5 is in column 1 and gets row 5 - 4 = 1, so its top is one tab
        // height of 720 twips below that of box 0.
        const int row = i - column * c.firstColumn;
        EXPECT_EQ(box.Top(), page.rtf(0).Top() + row * 720);
        if (column == 1) {
            // The right column is only required to start beyond the outline of the left one; the
            // width of the space between them is left open.
            EXPECT_GT(box.Left(), page.shp(0).Left() + page.shp(0).Width());
        } else {
            EXPECT_EQ(box.Left(), page.rtf(0).Left());
        }
    }
}

const LayoutCase kLayoutCases[] = {
    {"FiveInOneColumn", kFiveTabs, 5, 5},
    {"EightInTwoColumns", kEightTabs, 8, 4},
    {"TenInTwoColumns", kTenTabs, 10, 5},
};

INSTANTIATE_TEST_SUITE_P(Products, Frm12Layout, ::testing::ValuesIn(kLayoutCases),
                         [](const auto& info) { return std::string(info.param.name); });

// items counts up to the last titled tab, not the titles themselves: {"Tammi", "", "Maalis"} has
// two titles but gives 3.
struct SaveCase {
    const char* name;
    QStringList titles;  // typed into tabs 1, 2, ... of the 5-tab product
    int items;           // items stored
};

class Frm12Save : public ::testing::TestWithParam<SaveCase> {};

// Back saves as Next does; the titles come back on the next visit.
TEST_P(Frm12Save, TitlesUpToTheLastTitledTabSurviveBack) {
    const SaveCase& c = GetParam();
    auto h = OnTabPage(kFiveTabs);
    ASSERT_EQ(h->run(TypeTitles(c.titles) + "click frm12.cmdBack\nexpect page \"frm03\"\n"), 0) << h->logText().toStdString();
    // Without titles the list must be an empty string, with no terminators for the untitled tabs.
    if (c.items == 0) {
        EXPECT_EQ(gWizard.sTabTitles, QString());
    } else {
        const QStringList items = StoredItems();
        ASSERT_EQ(items.size(), c.items);
        for (int i = 0; i < c.items; ++i) {
            SCOPED_TRACE(i);
            // An untitled tab before the last titled one is still stored as an RTF document
            // without text. It holds the place, so that a later title returns to its own tab.
            EXPECT_TRUE(items[i].startsWith("{\\rtf")) << items[i].toStdString();
            if (!c.titles[i].isEmpty()) {
                EXPECT_TRUE(items[i].contains(c.titles[i])) << items[i].toStdString();
            }
        }
    }
    // Nothing is typed on this visit, so the state of Next shows that the restored titles count as
    // titles.
    ASSERT_EQ(h->run(kToTabPage + QStringLiteral("expect frm12.cmdNext.Enabled \"%1\"\n").arg(c.items ? "True" : "False")), 0)
        << h->logText().toStdString();
    frm12& page = Page();
    // Past the end of the list value(i) gives an empty string, so tabs that got no title are
    // checked to be empty as well.
    for (int i = 0; i < gnTabCount; ++i)
        EXPECT_EQ(page.rtf(i).Text(), c.titles.value(i)) << i;
}

const SaveCase kSaveCases[] = {
    {"TabsOneAndThree", {"Tammi", "", "Maalis"}, 3},
    {"LastTabOnly", {"", "", "", "", "Touko"}, 5},
    {"EveryTab", {"A1", "B2", "C3", "D4", "E5"}, 5},
    {"NoTitles", {}, 0},
};

INSTANTIATE_TEST_SUITE_P(Titles, Frm12Save, ::testing::ValuesIn(kSaveCases),
                         [](const auto& info) { return std::string(info.param.name); });

struct ChangeCase {
    const char* name;
    const char* script;
    bool nextEnabled;
};

class Frm12Change : public ::testing::TestWithParam<ChangeCase> {};

// The ten-tab product is used so that the changes fall in both columns.
TEST_P(Frm12Change, NextWhileAnyTabHasATitle) {
    auto h = OnTabPage(kTenTabs);
    ASSERT_EQ(h->run(QString::fromUtf8(GetParam().script) +
                     QStringLiteral("expect frm12.cmdNext.Enabled \"%1\"\n").arg(GetParam().nextEnabled ? "True" : "False")),
              0)
        << h->logText().toStdString();
}

// The rule looks at all the boxes and not just the changed one: erasing the only title turns Next
// off again, while erasing the one in box 7 leaves it on because box 0 still has its own.
const ChangeCase kChangeCases[] = {
    {"OneCharacterInTheLastTab", "type frm12.rtf(9) \"x\"\n", true},
    {"OneCharacterInTheSecondColumn", "type frm12.rtf(5) \"x\"\n", true},
    {"TypedAndErased", "type frm12.rtf(2) \"x\"\nkey frm12.rtf(2) Back\n", false},
    {"OneOfTwoErased", "type frm12.rtf(0) \"a\"\ntype frm12.rtf(7) \"b\"\nkey frm12.rtf(7) Back\n", true},
};

INSTANTIATE_TEST_SUITE_P(Rule, Frm12Change, ::testing::ValuesIn(kChangeCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Frm12Road, TitlesReachTheirCellsInTheWordProcessor) {
    auto h = OnTabPage(kFiveTabs);
    ASSERT_EQ(h->run(TypeTitles({"Tammi", "", "Maalis"}) +
                     "click frm12.cmdNext\nexpect page \"frm07\"\nclick frm07.cmdDone\nexpect ended \"True\"\n"
                     "expect foreground \"word\"\n"),
              0)
        << h->logText().toStdString();
    const int before = h->log().size();
    ASSERT_EQ(h->run("dump word\n"), 0);
    const QStringList dump = h->log().mid(before);
    // Text rows alternate with the gaps between tabs; the three stored items repeat down the sheet.
    const QStringList rows = dump.filter(QRegularExpression("^word row "));
    // Five tabs in one column have four gaps between them, which makes nine rows.
    ASSERT_EQ(rows.size(), 9) << dump.join('\n').toStdString();
    // Tab i, counted from 0, shows item i % 3: tab 3 starts again with "Tammi" and tab 4 takes the
    // empty title.
    const char* expected[] = {"\"Tammi\"", "\"\"", "\"Maalis\"", "\"Tammi\"", "\"\""};
    for (int tab = 0; tab < 5; ++tab)
        EXPECT_TRUE(rows[2 * tab].endsWith(QString::fromLatin1(expected[tab]))) << rows[2 * tab].toStdString();
    // The odd rows are the gaps. They must stay empty, or the titles would slip off their tabs.
    for (int gap = 1; gap < 9; gap += 2) EXPECT_TRUE(rows[gap].endsWith(":\"\"")) << rows[gap].toStdString();
}

// The shipped tab products are centred: every box, empty or titled, and the label document.
TEST(Frm12Road, TheProductsAlignmentSurvivesTheEmptyTitles) {
    auto h = OnTabPage(kFiveTabs);
    QString script = TypeTitles({"Tammi", "", "Maalis"});
    // The value 2 is the rich text box's setting for centred text. Boxes 1, 3 and 4 have no title
    // and must report it too.
    for (int i = 0; i < 5; ++i) script += QStringLiteral("expect frm12.rtf(%1).SelAlignment \"2\"\n").arg(i);
    ASSERT_EQ(h->run(script + "click frm12.cmdNext\nclick frm07.cmdDone\nexpect ended \"True\"\n"), 0) << h->logText().toStdString();
    // \qc is the RTF word for a centred paragraph. The item of the untitled second tab must carry
    // it too, although it has no text.
    for (const QString& item : StoredItems()) EXPECT_TRUE(item.contains("\\qc")) << item.toStdString();
    QTemporaryDir out;
    ASSERT_GE(h->exportDocuments(out.path()), 1);
    QString rtf;  // the label document's, saved
    for (const QString& name : QDir(out.path()).entryList({"*.rtf"})) {
        QFile saved(out.filePath(name));
        // peek leaves the read position at the start, so readAll still returns the whole file.
        // Only the first 1 << 20 bytes are searched for the title.
        if (saved.open(QIODevice::ReadOnly) && saved.peek(1 << 20).contains("Tammi")) rtf = QString::fromLatin1(saved.readAll());
    }
    ASSERT_FALSE(rtf.isEmpty());
    for (const char* title : {"Tammi", "Maalis"}) {
        const qsizetype at = rtf.indexOf(QLatin1String(title));
        ASSERT_GE(at, 0) << title;
        // \pard resets the paragraph format, so the alignment in force at the title must be set
        // between the last \pard before it and the title itself.
        const QString paragraph = rtf.mid(rtf.lastIndexOf("\\pard", at), at - rtf.lastIndexOf("\\pard", at));
        EXPECT_TRUE(paragraph.contains("\\qc")) << paragraph.toStdString();
    }
}

// A size the list does not hold: no size is chosen for the user, and the boxes keep it.
TEST(Frm12Road, AHalfPointSizeStaysWithoutASelectedSize) {
    // The helper OnTabPage is not used here, because the catalogue has to be replaced after
    // install and before start.
    auto h = std::make_unique<harness::Harness>();
    ASSERT_EQ(h->run("install\n"), 0);
    ProductRecord tabs = Product("T105", "Välilehdet", 2, 0.5f, 1, 5, QStringLiteral("5"), 3);
    tabs.sngFontSize = 10.5f;
    WriteCatalogue(*h, {tabs});
    // A ListIndex of -1 means that no entry is selected. Clicking another box must not select one
    // either, and the loop below checks that every box still has its 10.5 points.
    QString script = "start\nclick frm01.cmdNext\n" + kToTabPage +
                     "expect frm12.cboFontSize.ListIndex \"-1\"\nexpect frm12.cboFontSize.Text \"\"\n"
                     "expect frm12.rtf(0).HasFocus \"True\"\nclick frm12.rtf(3)\nexpect frm12.cboFontSize.ListIndex \"-1\"\n";
    for (int i = 0; i < 5; ++i) script += QStringLiteral("expect frm12.rtf(%1).FontSize \"10.5\"\n").arg(i);
    ASSERT_EQ(h->run(script + "type frm12.rtf(3) \"Nimi\"\nexpect frm12.rtf(3).SelFontSize \"10.5\"\nclick frm12.cmdNext\n"),
              0)
        << h->logText().toStdString();
    const QStringList items = StoredItems();
    // The only title is in box 3, so three untitled items come before it and the list holds four.
    ASSERT_EQ(items.size(), 4);
    // RTF gives font sizes in half points, so 10.5 points is written as \fs21. A size rounded to a
    // whole point would give \fs20 or \fs22.
    EXPECT_TRUE(items[3].contains("\\fs21")) << items[3].toStdString();
}

}  // namespace
