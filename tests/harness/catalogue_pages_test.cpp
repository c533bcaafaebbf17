// The product page and the creation-method page on small catalogues of the tests' own.
#include <QFile>
#include <QRegularExpression>
#include <gtest/gtest.h>

#include "catalogue/frm02.h"
#include "catalogue/frm03.h"
#include "catalogue/modBinFile.h"
#include "frame/globals.h"
#include "harness/harness.h"
#include "tests/gtest_qt.h"
#include "tests/harness/catalogue_fixture.h"

namespace {

// The file order is neither the code order nor the name order, so a test can tell them apart. By
// name they run Arkki, Kansiotarra, nimikortti, Osoitetarra, Palautusosoite; the small n of
// "nimikortti" keeps its place only when letter case is ignored.
std::vector<ProductRecord> Five() {
    return {Product("B200", "Osoitetarra", 2.625f, 1, 3, 10), Product("A100", "nimikortti", 3.375f, 2.333f, 2, 4, "1", 1),
            Product("5100", "Palautusosoite", 1.75f, 0.5f, 4, 20), Product("5120", "Kansiotarra", 3.4375f, 0.667f, 2, 15),
            Product("5200", "Arkki", 8.5f, 11, 1, 1)};
}

// The order matters: the install lays down the program folder, the catalogue in it is then
// replaced, and only after that does the wizard start and read it. The setup lines run straight
// after the install, so registry values and settings are in place before the start. The harness
// comes back standing on the product page.
std::unique_ptr<harness::Harness> Started(const std::vector<ProductRecord>& records, const QString& setup = {}) {
    auto h = std::make_unique<harness::Harness>();
    EXPECT_EQ(h->run("install\n" + setup), 0);
    WriteCatalogue(*h, records);
    EXPECT_EQ(h->run("start\nclick frm01.cmdNext\n"), 0) << h->logText().toStdString();
    return h;
}

// Being a macro in a void helper, a failure here is reported with this line's number; the log
// printed with it shows which script was running.
void Expect(harness::Harness& h, const QString& script) { EXPECT_EQ(h.run(script), 0) << h.logText().toStdString(); }

TEST(ProductPage, ListsTheCatalogueInFileOrderWithRecordNumbers) {
    // Rows count from 0 and record numbers from 1, so row 4 carries the item data 5 and the first
    // row selects product 1. List2 holds the names sorted: "Arkki" is first there although it is
    // the last record.
    auto h = Started(Five());
    Expect(*h, "expect page \"frm02\"\nexpect frm02.List1.ListCount \"5\"\n"
               "expect frm02.List1.List(0) \"B200\\tOsoitetarra\"\nexpect frm02.List1.ItemData(0) \"1\"\n"
               "expect frm02.List1.List(4) \"5200\\tArkki\"\nexpect frm02.List1.ItemData(4) \"5\"\n"
               "expect frm02.List1.ListIndex \"0\"\nexpect gWizard.nProductNo \"1\"\n"
               "expect frm02.List2.List(0) \"Arkki\"\nexpect frm02.List2.List(2) \"nimikortti\"\n"
               "expect frm02.Caption \"Ohjattu Orlix-toiminto\"\n"
               "expect frm02.lbl(0).Caption \"Mitä Orlix-tuotetta haluat käyttää?\"\n"
               "expect frm02.cmdOther.Caption \"&Muut Orlix-tuotteet...\"\n"
               "expect gProduct.sSKU \"B200      \"\n");
    // The index holds each product's code and name without their blanks.
    ASSERT_EQ(gaProductIndex.size(), 6u);
    // The index is addressed by record number, not by row: five products make six entries, and
    // entry 2 is the second record, A100.
    EXPECT_EQ(gaProductIndex[2].sSKU(), u"A100");
    EXPECT_EQ(gaProductIndex[2].sName, QStringLiteral("nimikortti"));
}

TEST(ProductPage, BothOrdersKeepTheSelectedProduct) {
    // The selection must follow the record and not the row. Record 2 (A100) is row 1 in file order
    // and row 2 in name order, so the list index has to change on each switch while
    // gWizard.nProductNo stays 2. Both the option button and the column header can switch the
    // order, and the header must set the option button too.
    auto h = Started(Five());
    Expect(*h, "select frm02.List1 1\nexpect gWizard.nProductNo \"2\"\n"
               "click frm02.optOrder(1)\nexpect gWizard.nListOrder \"1\"\n"
               "expect frm02.List1.List(0) \"5200\\tArkki\"\nexpect frm02.List1.List(2) \"A100\\tnimikortti\"\n"
               "expect frm02.List1.ListIndex \"2\"\nexpect gWizard.nProductNo \"2\"\n"
               "click frm02.cmd(0)\nexpect gWizard.nListOrder \"0\"\nexpect frm02.List1.ListIndex \"1\"\n"
               "expect frm02.optOrder(0).Value \"True\"\n"
               // The header of the order in force only puts the focus on the list.
               "click frm02.cmd(0)\nexpect frm02.ActiveControl \"List1\"\n");
}

TEST(ProductPage, TypeAheadSearchesCodes) {
    auto h = Started(Five());
    // The search takes the first code in list order that begins with the typed text: "5" finds
    // 5100 on row 2 and "512" finds 5120 on row 3. No code begins with "5129", so the 9 is refused
    // and neither text nor selection changes. Back shortens the text to "51" and searches again,
    // which returns to row 2. Down closes the box and moves one row on from there.
    Expect(*h, "type frm02.List1 \"5\"\nexpect frm02.Text1.Visible \"True\"\nexpect frm02.Text1.Text \"5\"\n"
               "expect frm02.List1.ListIndex \"2\"\n"
               "type frm02.Text1 \"12\"\nexpect frm02.Text1.Text \"512\"\nexpect frm02.List1.ListIndex \"3\"\n"
               "type frm02.Text1 \"9\"\nexpect frm02.Text1.Text \"512\"\nexpect frm02.List1.ListIndex \"3\"\n"
               "key frm02.Text1 Back\nexpect frm02.Text1.Text \"51\"\nexpect frm02.List1.ListIndex \"2\"\n"
               "key frm02.Text1 Down\nexpect frm02.Text1.Visible \"False\"\nexpect frm02.List1.ListIndex \"3\"\n"
               // A new character starts a new search; lower case is shown upper case.
               "type frm02.List1 \"a\"\nexpect frm02.Text1.Text \"A\"\nexpect frm02.List1.ListIndex \"1\"\n"
               "key frm02.Text1 Left\nexpect frm02.Text1.Visible \"False\"\n"
               "type frm02.List1 \"z\"\nexpect frm02.Text1.Visible \"False\"\n");
    // The two beeps are the refused 9 after "512" and the z, which no code begins with.
    EXPECT_EQ(h->log().filter("beep").size(), 2) << h->logText().toStdString();
}

// The keys go where the focus is: the first opens the type-ahead box, which takes the next.
TEST(ProductPage, TypeAheadFollowsTheFocusAndTakesLettersBeyondAscii) {
    // ZA10 stands before ZC20 on purpose: "z" alone stops at row 1, and only "zc" read as one
    // search reaches row 2. Had the list taken the c as a new search, no code would match and the
    // wizard would beep.
    auto h = Started({Product("B200", "Osoitetarra", 2.625f, 1, 3, 10), Product("ZA10", "Arkki", 8.5f, 11, 1, 1),
                      Product("ZC20", "Kansio", 3.4375f, 0.667f, 2, 15), Product("ZC30", "Kansio", 3.4375f, 0.667f, 2, 15),
                      Product("ÄÖ10", "Nimikortti", 3.375f, 2.333f, 2, 4)});
    Expect(*h, "type frm02.List1 \"zc\"\nexpect frm02.Text1.Visible \"True\"\nexpect frm02.Text1.Text \"ZC\"\n"
               "expect frm02.List1.ListIndex \"2\"\nexpect frm02.ActiveControl \"Text1\"\n"
               "key frm02.Text1 Left\ntype frm02.List1 \"ä\"\nexpect frm02.Text1.Text \"Ä\"\nexpect frm02.List1.ListIndex \"4\"\n");
    // Each letter typed here has a match, "ä" included, once it is raised to "Ä" for the code
    // ÄÖ10. A beep would mean that a key went to the wrong control or that the letter was not
    // raised.
    EXPECT_FALSE(h->logText().contains("beep")) << h->logText().toStdString();
}

TEST(ProductPage, BackspaceDownToNothing) {
    auto h = Started(Five());
    // The 5 had moved the selection to row 2. Emptying the box takes it back to the first row
    // instead of leaving it, and one more Back on the empty box must change nothing.
    Expect(*h, "type frm02.List1 \"5\"\nkey frm02.Text1 Back\nexpect frm02.Text1.Text \"\"\n"
               "expect frm02.List1.ListIndex \"0\"\nkey frm02.Text1 Back\nexpect frm02.List1.ListIndex \"0\"\n");
}

TEST(ProductPage, SheetPictureAtOneSixthOfLifeSize) {
    std::vector<ProductRecord> records = {Product("C1", "Kolme", 1, 1, 3, 1), Product("C2", "Arkki", 8.5f, 11, 1, 1)};
    // Product() would give a pitch of 1.125 for a label one inch wide. The wider pitch spreads the
    // three columns, so that a mix-up of pitch and width shows in the outlines.
    records[0].sngHorzPitch = 2.75f;
    auto h = Started(records);
    // One sixth of 1440 twips is 240 to the inch. The margins of 0.25 and 0.5 inch give the corner
    // 60,120, a label of one inch ends at 300,360, and the pitch of 2.75 moves each column by 660,
    // to 720 and 1380. The sheet is 2040 by 2640 and the control is 72 larger each way. The
    // full-sheet label still starts at the margins, so its outline ends at 2100,2760.
    Expect(*h, "expect frm02.picView.Width \"2112\"\nexpect frm02.picView.Height \"2712\"\n"
               "expect frm02.picView.Outlines \"3\"\nexpect frm02.picView.Outline(0) \"60,120,300,360\"\n"
               "expect frm02.picView.Outline(1) \"720,120,960,360\"\nexpect frm02.picView.Outline(2) \"1380,120,1620,360\"\n"
               "select frm02.List1 1\nexpect frm02.picView.Outlines \"1\"\n"
               "expect frm02.picView.Outline(0) \"60,120,2100,2760\"\n");
}

TEST(ProductPage, LastProductIsReadAndWritten) {
    struct Case {
        const char* stored;
        int selected;
    };
    // Five products are on offer, so 3 is taken as it stands, while 7, 0, -2 and text that is no
    // number all fall back to the first product. A blank before the digit does no harm: " 4"
    // selects product 4.
    for (Case c : {Case{"3", 3}, Case{"7", 1}, Case{"0", 1}, Case{"-2", 1}, Case{"abc", 1}, Case{" 4", 4}}) {
        SCOPED_TRACE(c.stored);
        // The path is unescaped twice, once by the compiler and once by the script reader, hence
        // four backslashes for each one in the key.
        auto h = Started(Five(), QStringLiteral("registry HKCU \"Software\\\\Orlix\\\\Orlix Wizard\\\\CurrentVersion\\\\"
                                                "Program\\\\Last Product\" \"\" sz \"%1\"\n")
                                     .arg(c.stored));
        Expect(*h, QStringLiteral("expect gWizard.nProductNo \"%1\"\n").arg(c.selected));
    }
    // Leaving the page by Back also stores the choice. What is stored is the record number and not
    // the row, so row 4 is written as "5".
    auto h = Started(Five());
    Expect(*h, "select frm02.List1 4\nclick frm02.cmdBack\nexpect page \"frm01\"\nexpect pointer \"default\"\n");
    EXPECT_TRUE(h->logText().contains(
        "registry set HKCU \"Software\\Orlix\\Orlix Wizard\\CurrentVersion\\Program\\Last Product\" \"\" = \"5\""))
        << h->logText().toStdString();
    // Back to the welcome page and on again: the page is as the user left it.
    Expect(*h, "click frm01.cmdNext\nexpect page \"frm02\"\nexpect frm02.List1.ListIndex \"4\"\n");
}

TEST(ProductPage, TwoPartFlagFromTheLayoutCode) {
    // The two products differ in code, name and layout code only, so the flag can come from
    // nothing but the "2". The second pass checks that the flag is cleared again when the user
    // goes back and picks the other product.
    std::vector<ProductRecord> records = {Product("D1", "Kaksiosainen", 4, 2, 2, 5, "2"), Product("D2", "Tavallinen", 4, 2, 2, 5, "1")};
    auto h = Started(records);
    Expect(*h, "click frm02.cmdNext\nexpect gWizard.bReturnAddr \"True\"\nclick frm03.cmdBack\n"
               "select frm02.List1 1\nclick frm02.cmdNext\nexpect gWizard.bReturnAddr \"False\"\n");
}

TEST(ProductPage, BorrowedLayouts) {
    // E2 and E3 have no measures of their own, so any size seen on the page must have come from
    // the product they refer to.
    std::vector<ProductRecord> records = {Product("E1", "Perus", 2, 1, 2, 10), Product("E2", "Lainaava", 0, 0, 0, 0),
                                          Product("E3", "Orpo", 0, 0, 0, 0)};
    records[1].nRefFlag = 1;
    // The reference names the internal number, which Product() makes from "I" and the code. The
    // blanks in front must not prevent the match.
    records[1].sRefInternalNo = Pad(QStringLiteral("  IE1"), 30);
    // A value of the borrower's own, different from E1's, to show that borrowing takes over the
    // layout and not the whole record.
    records[1].nExtraA = 7;
    records[2].nRefFlag = 1;
    records[2].sRefInternalNo = Pad(QStringLiteral("ie1"), 30);  // letter case counts
    auto h = Started(records);
    // E2 gets E1's width of 2 and its 2 by 10 labels, which makes 20 outlines, but keeps its own
    // code and its 7. E3 finds no product "ie1": the selection and the product number move on to
    // it, while gProduct still holds E2, the last product that could be loaded.
    Expect(*h, "select frm02.List1 1\nexpect gProduct.sSKU \"E2        \"\nexpect gProduct.sngLabelWidth \"2\"\n"
               "expect gProduct.nLabelsDown \"10\"\nexpect gProduct.nExtraA \"7\"\nexpect frm02.picView.Outlines \"20\"\n"
               "select frm02.List1 2\nexpect gWizard.nProductNo \"3\"\nexpect gProduct.sSKU \"E2        \"\n"
               "expect frm02.List1.ListIndex \"2\"\n");
    EXPECT_TRUE(h->logText().contains("text=\"Internal #IE3 refers to another product that is not found. Refers to: ie1\""))
        << h->logText().toStdString();
}

TEST(ProductPage, CataloguesThatOfferNothingEndTheWizard) {
    // An empty file and one of 200 bytes, which is less than a single record of 264, both count as
    // no catalogue at all and get the message for a missing file.
    for (const QByteArray& content : {QByteArray(), QByteArray(200, 'x')}) {
        harness::Harness h;
        ASSERT_EQ(h.run("install\n"), 0);
        QFile f(h.path("program/QXUSEN.DAT"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(content);
        // Closing flushes the bytes to the disk; until then the wizard could read a shorter file.
        f.close();
        Expect(h, "start\nexpect ended \"True\"\n");
        EXPECT_TRUE(h.logText().contains("ei löydä tiedostoa '" + h.path("program/QXUSEN.DAT") + "'"))
            << h.logText().toStdString();
    }
    harness::Harness missing;
    ASSERT_EQ(missing.run("install\n"), 0);
    QFile::remove(missing.path("program/QXUSEN.DAT"));
    // Ending this early must still hand the word processor back to the user enabled.
    Expect(missing, "start\nexpect ended \"True\"\nexpect word.enabled \"True\"\n");
}

TEST(ProductPage, AProductsSettingTooLongForAFileNameIsToldAsAMissingCatalogue) {
    harness::Harness tooLong;
    // The setting stands between "QX" and "EN.DAT", so the name comes to 308 characters, more than
    // the 255 that common file systems allow. Opening it fails in another way than for a file that
    // is simply absent, yet the user must get the same message with the full path.
    const QString products(300, u'P');
    ASSERT_EQ(tooLong.run("install\nsetting Products \"" + products + "\"\n"), 0);
    Expect(tooLong, "start\nexpect ended \"True\"\n");
    EXPECT_TRUE(tooLong.logText().contains("ei löydä tiedostoa '" + tooLong.path("program/QX" + products + "EN.DAT") + "'"))
        << tooLong.logText().toStdString();
}

TEST(ProductPage, DamagedRecordsStillGiveAWorkingList) {
    harness::Harness h;
    ASSERT_EQ(h.run("install\n"), 0);
    QFile f(h.path("program/QXUSEN.DAT"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    // Four whole records of 264 bytes and a remainder of 100. The remainder must not be listed, so
    // the list count is 4. The formula gives the same bytes on each run, which keeps a failure
    // repeatable.
    QByteArray noise(264 * 4 + 100, '\0');
    for (int i = 0; i < noise.size(); ++i) noise[i] = static_cast<char>((i * 7919 + 13) % 251);
    // The first record's sheet width starts at 72, after text fields of 12, 10 and 50 characters.
    // The length is passed because the leading zero bytes would otherwise end the string at once.
    noise.replace(72, 4, QByteArray("\x00\x00\xc0\x7f", 4));  // a NaN sheet width
    f.write(noise);
    f.close();
    Expect(h, "start\nclick frm01.cmdNext\nexpect frm02.List1.ListCount \"4\"\nselect frm02.List1 2\n"
              "expect ended \"False\"\n");
}

TEST(ProductPage, AHugeCatalogueListsAsManyProductsAsTheFormatHolds) {
    harness::Harness h;
    ASSERT_EQ(h.run("install\n"), 0);
    // One record is encoded and its bytes are repeated, which spares encoding 40000 equal records.
    auto one = EncodeProductRecord(Product("K1", "Tarra", 2, 1, 3, 10));
    ASSERT_TRUE(one.has_value());
    QFile f(h.path("program/QXUSEN.DAT"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(one->repeated(40000));
    f.close();
    // Of the 40000 records 32767 are listed, the largest signed 16-bit number, and both orders
    // stop at the same count. The rest is left out without an error.
    Expect(h, "start\nclick frm01.cmdNext\nexpect frm02.List1.ListCount \"32767\"\nexpect frm02.List2.ListCount \"32767\"\n");
}

TEST(CreationPage, CaptionsByProductKind) {
    const char* questions[] = {"Miten haluat luoda tarrat?", "Miten haluat luoda nimikortit?",
                               "Miten haluat luoda osoitelaput?", "Miten haluat luoda osien otsikot?"};
    const char* sheets[] = {"Luo &koko arkki samanlaisia tarroja", "Luo &koko arkki samanlaisia nimikortteja",
                            "Luo &koko arkki samanlaisia osoitelappuja", "Luo &koko arkki samanlaisia osien otsikoita"};
    // The kind is the index into both arrays. Only the question and the full-sheet option change
    // their wording with it; the caption of the mixed-sheet option and the preselected first
    // option stay the same for all four.
    for (int kind = 0; kind < 4; ++kind) {
        SCOPED_TRACE(kind);
        auto h = Started({Product("F1", "Tuote", 2, 1, 2, 10, "1", kind)});
        Expect(*h, QStringLiteral("click frm02.cmdNext\nexpect page \"frm03\"\nexpect frm03.lbl.Caption \"%1\"\n"
                                  "expect frm03.opt(3).Caption \"%2\"\n"
                                  "expect frm03.opt(2).Caption \"Kirjoita &useita erilaisia kohteita arkille\"\n"
                                  "expect frm03.opt(0).Value \"True\"\n")
                       .arg(QString::fromUtf8(questions[kind]), QString::fromUtf8(sheets[kind])));
    }
}

TEST(CreationPage, TabTitleProductsAndRouting) {
    const QString tabs = QStringLiteral("S&yötä teksti tarraotsikoiden sarjaa varten");
    const QString different = QStringLiteral("Kirjoita &useita erilaisia kohteita arkille");
    struct Case {
        const char* layout;
        int preselected;
        bool tabCaption;
        int option;
        int createType;
        const char* page;  // "" for a page not built yet
    };
    // A leading blank counts for the preselection only; two digits are read as one number.
    for (Case c : {Case{"5", 2, true, 2, 4, "frm12"}, Case{"10", 2, true, 2, 4, "frm12"}, Case{"24", 2, true, 2, 4, "frm12"},
                   Case{" 4", 2, false, 2, 2, "frm10"}, Case{"5", 2, true, 3, 3, "frm06"}, Case{"5", 2, true, 0, 0, "frm04"},
                   Case{"2", 0, false, 2, 2, "frm10"}, Case{"1", 0, false, 1, 1, ""}}) {
        // The quotes make the leading blank of " 4" visible in a failure message.
        SCOPED_TRACE(std::string("'") + c.layout + "' option " + std::to_string(c.option));
        auto h = Started({Product("G1", "Välilehti", 3, 0.5f, 1, 5, c.layout, 3)});
        Expect(*h, QStringLiteral("click frm02.cmdNext\nexpect frm03.opt(%1).Value \"True\"\n"
                                  "expect frm03.opt(2).Caption \"%2\"\nclick frm03.opt(%3)\nclick frm03.cmdNext\n"
                                  "expect gWizard.nCreateType \"%4\"\nexpect gWizard.nSampleAnswer \"0\"\n%5")
                       .arg(c.preselected)
                       .arg(c.tabCaption ? tabs : different)
                       .arg(c.option)
                       .arg(c.createType)
                       .arg(*c.page ? QStringLiteral("expect page \"%1\"\n").arg(QString::fromLatin1(c.page)) : QString()));
    }
    // Asked directly, the table also covers type 1, whose page the cases above do not check.
    EXPECT_EQ(PageForCreationType(0), "frm04");
    EXPECT_EQ(PageForCreationType(1), "frm08");
    EXPECT_EQ(PageForCreationType(2), "frm10");
    EXPECT_EQ(PageForCreationType(3), "frm06");
    EXPECT_EQ(PageForCreationType(4), "frm12");
}

TEST(CreationPage, TheOptionLastChosenComesBack) {
    auto h = Started(Five());
    // The choice is kept in gWizard and not in the page, so it outlives the trip back to the
    // product page. With the same product selected again it wins over the preselection, which had
    // been option 0.
    Expect(*h, "click frm02.cmdNext\nexpect frm03.opt(0).Value \"True\"\nclick frm03.opt(3)\n"
               "expect gWizard.nCreateOption \"3\"\nclick frm03.cmdBack\nexpect page \"frm02\"\n"
               "click frm02.cmdNext\nexpect frm03.opt(3).Value \"True\"\n");
}

TEST(CreationPage, DisplayScale) {
    struct Case {
        float w, h, scale;
    };
    // A width of 4 still shows at full size and 4.25 does not. Height counts as well, but not
    // alone: 2.5 by 2.75 is reduced while 2 by 2.7 is not, and 3 by 2.5 is reduced while 3.5 by 2
    // is not. The comparison is exact, so the function has to return the very float 0.8f.
    for (Case c : {Case{4, 1.5f, 1}, Case{3.5f, 2, 1}, Case{4.25f, 1, 0.8f}, Case{2.5f, 2.75f, 0.8f}, Case{3, 2.5f, 0.8f},
                   Case{2, 2.7f, 1}})
        EXPECT_EQ(DisplayScale(c.w, c.h), c.scale) << c.w << " x " << c.h;
    // The scale is worked out on the way to the next page: this label is 4.25 wide, so 0.8 must be
    // in gWizard once Next has been clicked.
    auto h = Started({Product("H1", "Iso", 4.25f, 2, 2, 5)});
    Expect(*h, "click frm02.cmdNext\nclick frm03.opt(3)\nclick frm03.cmdNext\nexpect gWizard.sngScale \"0.8\"\n");
}

}  // namespace
