// Data sources as the word processor reads them: delimited text and lists, their field names,
// what is no source, and the bounds.
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "platform/files.h"
#include "rtf/document.h"
#include "tests/gtest_qt.h"
#include "word/application.h"
#include "word/datasource.h"
#include "tests/sparse_file.h"

namespace word {
namespace {

// Copies the records out through record(), so they compare with a plain table. This makes a source
// read its records, so it is of no use where a test asks whether they have been read.
std::vector<QStringList> records(const MergeSource& s) {
    std::vector<QStringList> out;
    for (qsizetype i = 0; i < s.recordCount(); ++i) out.push_back(s.record(i));
    return out;
}

// Also gives back the path, so that a file can be written in the middle of a table of cases.
QString write(const QTemporaryDir& dir, const QString& name, const QByteArray& bytes) {
    EXPECT_TRUE(platform::saveWholeFile(dir.filePath(name), bytes)) << name.toStdString();
    return dir.filePath(name);
}

TEST(WordDataSource, DelimitedText) {
    struct Case {
        const char* what;
        QByteArray bytes;
        QStringList fields;
        std::vector<QStringList> records;
    };
    // The header decides the separator: with "Nimi;Osoite" the comma in "Katu 1, A 2" is text, and
    // a tab wins over the semicolon in "Osoite;x". Rows take the header's width, so under a,b,c
    // the row "x" is filled up to three fields and "1,2,3,4,5" is cut to 1, 2, 3.
    const Case cases[] = {
        {"commas", "Nimi,Kaupunki\nAnna,Turku\nBertta,Oulu\n", {"Nimi", "Kaupunki"}, {{"Anna", "Turku"}, {"Bertta", "Oulu"}}},
        {"semicolons with commas in the text", "Nimi;Osoite\r\nAnna;Katu 1, A 2\r\n", {"Nimi", "Osoite"}, {{"Anna", "Katu 1, A 2"}}},
        {"tabs", "Nimi\tOsoite;x\nAnna\tKatu;1\n", {"Nimi", "Osoite;x"}, {{"Anna", "Katu;1"}}},
        {"quotes with separators, quotes and line breaks",
         "\"Nimi\",\"Osoite\"\n\"Anna \"\"Anu\"\" A\",\"Katu 1\r\n00100 Helsinki\"\n\"\",x\n",
         {"Nimi", "Osoite"},
         {{"Anna \"Anu\" A", "Katu 1\r\n00100 Helsinki"}, {"", "x"}}},
        {"header names trimmed, empty rows passed over, last row without a line end",
         "\n\n Nimi , Kaupunki \n\n\nAnna,Turku\n\nBertta,Oulu", {"Nimi", "Kaupunki"}, {{"Anna", "Turku"}, {"Bertta", "Oulu"}}},
        {"empty fields, short and long rows", "a,b,c\n,,\nx\n1,2,3,4,5\n", {"a", "b", "c"}, {{"", "", ""}, {"x", "", ""}, {"1", "2", "3"}}},
        {"UTF-8 with its mark", "\xEF\xBB\xBFNimi;Kaupunki\nJyrki;H\xC3\xA4meenlinna\n", {"Nimi", "Kaupunki"}, {{"Jyrki", "Hämeenlinna"}}},
        {"UTF-8 without its mark", "Nimi;Kaupunki\nJyrki;H\xC3\xA4meenlinna \xE2\x82\xAC\n", {"Nimi", "Kaupunki"}, {{"Jyrki", "Hämeenlinna €"}}},
        {"Windows-1252", "Nimi;Kaupunki\nJyrki;H\xE4meenlinna \x80\n", {"Nimi", "Kaupunki"}, {{"Jyrki", "Hämeenlinna €"}}},
        {"UTF-16 with its mark", QByteArray("\xFF\xFE" "N\0;\0x\0\n\0a\0;\0\xE4\0", 16), {"N", "x"}, {{"a", "ä"}}},
        {"a header alone", "Nimi,Kaupunki\n", {"Nimi", "Kaupunki"}, {}},
        {"one field", "Nimi\nAnna\n", {"Nimi"}, {{"Anna"}}},
        {"twelve fields",
         "F1;F2;F3;F4;F5;F6;F7;F8;F9;F10;F11;F12\n1;2;3;4;5;6;7;8;9;10;11;12\n",
         {"F1", "F2", "F3", "F4", "F5", "F6", "F7", "F8", "F9", "F10", "F11", "F12"},
         {{"1", "2", "3", "4", "5", "6", "7", "8", "9", "10", "11", "12"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Decoding comes first and works from the bytes: a mark names the encoding, and bytes that
        // are not valid UTF-8, such as a lone \xE4, are read as Windows-1252, where \x80 is the
        // euro sign.
        auto src = parseDelimited(decodeText(c.bytes));
        ASSERT_TRUE(src);
        EXPECT_EQ(src->fields, c.fields);
        EXPECT_EQ(src->recordCount(), static_cast<qsizetype>(c.records.size()));
        EXPECT_EQ(records(*src), c.records);
    }
}

// Made names are checked for repeats too. "name" becomes name_2, so the later NAME_2 becomes
// NAME_2_2; the empty second name becomes "2", so the real "2" at the end becomes 2_2.
TEST(WordDataSource, FieldNamesAreMadeUsable) {
    // Empty names are their position, repeats (letter case aside) get a suffix, « » and line
    // breaks are replaced, so that every name is a token and a merge field of its own.
    EXPECT_EQ(usableFieldNames({" Name ", "", "name", "Ci\u00ABt\u00BBy", "Street\r\nAddress", "NAME_2", "Tab\there", "2"}),
              (QStringList{"Name", "2", "name_2", "Ci<t>y", "Street Address", "NAME_2_2", "Tab here", "2_2"}));
    auto src = parseDelimited("Nimi,,nimi\na,b,c\n");
    ASSERT_TRUE(src);
    EXPECT_EQ(src->fields, (QStringList{"Nimi", "2", "nimi_2"}));
    // Only the names change; the values stay in their columns, also under the name that was empty.
    EXPECT_EQ(src->record(0), (QStringList{"a", "b", "c"}));
}

TEST(WordDataSource, WhatIsNoDataSourceSaysWhy) {
    QTemporaryDir dir;
    ASSERT_EQ(::mkfifo(QFile::encodeName(dir.filePath("fifo")).constData(), 0600), 0);
    struct Case {
        const char* what;
        QString path;
        SourceError error;
    };
    // An empty name alone is replaced by its position, but a header in which no name has any text,
    // such as ",,", gives no source at all.
    const Case cases[] = {
        {"an empty file", write(dir, "empty.txt", ""), SourceError::NoFields},
        {"blank lines", write(dir, "blank.txt", "\n\r\n\n"), SourceError::NoFields},
        {"a header without a name", write(dir, "noname.txt", ",,\nx,y\n"), SourceError::NoFields},
        {"RTF without a table", write(dir, "notable.doc", "{\\rtf1 no table\\par}"), SourceError::NoFields},
        {"binary bytes", write(dir, "junk.doc", QByteArray("\x89PNG\r\n\x1A\n\0\0\0\rIHDR", 16)), SourceError::NotText},
        {"a FIFO, without waiting for a writer", dir.filePath("fifo"), SourceError::NotRegular},
        {"a folder", dir.path(), SourceError::NotRegular},
        {"a missing file", dir.filePath("none.txt"), SourceError::Missing},
        {"more fields than a source takes", write(dir, "wide.txt", QByteArray("f,").repeated(kMaxFields + 1) + "\n"), SourceError::TooBig},
        {"more cells than a source takes", write(dir, "long.txt", "N\n" + QByteArray("a\n").repeated(kMaxSourceCells + 1)), SourceError::TooBig},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Starts as None, so a refusal that does not give its reason fails the comparison below.
        SourceError why = SourceError::None;
        EXPECT_FALSE(readMergeSource(c.path, &why));
        EXPECT_EQ(why, c.error);
        EXPECT_FALSE(sourceErrorText(why).isEmpty());
    }
    SourceError why = SourceError::None;
    EXPECT_FALSE(readDocumentFile(dir.filePath("fifo"), &why));
    EXPECT_EQ(why, SourceError::NotRegular);
    // why still holds NotRegular from the FIFO, so NotText here has to come from this call.
    EXPECT_FALSE(readDocumentFile(dir.filePath("junk.doc"), &why));
    EXPECT_EQ(why, SourceError::NotText);
}

TEST(WordDataSource, DocumentsAndSourcesBeyondTheBoundsAreRefusedBeforeTheyFillTheMemory) {
    QTemporaryDir dir;
    // Sparse: larger than the bound without being written.
    const QString huge = dir.filePath("huge.doc");
    // One byte over the bound. The head looks like RTF, so the size is the reason for the refusal
    // and not the kind of content.
    ASSERT_TRUE(WriteSparseFile(huge, "{\\rtf1 ", kMaxDataFileBytes + 1));
    // About 10 MB in all; the number of cells is what makes it too big, with no row or text around
    // them.
    const QString bareCells = write(dir, "cells.doc", "{\\rtf1 " + QByteArray("\\cell").repeated(2'000'000) + "}");
    // Only 5 MB, yet too much as a document.
    const QString breaks = write(dir, "breaks.doc", QByteArray("\n").repeated(5'000'000));
    // As a source, line breaks alone name no field.
    for (const auto& [file, asSource] : {std::pair{huge, SourceError::TooBig}, std::pair{bareCells, SourceError::TooBig},
                                         std::pair{breaks, SourceError::NoFields}}) {
        SCOPED_TRACE(file.toStdString());
        SourceError why = SourceError::None;
        EXPECT_FALSE(readDocumentFile(file, &why));
        EXPECT_EQ(why, SourceError::TooBig);
        // Set back because the call above left TooBig in it, which would hide a second call that
        // gives no reason.
        why = SourceError::None;
        EXPECT_FALSE(readMergeSource(file, &why));
        EXPECT_EQ(why, asSource);
    }
    // The same bound that takes a long list of real cells.
    QByteArray list = "{\\rtf1\\trowd\\cellx2000\\cellx4000\\intbl Nimi\\cell Kaupunki\\cell\\row\n";
    // With the header that is 20,001 rows of two cells, 40,002 cells in all, which must stay
    // within the bound.
    for (int i = 0; i < 20000; ++i) list += "\\trowd\\cellx2000\\cellx4000\\pard\\intbl Aino Virtanen\\cell Helsinki\\cell\\row\n";
    auto src = readMergeSource(write(dir, "lista.doc", list + "}"));
    ASSERT_TRUE(src);
    EXPECT_EQ(src->recordCount(), 20000);
}

TEST(WordDataSource, LongFieldNamesAreCutWhereTheSourceIsRead) {
    const QString longName = QString(100000, u'K');
    // The emoji takes two UTF-16 units, and the first of them is the last unit that fits. A cut at
    // exactly kMaxFieldNameLength would leave half a character, so the name ends one unit earlier.
    const QString pair = QString(kMaxFieldNameLength - 1, u'a') + QString::fromUtf16(u"\U0001F600") + "b";
    const QStringList names = usableFieldNames({longName, longName + "x", pair, "Nimi"});
    ASSERT_EQ(names.size(), 4);
    EXPECT_EQ(names[0], QString(kMaxFieldNameLength, u'K'));
    // The suffix is added after the cut, so a finished name can be longer than
    // kMaxFieldNameLength, here by two.
    EXPECT_EQ(names[1], QString(kMaxFieldNameLength, u'K') + "_2");  // cut to the same: made unique
    EXPECT_EQ(names[2], QString(kMaxFieldNameLength - 1, u'a'));     // a surrogate pair is not split
    EXPECT_EQ(names[3], "Nimi");
    QTemporaryDir dir;
    auto src = readMergeSource(write(dir, "pitka.txt", (longName + ";Kaupunki\nAnna;Turku\n").toUtf8()));
    ASSERT_TRUE(src);
    EXPECT_EQ(src->fields, (QStringList{QString(kMaxFieldNameLength, u'K'), "Kaupunki"}));
}

TEST(WordDataSource, NamesComeFromTheHeaderAndRecordsOnlyWhenAskedFor) {
    QTemporaryDir dir;
    QByteArray bytes = "Etunimi;Sukunimi;Kaupunki\n";
    for (int i = 0; i < 100000; ++i) bytes += "Aino;Virtanen;Helsinki\n";
    bytes += "Viimeinen;x;y\n";
    auto src = readMergeSource(write(dir, "big.txt", bytes));
    ASSERT_TRUE(src);
    EXPECT_EQ(src->fields, (QStringList{"Etunimi", "Sukunimi", "Kaupunki"}));
    // The count is known while the records are still unread, as the next line checks. That check
    // has to stay before the first value(), which makes the source read them.
    EXPECT_EQ(src->recordCount(), 100001);
    EXPECT_FALSE(src->recordsRead());
    // Records count from 0, so this is the last of 100,001.
    EXPECT_EQ(src->value(100000, 0), "Viimeinen");
    EXPECT_TRUE(src->recordsRead());
    // One past the last record, and below it one past the last of three columns: both give an
    // empty string.
    EXPECT_EQ(src->value(100001, 0), "");
    EXPECT_EQ(src->value(0, 3), "");
}

TEST(WordDataSource, ListDocumentNamesTheFieldsInItsFirstRow) {
    rtf::Document d;
    // Builds a cell of one paragraph with one run; edge is the cell's right edge, so the edges in
    // a row have to grow from left to right.
    auto cell = [](std::u16string t, int edge) {
        rtf::Paragraph p;
        p.runs.push_back(rtf::Run{.text = std::move(t)});
        return rtf::Cell{{p}, edge};
    };
    // An empty paragraph comes before the table, so the list has to be found even when it is not
    // the first block of the document.
    d.blocks.push_back(rtf::Paragraph{});
    d.blocks.push_back(rtf::Table{{rtf::Row{{cell(u" Nimi ", 1000), cell(u"nimi", 2000)}, 0, 0},
                                   rtf::Row{{cell(u"Anna", 1000), cell(u"Turku", 2000)}, 0, 0}}});
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("lista.doc"));
    // The document goes through a file, so the test covers the writer and the reader together.
    ASSERT_TRUE(writeDocumentFile(d, path));
    auto src = readMergeSource(path);
    ASSERT_TRUE(src);
    // The header cells follow the same rules as a text header: " Nimi " is trimmed, and "nimi"
    // then repeats it and gets a suffix.
    EXPECT_EQ(src->fields, (QStringList{"Nimi", "nimi_2"}));
    EXPECT_EQ(records(*src), (std::vector<QStringList>{{"Anna", "Turku"}}));
}

}  // namespace
}  // namespace word
