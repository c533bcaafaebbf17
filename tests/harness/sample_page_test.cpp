// The sample-record page: the first record through the field format, the field text, the
// answers and the ways back, and a list made from another data template.
#include <QRegularExpression>
#include <gtest/gtest.h>

#include "tests/gtest_qt.h"
#include "tests/harness/newlist_support.h"

namespace {

using namespace newlist;

// Brings the wizard to the sample page frm09, by a newly made list or by a data file picked on
// frm04, and checks what the page shows and where its answers lead. A field format is text whose
// digits are zero-based field numbers; the same format gives both the sample record and the field
// text, so "0 1" becomes "Aino Virtanen" on the page and "«Etunimi» «Sukunimi»" in the wizard
// state. The chosen answer reaches gWizard.nSampleAnswer on Next, and the Back button of later
// pages depends on it. Scripts on one harness continue from the page where the previous one
// stopped.
const QString kCrLf = QStringLiteral("\r\n");

// The address-list sample document replaced by one with these fields and this format.
QString Sample(const QStringList& fields, const QString& format) {
    // The record list is empty: the sample document supplies just the field names and the format,
    // and the records come from MakeList.
    return "file \"program/SADUSEN.DOC\" " + Q(ListDocument(fields, {}, format)) + "\n";
}

QString Dump(harness::Harness& h) {
    // Only the lines added by this dump are returned, so text logged while the document was built
    // cannot satisfy or spoil a check on its content.
    const int before = h.log().size();
    EXPECT_EQ(h.run("dump word\n"), 0);
    return h.log().mid(before).join('\n');
}

TEST(SamplePage, TwoFieldFormat) {
    auto h = OnNewListPage(Sample({"Etunimi", "Sukunimi"}, "0 1"));
    // Yes is preselected, yet nSampleAnswer stays 0 until Next is clicked and then becomes 1;
    // showing the page does not count as an answer.
    ASSERT_EQ(h->run(MakeList("Kaksi", {{"Aino", "Virtanen"}, {"Eero", "Koski"}}) +
                     "expect frm09.lblRecord.Caption \"Aino Virtanen\"\nexpect frm09.opt(0).Value \"True\"\n"
                     "expect frm09.Caption \"Ohjattu Orlix-toiminto\"\n"
                     "expect frm09.lbl(0).Caption \"Sisältääkö malli haluamasi kohteet?\"\nexpect frm09.lbl(2).Caption \"Malli:\"\n"
                     "expect frm09.opt(1).Caption \"&Ei, haluan lisätä tai poistaa kohteita\"\n"
                     "expect frm09.lstFldName.Visible \"False\"\nexpect gWizard.nSampleAnswer \"0\"\n"
                     "click frm09.cmdNext\nexpect page \"frm06\"\nexpect gWizard.nSampleAnswer \"1\"\n"
                     "expect gWizard.sFieldText \"«Etunimi» «Sukunimi»\"\nexpect frm06.rtf(1).Text \"«Etunimi» «Sukunimi»\"\n"),
              0)
        << h->logText().toStdString();
}

TEST(SamplePage, TenFieldFormatDropsEmptyLinesAndShowsAmpersands) {
    QStringList fields;
    // Twelve fields, though a format digit reaches only 0 to 9: F10 and F11 appear in the page's
    // field list but not in the sample.
    for (int i = 0; i < 12; ++i) fields << QStringLiteral("F%1").arg(i);
    const QString format = "0" + kCrLf + "1 2" + kCrLf + "3" + kCrLf + "4, 5" + kCrLf + "6 7 8 9";
    auto h = OnNewListPage(Sample(fields, format));
    // Fields 0 and 3 are empty and stand alone on their lines, so five format lines give three in
    // the sample: "Orlix & Co Oy", "Katu 1, Turku" and "a b c d". The field text keeps all five,
    // since it is made of names and not of values. The caption doubles the ampersand because a
    // single one would mark an access key; the data list shows the value as it is.
    const QStringList record = {"", "Orlix & Co", "Oy", "", "Katu 1", "Turku", "a", "b", "c", "d", "x", "y"};
    const QString fieldText = "«F0»\r\n«F1» «F2»\r\n«F3»\r\n«F4», «F5»\r\n«F6» «F7» «F8» «F9»";
    ASSERT_EQ(h->run(MakeList("Kymmenen", {record}) + "expect frm09.lblRecord.Caption " +
                     Q("Orlix && Co Oy" + kCrLf + "Katu 1, Turku" + kCrLf + "a b c d") + "\n"
                     "expect frm09.lstFldName.ListCount \"12\"\nexpect frm09.lstFldData.List(1) \"Orlix & Co\"\n"
                     "click frm09.opt(1)\nclick frm09.cmdNext\nexpect page \"frm05\"\nexpect gWizard.nSampleAnswer \"2\"\n"
                     "expect gWizard.sFieldText " + Q(fieldText) + "\nexpect frm05.rtf.Text " + Q(fieldText) + "\n"
                     "expect frm05.List1.ListCount \"12\"\n"),
              0)
        << h->logText().toStdString();
}

TEST(SamplePage, YesAndNoAndTheirWaysBack) {
    auto h = OnNewListPage(Sample({"Etunimi", "Sukunimi"}, "0 1"));
    const QString path = h->path("docs/Kaksi.doc");
    // Back from frm06 returns to frm09 after either answer, even when No led through the field
    // chooser frm05. Leaving by Back keeps the answer given earlier, here 1. Reopening the list
    // raises two questions, so OK is set before Next and Yes before the data form closes.
    ASSERT_EQ(h->run(MakeList("Kaksi", {{"Aino", "Virtanen"}}) +
                     // Yes, then back from the one-design page to this page and on to the list's page.
                     "click frm09.cmdNext\nexpect page \"frm06\"\nclick frm06.cmdBack\nexpect page \"frm09\"\n"
                     "expect frm09.opt(0).Value \"True\"\nclick frm09.cmdBack\nexpect page \"frm08\"\n"
                     "expect frm08.txtFile.Text " + Q(path) + "\nexpect gWizard.nSampleAnswer \"1\"\n"
                     // The list is there now: OK opens it again.
                     "answer OK\nclick frm08.cmdNext\nanswer Yes\ndata-form close\nexpect page \"frm09\"\n"
                     // No, the field chooser, its Back, and again by the one-design page.
                     "click frm09.opt(1)\nclick frm09.cmdNext\nexpect page \"frm05\"\nclick frm05.cmdBack\nexpect page \"frm09\"\n"
                     "expect frm09.opt(1).Value \"True\"\nclick frm09.cmdNext\nexpect page \"frm05\"\n"
                     "click frm05.cmdNext\nexpect page \"frm06\"\nclick frm06.cmdBack\nexpect page \"frm09\"\n"
                     "expect frm09.opt(1).Value \"True\"\nexpect frm09.lblRecord.Caption \"Aino Virtanen\"\n"),
              0)
        << h->logText().toStdString();
}

TEST(SamplePage, APageOnlyShownIsNotAnswered) {
    // A list made by the wizard leads from the data-file page here; Back, another file, the
    // field chooser and the one-design page: that page's Back goes to the field chooser.
    harness::Harness h;
    // The prefix ends in a space so that a value's name, type and data can be appended. The raw
    // string keeps the doubled backslashes, which the script reads as single ones.
    const QString recent = R"(registry HKCU "Software\\Orlix\\Orlix Wizard\\CurrentVersion\\Program\\MRU Data Files" )";
    // The order "ab" puts LISTA.DOC in row 0 and muut.txt in row 1. The first carries a field
    // format and leads to frm09; the text file has none and goes straight to frm05. Since frm09
    // was left by Back, the answer is still 0, and that is what sends Back on frm06 to frm05
    // instead of to the sample page.
    ASSERT_EQ(h.run("install\nfile \"data/LISTA.DOC\" " + Q(ListDocument({"Nimi", "Katu"}, {{"Aino", "Katu 1"}}, "0" + kCrLf + "1")) +
                    "\nfile \"data/muut.txt\" \"Nimi;Katu\\r\\nBo;Tie 2\\r\\n\"\n" + recent + "\"MRUList\" sz \"ab\"\n" + recent +
                    "\"a\" sz \"{sandbox}/data/LISTA.DOC\"\n" + recent + "\"b\" sz \"{sandbox}/data/muut.txt\"\n"
                    "start\nclick frm01.cmdNext\nselect frm02.List1 0\nclick frm02.cmdNext\nclick frm03.opt(0)\nclick frm03.cmdNext\n"
                    "select frm04.List1 0\nclick frm04.cmdNext\nexpect page \"frm09\"\n"
                    "expect frm09.opt(0).Value \"True\"\n"
                    "click frm09.cmdBack\nexpect page \"frm04\"\nexpect gWizard.nSampleAnswer \"0\"\n"
                    "select frm04.List1 1\nclick frm04.cmdNext\nexpect page \"frm05\"\nclick frm05.cmdNext\n"
                    "click frm06.cmdBack\nexpect page \"frm05\"\n"),
              0)
        << h.logText().toStdString();
}

TEST(SamplePage, AListFromAnotherTemplateShowsItsOwnFormat) {
    // An address list first; then, after a product change, a name list that exists already:
    // opening it keeps the address list's format in the wizard state, which is not this
    // product's.
    const QString names = ListDocument({"FirstName", "LastName", "Title", "Company"}, {{"Aino", "Virtanen", "CEO", "Orlix"}},
                                       "0 1" + kCrLf + "2" + kCrLf + "3");
    auto h = OnNewListPage("file \"docs/Nimet.doc\" " + Q(names) + "\n");
    // The first list leaves its eight-field format in the wizard state. After the product change
    // frm08 still proposes Osoitteet.doc, so the next script has to choose the other file itself.
    ASSERT_EQ(h->run(MakeList("Osoitteet", {{"Eero", "Koski", "", "Tie 2", "", "Oulu", "FI", "90100"}}) +
                     "expect gWizard.sFieldFormat \"0 1\\r\\n2\\r\\n3\\r\\n4\\r\\n5, 6 7\"\n"
                     "click frm09.cmdBack\nclick frm08.cmdBack\nclick frm03.cmdBack\nexpect page \"frm02\"\n"
                     "select frm02.List1 \"N4008\\tNimikortti 59,3 x 85,7 mm, 8/arkki\"\nclick frm02.cmdNext\n"
                     "click frm03.opt(1)\nclick frm03.cmdNext\nexpect page \"frm08\"\n"
                     "expect frm08.txtFile.Text " + Q(h->path("docs/Osoitteet.doc")) + "\n"),
              0)
        << h->logText().toStdString();
    // The file name is given before cmdSave opens its dialog. Nimet.doc has four fields, numbers 0
    // to 3, so the address format's digits 4 to 7 would point at nothing; the state must now hold
    // "0 1", "2", "3".
    ASSERT_EQ(h->run("save-as \"docs/Nimet.doc\"\nclick frm08.cmdSave\nanswer OK\nclick frm08.cmdNext\n"
                     "answer Yes\ndata-form close\nexpect page \"frm09\"\n"
                     "expect gWizard.sFieldFormat \"0 1\\r\\n2\\r\\n3\"\n"
                     "expect frm09.lblRecord.Caption \"Aino Virtanen\\r\\nCEO\\r\\nOrlix\"\n"),
              0)
        << h->logText().toStdString();
}

TEST(SamplePage, AListMadeByTheWizardIsLaidOutByItsOwnFormatWhateverTheProduct) {
    // An address list made from the address sample document; then a name-badge product and the
    // same list from the data-file page: the sample is the list's, also when the name list's
    // sample document is missing.
    for (const bool templateMissing : {false, true}) {
        SCOPED_TRACE(templateMissing);
        auto h = OnNewListPage();
        // The name list's sample document is deleted only after the list has been made and just
        // before frm04 reads it. In the record, fields 2 and 4 are empty, so their lines drop out
        // and "Eero Koski", "Tie 2" and "Oulu, FI 90100" remain. The parentheses around the choice
        // are needed because ?: binds more weakly than +.
        ASSERT_EQ(h->run(MakeList("Osoitteet", {{"Eero", "Koski", "", "Tie 2", "", "Oulu", "FI", "90100"}}) +
                         "click frm09.cmdBack\nclick frm08.cmdBack\nclick frm03.cmdBack\nexpect page \"frm02\"\n"
                         "select frm02.List1 \"N4008\\tNimikortti 59,3 x 85,7 mm, 8/arkki\"\nclick frm02.cmdNext\n"
                         "click frm03.opt(0)\nclick frm03.cmdNext\nexpect page \"frm04\"\n" +
                         (templateMissing ? "delete \"program/SLNEN.DOC\"\n" : "") +
                         "select frm04.List1 0\nclick frm04.cmdNext\nexpect page \"frm09\"\nexpect ended \"False\"\n"
                         "expect frm09.lblRecord.Caption \"Eero Koski\\r\\nTie 2\\r\\nOulu, FI 90100\"\n"
                         "expect gWizard.sFieldFormat \"0 1\\r\\n2\\r\\n3\\r\\n4\\r\\n5, 6 7\"\n"
                         "click frm09.cmdNext\nexpect page \"frm06\"\nexpect gWizard.sFieldText " +
                         Q("«FirstName» «LastName»" + kCrLf + "«Company»" + kCrLf + "«Address1»" + kCrLf + "«Address2»" + kCrLf +
                           "«City», «State» «PostalCode»") +
                         "\n"),
                  0)
            << h->logText().toStdString();
        // Checked in both rounds: even when the other sample document is there, it must not show
        // up in the log, which the right caption alone would not prove.
        EXPECT_FALSE(h->logText().contains("SLNEN.DOC")) << h->logText().toStdString();
    }
}

TEST(SamplePage, ADigitWithoutAFieldBecomesNothingInTheDocument) {
    // With two fields, digit 5 has no field. It yields an empty value between its two spaces,
    // hence the double space in "Aino  Virtanen", and an empty pair of marks in the field text.
    auto h = OnNewListPage(Sample({"Etunimi", "Sukunimi"}, "0 5 1"));
    ASSERT_EQ(h->run(MakeList("Puuttuva", {{"Aino", "Virtanen"}}) + "expect frm09.lblRecord.Caption \"Aino  Virtanen\"\n"
                     "click frm09.cmdNext\nexpect gWizard.sFieldText \"«Etunimi» «» «Sukunimi»\"\n"
                     "expect frm06.rtf(1).Text \"«Etunimi» «» «Sukunimi»\"\n"
                     "click frm06.cmdNext\nclick frm07.cmdDone\nexpect ended \"True\"\n"),
              0)
        << h->logText().toStdString();
    // The marks are the wizard's own notation: neither an empty name nor one still in its marks
    // may be passed on to the word processor.
    EXPECT_FALSE(h->logText().contains("word 167(\"\")")) << h->logText().toStdString();
    EXPECT_FALSE(h->logText().contains("word 167(\"«")) << h->logText().toStdString();
    const QString dump = Dump(*h);
    // The quotes belong to the searched text, so the two names with their double space must fill
    // the whole dumped string.
    EXPECT_TRUE(dump.contains("\"Aino  Virtanen\"")) << dump.toStdString();
    EXPECT_FALSE(dump.contains("«")) << dump.toStdString();
    EXPECT_FALSE(dump.contains("»")) << dump.toStdString();
}

TEST(SamplePage, ARecordThatCannotBeReadEndsTheWizard) {
    // A document that carries a field format but holds no list.
    harness::Harness h;
    const QString recent = R"(registry HKCU "Software\\Orlix\\Orlix Wizard\\CurrentVersion\\Program\\MRU Data Files" )";
    // The document's FieldFormat$ variable is enough to send the wizard to the sample page, but
    // its first line names no fields, so reading the record fails. Backslashes are escaped twice,
    // once for C++ and once for the script: four here are one in the file.
    ASSERT_EQ(h.run("install\nfile \"data/KIRJE.DOC\" \"{\\\\rtf1\\\\ansi{\\\\*\\\\docvar {FieldFormat$}{0}}Hei\\\\par}\"\n" + recent +
                    "\"MRUList\" sz \"a\"\n" + recent + "\"a\" sz \"{sandbox}/data/KIRJE.DOC\"\n"
                    "start\nclick frm01.cmdNext\nselect frm02.List1 0\nclick frm02.cmdNext\nclick frm03.opt(0)\nclick frm03.cmdNext\n"
                    "click frm04.cmdNext\nexpect ended \"True\"\n"),
              0)
        << h.logText().toStdString();
    // log() is a list, so contains() compares whole entries: the message must match from title to
    // answer, not just in part.
    EXPECT_TRUE(h.log().contains("message title=\"Ohjattu Orlix-toiminto\" style=48 text=" +
                                 Q("Error #-1 in frm09 LoadRecord sDataFile$=" + h.path("data/KIRJE.DOC") +
                                   "\r\n\r\nTietolähdettä ei voi avata. Tiedoston ensimmäinen rivi ei nimeä kenttiä.") +
                                 " -> OK"))
        << h.logText().toStdString();
    // The record is read before the page is shown, so a failure ends the wizard without frm09
    // being activated.
    EXPECT_FALSE(h.log().contains("page frm09 activate"));
}

}  // namespace
