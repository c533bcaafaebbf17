// Labels from a new address list: named, made and filled in the word processor's data form,
// the sample accepted, and a merged document holding the typed records; then the same list
// chosen again on the data-file page.
#include <QRegularExpression>
#include <gtest/gtest.h>

#include "tests/gtest_qt.h"
#include "tests/harness/newlist_support.h"

namespace {

using namespace newlist;

const QList<QStringList> kRecords = {
    {"Aino", "Virtanen", "Orlix & Co", "Katu 1", "", "Turku", "FI", "20100"},
    {"Eero", "Koski", "", "Tie 2", "B 5", "Oulu", "FI", "90100"},
    {"Liisa", "Laine", "", "Polku 3", "", "Espoo", "FI", "02100"},
};

// The label of a record through the shipped address format "0 1 / 2 / 3 / 4 / 5, 6 7",
// its empty lines left out by the merge.
QString Label(const QStringList& r) {
    QStringList lines = {r[0] + " " + r[1], r[2], r[3], r[4], r[5] + ", " + r[6] + " " + r[7]};
    lines.removeAll(QString());
    return lines.join("\\r\\n");
}

QStringList DumpRows(harness::Harness& h) {
    const int before = h.log().size();
    EXPECT_EQ(h.run("dump word\n"), 0);
    return h.log().mid(before).filter(QRegularExpression("^word row "));
}

void ExpectThreeLabels(harness::Harness& h) {
    const QStringList rows = DumpRows(h);
    ASSERT_FALSE(rows.isEmpty()) << h.logText().toStdString();
    // 3 across: the three records fill the first row of labels.
    for (const QStringList& r : kRecords)
        EXPECT_TRUE(rows[0].contains('"' + Label(r) + '"')) << Label(r).toStdString() << "\n" << rows.join('\n').toStdString();
    EXPECT_FALSE(rows.join('\n').contains("MERGEFIELD"));
}

const QString kToDocument = QStringLiteral(
    "expect page \"frm09\"\nclick frm09.cmdNext\nexpect page \"frm06\"\nclick frm06.cmdNext\nclick frm07.cmdDone\n"
    "expect ended \"True\"\nexpect word.active.var(\"bMerged\") \"1\"\n");

TEST(NewListRoad, ThreeRecordsTypedInTheDataForm) {
    auto h = OnNewListPage();
    const QString path = h->path("docs/Kesa.doc");
    QString script = "type frm08.txtFile \"Kesa\"\nclick frm08.cmdNext\nexpect foreground \"dataform\"\n" + DataFormRecord(kRecords[0]) +
                     DataFormRecord(kRecords[1]) + "answer No\ndata-form close\nexpect foreground \"dataform\"\n" +
                     DataFormRecord(kRecords[2]) + "answer Yes\ndata-form close\n" +
                     "expect frm09.lblRecord.Caption " + Q("Aino Virtanen\r\nOrlix && Co\r\nKatu 1\r\nTurku, FI 20100") + "\n" +
                     "expect gWizard.sNewListFile " + Q(path) + "\n" + kToDocument;
    ASSERT_EQ(h->run(script), 0) << h->logText().toStdString();
    EXPECT_TRUE(h->logText().contains("data-form close records=3")) << h->logText().toStdString();
    EXPECT_TRUE(h->log().contains(
        "registry set HKCU \"Software\\Orlix\\Orlix Wizard\\CurrentVersion\\Program\\MRU Data Files\" \"a\" = " + Q(path)));
    ExpectThreeLabels(*h);
}

TEST(NewListRoad, TheSameListChosenAgainOnTheDataFilePage) {
    auto h = OnNewListPage();
    ASSERT_EQ(h->run(MakeList("Kesa", kRecords) +
                     // Back to the creation-method page, and the list from the recent files.
                     "click frm09.cmdBack\nclick frm08.cmdBack\nclick frm03.opt(0)\nclick frm03.cmdNext\nexpect page \"frm04\"\n"
                     "expect frm04.List1.List(0) " + Q("Kesa.doc\ta\t" + h->path("docs/") + "\t") + "\n"
                     "click frm04.cmdNext\nexpect gWizard.sDataFile " + Q(h->path("docs/Kesa.doc")) + "\n" + kToDocument),
              0)
        << h->logText().toStdString();
    ExpectThreeLabels(*h);
}

}  // namespace
