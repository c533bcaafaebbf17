/*
 * Checks the text helpers: counting, taking lists apart, replacing, filtering, finding words and
 * reading numbers. Most tests run one function over a table of inputs and expected results, and
 * print the input when a row fails. Where a function also changes an argument, the test checks
 * that argument after the call as well as the returned value. Val and CIntRound are first tested
 * apart and then chained, Val turning a setting's text into a double and CIntRound turning that
 * into a 16-bit number.
 */
#include "frame/modString.h"

#include <gtest/gtest.h>

#include <QStringList>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace {

const QString kCrLf = QStringLiteral("\r\n");
// A NUL is an ordinary character in a QString and does not end it, so the texts below can use it
// as a separator.
const QChar kNul(u'\0');

std::string show(const QString& s) { return s.toStdString(); }

TEST(CountOccurrences, CountsWithoutOverlap) {
    struct Case {
        QString text, find;
        int expected;
    };
    // After a match the search goes on behind it. In "aaaa" the matches for "aa" start at 0 and 2,
    // giving 2; counting overlaps would give 3. In "aaa" the last "a" is left over, giving 1.
    const std::vector<Case> cases = {
        {QStringLiteral("«Name» «Street» «City»"), QStringLiteral("«"), 3},
        {QStringLiteral("«Name» «Street» «City»"), QStringLiteral("»"), 3},
        {QString(), QStringLiteral("«"), 0},
        {QStringLiteral("aaaa"), QStringLiteral("aa"), 2},
        {QStringLiteral("aaa"), QStringLiteral("aa"), 1},
        {QStringLiteral("abc"), QStringLiteral("abcd"), 0},
        {QStringLiteral("ABC"), QStringLiteral("b"), 0},  // letter case counts
        {QStringLiteral("abc"), QString(), 0},            // an empty find matches nothing
    };
    for (const Case& c : cases)
        EXPECT_EQ(CountOccurrences(c.text, c.find), c.expected) << show(c.text) << " / " << show(c.find);
}

TEST(CountOccurrences, StaysAtTheLargest16BitCount) {
    // The count stops at the 16-bit limit. Without that, 40000 would wrap to 40000 - 65536 =
    // -25536.
    EXPECT_EQ(CountOccurrences(QString(40000, u'x'), QStringLiteral("x")), 32767);
}

// The separator ends an item and is removed with it, and the caller's text is shortened in place.
// The tab after "B" therefore leaves an empty list, not one more empty item.
TEST(PopItem, TakesAListApartItemByItem) {
    QString list = QStringLiteral("A\tB\t");
    EXPECT_EQ(PopItem(list, QStringLiteral("\t")), QStringLiteral("A"));
    EXPECT_EQ(list, QStringLiteral("B\t"));
    EXPECT_EQ(PopItem(list, QStringLiteral("\t")), QStringLiteral("B"));
    EXPECT_TRUE(list.isEmpty());
    // An empty list gives an empty item again and again, without failing.
    EXPECT_EQ(PopItem(list, QStringLiteral("\t")), QString());
    EXPECT_TRUE(list.isEmpty());
}

TEST(PopItem, WithoutTheSeparatorTakesTheWholeText) {
    QString text = QStringLiteral("no tab here");
    EXPECT_EQ(PopItem(text, QStringLiteral("\t")), QStringLiteral("no tab here"));
    EXPECT_TRUE(text.isEmpty());
    EXPECT_EQ(PopItem(text, QStringLiteral("\t")), QString());
}

TEST(PopItem, KeepsEmptyItemsAndLongSeparators) {
    // The list starts with its separator, so the first item is empty while the list is not. A loop
    // that takes items must therefore test the list for its end, not the item.
    QString rtfList = QString(kNul) + QStringLiteral("{\\rtf1 b}") + kNul;
    EXPECT_EQ(PopItem(rtfList, QString(kNul)), QString());
    EXPECT_EQ(PopItem(rtfList, QString(kNul)), QStringLiteral("{\\rtf1 b}"));
    EXPECT_TRUE(rtfList.isEmpty());

    // The whole separator goes: three characters of "one" and two of "<>" are cut off.
    QString text = QStringLiteral("one<>two<>");
    EXPECT_EQ(PopItem(text, QStringLiteral("<>")), QStringLiteral("one"));
    EXPECT_EQ(text, QStringLiteral("two<>"));
}

