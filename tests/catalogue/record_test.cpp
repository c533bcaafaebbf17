/*
 * Pins down the fixed 264-byte product record from both sides. A record built in code is encoded
 * and its bytes compared with a table of offsets, then bytes are decoded and the fields, or the
 * bytes of a second encoding, are compared with what went in. The helpers at the top build the
 * expected bytes without calling the encoder, so the two cannot agree by sharing a mistake.
 * Further tests cover the texts around the format: blank padding, trimming, refusal of texts that
 * do not fit, and the number of records in a file of a given length.
 */
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <tuple>
#include <vector>

#include "catalogue/modBinFile.h"
#include "tests/gtest_qt.h"

namespace {

// A refusal becomes a test failure that carries the encoder's reason, and the caller goes on with
// an empty array. A test that looks at single offsets must therefore assert the size first.
QByteArray Encode(const ProductRecord& r) {
    QString why;
    std::optional<QByteArray> bytes = EncodeProductRecord(r, &why);
    EXPECT_TRUE(bytes.has_value()) << why.toStdString();
    return bytes.value_or(QByteArray());
}

// The tuple holds references, so the record must outlive it. Comparing two tuples compares the
// fields by value: a NaN differs from itself and -0.0 equals 0.0, so those cases need checks of
// their own. A field added to the record must be added here too, or the round trip will not notice
// its loss.
auto Fields(const ProductRecord& r) {
    return std::tie(r.sInternalNo, r.sSKU, r.sName, r.sngSheetWidth, r.sngSheetHeight, r.sngLeftMargin,
                    r.sngTopMargin, r.sngLabelWidth, r.sngLabelHeight, r.sngHorzPitch, r.sngVertPitch,
                    r.nLabelsAcross, r.nLabelsDown, r.sngInsetLeft, r.sngInsetRight, r.sngInsetTop,
                    r.sngInsetBottom, r.nLabelShape, r.nProductKind, r.nExtraA, r.sFontName, r.sngFontSize,
                    r.nExtraB, r.nTextAlign, r.bNameList, r.sLayoutCode, r.nRefFlag, r.sRefInternalNo, r.sExtraC,
                    r.sExtraD);
}

// Shifting the bit pattern gives the low byte first whatever the byte order of the machine: 8.5 is
// 0x41080000 and becomes 00 00 08 41.
QByteArray LittleEndian(float v) {
    const auto bits = std::bit_cast<std::uint32_t>(v);
    QByteArray b(4, '\0');
    for (int i = 0; i < 4; ++i) b[i] = static_cast<char>((bits >> (8 * i)) & 0xFF);
    return b;
}

// The value is made unsigned before it is taken apart, so a negative number is handled as its
// plain bit pattern: -2 is 0xFFFE and becomes FE FF.
QByteArray LittleEndian(std::int16_t v) {
    const auto bits = static_cast<std::uint16_t>(v);
    QByteArray b(2, '\0');
    b[0] = static_cast<char>(bits & 0xFF);
    b[1] = static_cast<char>(bits >> 8);
    return b;
}

// Pads but does not cut: a text longer than the width keeps its length. The bytes of the literal
// are taken as they are, so use it for ASCII texts.
QByteArray Blanked(const char* text, int width) { return QByteArray(text).leftJustified(width, ' '); }

// Every field a value of its own, so a field written at another's place shows.
ProductRecord DistinctRecord() {
    ProductRecord r;
    r.sInternalNo = QStringLiteral("100001");
    r.sSKU = QStringLiteral("L1030");
    r.sName = QStringLiteral("Osoitetarra");
    // The measures are sums of powers of two, which a single holds exactly, so the expected bytes
    // need no rounding.
    r.sngSheetWidth = 8.5f;
    r.sngSheetHeight = 11.0f;
    r.sngLeftMargin = 0.1875f;
    r.sngTopMargin = 0.5f;
    r.sngLabelWidth = 2.625f;
    r.sngLabelHeight = 1.25f;
    r.sngHorzPitch = 2.75f;
    r.sngVertPitch = 1.5f;
    r.nLabelsAcross = 3;
    r.nLabelsDown = 10;
    r.sngInsetLeft = 0.125f;
    r.sngInsetRight = 0.0625f;
    r.sngInsetTop = 0.03125f;
    r.sngInsetBottom = 0.375f;
    r.nLabelShape = 1;
    r.nProductKind = 2;
    // The two bytes of this number differ, as do those of nExtraB, so a swap of low and high byte
    // would show.
    r.nExtraA = -2;
    r.sFontName = QStringLiteral("Arial");
    r.sngFontSize = 10.5f;
    r.nExtraB = 0x1234;
    r.nTextAlign = 2;
    r.bNameList = -1;
    r.sLayoutCode = QStringLiteral("2");
    r.nRefFlag = 1;
    r.sRefInternalNo = QStringLiteral("100002");
    r.sExtraC = QStringLiteral("C");
    r.sExtraD = QStringLiteral("D");
    return r;
}

TEST(ProductRecordBytes, EachFieldStandsAtItsOffset) {
    const ProductRecord r = DistinctRecord();
    const QByteArray bytes = Encode(r);
    ASSERT_EQ(bytes.size(), 264);
    struct Case {
        const char* field;
        int offset;
        QByteArray expected;
    };
    // The fields adjoin without gaps: each offset is the one before plus that field's width, from
    // 0 + 12 = 12 up to 239 + 25 = 264. Changing one width moves all the offsets after it.
    const Case cases[] = {
        {"sInternalNo", 0, Blanked("100001", 12)},
        {"sSKU", 12, Blanked("L1030", 10)},
        {"sName", 22, Blanked("Osoitetarra", 50)},
        {"sngSheetWidth", 72, LittleEndian(8.5f)},
        {"sngSheetHeight", 76, LittleEndian(11.0f)},
        {"sngLeftMargin", 80, LittleEndian(0.1875f)},
        {"sngTopMargin", 84, LittleEndian(0.5f)},
        {"sngLabelWidth", 88, LittleEndian(2.625f)},
        {"sngLabelHeight", 92, LittleEndian(1.25f)},
        {"sngHorzPitch", 96, LittleEndian(2.75f)},
        {"sngVertPitch", 100, LittleEndian(1.5f)},
        {"nLabelsAcross", 104, LittleEndian(std::int16_t{3})},
        {"nLabelsDown", 106, LittleEndian(std::int16_t{10})},
        {"sngInsetLeft", 108, LittleEndian(0.125f)},
        {"sngInsetRight", 112, LittleEndian(0.0625f)},
        {"sngInsetTop", 116, LittleEndian(0.03125f)},
        {"sngInsetBottom", 120, LittleEndian(0.375f)},
        {"nLabelShape", 124, LittleEndian(std::int16_t{1})},
        {"nProductKind", 126, LittleEndian(std::int16_t{2})},
        {"nExtraA", 128, QByteArray("\xFE\xFF", 2)},
        {"sFontName", 130, Blanked("Arial", 25)},
        // Not aligned to 4, and little-endian: 10.5 is 0x41280000.
        {"sngFontSize", 155, QByteArray("\x00\x00\x28\x41", 4)},
        {"nExtraB", 159, QByteArray("\x34\x12", 2)},
        {"nTextAlign", 161, LittleEndian(std::int16_t{2})},
        {"bNameList", 163, QByteArray("\xFF\xFF", 2)},
        {"sLayoutCode", 165, Blanked("2", 30)},
        {"nRefFlag", 195, LittleEndian(std::int16_t{1})},
        {"sRefInternalNo", 197, Blanked("100002", 30)},
        {"sExtraC", 227, Blanked("C", 12)},
        {"sExtraD", 239, Blanked("D", 25)},
    };
    // The length of the expected bytes decides how much is compared. Hex keeps blanks and
    // unprintable bytes readable in a failure.
    for (const Case& c : cases)
        EXPECT_EQ(bytes.mid(c.offset, c.expected.size()).toHex(' '), c.expected.toHex(' ')) << c.field;
}

TEST(ProductRecordBytes, DecodeGivesBackWhatWasEncoded) {
    ProductRecord r = DistinctRecord();
    // Decoding gives texts at their full width, so the short ones are padded beforehand; otherwise
    // the comparison of fields would fail on the blanks alone.
    for (QString* text : {&r.sLayoutCode, &r.sRefInternalNo}) *text = text->leftJustified(30, u' ');
    r.sExtraC = r.sExtraC.leftJustified(12, u' ');
    r.sExtraD = r.sExtraD.leftJustified(25, u' ');
    // Full-width texts with blanks at both ends and Windows-1252's own characters.
    r.sInternalNo = QStringLiteral("  ABC-12    ");
    r.sSKU = QStringLiteral("€Š™ 1234  ");
    r.sName = QStringLiteral(" Nimikortti äöå ÄÖÅ “lainaus” – 59,3 x 85,7 mm    ").leftJustified(50, u' ');
    r.sFontName = QStringLiteral("Times New Roman").leftJustified(25, u' ');
    r.sngFontSize = -0.0f;
    // The smallest positive single, which would turn into zero if a conversion on the way dropped
    // denormal values.
    r.sngSheetWidth = std::numeric_limits<float>::denorm_min();
    r.nLabelsDown = std::numeric_limits<std::int16_t>::min();
    r.nLabelsAcross = std::numeric_limits<std::int16_t>::max();
    // Padding does not shorten, so a literal longer than the field would show up here and not as a
    // puzzling refusal by the encoder.
    ASSERT_EQ(r.sName.size(), 50);

    const QByteArray bytes = Encode(r);
    const ProductRecord back = DecodeProductRecord(bytes.constData());
    EXPECT_TRUE(Fields(back) == Fields(r));
    // The comparison of fields takes -0.0 and 0.0 for equal, so the sign is checked apart.
    EXPECT_TRUE(std::signbit(back.sngFontSize));
    EXPECT_EQ(bytes.mid(12, 3), QByteArray("\x80\x8A\x99", 3));
}

TEST(ProductRecordBytes, ShortTextsComeBackBlankPaddedToTheirWidth) {
    ProductRecord r;
    r.sSKU = QStringLiteral("A1");
    r.sName = QStringLiteral(" Tarra");
    // The decoder gets a bare pointer with no length, so a whole record must lie behind it. The
    // temporary array lives until the end of this statement, which is long enough.
    const ProductRecord back = DecodeProductRecord(Encode(r).constData());
    EXPECT_EQ(back.sSKU, QStringLiteral("A1        "));
    EXPECT_EQ(back.sName, QStringLiteral(" Tarra").leftJustified(50, u' '));
    EXPECT_EQ(back.sExtraD, QString(25, u' '));
    EXPECT_EQ(TrimBlanks(back.sName), QStringLiteral("Tarra"));
}

TEST(ProductRecordBytes, EncodeRefusesTextItCannotHold) {
    struct Case {
        const char* what;
        QString ProductRecord::*field;
        QString text;
        const char* reason;
    };
    // The reasons are compared as beginnings only. The omega case spells out the character and its
    // code, while the last case checks no more than which field is at fault.
    const Case cases[] = {
        {"code one longer than 10", &ProductRecord::sSKU, QStringLiteral("A123456789B"), "sSKU is 11 characters long"},
        {"name of 51", &ProductRecord::sName, QString(51, u'x'), "sName is 51 characters long"},
        {"Greek omega", &ProductRecord::sName, QStringLiteral("Ω"), "sName holds \"Ω\" (U+03a9), which Windows-1252 has no byte for"},
        {"character beyond the BMP", &ProductRecord::sFontName, QStringLiteral("A😀"), "sFontName holds"},
    };
    for (const Case& c : cases) {
        ProductRecord r;
        r.*(c.field) = c.text;
        QString why;
        EXPECT_FALSE(EncodeProductRecord(r, &why).has_value()) << c.what;
        EXPECT_TRUE(why.startsWith(QString::fromUtf8(c.reason))) << c.what << ": " << why.toStdString();
    }
    // The euro sign takes three bytes in UTF-8 but one in Windows-1252, so fifty of them fill the
    // field exactly.
    ProductRecord full;
    full.sName = QString(50, u'€');
    EXPECT_TRUE(EncodeProductRecord(full).has_value()) << "a name of exactly 50 characters fits";
}

TEST(ProductRecordBytes, TrimBlanksRemovesBlanksOnly) {
    struct Case {
        QString in, out;
    };
    // Only the ordinary blank counts. Tabs, a zero character and the no-break space stay and also
    // shield blanks behind them: "\tX\t " loses just its last character.
    const Case cases[] = {
        {QStringLiteral("  L1030   "), QStringLiteral("L1030")},
        {QStringLiteral("Osoite tarra"), QStringLiteral("Osoite tarra")},
        {QStringLiteral("     "), QString()},
        {QString(), QString()},
        {QStringLiteral("\tX\t "), QStringLiteral("\tX\t")},
        {QString(QChar(0)) + QStringLiteral(" X"), QString(QChar(0)) + QStringLiteral(" X")},
        {QStringLiteral("\u00A0X\u00A0"), QStringLiteral("\u00A0X\u00A0")},
    };
    for (const Case& c : cases) EXPECT_EQ(TrimBlanks(c.in), c.out) << c.in.toStdString();
}

// The code and name read straight from the bytes are the decoded record's, without the blanks
// around them: every byte value, at either end and inside, and fields of blanks only.
TEST(ProductRecordBytes, TrimmedTextsFromTheBytesAreTheDecodedOnes) {
    std::vector<QByteArray> records;
    for (int b = 0; b < 256; ++b) {
        QByteArray bytes(264, ' ');
        // Offset 12 begins sSKU, and 22 + 49 ends sName. With b = 0x41 the code starts with 0x41
        // and has 0xBE as its fifth byte, while the name ends in 0x41 and has 0xC1 at position 65
        // % 50 = 15.
        bytes[12] = static_cast<char>(b);
        bytes[16] = static_cast<char>(255 - b);
        bytes[22 + 49] = static_cast<char>(b);
        bytes[22 + b % 50] = static_cast<char>(b ^ 0x80);
        records.push_back(bytes);
    }
    records.push_back(QByteArray(264, ' '));
    for (const QByteArray& bytes : records) {
        const ProductRecord r = DecodeProductRecord(bytes.constData());
        for (QString ProductRecord::*field : {&ProductRecord::sSKU, &ProductRecord::sName, &ProductRecord::sExtraD}) {
            EXPECT_EQ(DecodeTrimmedText(bytes.constData(), field), TrimBlanks(r.*field)) << bytes.toHex().toStdString();
            // Room for the widest of the three fields, sName, at one UTF-16 unit per byte. The
            // text is taken by the returned length, not by a terminator.
            char16_t out[50];
            const int n = DecodeTrimmedText(bytes.constData(), field, out);
            EXPECT_EQ(QString(reinterpret_cast<const QChar*>(out), n), TrimBlanks(r.*field));
        }
    }
}

TEST(ProductRecordCount, CountsWholeRecordsOnly) {
    struct Case {
        qint64 length;
        std::int16_t count;
    };
    // The length is divided by 264 and the rest dropped, so 527 bytes still make one record. A
    // negative length counts as none, and the result stops at 32767, the largest value its type
    // holds.
    const Case cases[] = {
        {-1, 0},
        {0, 0},
        {131, 0},
        {132, 0},
        {263, 0},
        {264, 1},
        {396, 1},
        {527, 1},
        {528, 2},
        {792, 3},
        {264LL * 32767, 32767},
        {264LL * 32767 + 263, 32767},
        {264LL * 40000, 32767},
        {std::numeric_limits<qint64>::max(), 32767},
    };
    for (const Case& c : cases) EXPECT_EQ(ProductRecordCount(c.length), c.count) << c.length << " bytes";
}

// Whatever the bytes, the record decodes, and encoding it gives the same bytes back.
TEST(ProductRecordBytes, AnyBytesDecodeAndEncodeBackUnchanged) {
    auto filled = [](unsigned char b) { return QByteArray(264, static_cast<char>(b)); };
    // Writes one bit pattern into all thirteen singles of a record of blanks, the unaligned one at
    // 155 included. Working on bytes keeps the pattern intact, where passing a signalling NaN
    // about as a float might change it.
    auto everyNumber = [](std::uint32_t pattern) {
        QByteArray bytes(264, ' ');
        const int singles[] = {72, 76, 80, 84, 88, 92, 96, 100, 108, 112, 116, 120, 155};
        for (int at : singles)
            for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<char>((pattern >> (8 * i)) & 0xFF);
        return bytes;
    };
    // A fixed seed gives the same bytes on each run, so a failure can be repeated. The generator
    // is captured by reference, so the three calls continue one sequence and give different
    // records.
    std::mt19937 random(20240521);
    auto randomBytes = [&random] {
        QByteArray bytes(264, '\0');
        for (char& c : bytes) c = static_cast<char>(random() & 0xFF);
        return bytes;
    };
    struct Case {
        const char* what;
        QByteArray bytes;
    };
    const Case cases[] = {
        {"all 0xFF", filled(0xFF)},
        {"all zero", filled(0x00)},
        {"all 0x81 (no Windows-1252 character)", filled(0x81)},
        {"all 0x9D", filled(0x9D)},
        {"quiet NaN", everyNumber(0x7FC00000)},
        {"signalling NaN", everyNumber(0x7F800001)},
        {"negative NaN", everyNumber(0xFFC00001)},
        {"infinity", everyNumber(0x7F800000)},
        {"negative infinity", everyNumber(0xFF800000)},
        {"negative measures", everyNumber(std::bit_cast<std::uint32_t>(-1.5f))},
        {"largest single", everyNumber(0x7F7FFFFF)},
        {"denormal", everyNumber(0x00000001)},
        {"random 1", randomBytes()},
        {"random 2", randomBytes()},
        {"random 3", randomBytes()},
    };
    for (const Case& c : cases) {
        const ProductRecord r = DecodeProductRecord(c.bytes.constData());
        // The length holds even for a record of zero bytes: a zero does not end the text.
        EXPECT_EQ(r.sName.size(), 50) << c.what;
        EXPECT_EQ(r.sExtraD.size(), 25) << c.what;
        QString why;
        const std::optional<QByteArray> again = EncodeProductRecord(r, &why);
        ASSERT_TRUE(again.has_value()) << c.what << ": " << why.toStdString();
        // The bytes are compared and not the fields, since a NaN field would be unequal even to an
        // exact copy.
        EXPECT_EQ(again->toHex(), c.bytes.toHex()) << c.what;
    }
}

}  // namespace
