// The new list's name rules and the sample record's texts.
#include <gtest/gtest.h>

#include <vector>

#include "datasource/frm08.h"
#include "datasource/frm09.h"
#include "tests/gtest_qt.h"

namespace {

const QString kCrLf = QStringLiteral("\r\n");

TEST(NameFilter, ShortNameVolumeTakesOnlyTheCharactersOfShortNames) {
    for (const QChar c : QStringLiteral(".azAZ09_^$~!#%&-{}()@'`"))
        EXPECT_TRUE(KeyPassesNameFilter(c.unicode(), 12)) << QString(c).toStdString();
    EXPECT_TRUE(KeyPassesNameFilter(8, 12));  // Backspace
    // ı and ſ are no letters of a short name, though their upper case is I and S.
    for (const QChar c : QStringLiteral(" \\:/*?\"<>|+=[],;äÄé€«ıſ\u212A"))
        EXPECT_FALSE(KeyPassesNameFilter(c.unicode(), 12)) << QString(c).toStdString();
    for (const int control : {0, 9, 13, 22, 27, 127}) EXPECT_FALSE(KeyPassesNameFilter(control, 12)) << control;
    // 13 is already a long-name volume.
    EXPECT_TRUE(KeyPassesNameFilter(u' ', 13));
    EXPECT_TRUE(KeyPassesNameFilter(u'a', 0));
    EXPECT_FALSE(KeyPassesNameFilter(u' ', 0));
}

TEST(NameFilter, LongNameVolumeRefusesTenCharacters) {
    for (const QChar c : QStringLiteral("*:;<>?/|\\\""))
        EXPECT_FALSE(KeyPassesNameFilter(c.unicode(), 255)) << QString(c).toStdString();
    // Several of these, such as the blank, the plus sign and the brackets, are refused on a
    // short-name volume.
    for (const QChar c : QStringLiteral(" .aZ9äÄé€«»+=[],'&"))
        EXPECT_TRUE(KeyPassesNameFilter(c.unicode(), 255)) << QString(c).toStdString();
    EXPECT_TRUE(KeyPassesNameFilter(8, 255));
    EXPECT_TRUE(KeyPassesNameFilter(22, 255));  // Ctrl+V still pastes
}

TEST(NewListPath, NameGoesToTheDocumentFolderAndGetsItsExtension) {
    const QString docs = QStringLiteral("/home/aino/docs/");
    // The ending is compared without regard to case and kept as typed; any other ending gets .doc
    // added, so "kesa.doc." becomes "kesa.doc..doc". An absolute path ignores the document folder,
    // and ".." is left in the path unresolved. A bare ".doc" already has its ending and passes
    // through; NameRefused is what turns it down.
    const std::vector<std::pair<QString, QString>> cases = {
        {"Kesa", "/home/aino/docs/Kesa.doc"},
        {"KESA.DOC", "/home/aino/docs/KESA.DOC"},
        {"kesa.Doc", "/home/aino/docs/kesa.Doc"},
        {"kesa.txt", "/home/aino/docs/kesa.txt.doc"},
        {"kesa.doc.", "/home/aino/docs/kesa.doc..doc"},
        {"/srv/listat/Uusi.doc", "/srv/listat/Uusi.doc"},
        {"/srv/listat/Uusi", "/srv/listat/Uusi.doc"},
        // A relative path counts from the document folder, never from the working folder.
        {"listat/Uusi", "/home/aino/docs/listat/Uusi.doc"},
        {"../Uusi.doc", "/home/aino/docs/../Uusi.doc"},
        {".doc", "/home/aino/docs/.doc"},
        {"Kesä lista", "/home/aino/docs/Kesä lista.doc"},
    };
    for (const auto& [text, path] : cases) EXPECT_EQ(NewListPath(text, docs), path) << text.toStdString();
}

TEST(NameRules, LengthIsCountedInTheBytesOfTheName) {
    // The limit itself is still allowed: eight letters and the four bytes of ".doc" make exactly
    // 12.
    EXPECT_FALSE(NameTooLong(QStringLiteral("ABCDEFGH.doc"), 12));
    EXPECT_TRUE(NameTooLong(QStringLiteral("ABCDEFGHI.doc"), 12));
    EXPECT_FALSE(NameTooLong(QStringLiteral("A.B.C.doc"), 12));  // only the length counts
    EXPECT_FALSE(NameTooLong(QStringLiteral("ääää.doc"), 12));   // 4 × 2 + 4 bytes
    // Each ä takes two bytes in UTF-8, so this name has 5 × 2 + 4 = 14 bytes though only nine
    // characters.
    EXPECT_TRUE(NameTooLong(QStringLiteral("äääää.doc"), 12));
    EXPECT_FALSE(NameTooLong(QString(251, u'x') + ".doc", 255));
    EXPECT_TRUE(NameTooLong(QString(126, u'ä') + ".doc", 255));  // 256 bytes, though 130 characters
    EXPECT_FALSE(NameTooLong(QString(252, u'x') + ".doc", 256));  // a limit the volume cannot give
}

TEST(NameRules, NamesNoListMayHave) {
    // This check is looser than the key filter: the semicolon, colon and backslash pass here,
    // although KeyPassesNameFilter refuses them as typed keys.
    for (const char* ok : {"Kesa.doc", "Kesä lista.doc", "a;b:c\\d.doc", "x.doc.doc", "(1) & [2].doc"})
        EXPECT_FALSE(NameRefused(QString::fromUtf8(ok))) << ok;
    // Refused are the empty name, names that begin with a dot, control characters including 0 and
    // 127, and the characters * ? | < > and the double quote.
    const QString refused[] = {
        QString(),
        QStringLiteral(".doc"),
        QStringLiteral(".DOC"),
        QStringLiteral(".kesa.doc"),
        QStringLiteral("..doc"),
        QStringLiteral("a\tb.doc"),
        QStringLiteral("a") + QChar(0) + QStringLiteral("b.doc"),
        QStringLiteral("a\x01.doc"),
        QStringLiteral("a\x7f.doc"),
        QStringLiteral("a\r\nb.doc"),
        QStringLiteral("a*.doc"),
        QStringLiteral("a?.doc"),
        QStringLiteral("a|b.doc"),
        QStringLiteral("<a>.doc"),
        QStringLiteral("\"a\".doc"),
    };
    for (const QString& name : refused) EXPECT_TRUE(NameRefused(name)) << name.toStdString();
}

TEST(SampleRecord, SampleDropsEmptyLinesAndFieldTextKeepsThem) {
    const QString format = QStringLiteral("0 1") + kCrLf + "2" + kCrLf + "3";
    const QStringList names = {"First", "Last", "Street", "City"};
    // Each digit stands for the field at that index, counted from 0. The empty street leaves two
    // line breaks in a row, which the sample joins into one, while the field text below keeps the
    // line of its token.
    EXPECT_EQ(SampleText(format, {"Anna", "Virtanen", "", "Turku"}), "Anna Virtanen" + kCrLf + "Turku");
    EXPECT_EQ(FieldText(format, names), "«First» «Last»" + kCrLf + "«Street»" + kCrLf + "«City»");
}

TEST(SampleRecord, SampleCases) {
    struct Case {
        const char* what;
        QString format;
        QStringList values;
        QString sample;
    };
    // A format has ten digits to name fields with, so the eleventh value, "k", cannot appear. Line
    // breaks are tidied at the start and in runs, but one at the end stays. A missing field gives
    // nothing while the text around it remains, so "0-7-1" keeps both hyphens.
    const std::vector<Case> cases = {
        {"an empty first field does not leave an empty first line", "0" + kCrLf + "1", {"", "Turku"}, "Turku"},
        {"a run of line breaks becomes one", "0" + kCrLf + kCrLf + kCrLf + "1", {"a", "b"}, "a" + kCrLf + "b"},
        {"a line break at the end stays", "0" + kCrLf, {"a"}, "a" + kCrLf},
        {"a digit the source has no field for shows nothing", "0-7-1", {"a", "b"}, "a--b"},
        {"an empty format", "", {"a"}, ""},
        {"literal text around the fields", "Hyvä 0!", {"Aino"}, "Hyvä Aino!"},
        {"ten fields", "0123456789", {"a", "b", "c", "d", "e", "f", "g", "h", "i", "j", "k"}, "abcdefghij"},
        {"a value holding line breaks keeps them", "0", {"a" + kCrLf + "b"}, "a" + kCrLf + "b"},
    };
    for (const Case& c : cases) EXPECT_EQ(SampleText(c.format, c.values), c.sample) << c.what;
}

TEST(SampleRecord, FieldTextOfMissingFieldIsAnEmptyToken) {
    EXPECT_EQ(FieldText(QStringLiteral("0 9"), {"Name"}), "«Name» «»");
    // The field text keeps leading and repeated line breaks, both of which the sample would
    // reduce.
    EXPECT_EQ(FieldText(kCrLf + "0" + kCrLf + kCrLf, {"N"}), kCrLf + "«N»" + kCrLf + kCrLf);
}

TEST(SampleRecord, AmpersandsAreDoubledOnce) {
    // Qt's labels and buttons take a single ampersand as the mark of a shortcut key and show a
    // doubled one as a plain ampersand.
    EXPECT_EQ(DoubleAmpersands(QStringLiteral("Smith & Sons")), "Smith && Sons");
    EXPECT_EQ(DoubleAmpersands(QStringLiteral("&&&")), "&&&&&&");
    // The zero character is dropped and the ampersand after it is still doubled, so the text does
    // not end at the zero.
    EXPECT_EQ(DoubleAmpersands(QStringLiteral("a") + QChar(0) + "&"), "a&&");
    EXPECT_EQ(DoubleAmpersands(QString()), "");
}

}  // namespace