// A plain search finds an empty separator at position 0, which would give an empty item and leave
// the text as it was. A loop running until the text is empty would then never end.
TEST(PopItem, AnEmptySeparatorStillEmptiesTheText) {
    QString text = QStringLiteral("abc");
    EXPECT_EQ(PopItem(text, QString()), QStringLiteral("abc"));
    EXPECT_TRUE(text.isEmpty());
}

TEST(ReplaceAll, ReplacesUntilNoOccurrenceIsLeft) {
    struct Case {
        const char* name;
        QString text, find, replacement, expected;
    };
    const QString crlf2 = kCrLf + kCrLf;
    // The result is searched again after each replacement. "aaabbb" without "ab" is "aabb", then
    // "ab", then empty. In "xaab" the new "ab" starts one character ahead of the replacement, so
    // the search has to step back to see it. A replacement that holds the find text, such as "&&"
    // for "&", would never finish, so that text comes back unchanged.
    const std::vector<Case> cases = {
        {"three line breaks collapse", QStringLiteral("a") + kCrLf + kCrLf + kCrLf + QStringLiteral("b"), crlf2,
         kCrLf, QStringLiteral("a") + kCrLf + QStringLiteral("b")},
        {"four line breaks collapse", kCrLf + kCrLf + kCrLf + kCrLf, crlf2, kCrLf, kCrLf},
        {"separate runs each collapse", kCrLf + kCrLf + QStringLiteral("x") + kCrLf + kCrLf, crlf2, kCrLf,
         kCrLf + QStringLiteral("x") + kCrLf},
        {"CR to NUL", QStringLiteral("a\rb\r"), QStringLiteral("\r"), QString(kNul),
         QStringLiteral("a") + kNul + QStringLiteral("b") + kNul},
        {"NUL to CR LF", QStringLiteral("a") + kNul + QStringLiteral("b"), QString(kNul), kCrLf,
         QStringLiteral("a") + kCrLf + QStringLiteral("b")},
        {"NUL to && (replacement longer)", QStringLiteral("A") + kNul + QStringLiteral("B") + kNul, QString(kNul),
         QStringLiteral("&&"), QStringLiteral("A&&B&&")},
        {"a replacement joining into a new occurrence", QStringLiteral("aaabbb"), QStringLiteral("ab"),
         QString(), QString()},
        {"a new occurrence ahead of the replacement", QStringLiteral("xaab"), QStringLiteral("ab"),
         QStringLiteral("b"), QStringLiteral("xb")},
        {"nothing to replace", QStringLiteral("abc"), QStringLiteral("x"), QStringLiteral("y"),
         QStringLiteral("abc")},
        {"empty text", QString(), QStringLiteral("x"), QStringLiteral("y"), QString()},
        {"an empty find leaves the text", QStringLiteral("abc"), QString(), QStringLiteral("y"),
         QStringLiteral("abc")},
        {"a replacement holding find leaves the text", QStringLiteral("a&b"), QStringLiteral("&"),
         QStringLiteral("&&"), QStringLiteral("a&b")},
    };
    for (const Case& c : cases) EXPECT_EQ(ReplaceAll(c.text, c.find, c.replacement), c.expected) << c.name;
}

// Replacing one pair at a time shortens the run by one break, so 50000 breaks take 49999
// replacements. Searching or moving the whole text for each of them would make the time grow with
// the square of the length.
TEST(ReplaceAll, CollapsesALongRunOfLineBreaks) {
    QString text = QStringLiteral("a");
    for (int i = 0; i < 50000; ++i) text += kCrLf;
    text += QStringLiteral("b");
    EXPECT_EQ(ReplaceAll(text, kCrLf + kCrLf, kCrLf), QStringLiteral("a") + kCrLf + QStringLiteral("b"));
}

