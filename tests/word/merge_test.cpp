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

TEST(WordDataSource, DelimitedText) {
    struct Case {
        const char* what;
        QByteArray bytes;
        QStringList fields;
        std::vector<QStringList> records;
    };
    const Case cases[] = {
        {"commas", "Nimi,Kaupunki\nAnna,Turku\nBertta,Oulu\n", {"Nimi", "Kaupunki"}, {{"Anna", "Turku"}, {"Bertta", "Oulu"}}},
        {"semicolons with commas in the text", "Nimi;Osoite\r\nAnna;Katu 1, A 2\r\n", {"Nimi", "Osoite"}, {{"Anna", "Katu 1, A 2"}}},
        {"tabs", "Nimi\tOsoite;x\nAnna\tKatu;1\n", {"Nimi", "Osoite;x"}, {{"Anna", "Katu;1"}}},
        {"quotes with separators, quotes and line breaks",
         "\"Nimi\",\"Osoite\"\n\"Anna \"\"Anu\"\" A\",\"Katu 1\r\n00100 Helsinki\"\n\"\",x\n",
         {"Nimi", "Osoite"},
         {{"Anna \"Anu\" A", "Katu 1\r\n00100 Helsinki"}, {"", "x"}}},
        {"header names trimmed, empty rows passed over, last row without a line end",
         " Nimi , Kaupunki \n\n\nAnna,Turku\n\nBertta,Oulu", {"Nimi", "Kaupunki"}, {{"Anna", "Turku"}, {"Bertta", "Oulu"}}},
        {"empty fields and short rows", "a,b,c\n,,\nx\n", {"a", "b", "c"}, {{"", "", ""}, {"x"}}},
        {"UTF-8 with its mark", "\xEF\xBB\xBFNimi;Kaupunki\nJyrki;H\xC3\xA4meenlinna\n", {"Nimi", "Kaupunki"}, {{"Jyrki", "Hämeenlinna"}}},
        {"Windows-1252", "Nimi;Kaupunki\nJyrki;H\xE4meenlinna \x80\n", {"Nimi", "Kaupunki"}, {{"Jyrki", "Hämeenlinna €"}}},
        {"UTF-16 with its mark", QByteArray("\xFF\xFE" "N\0;\0x\0\n\0a\0;\0\xE4\0", 16), {"N", "x"}, {{"a", "ä"}}},
        {"a header alone", "Nimi,Kaupunki\n", {"Nimi", "Kaupunki"}, {}},
        {"one field", "Nimi\nAnna\n", {"Nimi"}, {{"Anna"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto src = parseDelimited(decodeText(c.bytes));
        ASSERT_TRUE(src);
        EXPECT_EQ(src->fields, c.fields);
        EXPECT_EQ(src->records, c.records);
    }
}

TEST(WordDataSource, FilesWithoutAHeaderAreNoDataSource) {
    QTemporaryDir dir;
    for (const QByteArray& bytes : {QByteArray(), QByteArray("\n\n"), QByteArray(",Kaupunki\nx,y\n"), QByteArray("{\\rtf1 no table}")}) {
        const QString path = dir.filePath(QStringLiteral("data.txt"));
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
        f.close();
        EXPECT_FALSE(readMergeSource(path)) << bytes.toStdString();
    }
    EXPECT_FALSE(readMergeSource(dir.filePath(QStringLiteral("none.txt"))));
}

TEST(WordDataSource, DocumentWithATableNamesTheFieldsInItsFirstRow) {
    rtf::Document d;
    auto cell = [](std::u16string t, int edge) {
        rtf::Paragraph p;
        p.runs.push_back(rtf::Run{.text = std::move(t)});
        return rtf::Cell{{p}, edge};
    };
    d.blocks.push_back(rtf::Paragraph{});
    d.blocks.push_back(rtf::Table{{rtf::Row{{cell(u" Nimi ", 1000), cell(u"Kaupunki", 2000)}, 0, 0},
                                   rtf::Row{{cell(u"Anna", 1000), cell(u"Turku", 2000)}, 0, 0}}});
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("lista.doc"));
    ASSERT_TRUE(writeDocumentFile(d, path));
    auto src = readMergeSource(path);
    ASSERT_TRUE(src);
    EXPECT_EQ(src->fields, (QStringList{"Nimi", "Kaupunki"}));
    EXPECT_EQ(src->records, (std::vector<QStringList>{{"Anna", "Turku"}}));
}

// A main document of one paragraph a label: {NEXT}«Name» «City», the first without {NEXT}.
rtf::Document labels(int count, bool withLine = false) {
    rtf::Document d;
    for (int i = 0; i < count; ++i) {
        rtf::Paragraph p;
        if (i > 0) p.runs.push_back(rtf::nextRecordField());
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

QStringList texts(const rtf::Document& d) {
    QStringList out;
    for (const rtf::Block& b : d.blocks) out << codeText(std::get<rtf::Paragraph>(b)) + (std::get<rtf::Paragraph>(b).sectionBreak ? "//" : "");
    return out;
}

MergeSource people(int n) {
    MergeSource s;
    s.fields = {"Name", "City", "Extra"};
    for (int i = 1; i <= n; ++i) s.records.push_back({QStringLiteral("N%1").arg(i), QStringLiteral("C%1").arg(i), i == 2 ? "x" : ""});
    return s;
}

TEST(WordMerge, NextRecordFieldsWalkTheRecordsAndCopiesRepeatForTheRest) {
    struct Case {
        const char* what;
        int records;
        MergeOptions options;
        QStringList texts;
    };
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
    EXPECT_FALSE(mergeDocument(labels(4), people(0)));
    EXPECT_FALSE(mergeDocument(labels(4), people(3), {5, 0, true}));
}

TEST(WordMerge, BlankLinesOfEmptyFieldsAreLeftOutUnlessAsked) {
    auto suppressed = mergeDocument(labels(2, true), people(2));
    ASSERT_TRUE(suppressed);
    EXPECT_EQ(texts(*suppressed), (QStringList{"N1 C1", "N2 C2", "x"}));
    auto kept = mergeDocument(labels(2, true), people(2), {1, 0, false});
    ASSERT_TRUE(kept);
    EXPECT_EQ(texts(*kept), (QStringList{"N1 C1", "", "N2 C2", "x"}));
}

TEST(WordMerge, ValuesWithLineBreaksStayInTheirParagraphAndKeepTheFieldsFormat) {
    MergeSource s = people(1);
    s.records[0][0] = "Katu 1\r\n00100";
    rtf::Document main;
    main.blocks.push_back(rtf::Paragraph{{rtf::mergeField(u"NAME", rtf::Run{.text = u"", .font = u"Arial", .bold = true})}, rtf::Align::Right});
    auto merged = mergeDocument(main, s);
    ASSERT_TRUE(merged);
    const auto& p = std::get<rtf::Paragraph>(merged->blocks.at(0));
    EXPECT_EQ(p.align, rtf::Align::Right);
    ASSERT_EQ(p.runs.size(), 1u);
    EXPECT_EQ(p.runs[0], (rtf::Run{.text = u"Katu 1\v00100", .font = u"Arial", .bold = true}));
}

}  // namespace
}  // namespace word
