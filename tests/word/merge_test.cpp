// Data sources as the word processor reads them, and the merge of a main document with one.
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "rtf/document.h"
#include "tests/gtest_qt.h"
#include "word/editing.h"
#include "word/merge.h"

namespace word {
namespace {

// A main document of one paragraph a label: {NEXT}«Name» «City», the first without {NEXT}.
rtf::Document labels(int count, bool withLine = false) {
    rtf::Document d;
    for (int i = 0; i < count; ++i) {
        rtf::Paragraph p;
        if (i > 0) p.runs.push_back(rtf::nextRecordField());
        // The field is spelled "name" while people() heads its column "Name", so the tests that
        // use these labels also need field names to match without regard to case.
        p.runs.push_back(rtf::mergeField(u"name"));
        p.runs.push_back(rtf::Run{.text = u" "});
        p.runs.push_back(rtf::mergeField(u"City"));
        d.blocks.push_back(p);
        if (withLine) {
            rtf::Paragraph line;
            line.runs.push_back(rtf::mergeField(u"Extra"));
            d.blocks.push_back(line);
        }
    }
    return d;
}

// One string for each block, with "//" added where the paragraph ends a section. std::get throws
// on a table, so this suits documents made of paragraphs alone.
QStringList texts(const rtf::Document& d) {
    QStringList out;
    for (const rtf::Block& b : d.blocks) out << codeText(std::get<rtf::Paragraph>(b)) + (std::get<rtf::Paragraph>(b).sectionBreak ? "//" : "");
    return out;
}

// Records count from 1: record 2 reads "N2", "C2", "x". Extra is empty in the others, which gives
// the blank line tests a line to drop. With n = 0 the source has its columns but no record.
MergeSource people(int n, const QString& firstName = {}) {
    std::vector<QStringList> records;
    for (int i = 1; i <= n; ++i)
        records.push_back({i == 1 && !firstName.isEmpty() ? firstName : QStringLiteral("N%1").arg(i), QStringLiteral("C%1").arg(i),
                           i == 2 ? "x" : ""});
    return MergeSource::fromRows({"Name", "City", "Extra"}, records);
}

TEST(WordMerge, NextRecordFieldsWalkTheRecordsAndCopiesRepeatForTheRest) {
    struct Case {
        const char* what;
        int records;
        MergeOptions options;
        QStringList texts;
    };
    // With five records and four labels, the first copy takes records 1 to 4 and ends in a section
    // break; record 5 fills the first label of the second copy. Labels past the last record stay
    // as empty paragraphs, so the labels keep their places on the sheet. The range {2, 3, true}
    // starts the first label at record 2.
    const Case cases[] = {
        {"fewer records than labels", 2, {}, {"N1 C1", "N2 C2", "", ""}},
        {"as many", 4, {}, {"N1 C1", "N2 C2", "N3 C3", "N4 C4"}},
        {"more: a copy more, on a page of its own", 5, {}, {"N1 C1", "N2 C2", "N3 C3", "N4 C4//", "N5 C5", "", "", ""}},
        {"a range of records", 5, {2, 3, true}, {"N2 C2", "N3 C3", "", ""}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto merged = mergeDocument(labels(4), people(c.records), c.options);
        ASSERT_TRUE(merged);
        EXPECT_EQ(texts(*merged), c.texts);
    }
    MergeError why = MergeError::None;
    EXPECT_FALSE(mergeDocument(labels(4), people(0), {}, &why));
    EXPECT_EQ(why, MergeError::NoRecords);
    // A range that starts at record 5 of 3 leaves nothing to merge and fails, also when the caller
    // passes no place for the error.
    EXPECT_FALSE(mergeDocument(labels(4), people(3), {5, 0, true}));
}

TEST(WordMerge, AMergeBeyondItsBoundIsRefusedBeforeAnythingIsBuilt) {
    // A sheet of 3 x 10 labels (one table of 30 cells) over 20,000 one-record copies would
    // make 600,000 cells.
    rtf::Document main;
    rtf::Table t;
    for (int r = 0; r < 10; ++r) {
        rtf::Row row;
        // Right edges add up across the row: 1000, 2000, 3000. The cells hold no next-record
        // field, so each record needs a copy of the whole table.
        for (int c = 0; c < 3; ++c) row.cells.push_back(rtf::Cell{{rtf::Paragraph{{rtf::mergeField(u"Name")}}}, 1000 * (c + 1)});
        t.rows.push_back(row);
    }
    main.blocks.emplace_back(t);
    std::vector<QStringList> many(20000, QStringList{"a"});
    MergeError why = MergeError::None;
    EXPECT_FALSE(mergeDocument(main, MergeSource::fromRows({"Name"}, many), {}, &why));
    EXPECT_EQ(why, MergeError::TooBig);
    // The same table with 100 records makes 3,000 cells and passes, which shows that the refusal
    // came from the size and not from the table.
    many.resize(100);
    EXPECT_TRUE(mergeDocument(main, MergeSource::fromRows({"Name"}, many), {}, &why));
}

TEST(WordMerge, BlankLinesOfEmptyFieldsAreLeftOutUnlessAsked) {
    auto suppressed = mergeDocument(labels(2, true), people(2));
    ASSERT_TRUE(suppressed);
    // Record 1 has no Extra, so its second paragraph goes; record 2 keeps its "x".
    EXPECT_EQ(texts(*suppressed), (QStringList{"N1 C1", "N2 C2", "x"}));
    auto kept = mergeDocument(labels(2, true), people(2), {1, 0, false});
    ASSERT_TRUE(kept);
    EXPECT_EQ(texts(*kept), (QStringList{"N1 C1", "", "N2 C2", "x"}));
}

TEST(WordMerge, ValuesWithLineBreaksStayInTheirParagraphAndKeepTheFieldsFormat) {
    MergeSource s = people(1, "Katu 1\r\n00100");
    rtf::Document main;
    main.blocks.push_back(rtf::Paragraph{{rtf::mergeField(u"NAME", rtf::Run{.text = u"", .font = u"Arial", .bold = true})}, rtf::Align::Right});
    auto merged = mergeDocument(main, s);
    ASSERT_TRUE(merged);
    const auto& p = std::get<rtf::Paragraph>(merged->blocks.at(0));
    EXPECT_EQ(p.align, rtf::Align::Right);
    ASSERT_EQ(p.runs.size(), 1u);
    // The carriage return and line feed together become one vertical tab, a line break inside the
    // paragraph, so the value remains a single run in the field's font and weight.
    EXPECT_EQ(p.runs[0], (rtf::Run{.text = u"Katu 1\v00100", .font = u"Arial", .bold = true}));
}

}  // namespace
}  // namespace word
