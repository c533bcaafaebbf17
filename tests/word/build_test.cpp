// The document build's commands end to end: the label table's geometry, the labels' text,
// next-record fields, the merge with a data file, and the saved document.
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "platform/wordbasic_ids.h"
#include "rtf/document.h"
#include "tests/word/label_build.h"
#include "word/editing.h"

namespace wordtest {
namespace {

// 3 × 10 labels without a return-address part: every measure a whole number of twips.
const Product kSheet3x10{3, 10, 8.5, 11, 0.25, 0.5, 2.5, 1.0, 2.75, 1.0, 0.1, 0.1, 0.05, 0.05, false};
// 2 × 8 two-part labels: return address 0.1" below the label's top, main text 0.75" below it.
const Product kTwoPart2x8{2, 8, 8.5, 11, 0.5, 0.5, 3.5, 1.25, 4.0, 1.25, 0.1, 0.1, 0.75, 0.1, true};

// halfPoints 20 is 10 pt. Passing the same font and size for each run keeps the paragraphs
// comparable with ==, which takes in more than the text.
rtf::Run arial(std::u16string text) { return rtf::Run{.text = std::move(text), .font = u"Arial", .halfPoints = 20}; }

// Makes one paragraph of each string, all with the same alignment. The lines come by value so that
// their text can be moved into the runs.
std::string rtfOf(std::vector<std::u16string> lines, rtf::Align align = rtf::Align::Center) {
    rtf::Document d;
    for (auto& l : lines) d.blocks.push_back(rtf::Paragraph{{arial(std::move(l))}, align});
    return rtf::write(d);
}

// This design has no «name» marks, so it suits the tests that compare whole paragraphs with the
// cells. kAddressDesign has the marks, which turn up as MERGEFIELD codes once a data file is
// given.
const std::string kDesign = rtfOf({u"Hyv\u00E4\u00E4 joulua", u"toivoo Orlix"});
const std::string kAddressDesign = rtfOf({u"\u00ABEtunimi\u00BB \u00ABSukunimi\u00BB", u"\u00ABOsoite\u00BB"}, rtf::Align::Left);
const std::string kReturnAddress = rtfOf({u"Orlix Oy", u"PL 1, 00100 Helsinki"}, rtf::Align::Left);

// Reads the RTF back instead of reusing the paragraphs that went into it, so the expected value
// has gone through the writer and reader too. std::get throws on a block that is not a paragraph,
// so pass only text without tables.
std::vector<rtf::Paragraph> paragraphsOf(const std::string& rtfText) {
    std::vector<rtf::Paragraph> out;
    for (const rtf::Block& b : rtf::read(rtfText).blocks) out.push_back(std::get<rtf::Paragraph>(b));
    return out;
}

// Returns the first table and looks no further; tests that care about the number of blocks check
// it themselves. Without a table it records a failure and returns an empty static one, so the
// reference stays valid and the caller's row count check ends the test. Otherwise the result
// points into d and lives as long as d does.
const rtf::Table& onlyTable(const rtf::Document& d) {
    static const rtf::Table none;
    for (const rtf::Block& b : d.blocks)
        if (const auto* t = std::get_if<rtf::Table>(&b)) return *t;
    ADD_FAILURE() << "no table";
    return none;
}

// Right edges are running positions in twips, not widths: 3600 followed by 3960 is a column 360
// wide.
std::vector<int> edges(const rtf::Row& r) {
    std::vector<int> out;
    for (const rtf::Cell& c : r.cells) out.push_back(c.rightEdge);
    return out;
}

// Puts a cell into one comparable string: paragraphs are joined with | and fields show as codes in
// braces, as in {NEXT}{MERGEFIELD Osoite}.
QString cellCode(const rtf::Cell& c) {
    QStringList lines;
    for (const rtf::Paragraph& p : c.paragraphs) lines << word::codeText(p);
    return lines.join(QLatin1Char('|'));
}

// Empty means exactly one paragraph without runs. A cell with no paragraph at all, or with a run
// of empty text, does not count.
bool cellEmpty(const rtf::Cell& c) { return c.paragraphs.size() == 1 && c.paragraphs.front().runs.empty(); }

// googletest makes a new fixture for each test, so documents and files do not carry over. The
// session is declared after the directory and is therefore destroyed first, while its files still
// exist.
class WordLabelBuild : public ::testing::Test {
protected:
    // Records are numbered from 1 and each value carries its number, so a label's text tells which
    // record filled it. The name is fixed: a second call in one test replaces the file. The QFile
    // closes on return, so the text is on disk before the caller uses the path.
    QString dataFile(int records) {
        QString text = QStringLiteral("Etunimi;Sukunimi;Osoite\r\n");
        for (int i = 1; i <= records; ++i) text += QStringLiteral("Nimi%1;Suku%1;Katu %1\r\n").arg(i);
        const QString path = dir.filePath(QStringLiteral("osoitteet.txt"));
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text.toUtf8());
        return path;
    }
    QTemporaryDir dir;
    WordSession word;
};

// The label set-up on its own: label columns at every pitch with the gap between them, and no
// gap column where the labels touch.
TEST_F(WordLabelBuild, LabelSetUpLaysLabelsOutAtTheirPitches) {
    namespace L = wb::CreateLabelsArg;
    struct Case {
        const char* width;
        const char* pitch;
        std::vector<int> edges;
    };
    // In twips, 2.5" is 3600 and 2.75" is 3960. Labels start at 0, 3960 and 7920 and end at 3600,
    // 7560 and 11520, with the gap columns between them. When pitch equals width the gaps would be
    // 0 wide, so just three cells are left.
    for (const Case& c : {Case{"2.5\"", "2.75\"", {3600, 3960, 7560, 7920, 11520}}, Case{"2.5\"", "2.5\"", {3600, 7200, 10800}}}) {
        SCOPED_TRACE(c.pitch);
        word.call(wb::ToolsCreateLabels, N({{L::Across, 3}, {L::Down, 2}, {L::LabelWidth, c.width}, {L::HorzPitch, c.pitch},
                                            {L::LabelHeight, "1\""}, {L::VertPitch, "1.25\""}}));
        const rtf::Table& t = onlyTable(word.active().content());
        ASSERT_EQ(t.rows.size(), 2u);
        for (const rtf::Row& row : t.rows) {
            EXPECT_EQ(edges(row), c.edges);
            // The row takes the vertical pitch, 1.25" or 1800 twips, and not the 1" label height.
            // The minus sign makes the height exact in RTF, so text cannot stretch the row.
            EXPECT_EQ(row.height, -1800);
        }
    }
}

TEST_F(WordLabelBuild, WholeSheetGeometryAndTheDesignInEveryLabel) {
    ASSERT_TRUE(buildLabels(word, {kSheet3x10, kDesign}));
    const rtf::Document& d = word.active().content();
    // The margins include the inset of the text in the label: left 0.25" + 0.1" = 504 twips, top
    // 0.5" + 0.05" = 792. Right and bottom are 0.
    EXPECT_EQ(d.page, (rtf::PageSetup{12240, 15840, 504, 0, 792, 0}));
    const rtf::Table& t = onlyTable(d);
    // Ten label rows with nine gap rows between them; no gap follows the last label.
    ASSERT_EQ(t.rows.size(), 19u);
    const auto design = paragraphsOf(kDesign);
    for (std::size_t r = 0; r < t.rows.size(); ++r) {
        SCOPED_TRACE(r);
        const rtf::Row& row = t.rows[r];
        EXPECT_EQ(row.height, r % 2 == 0 ? -1296 : -144);  // text rows 0.9", gaps 0.1", both exact
        EXPECT_EQ(row.leftOffset, 0);
        // The text column is the label less its side insets: 2.5" - 0.2" = 2.3", or 3312 twips.
        // The next one starts at the 3960 pitch, so a gap column is 648 wide: 360 between the
        // labels and 144 of inset on either side.
        EXPECT_EQ(edges(row), (std::vector<int>{3312, 3960, 7272, 7920, 11232}));
        for (std::size_t c = 0; c < row.cells.size(); ++c) {
            // Labels sit where row and column are both even; an odd index in either is a gap and
            // has to stay empty.
            if (r % 2 == 0 && c % 2 == 0)
                EXPECT_EQ(row.cells[c].paragraphs, design) << c;
            else
                EXPECT_TRUE(cellEmpty(row.cells[c])) << c << ": " << cellCode(row.cells[c]).toStdString();
        }
    }
    // An empty QString compares equal to a null one, so this accepts a variable that is unset as
    // well as one that is empty.
    EXPECT_EQ(word.active().variable(QStringLiteral("bMerged")), QString());
    EXPECT_EQ(word.app().documents().size(), 2u);  // the blank document it started with, and this one
    EXPECT_TRUE(word.app().settings().smartCutPaste);
}

TEST_F(WordLabelBuild, TwoPartRowsHoldReturnAddressMiddleMainAndGap) {
    ASSERT_TRUE(buildLabels(word, {kTwoPart2x8, kDesign, kReturnAddress}));
    const rtf::Document& d = word.active().content();
    EXPECT_EQ(d.page, (rtf::PageSetup{12240, 15840, 864, 0, 864, 0}));
    const rtf::Table& t = onlyTable(d);
    // Eight labels of four rows each make 32, less the gap after the last label.
    ASSERT_EQ(t.rows.size(), 31u);
    const auto design = paragraphsOf(kDesign), address = paragraphsOf(kReturnAddress);
    // The return address starts 0.1" down and the main part 0.75" down, 936 twips apart: 576 +
    // 360. The main part ends 0.1" above the label's bottom, and the gap joins that 0.1" to the
    // next label's first 0.1", giving 288. All four add up to 1800, the 1.25" pitch.
    const int heights[] = {-576, -360, -576, -288};  // return address, middle, main part, gap
    for (std::size_t r = 0; r < t.rows.size(); ++r) {
        SCOPED_TRACE(r);
        const rtf::Row& row = t.rows[r];
        EXPECT_EQ(row.height, heights[r % 4]);
        // Text is 3.5" - 0.2" = 3.3", or 4752 twips, wide. The second label starts at the 4"
        // pitch, 5760, and ends at 5760 + 4752 = 10512.
        EXPECT_EQ(edges(row), (std::vector<int>{4752, 5760, 10512}));
        for (std::size_t c = 0; c < row.cells.size(); ++c) {
            if (c % 2 == 0 && r % 4 == 0)
                EXPECT_EQ(row.cells[c].paragraphs, address) << c;
            else if (c % 2 == 0 && r % 4 == 2)
                EXPECT_EQ(row.cells[c].paragraphs, design) << c;
            else
                EXPECT_TRUE(cellEmpty(row.cells[c])) << c;
        }
    }
}

TEST_F(WordLabelBuild, DataFileGivesLabelRowsForItsRecordsAndNextRecordFieldsFromTheSecondLabel) {
    // The final true keeps the label document with its field codes; the merge test leaves it out
    // and gets the filled labels.
    ASSERT_TRUE(buildLabels(word, {kSheet3x10, kAddressDesign, "", dataFile(7), true}));
    const rtf::Table& t = onlyTable(word.active().content());
    ASSERT_EQ(t.rows.size(), 5u);  // 7 records on 3 across: 3 label rows
    const QString label = QStringLiteral("{MERGEFIELD Etunimi} {MERGEFIELD Sukunimi}|{MERGEFIELD Osoite}");
    for (std::size_t r = 0; r < t.rows.size(); r += 2)
        for (std::size_t c = 0; c < 5; c += 2)
            EXPECT_EQ(cellCode(t.rows[r].cells[c]), (r == 0 && c == 0 ? QString() : QStringLiteral("{NEXT}")) + label)
                << r << "," << c;
}

TEST_F(WordLabelBuild, MergeFillsTheLabelsInOrderAndLeavesTheRestEmpty) {
    ASSERT_TRUE(buildLabels(word, {kSheet3x10, kAddressDesign, "", dataFile(7)}));
    word::Document& merged = word.active();
    EXPECT_EQ(merged.variable(QStringLiteral("bMerged")), QStringLiteral("1"));
    ASSERT_EQ(word.app().documents().size(), 2u);  // the label document is gone
    const rtf::Table& t = onlyTable(merged.content());
    ASSERT_EQ(t.rows.size(), 5u);
    // Counts across a row and then down, the order in which records must fill the labels.
    int label = 0;
    for (std::size_t r = 0; r < t.rows.size(); r += 2)
        for (std::size_t c = 0; c < 5; c += 2) {
            ++label;
            const rtf::Cell& cell = t.rows[r].cells[c];
            if (label <= 7)
                EXPECT_EQ(cellCode(cell), QStringLiteral("Nimi%1 Suku%1|Katu %1").arg(label)) << label;
            else
                EXPECT_TRUE(cellEmpty(cell)) << label << ": " << cellCode(cell).toStdString();
        }
    EXPECT_EQ(merged.content().blocks.size(), 2u);  // one sheet: the table and the paragraph after it
}

TEST_F(WordLabelBuild, MoreRecordsThanASheetRepeatTheSheetOnPagesOfTheirOwn) {
    const Product small{2, 2, 8.5, 11, 0.25, 0.5, 2.5, 1.0, 2.75, 1.0, 0.1, 0.1, 0.05, 0.05, false};
    ASSERT_TRUE(buildLabels(word, {small, kAddressDesign, "", dataFile(9)}));
    const rtf::Document& d = word.active().content();
    // Four labels to a sheet, so nine records need three sheets and the last holds one. The count
    // is asserted first because the indexing and std::get below rely on this layout.
    ASSERT_EQ(d.blocks.size(), 6u);  // three sheets, each a table and the paragraph that ends it
    for (std::size_t sheet = 0; sheet < 3; ++sheet) {
        SCOPED_TRACE(sheet);
        const rtf::Table& t = std::get<rtf::Table>(d.blocks[2 * sheet]);
        ASSERT_EQ(t.rows.size(), 3u);
        // The first two sheets end in a section break; after the last one a break would add an
        // empty page.
        EXPECT_EQ(std::get<rtf::Paragraph>(d.blocks[2 * sheet + 1]).sectionBreak, sheet < 2);
        // Row 1 and cell 1 are the gaps, so the four labels are at the even positions, listed in
        // record order.
        const rtf::Cell* labels[] = {&t.rows[0].cells[0], &t.rows[0].cells[2], &t.rows[2].cells[0], &t.rows[2].cells[2]};
        for (int i = 0; i < 4; ++i) {
            // On the last sheet, for example, i = 0 gives 2 * 4 + 0 + 1 = 9, the last record, and
            // i = 1 gives 10, which must be empty.
            const int record = static_cast<int>(sheet) * 4 + i + 1;
            if (record <= 9)
                EXPECT_EQ(cellCode(*labels[i]), QStringLiteral("Nimi%1 Suku%1|Katu %1").arg(record));
            else
                EXPECT_TRUE(cellEmpty(*labels[i])) << record;
        }
    }
}

TEST_F(WordLabelBuild, TwoPartWithDataFileSkipsTheNextRecordFieldOnlyInTheFirstMainPart) {
    ASSERT_TRUE(buildLabels(word, {kTwoPart2x8, kAddressDesign, kReturnAddress, dataFile(3), true}));
    const rtf::Table& t = onlyTable(word.active().content());
    ASSERT_EQ(t.rows.size(), 7u);  // 3 records on 2 across: 2 label rows of 4 table rows, less the last gap
    const QString address = QStringLiteral("Orlix Oy|PL 1, 00100 Helsinki");
    const QString label = QStringLiteral("{MERGEFIELD Etunimi} {MERGEFIELD Sukunimi}|{MERGEFIELD Osoite}");
    // Rows 0 and 4 begin the two label rows. The return address has no field in it: a NEXT here
    // would advance the record a second time for the same label.
    for (std::size_t r : {0u, 4u})
        for (std::size_t c : {0u, 2u}) EXPECT_EQ(cellCode(t.rows[r].cells[c]), address);
    EXPECT_EQ(cellCode(t.rows[2].cells[0]), label);
    // Main parts are in rows 2 and 6. The fourth label has no record of its own among the three,
    // yet still gets NEXT.
    for (auto [r, c] : {std::pair{2u, 2u}, {6u, 0u}, {6u, 2u}})
        EXPECT_EQ(cellCode(t.rows[r].cells[c]), QStringLiteral("{NEXT}") + label);
}

TEST_F(WordLabelBuild, ADesignWithNoTextFailsTheBuild) {
    EXPECT_FALSE(buildLabels(word, {kSheet3x10, "{\\rtf1 }"}));
}

TEST_F(WordLabelBuild, SavedDocumentReadsBackTheSameWithExactGeometry) {
    // Runs with and without a data file in the same session, saving to the same path, so the
    // second round has to replace the first file.
    for (const bool data : {false, true}) {
        SCOPED_TRACE(data);
        ASSERT_TRUE(buildLabels(word, {kTwoPart2x8, kAddressDesign, kReturnAddress, data ? dataFile(5) : QString(), true}));
        const QString path = dir.filePath(QStringLiteral("tarrat.doc"));
        word.call(84, P({path}));
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        const std::string saved = f.readAll().toStdString();
        // Compares the whole document model. Something that writer and reader both dropped would
        // go unnoticed here, hence the literal RTF checked below.
        EXPECT_EQ(rtf::read(saved), word.active().content());
        for (const char* part : {"\\paperw12240\\paperh15840\\margl864\\margr0\\margt864\\margb0",
                                 "\\trowd\\trleft0\\trrh-576\\cellx4752\\cellx5760\\cellx10512\\trgaph0\\trpaddl0\\trpaddr0"})
            EXPECT_NE(saved.find(part), std::string::npos) << part;
        // Compared with data and not merely expected: without a data file the field must be
        // absent.
        EXPECT_EQ(saved.find("{\\field{\\*\\fldinst NEXT}{\\fldrslt }}") != std::string::npos, data);
        EXPECT_EQ(saved.find("{\\field{\\*\\fldinst MERGEFIELD Osoite}{\\fldrslt \\'abOsoite\\'bb}}") != std::string::npos, data);
    }
}

}  // namespace
}  // namespace wordtest
