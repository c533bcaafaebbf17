// Labels from an existing data file: from start-up through the data-file page and the field
// chooser to a merged document with one label per record.
#include <QDir>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "harness/harness.h"
#include "tests/gtest_qt.h"

namespace {

// Follows two data files from installation to the final button. The first test builds a merged
// document from these seven records and checks it twice, in the dumped table rows and, where the
// tool is there, in the text of an exported PDF. The second takes a file with names but no records
// and expects the build to refuse it. Both depend on the harness log, cutting out the part they
// need by position or by line prefix.
const char* const kRecords[7][3] = {
    {"Aino Aalto", "Katu 1", "Helsinki"}, {"Bo Berg", "Tie 2", "Espoo"},    {"Cid Corell", "Polku 3", "Vantaa"},
    {"Dan Dahl", "Kuja 4", "Turku"},      {"Eva Eke", "Raitti 5", "Oulu"},  {"Fia Falk", "Väylä 6", "Pori"},
    {"Gus Grön", "Aukio 7", "Lahti"},
};

TEST(DataFileRoad, SevenRecordsOnAThreeByTenSheet) {
    harness::Harness h;
    // The line breaks are already spelled as script escapes, so the text can go between quotes in
    // the script as it is.
    QString data = "Nimi;Katu;Kaupunki\\r\\n";
    for (const auto& r : kRecords) data += QStringLiteral("%1;%2;%3\\r\\n").arg(r[0], r[1], r[2]);
    ASSERT_EQ(h.run("install\nfile \"data/asiakkaat.txt\" \"" + data +
                    "\"\nstart\nclick frm01.cmdNext\nselect frm02.List1 0\nclick frm02.cmdNext\n"
                    "click frm03.opt(0)\nclick frm03.cmdNext\nexpect page \"frm04\"\n"
                    "open-data \"data/asiakkaat.txt\"\nclick frm04.cmdOpen\nclick frm04.cmdNext\nexpect page \"frm05\"\n"
                    // two fields on the first line, one on the second
                    "click frm05.cmdInsFld\ntype frm05.rtf \", \"\nclick frm05.cmdInsFld\nclick frm05.cmdNL\nclick frm05.cmdInsFld\n"
                    "click frm05.cmdNext\nexpect page \"frm06\"\nexpect frm06.rtf(1).Text \"«Nimi», «Katu»\\r\\n«Kaupunki»\"\n"
                    "click frm06.cmdNext\nclick frm07.cmdDone\nexpect ended \"True\"\nexpect foreground \"word\"\n"
                    "expect word.active.var(\"bMerged\") \"1\"\n"),
              0)
        << h.logText().toStdString();

    // The log also holds everything from the road so far; remembering its length leaves just the
    // dump in the slice below.
    const int before = h.log().size();
    ASSERT_EQ(h.run("dump word\n"), 0);
    const QStringList dump = h.log().mid(before);
    const QStringList rows = dump.filter(QRegularExpression("^word row "));
    ASSERT_EQ(rows.size(), 5) << dump.join('\n').toStdString();  // 3 label rows and the 2 gaps between
    const QString all = dump.join('\n');
    for (int i = 0; i < 7; ++i) {
        const QString label = QStringLiteral("%1, %2\\r\\n%3").arg(kRecords[i][0], kRecords[i][1], kRecords[i][2]);
        // Three labels fill a row, and a gap row follows each label row but the last, so record i
        // belongs in dumped row (i / 3) * 2: record 4 in row 2, record 6 in row 4. The column is
        // not checked.
        EXPECT_TRUE(rows[(i / 3) * 2].contains("\"" + label + "\"")) << label.toStdString() << "\n" << all.toStdString();
    }
    EXPECT_FALSE(all.contains("MERGEFIELD")) << all.toStdString();
    // Each record has one ", " between name and street. Exactly seven shows that the unused labels
    // in the last row carry no leftover separator.
    EXPECT_EQ(all.count(", "), 7);

    const QString pdftotext = QStandardPaths::findExecutable("pdftotext");
    // The skip returns from the test at this point; the checks on the table have already run and
    // their failures still count.
    if (pdftotext.isEmpty()) GTEST_SKIP() << "pdftotext is not installed";
    QTemporaryDir out;
    ASSERT_GE(h.exportDocuments(out.path()), 1);
    QString text;
    for (const QString& pdf : QDir(out.path()).entryList({"*.pdf"})) {
        QProcess p;
        // The "-" sends the extracted text to standard output, where the test picks it up.
        p.start(pdftotext, {out.filePath(pdf), "-"});
        ASSERT_TRUE(p.waitForFinished(30000));
        const QString t = QString::fromUtf8(p.readAllStandardOutput());
        // Several documents may have been exported; the one naming the first record is the merged
        // one.
        if (t.contains(kRecords[0][0])) text = t;
    }
    for (const auto& r : kRecords) {
        // The two lines of a label are looked up separately, because text from neighbouring labels
        // can come between them in the extracted PDF text.
        EXPECT_TRUE(text.contains(QStringLiteral("%1, %2").arg(r[0], r[1]))) << r[0] << "\n" << text.toStdString();
        EXPECT_TRUE(text.contains(r[2])) << r[2];
    }
}

}  // namespace

namespace {

// The header alone is enough for the field chooser, which lists two names. The lack of records
// shows only at cmdDone, and then the wizard has to stay open on frm07, in front, with the word
// processor disabled.
TEST(DataFileRoad, ASourceWithoutRecordsIsToldNotBuiltAsAnEmptySheet) {
    harness::Harness h;
    ASSERT_EQ(h.run("install\nfile \"data/tyhja.txt\" \"Nimi;Katu\\r\\n\"\nstart\nclick frm01.cmdNext\nselect frm02.List1 0\n"
                    "click frm02.cmdNext\nclick frm03.opt(0)\nclick frm03.cmdNext\nopen-data \"data/tyhja.txt\"\n"
                    "click frm04.cmdOpen\nclick frm04.cmdNext\nexpect frm05.List1.ListCount \"2\"\nclick frm05.cmdInsFld\n"
                    "click frm05.cmdNext\nclick frm06.cmdNext\nclick frm07.cmdDone\n"
                    "expect ended \"False\"\nexpect page \"frm07\"\nexpect foreground \"frm07\"\nexpect word.enabled \"False\"\n"),
              0)
        << h.logText().toStdString();
    // One message: the build's own, and no "Error #" after it.
    const QStringList messages = h.log().filter(QRegularExpression("^message "));
    // Lines are filtered by their start, so an additional message of whatever wording would make
    // the count wrong.
    ASSERT_EQ(messages.size(), 1) << h.logText().toStdString();
    EXPECT_TRUE(messages.front().contains("text=\"Ohjattu toiminto ei voinut avata tiedostoa '" + h.path("data/tyhja.txt") +
                                          "', koska se ei sisältänyt kelvollista tietokantaa.\""))
        << h.logText().toStdString();
    EXPECT_FALSE(h.logText().contains("word 676(")) << h.logText().toStdString();
}

}  // namespace