TEST(CompactByteString, KeepsOddPositionsThatAreNotControlCharacters) {
    struct Case {
        QString src, expected;
    };
    // Positions count from 1, so characters 1, 3, 5 and so on are kept, whatever the ones between
    // them are. An odd length is allowed: "AxB" gives "AB".
    const std::vector<Case> cases = {
        {QStringLiteral("A") + kNul + QStringLiteral("B") + kNul + QStringLiteral("C") + kNul, QStringLiteral("ABC")},
        {QStringLiteral("AxB"), QStringLiteral("AB")},
        {QStringLiteral("\x01xAy\x1fz "), QStringLiteral("A ")},  // codes 1 and 31 go, a blank (32) stays
        {QString(), QString()},
    };
    for (const Case& c : cases) {
        // Starts with old text to show that the result replaces it and is not appended, even when
        // the source is empty.
        QString dst = QStringLiteral("old");
        EXPECT_TRUE(CompactByteString(c.src, dst));
        EXPECT_EQ(dst, c.expected) << show(c.src);
    }
}

TEST(KeepDigits, KeepsOnlyTheDigitsZeroToNine) {
    EXPECT_EQ(KeepDigits(QStringLiteral("Tel. +358 (9) 123-45")), QStringLiteral("358912345"));
    EXPECT_EQ(KeepDigits(QStringLiteral("abc")), QString());
    EXPECT_EQ(KeepDigits(QString::fromUtf16(u"1\u0661\uFF122")), QStringLiteral("12"));  // other scripts' digits go
}

TEST(GetNextWord, FindsTheWordAtOrAfterStart) {
    struct Case {
        int start;
        QString text;
        QString word;
        int startAfter;
    };
    // start counts from 1 and is moved to the first character of the word found. Values below 1
    // count as 1, and a start inside a word gives its rest: 3 in "hello" gives "llo". With blanks
    // alone ahead, start ends one past the text, 9 for the 8 characters of "hello   ", while a
    // start already beyond the end stays put. Punctuation does not divide words.
    const std::vector<Case> cases = {
        {1, QStringLiteral("hello world"), QStringLiteral("hello"), 1},
        {0, QStringLiteral("  hello world"), QStringLiteral("hello"), 3},
        {-5, QStringLiteral("hello"), QStringLiteral("hello"), 1},
        {3, QStringLiteral("hello"), QStringLiteral("llo"), 3},
        {6, QStringLiteral("hello world"), QStringLiteral("world"), 7},
        {1, QStringLiteral("\t\r\n x\ty"), QStringLiteral("x"), 5},
        {1, QStringLiteral("a,b;c d"), QStringLiteral("a,b;c"), 1},
        {6, QStringLiteral("hello   "), QString(), 9},
        {20, QStringLiteral("hello"), QString(), 20},
        {1, QString(), QString(), 1},
    };
    for (const Case& c : cases) {
        // Passed by reference and changed by the call, so it needs a 16-bit variable of its own.
        std::int16_t start = static_cast<std::int16_t>(c.start);
        EXPECT_EQ(GetNextWord(start, c.text), c.word) << c.start << " in " << show(c.text);
        EXPECT_EQ(start, c.startAfter) << c.start << " in " << show(c.text);
    }
}

TEST(GetNextWord, StepsThroughEveryWord) {
    const QString text = QStringLiteral(" one  two\tthree\r\n");
    QStringList words;
    std::int16_t start = 1;
    for (QString w = GetNextWord(start, text); !w.isEmpty(); w = GetNextWord(start, text)) {
        words << w;
        // GetNextWord leaves start on the word it returns, so the caller has to step over it or
        // would get the same word forever. Here "one" is found at 2, start becomes 5, and the next
        // call skips two blanks to find "two" at 7.
        start = static_cast<std::int16_t>(start + w.size());
    }
    EXPECT_EQ(words, QStringList({"one", "two", "three"}));
}

