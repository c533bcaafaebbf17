/*
 * Checks that CompileCatalogue turns tab-separated product text into binary records of 264 bytes,
 * or refuses it with problems that carry a line number and a reason. The tests start from one
 * valid row, change a field or the lines around it, build the text with Source or by hand, and
 * compile it in memory. Accepted text is judged by its bytes, in places read back through
 * DecodeProductRecord. One faulty row is enough to withhold the whole output, so refused text is
 * expected to give empty bytes. Expected line numbers count from 1 and depend on how many lines
 * the text has before its rows.
 */
#include <gtest/gtest.h>

#include <QStringList>
#include <algorithm>
#include <map>

#include "catalogue/modBinFile.h"
#include "tests/gtest_qt.h"
#include "tools/catalogue-compiler/compile.h"

namespace {

using catalogue::CompileCatalogue;
using catalogue::CompileResult;

// GoodRow pairs its values with these names by position, so a name added, removed or moved here
// needs the same change there. The row width tests also count on there being 30 names.
const QStringList kHeader = {
    QStringLiteral("sInternalNo"),    QStringLiteral("sSKU"),          QStringLiteral("sName"),
    QStringLiteral("sngSheetWidth"),  QStringLiteral("sngSheetHeight"), QStringLiteral("sngLeftMargin"),
    QStringLiteral("sngTopMargin"),   QStringLiteral("sngLabelWidth"), QStringLiteral("sngLabelHeight"),
    QStringLiteral("sngHorzPitch"),   QStringLiteral("sngVertPitch"),  QStringLiteral("nLabelsAcross"),
    QStringLiteral("nLabelsDown"),    QStringLiteral("sngInsetLeft"),  QStringLiteral("sngInsetRight"),
    QStringLiteral("sngInsetTop"),    QStringLiteral("sngInsetBottom"), QStringLiteral("nLabelShape"),
    QStringLiteral("nProductKind"),   QStringLiteral("nExtraA"),       QStringLiteral("sFontName"),
    QStringLiteral("sngFontSize"),    QStringLiteral("nExtraB"),       QStringLiteral("nTextAlign"),
    QStringLiteral("bNameList"),      QStringLiteral("sLayoutCode"),   QStringLiteral("nRefFlag"),
    QStringLiteral("sRefInternalNo"), QStringLiteral("sExtraC"),       QStringLiteral("sExtraD"),
};

// A valid product, field by field.
std::map<QString, QString> GoodRow() {
    // The geometry fits its sheet with room to spare: across, 0.1875 + 2 x 2.75 + 2.625 = 8.3125
    // of 8.5 in; down, 0.5 + 9 x 1 + 1 = 10.5 of 11 in. Tests that change one measure rely on the
    // others staying valid. The spellings ".0625", "6.25e-2" and "+9" are deliberate variety for
    // the number parser.
    const QStringList values = {
        QStringLiteral("100001"), QStringLiteral("A1030"), QStringLiteral("Osoitetarra 25,4 x 66,7 mm, 30/arkki"),
        QStringLiteral("8.5"),    QStringLiteral("11"),    QStringLiteral("0.1875"),
        QStringLiteral("0.5"),    QStringLiteral("2.625"), QStringLiteral("1"),
        QStringLiteral("2.75"),   QStringLiteral("1"),     QStringLiteral("3"),
        QStringLiteral("10"),     QStringLiteral("0.125"), QStringLiteral("0.0625"),
        QStringLiteral(".0625"),  QStringLiteral("6.25e-2"), QStringLiteral("0"),
        QStringLiteral("2"),      QStringLiteral("-7"),    QStringLiteral("Arial"),
        QStringLiteral("10"),     QStringLiteral("+9"),    QStringLiteral("0"),
        QStringLiteral("0"),      QStringLiteral(""),      QStringLiteral("0"),
        QStringLiteral(""),       QStringLiteral("c"),     QStringLiteral("d"),
    };
    std::map<QString, QString> row;
    // Keyed by name, the row no longer depends on column order, which lets a test replace a single
    // field or write the columns in another order.
    for (int i = 0; i < kHeader.size(); ++i) row[kHeader[i]] = values[i];
    return row;
}

// Cells follow the header's order, not the map's. The header may only name fields the row has,
// since at() throws for any other.
QString Line(const QStringList& header, const std::map<QString, QString>& row) {
    QStringList cells;
    for (const QString& name : header) cells << row.at(name);
    return cells.join(u'\t');
}

// Comment, blank line, header on line 3, then the rows from line 4.
QByteArray Source(const QList<std::map<QString, QString>>& rows, const QStringList& header = kHeader) {
    QStringList lines = {QStringLiteral("# products"), QString(), header.join(u'\t')};
    for (const auto& row : rows) lines << Line(header, row);
    return (lines.join(u'\n') + u'\n').toUtf8();
}

// One "line: reason" per problem, used as the failure text so that a broken test shows what the
// compiler really said.
std::string Problems(const CompileResult& r) {
    std::string s;
    for (const auto& p : r.problems) s += std::to_string(p.line) + ": " + p.reason.toStdString() + "\n";
    return s;
}

// The one problem of a source whose second row (line 5) is refused for reason.
void ExpectRefusedRow(const CompileResult& result, const char* reason, const std::string& what) {
    // Stops here if the count is wrong, because the next lines index problems[0]. An ASSERT leaves
    // only this helper, so the caller's loop goes on to its next case.
    ASSERT_EQ(result.problems.size(), 1) << what << "\n" << Problems(result);
    EXPECT_EQ(result.problems[0].line, 5) << what;
    // Compared as a prefix, so a case may give just the start of a long reason, such as
    // "nLabelsDown is 5000".
    EXPECT_TRUE(result.problems[0].reason.startsWith(QString::fromUtf8(reason)))
        << what << ": " << result.problems[0].reason.toStdString();
    // The first row is valid, yet neither its bytes nor its count may appear.
    EXPECT_TRUE(result.bytes.isEmpty()) << what;
    EXPECT_EQ(result.records, 0) << what;
}

// The first record covers ordinary values and number spellings, the second the extremes: both ends
// of the 16-bit range, a float near the top of single precision, and characters outside ASCII.
TEST(CatalogueCompiler, WritesOneRecordPerRow) {
    auto second = GoodRow();
    second[QStringLiteral("sSKU")] = QStringLiteral("€1");
    second[QStringLiteral("sName")] = QStringLiteral("Nimikortti “iso”");
    second[QStringLiteral("nLabelsDown")] = QStringLiteral("1");
    second[QStringLiteral("nExtraB")] = QStringLiteral("32767");
    second[QStringLiteral("nExtraA")] = QStringLiteral("-32768");
    // Just under the largest single-precision value, about 3.4028e38, so it must be kept and not
    // refused as too large.
    second[QStringLiteral("sngFontSize")] = QStringLiteral("3.4e38");
    const CompileResult result = CompileCatalogue(Source({GoodRow(), second}));
    ASSERT_TRUE(result.problems.isEmpty()) << Problems(result);
    EXPECT_EQ(result.records, 2);
    ASSERT_EQ(result.bytes.size(), 2 * 264);

    const ProductRecord first = DecodeProductRecord(result.bytes.constData());
    // Text comes back at its full field width, filled with blanks on the right; an empty
    // sLayoutCode is therefore 30 blanks and not an empty string.
    EXPECT_EQ(first.sName, QStringLiteral("Osoitetarra 25,4 x 66,7 mm, 30/arkki").leftJustified(50, u' '));
    EXPECT_EQ(first.sngLeftMargin, 0.1875f);
    // ".0625" and "6.25e-2" are the same number, and 0.0625 is a power of two, so exact comparison
    // is sound.
    EXPECT_EQ(first.sngInsetTop, 0.0625f);
    EXPECT_EQ(first.sngInsetBottom, 0.0625f);
    EXPECT_EQ(first.nExtraA, -7);
    EXPECT_EQ(first.nExtraB, 9);
    EXPECT_EQ(first.sLayoutCode, QString(30, u' '));

    // The second record starts straight after the first, at byte 264, with nothing between them.
    const ProductRecord other = DecodeProductRecord(result.bytes.constData() + 264);
    EXPECT_EQ(other.sSKU, QStringLiteral("€1").leftJustified(10, u' '));
    // The SKU text begins 12 bytes into the record. The euro sign takes the single Windows-1252
    // byte 0x80, not its three UTF-8 bytes. The literal is split because "\x801" would be read as
    // one longer hex escape.
    EXPECT_EQ(result.bytes.mid(264 + 12, 2), QByteArray("\x80" "1"));
    EXPECT_EQ(other.nLabelsDown, 1);
    EXPECT_EQ(other.nExtraA, -32768);
    EXPECT_EQ(other.sngFontSize, 3.4e38f);
}

// Source writes the cells in the reversed order too, so the values still stand under their names.
// Equal bytes show that the compiler goes by the names and writes the record in its own fixed
// order.
TEST(CatalogueCompiler, HeaderOrderDoesNotMatter) {
    QStringList reversed = kHeader;
    std::reverse(reversed.begin(), reversed.end());
    const CompileResult inOrder = CompileCatalogue(Source({GoodRow()}));
    const CompileResult backwards = CompileCatalogue(Source({GoodRow()}, reversed));
    ASSERT_TRUE(backwards.problems.isEmpty()) << Problems(backwards);
    EXPECT_EQ(backwards.bytes, inOrder.bytes);
}

TEST(CatalogueCompiler, SkipsCommentsAndBlankLinesBeforeTheHeaderAndReadsCrLf) {
    // The text opens with a UTF-8 byte order mark, which has to be dropped before "#" can be seen
    // as the first character. A line of blanks alone counts as blank before the header, and a
    // comment may also stand between the header and the rows.
    const QByteArray source = "\xEF\xBB\xBF# catalogue\r\n\r\n   \r\n" + kHeader.join(u'\t').toUtf8() + "\r\n# between\r\n" +
                              Line(kHeader, GoodRow()).toUtf8() + "\r\n";
    const CompileResult result = CompileCatalogue(source);
    ASSERT_TRUE(result.problems.isEmpty()) << Problems(result);
    // The same product from plain "\n" text serves as the reference, so a carriage return left in
    // the last field would show up as a difference.
    EXPECT_EQ(result.bytes, CompileCatalogue(Source({GoodRow()})).bytes);
}

// Blank lines are allowed before the header but are problems after it, even at the end of the
// text. A row of only Tabs counts as blank and is not reported for its width.
TEST(CatalogueCompiler, ReportsBlankRowsAndATableWithoutProducts) {
    const QByteArray header = kHeader.join(u'\t').toUtf8() + "\n";
    const QByteArray good = Line(kHeader, GoodRow()).toUtf8() + "\n";
    struct Case {
        const char* name;
        QByteArray source;
        QList<int> lines;  // of the problems
        const char* reason;
    } const cases[] = {
        {"an empty line between products", header + good + "\n" + good, {3}, "the row is blank"},
        {"a row of Tabs", header + good + "\t\t\t\n" + good, {3}, "the row is blank"},
        {"blanks at the end", header + good + "  \n\n", {3, 4}, "the row is blank"},
        {"the header alone", "# none\n" + header, {2}, "the table holds no products"},
        {"the header and comments", header + "# none yet\n", {1}, "the table holds no products"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const CompileResult result = CompileCatalogue(c.source);
        QList<int> lines;
        for (const auto& p : result.problems) {
            lines << p.line;
            EXPECT_EQ(p.reason.toStdString(), c.reason);
        }
        // Comparing the whole list checks the number of problems and their order as well as the
        // lines.
        EXPECT_EQ(lines, c.lines) << Problems(result);
        EXPECT_TRUE(result.bytes.isEmpty());
    }
    // The file's closing line break is no blank row.
    EXPECT_TRUE(CompileCatalogue(header + good).problems.isEmpty());
}

// Each case changes a valid row just enough to break one rule, or to stand exactly on its limit.
// Rows with nRefFlag 1 may have zero sizes and counts, but negative measures and counts over the
// limit are still refused.
TEST(CatalogueCompiler, RefusesProductsThatMakeNoSense) {
    struct Case {
        // Replaces these fields in a copy of GoodRow; the fields not named keep their valid
        // values.
        std::map<QString, QString> change;
        const char* reason;  // nullptr: accepted
    };
    // A label may touch the sheet's edge: 0.1875 + 2 x 2.75 + 2.625 = 8.3125 is accepted on a
    // sheet 8.3125 in wide and refused on 8.3. Eleven down end at 0.5 + 10 + 1 = 11.5. Some cases
    // change further fields so that another rule doesn't answer first: 1001 labels down get a
    // sheet 1e6 in high, so only the count is at fault. With both counts at 32767, one problem is
    // still expected, for nLabelsAcross.
    const Case cases[] = {
        {{{"sngLabelWidth", "-2.625"}}, "sngLabelWidth is -2.625; a measure cannot be negative"},
        {{{"sngInsetTop", "-0.01"}}, "sngInsetTop is -0.01; a measure cannot be negative"},
        {{{"sngFontSize", "-12"}}, "sngFontSize is -12; a measure cannot be negative"},
        {{{"sngSheetWidth", "1e30"}, {"sngLabelWidth", "1e30"}}, "sngHorzPitch 2.75 is less than sngLabelWidth 1e+30"},
        {{{"sngLabelWidth", "2.8"}}, "sngHorzPitch 2.75 is less than sngLabelWidth 2.8"},
        {{{"sngSheetWidth", "8.3"}}, "3 labels across end at 8.3125 in, beyond the sheet's 8.3 in"},
        {{{"sngSheetWidth", "8.3125"}}, nullptr},
        {{{"nLabelsDown", "11"}}, "11 labels down end at 11.5 in, beyond the sheet's 11 in"},
        {{{"nLabelsAcross", "32767"}, {"nLabelsDown", "32767"}}, "nLabelsAcross is 32767; a sheet takes 1 to 31"},
        {{{"nLabelsAcross", "31"}, {"sngHorzPitch", "0.25"}, {"sngLabelWidth", "0.25"}, {"sngInsetLeft", "0"},
          {"sngInsetRight", "0"}}, nullptr},
        {{{"nLabelsDown", "1001"}, {"sngSheetHeight", "1e6"}}, "nLabelsDown is 1001; a sheet takes 1 to 1000"},
        {{{"nLabelsDown", "0"}}, "nLabelsDown is 0; a sheet takes 1 to 1000"},
        {{{"nLabelsAcross", "-3"}}, "nLabelsAcross is -3"},
        {{{"sngLabelHeight", "0"}, {"sngInsetTop", "0"}, {"sngInsetBottom", "0"}}, "the sheet and its labels need a size down"},
        {{{"sngInsetLeft", "2"}, {"sngInsetRight", "1"}}, "sngInsetLeft and sngInsetRight together exceed sngLabelWidth 2.625"},
        {{{"sName", QStringLiteral("Tarra\x1b[2J")}}, "sName holds the control character U+001b"},
        {{{"sFontName", QString(QChar(0)) + "Arial"}}, "sFontName holds the control character U+0000"},
        {{{"sExtraD", QStringLiteral("x\x7f")}}, "sExtraD holds the control character U+007f"},
        // A product that borrows its layout keeps zero geometry of its own.
        {{{"nRefFlag", "1"}, {"sngSheetWidth", "0"}, {"sngSheetHeight", "0"}, {"sngLabelWidth", "0"},
          {"sngLabelHeight", "0"}, {"nLabelsAcross", "0"}, {"nLabelsDown", "0"}}, nullptr},
        {{{"nRefFlag", "1"}, {"sngLabelWidth", "-1"}}, "sngLabelWidth is -1; a measure cannot be negative"},
        {{{"nRefFlag", "1"}, {"nLabelsDown", "5000"}}, "nLabelsDown is 5000"},
    };
    for (const Case& c : cases) {
        auto row = GoodRow();
        std::string what;
        for (const auto& [field, value] : c.change) {
            row[field] = value;
            what += field.toStdString() + "=" + value.toStdString() + " ";
        }
        const CompileResult result = CompileCatalogue(Source({GoodRow(), row}));
        if (!c.reason) {
            EXPECT_TRUE(result.problems.isEmpty()) << what << "\n" << Problems(result);
            continue;
        }
        ExpectRefusedRow(result, c.reason, what);
    }
}

// Covers values that cannot be stored in their field: text too long or without a Windows-1252
// byte, integers outside 16 bits, and text that is not a plain number.
TEST(CatalogueCompiler, RefusesRowsItCannotEncode) {
    struct Case {
        const char* field;
        QString value;
        const char* reason;  // nullptr: the value is accepted
    };
    // Limits come in pairs: 50 characters fit sName and 51 do not, 10 fit sSKU and 11 do not.
    // Words such as "nan" and "inf" are listed because common number parsers accept them. 1e39
    // fits a double but not a float, while 1e400 fits neither, and both must end in the same
    // reason. Blanks around a number are allowed; a decimal comma is not.
    const Case cases[] = {
        {"sName", QString(50, u'x'), nullptr},
        {"sName", QString(51, u'x'), "sName is 51 characters long; the field holds 50"},
        {"sSKU", QStringLiteral("A123456789"), nullptr},
        {"sSKU", QStringLiteral("A1234567890"), "sSKU is 11 characters long; the field holds 10"},
        {"sName", QStringLiteral("Hinta 5 €"), nullptr},
        {"sName", QStringLiteral("Vastus 5 Ω"), "sName holds \"Ω\" (U+03a9), which Windows-1252 has no byte for"},
        {"sFontName", QStringLiteral("Ärjy"), nullptr},
        {"nLabelsAcross", QStringLiteral("32768"), "nLabelsAcross: 32768 is outside -32768 to 32767"},
        {"nLabelsDown", QStringLiteral("-32769"), "nLabelsDown: -32769 is outside -32768 to 32767"},
        {"nLabelsDown", QStringLiteral("99999999999999999999999"), "nLabelsDown: 99999999999999999999999 is outside"},
        {"nLabelShape", QStringLiteral("1.5"), "nLabelShape: \"1.5\" is not a whole number"},
        {"nLabelShape", QStringLiteral(""), "nLabelShape: \"\" is not a whole number"},
        {"nLabelShape", QStringLiteral("0x10"), "nLabelShape: \"0x10\" is not a whole number"},
        {"nLabelShape", QStringLiteral("١"), "nLabelShape: \"١\" is not a whole number"},
        {"sngLabelWidth", QStringLiteral(" 2.625 "), nullptr},
        {"sngLabelWidth", QStringLiteral("2,625"), "sngLabelWidth: \"2,625\" is not a decimal number"},
        {"sngLabelWidth", QStringLiteral("wide"), "sngLabelWidth: \"wide\" is not a decimal number"},
        {"sngLabelWidth", QStringLiteral(""), "sngLabelWidth: \"\" is not a decimal number"},
        {"sngLabelWidth", QStringLiteral("nan"), "sngLabelWidth: \"nan\" is not a decimal number"},
        {"sngLabelWidth", QStringLiteral("NaN"), "sngLabelWidth: \"NaN\" is not a decimal number"},
        {"sngLabelWidth", QStringLiteral("inf"), "sngLabelWidth: \"inf\" is not a decimal number"},
        {"sngLabelWidth", QStringLiteral("-infinity"), "sngLabelWidth: \"-infinity\" is not a decimal number"},
        {"sngLabelWidth", QStringLiteral("1e39"), "sngLabelWidth: 1e39 is beyond single precision"},
        {"sngLabelWidth", QStringLiteral("1e400"), "sngLabelWidth: 1e400 is beyond single precision"},
        {"sngFontSize", QStringLiteral("72"), nullptr},
    };
    for (const Case& c : cases) {
        auto row = GoodRow();
        row[QLatin1String(c.field)] = c.value;
        // The changed row stands between two good ones, so an accepted value must give three
        // records, and a refused one must not draw problems onto its neighbours.
        const CompileResult result = CompileCatalogue(Source({GoodRow(), row, GoodRow()}));
        const std::string what = std::string(c.field) + " = \"" + c.value.toStdString() + "\"";
        if (!c.reason) {
            EXPECT_TRUE(result.problems.isEmpty()) << what << "\n" << Problems(result);
            EXPECT_EQ(result.bytes.size(), 3 * 264) << what;
            continue;
        }
        ExpectRefusedRow(result, c.reason, what);
    }
}

TEST(CatalogueCompiler, RefusesRowsOfAnotherWidth) {
    const QString good = Line(kHeader, GoodRow());
    struct Case {
        QString line;
        const char* reason;
    };
    // An extra Tab at the end makes a 31st, empty field, and cutting at the last Tab removes the
    // 30th. Neither is padded or trimmed to fit.
    const Case cases[] = {
        {good + u'\t', "the row has 31 fields; the header names 30"},
        {good.left(good.lastIndexOf(u'\t')), "the row has 29 fields; the header names 30"},
        {QStringLiteral("100001"), "the row has 1 fields; the header names 30"},
    };
    for (const Case& c : cases) {
        const QByteArray source = (kHeader.join(u'\t') + u'\n' + good + u'\n' + c.line + u'\n' + good).toUtf8();
        const CompileResult result = CompileCatalogue(source);
        ASSERT_EQ(result.problems.size(), 1) << Problems(result);
        EXPECT_EQ(result.problems[0].line, 3);
        EXPECT_EQ(result.problems[0].reason, QLatin1String(c.reason));
        EXPECT_TRUE(result.bytes.isEmpty());
    }
}

TEST(CatalogueCompiler, ReportsEveryBadRow) {
    auto longName = GoodRow();
    longName[QStringLiteral("sName")] = QString(60, u'n');
    auto badCount = GoodRow();
    badCount[QStringLiteral("nLabelsDown")] = QStringLiteral("many");
    const CompileResult result = CompileCatalogue(Source({longName, GoodRow(), badCount}));
    ASSERT_EQ(result.problems.size(), 2) << Problems(result);
    EXPECT_EQ(result.problems[0].line, 4);
    EXPECT_EQ(result.problems[1].line, 6);
}

TEST(CatalogueCompiler, RefusesAFaultyHeader) {
    // Returns a copy of the header with one name replaced. The old name must be in kHeader, as its
    // index is used unchecked.
    auto renamed = [](const QString& from, const QString& to) {
        QStringList h = kHeader;
        h.replace(h.indexOf(from), to);
        return h;
    };
    struct Case {
        const char* what;
        QStringList header;
        QStringList reasons;
    };
    // Renaming a field causes two problems, first the name that is wrong and then the one now
    // missing. Names are matched with letter case, so "sname" does not stand for "sName".
    const Case cases[] = {
        {"a field named twice", renamed(QStringLiteral("sExtraD"), QStringLiteral("sName")),
         {QStringLiteral("the header names sName twice"), QStringLiteral("the header does not name sExtraD")}},
        {"an unknown field", renamed(QStringLiteral("sSKU"), QStringLiteral("sCode")),
         {QStringLiteral("the header names an unknown field \"sCode\""), QStringLiteral("the header does not name sSKU")}},
        {"a field missing", kHeader.mid(1), {QStringLiteral("the header does not name sInternalNo")}},
        {"letter case differs", renamed(QStringLiteral("sName"), QStringLiteral("sname")),
         {QStringLiteral("the header names an unknown field \"sname\""), QStringLiteral("the header does not name sName")}},
    };
    for (const Case& c : cases) {
        // The row is plain zeros of the header's own width, because Line would throw on a name
        // that GoodRow lacks. Its zero label counts would be refused under a good header, so the
        // exact list of reasons also shows that rows add no problems once the header has failed.
        const QByteArray source = (QStringLiteral("# x\n") + c.header.join(u'\t') + u'\n' +
                                   QStringList(c.header.size(), QStringLiteral("0")).join(u'\t'))
                                      .toUtf8();
        const CompileResult result = CompileCatalogue(source);
        QStringList reasons;
        for (const auto& p : result.problems) {
            EXPECT_EQ(p.line, 2) << c.what;
            reasons << p.reason;
        }
        EXPECT_EQ(reasons, c.reasons) << c.what;
        EXPECT_TRUE(result.bytes.isEmpty()) << c.what;
    }
}

TEST(CatalogueCompiler, RefusesWhatIsNotATable) {
    struct Case {
        const char* what;
        QByteArray source;
        int line;
        const char* reason;
    };
    const QByteArray header = kHeader.join(u'\t').toUtf8();
    const QByteArray good = Line(kHeader, GoodRow()).toUtf8();
    const Case cases[] = {
        {"nothing", QByteArray(), 1, "there is no header row naming the fields"},
        {"comments only", "# a\n\n# b\n", 1, "there is no header row naming the fields"},
        {"a row that is not UTF-8", header + "\n" + good + "\n" + QByteArray(good).replace("Osoitetarra", "Osoite\xE4tarra") + "\n", 3,
         "the line is not valid UTF-8"},
        {"bytes that are not text", QByteArray("\xFF\xFE\x00\x01garbage", 11), 1, "the line is not valid UTF-8"},
    };
    for (const Case& c : cases) {
        const CompileResult result = CompileCatalogue(c.source);
        ASSERT_EQ(result.problems.size(), 1) << c.what << "\n" << Problems(result);
        EXPECT_EQ(result.problems[0].line, c.line) << c.what;
        EXPECT_EQ(result.problems[0].reason, QLatin1String(c.reason)) << c.what;
        EXPECT_TRUE(result.bytes.isEmpty()) << c.what;
    }
}

// The limit is 32767 products, the largest signed 16-bit number. Exactly that many must compile,
// and one more must withhold everything.
TEST(CatalogueCompiler, RefusesMoreProductsThanTheFileNumbers) {
    const QByteArray row = Line(kHeader, GoodRow()).toUtf8();
    QByteArray source = kHeader.join(u'\t').toUtf8() + '\n';
    for (int i = 0; i < 32767; ++i) source += row + '\n';
    const CompileResult full = CompileCatalogue(source);
    EXPECT_TRUE(full.problems.isEmpty()) << Problems(full);
    EXPECT_EQ(full.records, 32767);
    EXPECT_EQ(full.bytes.size(), 32767 * 264);

    source += row + '\n';
    const CompileResult over = CompileCatalogue(source);
    ASSERT_EQ(over.problems.size(), 1) << Problems(over);
    EXPECT_EQ(over.problems[0].line, 32769);
    EXPECT_TRUE(over.bytes.isEmpty());
}

}  // namespace
