// The machine's fonts as the live desktop offers them to the ribbon's font list.
#include <gtest/gtest.h>

#include <QFont>
#include <QFontDatabase>
#include <QFontInfo>

#include "platform/live_desktop.h"

namespace {

// Each family once, by the name a person knows it ("C059", not "C059 [UKWN]" and "C059 [urw]"),
// and a name that finds that family again, so that the ribbon, the text and the saved
// document name the same face.
TEST(LiveFonts, FamiliesAreNamedAsAPersonKnowsThem) {
    platform::LiveDesktop desktop;
    QStringList families = desktop.fontFamilies();
    ASSERT_FALSE(families.isEmpty());
    const std::vector<platform::FontFamilyInfo> enumerated = desktop.enumerateFonts();
    ASSERT_EQ(enumerated.size(), static_cast<std::size_t>(families.size()));
    for (std::size_t i = 0; i < enumerated.size(); ++i) {
        EXPECT_EQ(enumerated[i].name, families[static_cast<int>(i)]);
        EXPECT_FALSE(enumerated[i].name.contains(QLatin1String(" ["))) << enumerated[i].name.toStdString();
    }
    // A family Qt names with its foundries is there once by its bare name, and Qt finds that
    // family by it (naming what it found with a foundry).
    int tagged = 0;
    for (const QString& qtName : QFontDatabase::families()) {
        if (!qtName.endsWith(QLatin1Char(']'))) continue;
        ++tagged;
        const QString bare = qtName.section(QStringLiteral(" ["), 0, 0);
        SCOPED_TRACE(qtName.toStdString());
        EXPECT_EQ(families.count(bare), 1);
        EXPECT_EQ(QFontInfo(QFont(bare)).family().section(QStringLiteral(" ["), 0, 0), bare);
    }
    if (tagged == 0) GTEST_SKIP() << "no family of several foundries on this machine";
    EXPECT_EQ(families.removeDuplicates(), 0);
    EXPECT_EQ(desktop.printerFontCount(), families.size());
}

}  // namespace