TEST(Val, ReadsTheNumberATextBeginsWith) {
    struct Case {
        QString text;
        double expected;
    };
    // An exponent without digits is dropped and the number before it kept, so "1e+" is 1. "D"
    // marks an exponent just as "E" does. The decimal sign is the point whatever the locale, so
    // "1,5" stops at the comma and gives 1.
    const std::vector<Case> cases = {
        {QStringLiteral("10000"), 10000},
        {QStringLiteral("10000.5"), 10000.5},
        {QStringLiteral("1000.4"), 1000.4},
        {QStringLiteral("+5"), 5},
        {QStringLiteral("-3.5"), -3.5},
        {QStringLiteral(".5"), 0.5},
        {QStringLiteral("5."), 5},
        {QStringLiteral("0.0012"), 0.0012},
        {QStringLiteral("007"), 7},
        // Blanks, Tabs and line feeds are ignored anywhere, also inside the number.
        {QStringLiteral(" 1 2 "), 12},
        {QStringLiteral("1 0 0 0 0"), 10000},
        {QStringLiteral("\t\n- 1 . 5"), -1.5},
        {QStringLiteral("1 e 4"), 10000},
        // Exponents.
        {QStringLiteral("1e4"), 10000},
        {QStringLiteral("1E+4"), 10000},
        {QStringLiteral("25e-1"), 2.5},
        {QStringLiteral("2D3"), 2000},
        {QStringLiteral("2d-3"), 0.002},
        {QStringLiteral("5.e2"), 500},
        {QStringLiteral("1e"), 1},
        {QStringLiteral("1e+"), 1},
        {QStringLiteral("1ex"), 1},
        // Reading stops at the first other character.
        {QStringLiteral("12abc"), 12},
        {QStringLiteral("1.2.3"), 1.2},
        {QStringLiteral("1,5"), 1},
        {QStringLiteral("1\r2"), 1},
        {QStringLiteral("10000 cm"), 10000},
        // No number at the beginning.
        {QString(), 0},
        {QStringLiteral("abc"), 0},
        {QStringLiteral("Finnish 10000"), 0},
        {QStringLiteral("."), 0},
        {QStringLiteral("-"), 0},
        {QStringLiteral("+"), 0},
        {QStringLiteral("--5"), 0},
        {QStringLiteral("e4"), 0},
        {QStringLiteral(".e4"), 0},
        {QStringLiteral("\r12"), 0},  // CR is not one of the ignored characters
        {QString::fromUtf16(u"\uFF11\uFF12"), 0},  // full-width digits are not digits here
        {QString::fromUtf16(u"\u00A012"), 0},      // nor is a no-break space a blank
    };
    // Compared exactly, with no tolerance: 0.0012 must come out as the very double the compiler
    // makes of that literal.
    for (const Case& c : cases) EXPECT_EQ(Val(c.text), c.expected) << '"' << show(c.text) << '"';
}

// The range is judged on the number as a whole, not on its length. A 1 behind the point and 400
// zeros is 1e-401, and with the exponent 401 that makes 1.
TEST(Val, GivesInfinityOrZeroBeyondTheRangeOfADouble) {
    const double inf = std::numeric_limits<double>::infinity();
    EXPECT_EQ(Val(QStringLiteral("1e400")), inf);
    EXPECT_EQ(Val(QStringLiteral("-1e400")), -inf);
    EXPECT_EQ(Val(QStringLiteral("1") + QString(400, u'0')), inf);
    // The exponent has more digits than a 64-bit integer can hold, so it must be limited while it
    // is read and must not wrap round to a small or negative one.
    EXPECT_EQ(Val(QStringLiteral("9e99999999999999999999999")), inf);
    EXPECT_EQ(Val(QStringLiteral("1e-400")), 0.0);
    EXPECT_EQ(Val(QStringLiteral("1e-99999999999999999999999")), 0.0);
    // Zero stays zero whatever the exponent, and must not be taken for a number too large.
    EXPECT_EQ(Val(QStringLiteral("0e99999999")), 0.0);
    EXPECT_EQ(Val(QStringLiteral("1.7976931348623157e308")), std::numeric_limits<double>::max());
    EXPECT_EQ(Val(QStringLiteral("4.9406564584124654e-324")), std::numeric_limits<double>::denorm_min());
    // Leading zeros and the exponent balance out before the range is judged.
    EXPECT_EQ(Val(QStringLiteral("0.") + QString(400, u'0') + QStringLiteral("1e401")), 1.0);
    EXPECT_EQ(Val(QString(400, u'0') + QStringLiteral("1")), 1.0);
}

