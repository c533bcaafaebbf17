// The selection and editing commands of the WordBasic object, one by one, and the errors
// they raise for odd arguments.
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "platform/clipboard.h"
#include "platform/desktop.h"
#include "rtf/document.h"
#include "tests/word/label_build.h"
#include "word/editing.h"

namespace wordtest {
namespace {

// Sizes are in half points, so 20 is 10 point text.
rtf::Run arial(std::u16string text) { return rtf::Run{.text = std::move(text), .font = u"Arial", .halfPoints = 20}; }

// Makes one paragraph per line. An empty line becomes a paragraph with no runs, not one with an
// empty run, and comparisons of whole paragraphs see that difference.
rtf::Document body(std::vector<std::u16string> lines, rtf::Align align = rtf::Align::Left) {
    rtf::Document d;
    for (auto& l : lines) {
        rtf::Paragraph p{{}, align};
        if (!l.empty()) p.runs.push_back(arial(std::move(l)));
        d.blocks.push_back(p);
    }
    return d;
}

// Each test gets a session of its own with one new document from command 301, so documents and
// selections do not carry over. The clipboard does, because it belongs to the shared Desktop.
class WordEditing : public ::testing::Test {
protected:
    void SetUp() override { word.call(301); }
    // The selection is reset along with the content, since the old one could point at text that is
    // gone.
    void setBody(const rtf::Document& d) {
        word.active().setContent(d);
        word.active().selection = {};
    }
    // Lists only the paragraphs at the top level, with merge fields written out as {MERGEFIELD
    // name}. Tables are skipped, so the text in their cells does not appear.
    QStringList codes() {
        QStringList out;
        for (const rtf::Block& b : word.active().content().blocks)
            if (const auto* p = std::get_if<rtf::Paragraph>(&b)) out << word::codeText(*p);
        return out;
    }
    // Works only while the table is the first block of the document; otherwise at() or std::get
    // throws.
    const rtf::Table& table() { return std::get<rtf::Table>(word.active().content().blocks.at(0)); }
    // Gives row and column of the selection, both counted from 1.
    std::pair<int, int> cell() { return {word.call(32950, P({13})).toInt(), word.call(32950, P({16})).toInt()}; }
    // Sends the document through RTF text on the clipboard, so what arrives has been written and
    // read back, as with a paste from another program.
    void paste(const rtf::Document& d) {
        platform::Desktop::get().clipboard().setRtf(QString::fromStdString(rtf::write(d)));
        word.call(110);
    }
    WordSession word;
};

TEST_F(WordEditing, FieldTokensBecomeMergeFields) {
    struct Case {
        std::vector<std::u16string> text;
        QStringList codes;
    };
    // Covers tokens side by side, names with a space, and an empty paragraph between tokens, which
    // must survive. A closing mark alone stays as text, because the search looks for the opening
    // one.
    const Case cases[] = {
        {{u"Hei \u00ABEtunimi\u00BB!"}, {"Hei {MERGEFIELD Etunimi}!"}},
        {{u"\u00ABA\u00BB\u00ABB\u00BB"}, {"{MERGEFIELD A}{MERGEFIELD B}"}},
        {{u"\u00ABEtu nimi\u00BB x"}, {"{MERGEFIELD Etu nimi} x"}},
        {{u"\u00ABA\u00BB", u"", u"x \u00ABB\u00BB y"}, {"{MERGEFIELD A}", "", "x {MERGEFIELD B} y"}},
        {{u"ei kentti\u00E4 \u00BB"}, {"ei kenttiä »"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.codes.join('|').toStdString());
        setBody(body(c.text));
        convertFieldTokens(word);
        EXPECT_EQ(codes(), c.codes);
        EXPECT_EQ(word.call(32983).toInt(), 0);  // the last find found no more
    }
}

TEST_F(WordEditing, FindSelectsForwardIgnoringCaseAndNotInsideFields) {
    setBody(body({u"Hyv\u00E4\u00E4 Joulua", u"ja joulua \u00ABx\u00BB"}));
    word.call(112, P({QStringLiteral("JOULUA")}));
    EXPECT_EQ(word.call(32983).toInt(), kTrue);
    EXPECT_EQ(word.call(32789).toString(), QStringLiteral("Joulua"));
    // The search starts after the current selection, so the same word now matches in the second
    // paragraph. Deleting it leaves the two spaces that stood around it.
    word.call(112, P({QStringLiteral("joulua")}));  // on from the found one
    word.call(49170);
    EXPECT_EQ(codes(), (QStringList{"Hyvää Joulua", "ja  «x»"}));
    // Once «x» is a field, a search from the start for its opening mark finds nothing. A failed
    // search also leaves the insertion point where it was, which the "H" below shows.
    convertFieldTokens(word);
    word.call(49168);
    word.call(112, P({QStringLiteral("\u00AB")}));
    EXPECT_EQ(word.call(32983).toInt(), 0);
    EXPECT_EQ(word.call(32789).toString(), QStringLiteral("H"));  // nothing selected: the next character
}

TEST_F(WordEditing, ExtendAndShrinkSelectAcrossTheText) {
    setBody(body({u"ab\u00BBcd", u"ef"}));
    word.call(49153, P({1}));           // after "a"
    word.call(32920);                   // extend mode
    // With a character given, the selection grows up to and including its next occurrence. Moving
    // left by one in extend mode then drops that character again, which is how convertFieldTokens
    // gets at the bare name.
    word.call(32920, P({QStringLiteral("\u00BB")}));
    EXPECT_EQ(word.call(32789).toString(), QStringLiteral("b\u00BB"));
    word.call(49152, P({1}));
    EXPECT_EQ(word.call(32789).toString(), QStringLiteral("b"));
    word.call(32920, P({QStringLiteral("f")}));  // over the paragraph mark
    EXPECT_EQ(word.call(32789).toString(), QStringLiteral("b\u00BBcd\ref"));
    // A character that does not occur ahead raises error 5 and leaves the selection as it was.
    const platform::DispatchResult missing = word.invoke(32920, P({QStringLiteral("z")}));
    EXPECT_EQ(missing.error, 5);
    EXPECT_EQ(word.call(32789).toString(), QStringLiteral("b\u00BBcd\ref"));
    // The selection ran over the paragraph mark, so the deletion leaves a single paragraph.
    word.call(49170);
    EXPECT_EQ(codes(), QStringList{"a"});
}

TEST_F(WordEditing, DeleteWithNothingSelectedTakesTheNextCharacterOrJoinsParagraphs) {
    setBody(body({u"ab", u"cd"}));
    // Two characters on is the end of "ab", right before the paragraph mark, so the deletion takes
    // the mark and joins the paragraphs. The insertion point stays between "b" and "c", and the
    // count of -2 then deletes backwards over "ab".
    word.call(49153, P({2}));
    word.call(49170);
    EXPECT_EQ(codes(), QStringList{"abcd"});
    word.call(49170, P({-2}));
    EXPECT_EQ(codes(), QStringList{"cd"});
}

TEST_F(WordEditing, PasteIntoACellJoinsTheCellsParagraphs) {
    word.call(129, P({QString(), 2, 1}));
    // The first paste fills an empty cell and brings its own centring. It leaves the insertion
    // point after "kaksi", so the "!" of the second paste lands in that paragraph and not in a new
    // one.
    paste(body({u"yksi", u"kaksi"}, rtf::Align::Center));
    paste(body({u"!"}, rtf::Align::Right));
    const auto& paras = table().rows[0].cells[0].paragraphs;
    ASSERT_EQ(paras.size(), 2u);
    EXPECT_EQ(word::codeText(paras[0]), "yksi");
    EXPECT_EQ(word::codeText(paras[1]), "kaksi!");
    EXPECT_EQ(paras[0].align, rtf::Align::Center);
    EXPECT_EQ(paras[1].align, rtf::Align::Center);  // joined with text there: that paragraph's format
    EXPECT_EQ(cell(), std::pair(1, 1));
    // The neighbouring cell must not receive any of the pasted paragraphs.
    EXPECT_EQ(table().rows[0].cells[1].paragraphs.size(), 1u);
}

TEST_F(WordEditing, TableInsertNextCellLineDownAndSelectionInfo) {
    setBody(body({u"ennen"}));
    word.call(49169);
    EXPECT_EQ(word.call(32950, P({12})).toInt(), 0);
    // Outside a table the row is -1, not 0 or an error.
    EXPECT_EQ(word.call(32950, P({13})).toInt(), -1);
    EXPECT_EQ(word.invoke(32975, {}, true).error, 4605);  // not in a table
    word.call(129, P({QString(), 3, 2}));
    // The text before stays before the table; an empty paragraph follows it.
    ASSERT_EQ(word.active().content().blocks.size(), 3u);
    const auto& t = std::get<rtf::Table>(word.active().content().blocks[1]);
    EXPECT_EQ(t.rows.size(), 2u);
    EXPECT_EQ(t.rows[0].cells.size(), 3u);
    // Edges are in twips, 1440 to the inch. The page of 12240 less two margins of 1800 leaves
    // 8640, so each of the three columns is 2880 wide and the last one ends at 8640.
    EXPECT_EQ(t.rows[0].cells[2].rightEdge, 3 * ((12240 - 1800 - 1800) / 3));
    EXPECT_EQ(word.call(32950, P({12})).toInt(), kTrue);
    EXPECT_EQ(word.call(32950, P({15})).toInt(), 2);
    EXPECT_EQ(cell(), std::pair(1, 1));
    word.call(49161);
    EXPECT_EQ(cell(), std::pair(2, 1));
    word.call(49160);
    // Moving to the next cell goes along the row and then to the start of the next row. At the
    // last cell it returns 0 and adds no row, so the loop ends. The starting cell (1, 1) is not in
    // the list because only cells moved into are recorded.
    std::vector<std::pair<int, int>> visited;
    while (word.call(32975).toInt() != 0) visited.push_back(cell());
    EXPECT_EQ(visited, (std::vector<std::pair<int, int>>{{1, 2}, {1, 3}, {2, 1}, {2, 2}, {2, 3}}));
    EXPECT_EQ(cell(), std::pair(2, 3));  // the last cell keeps the insertion point
    word.call(49161);                   // down from the last row: the paragraph after the table
    EXPECT_EQ(word.call(32950, P({12})).toInt(), 0);
    EXPECT_EQ(word.invoke(129, P({QString(), 2, 2})).error, 0);
    word.call(49168);
    EXPECT_EQ(word.invoke(129, P({QString(), 2, 2})).error, 0);  // at the start, before the text
    // The table inserted just before now begins the document, so going to the start puts the
    // insertion point inside a cell, where another table is refused.
    word.call(49168);
    EXPECT_EQ(word.invoke(129, P({QString(), 2, 2})).error, 4605);  // not inside a table
}

TEST_F(WordEditing, ColumnWidthAndRowHeightMoveOn) {
    word.call(129, P({QString(), 3, 3}));
    // Each call sets the width for all rows and moves on to the next column, so no other movement
    // is needed. A decimal comma is accepted: 2,5 cm is 2.5 / 2.54 * 1440, or 1417 twips.
    for (const char* w : {"1\"", "0.25\"", "2,5 cm"}) word.call(143, P({QString::fromLatin1(w), inches(0), 0, 1, 0, "0"}));
    EXPECT_EQ(cell(), std::pair(1, 3));  // the last column keeps it
    for (const rtf::Row& r : table().rows) {
        EXPECT_EQ(r.cells[0].rightEdge, 1440);
        EXPECT_EQ(r.cells[1].rightEdge, 1800);
        EXPECT_EQ(r.cells[2].rightEdge, 1800 + 1417);
    }
    word.call(49168);
    // Row heights move down a row in the same way. The second argument picks the kind: 2 is an
    // exact height, kept as a negative number, so half an inch is -720; 1 is kept as a positive
    // number, so 18 points are 360.
    word.call(142, P({0, 2, inches(0.5), 0, 0, 0, 0, 1}));
    word.call(142, P({0, 1, QStringLiteral("18 pt"), inches(0.1), 0, 0, 0, 1}));
    word.call(142, P({0, 2, inches(0), 0, 0, 0, 0, 1}));
    EXPECT_EQ(cell(), std::pair(3, 1));
    const auto& rows = table().rows;
    EXPECT_EQ(rows[0].height, -720);
    EXPECT_EQ(rows[1].height, 360);
    EXPECT_EQ(rows[2].height, -1);  // exactly nothing is the least exact height
    // The indent of 0.1 inch is 144 twips and belongs to that row only. It shifts the row's edges
    // as well, while the first row keeps its edge at 1440.
    EXPECT_EQ(rows[1].leftOffset, 144);
    EXPECT_EQ(rows[1].cells[0].rightEdge, 144 + 1440);
    EXPECT_EQ(rows[0].cells[0].rightEdge, 1440);
}

TEST_F(WordEditing, OddArgumentsRaiseErrors) {
    struct Case {
        const char* what;
        bool inTable;
        int id;
        platform::DispatchArgs args;
        long error;
    };
    // Arguments that cannot be read as a measure, number or name give 5, readable values out of
    // range give 4608, and table commands used outside a table give 4605. The margins case adds up
    // to 9 inches, more than the default page width of 8.5.
    const Case cases[] = {
        {"page set-up measure", false, 178, N({{2, "abc"}}), 5},
        {"page set-up unit", false, 178, N({{2, "1 furlong"}}), 5},
        {"page wider than 22 inches", false, 178, N({{7, "30\""}}), 4608},
        {"margins wider than the page", false, 178, N({{4, "5\""}, {5, "4\""}}), 4608},
        {"no columns", false, 129, P({QString(), 0, 3}), 4608},
        {"too many columns", false, 129, P({QString(), 64, 1}), 4608},
        {"converting text to a table", false, 129, P({1, 2, 2}), 509},
        {"column width outside a table", false, 143, P({"1\""}), 4605},
        {"row height outside a table", false, 142, P({0, 2, "1\""}), 4605},
        {"negative row height", true, 142, P({0, 2, "-1\""}), 4608},
        {"negative column width", true, 143, P({"-0.5\""}), 4608},
        {"no labels across", false, 489, N({{5, 0}, {6, 10}}), 4608},
        {"pitch less than the label", false, 489, N({{5, 2}, {6, 2}, {31, "1\""}, {33, "2\""}}), 4608},
        {"unknown selection information", false, 32950, P({99}), 5},
        {"count that is no number", false, 49152, P({"paljon"}), 5},
        {"negative count", false, 49161, P({-1}), 4608},
        {"AutoText that does not exist", false, 123, N({{0, "Ei ole"}, {3, kTrue}}), 5487},
        {"AutoText from an empty selection", false, 123, P({"Uusi", 0, 0, 0, kTrue}), 4198},
        {"AutoText without a name", false, 32810, P({"", "x", 0}), 5},
        {"window that does not exist", false, 32866, P({"Ei ikkunaa"}), 5941},
        {"window number beyond the windows", false, 32805, P({9}), 4608},
        {"merge without a data source", false, 676, P({1, 0, 0, "", "", 0, kTrue}), 5922},
        {"first record without a data source", false, 480, {}, 5922},
        {"paste with an empty clipboard", false, 110, {}, 4198},
        {"merge field without a name", false, 167, P({""}), 5},
        {"option that is no number", false, 224, N({{5, "kyll\u00E4"}}), 5},
        {"unknown command", false, 4242, {}, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The clipboard is shared by the process, so without this an earlier paste would let the
        // empty clipboard case succeed.
        platform::Desktop::get().clipboard().clear();
        setBody(body({u""}));
        if (c.inTable) word.call(129, P({QString(), 2, 2}));
        // Kept as a copy, since the command works on the live content. A command that fails must
        // leave the document exactly as it was, with nothing half done.
        const rtf::Document before = word.active().content();
        const platform::DispatchResult r = word.invoke(c.id, c.args);
        EXPECT_EQ(r.error, c.error) << r.errorText.toStdString();
        EXPECT_FALSE(r.errorText.isEmpty());
        EXPECT_EQ(word.active().content(), before);
    }
}

TEST_F(WordEditing, AutoTextStoresTheSelectionAndInsertsItAnywhere) {
    setBody(body({u"Hyv\u00E4\u00E4", u"joulua"}, rtf::Align::Center));
    word.call(237);
    // Argument 4 stores the selection under the name, argument 3 inserts the entry and argument 6
    // deletes it.
    word.call(123, P({"Tervehdys", 0, 0, 0, kTrue}));
    word.call(49170);
    word.call(129, P({QString(), 1, 1}));
    word.call(123, N({{0, "TERVEHDYS"}, {1, 0}, {2, 0}, {3, kTrue}}));  // names ignore case
    std::vector<rtf::Paragraph> expected;
    for (const rtf::Block& b : body({u"Hyv\u00E4\u00E4", u"joulua"}, rtf::Align::Center).blocks)
        expected.push_back(std::get<rtf::Paragraph>(b));
    // Comparing whole paragraphs checks formatting as well as text, and that the cell gains no
    // extra empty paragraph.
    EXPECT_EQ(table().rows[0].cells[0].paragraphs, expected);
    // Storing under an existing name replaces the entry, so the insertion below gives a single
    // space and not the greeting.
    word.call(32810, P({"Tervehdys", " ", 0}));  // made anew from a text
    word.call(49169);
    word.call(123, N({{0, "Tervehdys"}, {3, kTrue}}));
    EXPECT_EQ(codes().last(), QStringLiteral(" "));
    word.call(123, P({"Tervehdys", 0, 0, 0, 0, 0, kTrue}));  // delete
    // A deleted entry raises the same error as one that never existed.
    EXPECT_EQ(word.invoke(123, N({{0, "Tervehdys"}, {3, kTrue}})).error, 5487);
}

TEST_F(WordEditing, LabelSetUpMakesANewDocumentThatSelectAllAndDeleteEmpty) {
    const std::size_t before = word.app().documents().size();
    word.call(489, N({{5, 3}, {6, 10}, {15, 1}, {28, "0.5\""}, {29, "0.25\""}, {30, "1\""}, {31, "2.75\""},
                      {32, "1\""}, {33, "2.5\""}}));
    EXPECT_EQ(word.app().documents().size(), before + 1);
    // Three labels across need five columns, because the pitch of 2.75 inches exceeds the width of
    // 2.5 and leaves a gap column between labels. Down the sheet pitch and height are both 1 inch,
    // so the ten rows have no gap rows.
    EXPECT_EQ(table().rows.size(), 10u);
    EXPECT_EQ(table().rows[0].cells.size(), 5u);
    EXPECT_EQ(word.active().content().page.marginTop, 720);
    // Deleting a selection of the whole document removes the table itself, not just the text in
    // its cells, and leaves one empty paragraph. buildLabels depends on this to start from an
    // empty page.
    word.call(237);
    word.call(49170);
    ASSERT_EQ(word.active().content().blocks.size(), 1u);
    EXPECT_TRUE(std::get<rtf::Paragraph>(word.active().content().blocks[0]).runs.empty());
}

TEST_F(WordEditing, WindowNamesAndActivation) {
    const QString second = word.active().name;
    word.call(301);
    const QString third = word.active().name;
    // Number 0 stands for the active window, whatever its place among the windows.
    EXPECT_EQ(word.call(32805, P({0})).toString(), third);
    EXPECT_EQ(word.call(32827).toString(), third);
    EXPECT_EQ(word.call(32805, P({2})).toString(), second);
    word.call(32866, P({second.toUpper()}));
    EXPECT_EQ(word.call(32827).toString(), second);
    while (word.app().active()) word.call(32928, P({2}));
    // With no window left the name is empty and no error is raised. buildLabels uses that answer
    // to tell whether it must create a document first.
    EXPECT_EQ(word.call(32805, P({0})).toString(), QString());
    EXPECT_EQ(word.call(32827).toString(), QString());
}

TEST_F(WordEditing, SmartCutAndPasteFollowsTheOptionInTheTemplatesAnswer) {
    QTemporaryDir dir;
    rtf::Document tmpl;
    // The template carries this variable in place of macro code, and its value is the macro name
    // that command 215 runs below.
    tmpl.variables = {{u"OrlixMacros", u"OrlixWizardApp"}};
    const QString path = dir.filePath(QStringLiteral("ORLIXWIZ.DOT"));
    ASSERT_TRUE(word::writeDocumentFile(tmpl, path));
    word.call(87, N({{1, path}, {2, 1}}));
    // Works like a call through document variables: one names the question, the macro runs, and
    // the answer is read from another.
    auto answer = [&] {
        word.call(33100, P({"sMSWordAction$", "cMSWordSmartCutPaste"}));
        word.call(215, P({"OrlixWizardApp", kTrue}));
        return word.call(33101, P({"sMSWordActionResult$"})).toString();
    };
    EXPECT_EQ(answer(), "1");
    word.call(224, N({{5, 0}}));
    EXPECT_EQ(answer(), "0");
    // Switching the option back shows that the answer follows the current setting and is not
    // remembered from the first question.
    word.call(224, N({{5, 1}}));
    EXPECT_EQ(answer(), "1");
}

TEST_F(WordEditing, PrintPreviewOnAndOff) {
    word.call(32932, P({1}));
    EXPECT_TRUE(word.app().inPrintPreview());
    EXPECT_EQ(word.call(32932).toInt(), 0);  // with no argument it toggles
    EXPECT_FALSE(word.app().inPrintPreview());
    // An explicit 0 while preview is already off keeps it off, unlike the call without an
    // argument.
    word.call(32932, P({0}));
    EXPECT_FALSE(word.app().inPrintPreview());
}

TEST_F(WordEditing, RecordsMoveAndFieldValuesFollowTheCurrentRecord) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("data.csv"));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("Nimi,Kaupunki\nAnna,Turku\nBertta,Oulu\nCecilia,Pori\n");
    // Closing writes out the buffered bytes before the session opens the file by its path.
    f.close();
    word.call(81, P({path}));
    EXPECT_EQ(word.call(33081).toInt(), 1);
    word.call(481);
    // Right after a move to the last record its number equals the record count, which buildLabels
    // uses to count records.
    EXPECT_EQ(word.call(33081).toInt(), 3);
    EXPECT_EQ(word.call(33189, P({"Kaupunki"})).toString(), QStringLiteral("Pori"));
    word.call(480);
    EXPECT_EQ(word.call(33189, P({"Nimi"})).toString(), QStringLiteral("Anna"));
    // Counts the fields, not the records: the file has two fields and three records.
    EXPECT_EQ(word.call(32798).toInt(), 2);
}

}  // namespace
}  // namespace wordtest
