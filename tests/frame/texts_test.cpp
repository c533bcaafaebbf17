// The string table and the locale base.
#include <gtest/gtest.h>

#include "tests/gtest_qt.h"

#include "frame/globals.h"
#include "frame/texts.h"

namespace {

TEST(StringTable, OffsetsFromTheBase) {
    ResetGlobals();
    // The id is the base plus the offset, so offset 618 means id 10618, the one found missing
    // below.
    gnLocaleBase = 10000;
    EXPECT_EQ(LoadResString(1), "&Ohje");
    EXPECT_EQ(LoadResString(600), "Ohjattu Orlix-toiminto");
    EXPECT_EQ(LoadResString(616), "Hakemistoa ei ole ");  // its trailing blank kept
    // This text ends with a quote mark and the next begins with one, so a path put between them
    // stands in quotes.
    EXPECT_EQ(LoadResString(611).back(), QLatin1Char('\''));
    EXPECT_EQ(LoadResString(612).front(), QLatin1Char('\''));
    EXPECT_FALSE(StringTableText(10618).has_value());
    // Every page caption is the title the window-order check looks for.
    for (int offset : {10, 50, 100, 150, 200, 250, 300, 350, 400, 450, 550})
        EXPECT_EQ(LoadResString(offset), LoadResString(600)) << offset;
}

// These ids are used as they are: 10 stays 10 and never becomes 10010.
TEST(StringTable, AbsoluteTextsWhateverTheBase) {
    for (std::int16_t base : {std::int16_t(1000), std::int16_t(10000), std::int16_t(20000)}) {
        gnLocaleBase = base;
        EXPECT_EQ(LoadAbsString(10), "Internal #");
        EXPECT_EQ(LoadAbsString(15), " in binFileErrMsg ");
        EXPECT_EQ(LoadAbsString(16), " in WordAttachWizDOTFile ");
    }
}

TEST(StringTable, MissingIdsFallBackToTheShippedOffset) {
    // Base 1000 holds nothing; a base near the 16-bit top wraps and finds nothing either.
    for (std::int16_t base : {std::int16_t(1000), std::int16_t(32500)}) {
        // Offset 3 gives id 1003 or 32503, neither in the table, so the text of 10003 is used.
        // Offset 617 on base 32500 is 33117, beyond 16 bits.
        gnLocaleBase = base;
        EXPECT_EQ(LoadResString(3), "&Seuraava >");
        EXPECT_EQ(LoadResString(617).left(10), "Kun suljet");
    }
    gnLocaleBase = 10000;
    // The fallback has no such text either, and the result is an empty string, not an error.
    EXPECT_EQ(LoadResString(618), "");
}

TEST(LocaleBase, SettingRule) {
    // Halves round to the even number. Texts without a number count as 0 and, like -20000 and
    // numbers beyond 16 bits, give 1000.
    const std::pair<const char*, int> cases[] = {
        {"10000", 10000}, {"10000.5", 10000}, {"10001.5", 10002}, {"1000", 1000}, {"1000.4", 1000},
        {"1000.6", 1001}, {"", 1000},         {"abc", 1000},      {"  1 0000 ", 10000}, {"1e4", 10000},
        {"-20000", 1000}, {"32767", 32767},   {"32767.5", 1000},  {"99999", 1000},  {"10000abc", 10000},
    };
    for (auto [text, base] : cases) EXPECT_EQ(LocaleBaseFromSetting(QString::fromUtf8(text)), base) << text;
}

}  // namespace