// The sign bit is tested because -0.0 == 0.0 is true, so an equality check could not tell the two
// apart. "-1e-400" is too small for a double and would otherwise keep its sign as -0.0.
TEST(Val, NeverGivesNegativeZero) {
    for (const char* text : {"-0", "-0.0", "-", "-1e-400", "-abc"})
        EXPECT_FALSE(std::signbit(Val(QString::fromLatin1(text)))) << text;
}

TEST(CIntRound, RoundsHalfToEvenWithin16Bits) {
    struct Case {
        double value;
        int expected;
    };
    // 0.49999999999999994 is the largest double below 0.5; adding 0.5 and cutting off the fraction
    // would give 1. The range applies to the rounded number: -32768.5 goes to the even -32768 and
    // fits.
    const std::vector<Case> cases = {
        {2.5, 2},       {3.5, 4},         {-2.5, -2},     {-3.5, -4},      {0.5, 0},
        {1.5, 2},       {-0.5, 0},        {2.4, 2},       {2.6, 3},        {-2.6, -3},
        {0.49999999999999994, 0},         {32767.4, 32767}, {32766.5, 32766},
        {-32768.5, -32768},               {-32768.0, -32768}, {10000.5, 10000}, {10001.5, 10002},
    };
    for (const Case& c : cases) {
        // Starts as the opposite of what is expected, so a call that never sets the flag fails the
        // test.
        bool ok = false;
        EXPECT_EQ(CIntRound(c.value, &ok), c.expected) << c.value;
        EXPECT_TRUE(ok) << c.value;
    }
}

// 32767.5 rounds to the even 32768 and -32768.6 to -32769, both just outside. A failure also
// returns 0, so the flag is what tells it from a real 0.
TEST(CIntRound, FailsOutside16BitsAndOnNonNumbers) {
    const double inf = std::numeric_limits<double>::infinity();
    for (double value : {32767.5, 32768.0, -32768.6, -32769.0, 1e300, inf, -inf,
                         std::numeric_limits<double>::quiet_NaN()}) {
        bool ok = true;
        EXPECT_EQ(CIntRound(value, &ok), 0) << value;
        EXPECT_FALSE(ok) << value;
    }
    // The flag may be left out, and the caller then can't tell this 0 from a number.
    EXPECT_EQ(CIntRound(1e300), 0);  // no flag asked for
}

// A number from a setting's text as the locale base reads it.
TEST(NumberFromText, ReadsSettingsAsTheLocaleBaseDoes) {
    struct Case {
        QString text;
        bool fits;
        int expected;
    };
    // A text without a number, such as "Suomi", still succeeds with 0. The flag is false just for
    // numbers too large for 16 bits, so a caller who wants a default for such texts has to judge
    // the 0 itself.
    const std::vector<Case> cases = {
        {QStringLiteral("10000"), true, 10000},   {QStringLiteral("10000.5"), true, 10000},
        {QStringLiteral("10001.5"), true, 10002}, {QStringLiteral("1000.4"), true, 1000},
        {QStringLiteral("1000"), true, 1000},     {QStringLiteral("Suomi"), true, 0},
        {QString(), true, 0},                     {QStringLiteral(" 1 2 "), true, 12},
        {QStringLiteral("1e4"), true, 10000},     {QStringLiteral("+5"), true, 5},
        {QStringLiteral("-3.5"), true, -4},       {QStringLiteral("2.5"), true, 2},
        {QStringLiteral("32767.5"), false, 0},    {QStringLiteral("1e400"), false, 0},
    };
    for (const Case& c : cases) {
        // The starting value is the wrong answer for each row, so the flag has to be written in
        // both directions.
        bool ok = !c.fits;
        EXPECT_EQ(CIntRound(Val(c.text), &ok), c.expected) << show(c.text);
        EXPECT_EQ(ok, c.fits) << show(c.text);
    }
}

}  // namespace
