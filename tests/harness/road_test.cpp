// The first complete road: a product, a whole sheet of identical labels, the text designed on
// the one-design page, Preview and Finish!, and the label document in the word processor.
#include <QRegularExpression>
#include <gtest/gtest.h>

#include "frame/globals.h"
#include "harness/harness.h"
#include "tests/gtest_qt.h"
#include "word/application.h"

namespace {

// From start-up to the one-design page with the product of that row of the catalogue.
std::unique_ptr<harness::Harness> OnDesignPage(int productRow, const QString& setup = {}) {
    auto h = std::make_unique<harness::Harness>();
    EXPECT_EQ(h->run("install\n" + setup + "start\nclick frm01.cmdNext\n" +
                     QStringLiteral("select frm02.List1 %1\n").arg(productRow) +
                     "click frm02.cmdNext\nclick frm03.opt(3)\nclick frm03.cmdNext\nexpect page \"frm06\"\n"),
              0)
        << h->logText().toStdString();
    return h;
}

QStringList Dump(harness::Harness& h) {
    const int before = h.log().size();
    EXPECT_EQ(h.run("dump word\n"), 0);
    return h.log().mid(before);
}

TEST(Road, WholeSheetOfOnePartLabels) {
    auto h = OnDesignPage(0);  // 30 labels, 3 across and 10 down
    ASSERT_EQ(h->run("type frm06.rtf(1) \"Aino Virtanen\\r\\nKatu 1\"\nclick frm06.cmdNext\nexpect page \"frm07\"\n"
                     "click frm07.cmdDone\nexpect ended \"True\"\nexpect foreground \"word\"\nexpect word.enabled \"True\"\n"
                     "expect help.context \"2020\"\n"),
              0)
        << h->logText().toStdString();
    const QStringList dump = Dump(*h);
    const QStringList rows = dump.filter(QRegularExpression("^word row "));
    EXPECT_EQ(rows.size(), 19) << dump.join('\n').toStdString();
    EXPECT_EQ(rows.first().count("Aino Virtanen\\r\\nKatu 1"), 3) << rows.first().toStdString();
    EXPECT_EQ(rows[1].count("Aino"), 0);
    EXPECT_EQ(dump.join('\n').count("Aino Virtanen"), 30);
    EXPECT_FALSE(dump.join('\n').contains("bMerged"));
}

TEST(Road, TwoPartLabelsCarryTheUsersAddressAbove) {
    harness::Harness probe;
    auto h = OnDesignPage(18, "word user-address \"Orlix Oy\\rPL 1\"\n");  // two-part, 2 across and 5 down
    ASSERT_EQ(h->run("expect gWizard.bReturnAddr \"True\"\nexpect frm06.rtf(0).Visible \"True\"\n"
                     "expect frm06.rtf(0).Text \"Orlix Oy\\r\\nPL 1\"\n"
                     "type frm06.rtf(1) \"Vastaanottaja\"\nclick frm06.cmdNext\nclick frm07.cmdDone\n"),
              0)
        << h->logText().toStdString();
    const QStringList rows = Dump(*h).filter(QRegularExpression("^word row "));
    ASSERT_EQ(rows.size(), 19);  // 4 × 5 − 1
    EXPECT_TRUE(rows[0].contains("Orlix Oy\\r\\nPL 1")) << rows[0].toStdString();
    EXPECT_TRUE(rows[2].contains("Vastaanottaja")) << rows[2].toStdString();
    EXPECT_FALSE(rows[1].contains("Orlix")) << rows[1].toStdString();
}

TEST(Road, BackFromTheFinishPageClosesAndRebuilds) {
    auto h = OnDesignPage(0);
    ASSERT_EQ(h->run("type frm06.rtf(1) \"Eka\"\nclick frm06.cmdNext\nclick frm07.cmdPreview\nexpect foreground \"word\"\npreview close\n"
                     "expect gWizard.nDocState \"1\"\nexpect page \"frm07\"\n"),
              0)
        << h->logText().toStdString();
    ASSERT_EQ(h->run("click frm07.cmdBack\nexpect gWizard.nDocState \"2\"\nexpect page \"frm06\"\n"
                     "caret frm06.rtf(1) 3\ntype frm06.rtf(1) \" ja toka\"\nclick frm06.cmdNext\nclick frm07.cmdDone\nexpect ended \"True\"\n"),
              0)
        << h->logText().toStdString();
    const QString dump = Dump(*h).join('\n');
    EXPECT_TRUE(dump.contains("Eka ja toka")) << dump.toStdString();
    // The word processor's own first document and the one rebuilt; the first build is gone.
    EXPECT_EQ(h->value("word.documents"), "2") << h->logText().toStdString();
    EXPECT_TRUE(h->logText().contains("word 32866(\"Asiakirja3\")\nword 32928(2)")) << h->logText().toStdString();
}

TEST(Road, SizesGoToTheDocumentUnscaled) {
    auto h = OnDesignPage(15);  // 8.5 x 5.5 labels: shown at 0.8
    ASSERT_EQ(h->run("expect gWizard.sngScale \"0.8\"\nexpect frm06.rtf(1).FontSize \"10\"\n"
                     "type frm06.rtf(1) \"Iso\"\nclick frm06.cmdNext\nclick frm07.cmdDone\n"),
              0)
        << h->logText().toStdString();
    word::Document* doc = word::Application::running()->active();
    ASSERT_NE(doc, nullptr);
    std::vector<int> sizes;
    for (const rtf::Block& b : doc->content().blocks)
        if (const auto* t = std::get_if<rtf::Table>(&b))
            for (const rtf::Row& r : t->rows)
                for (const rtf::Cell& c : r.cells)
                    for (const rtf::Paragraph& p : c.paragraphs)
                        for (const rtf::Run& run : p.runs)
                            if (!run.text.empty()) sizes.push_back(run.halfPoints);
    ASSERT_FALSE(sizes.empty());
    for (int s : sizes) EXPECT_EQ(s, 24);  // 12 points, as the product gives them
    // The wizard state keeps the display sizes.
    EXPECT_TRUE(gWizard.sLabelRtf.contains("\\fs20")) << gWizard.sLabelRtf.toStdString();
}

TEST(Road, LongListQuestionBeforeAPreviewOfMergedLabels) {
    auto h = OnDesignPage(0);
    ASSERT_EQ(h->run("click frm06.cmdNext\n"), 0);
    gWizard.nCreateType = 0;  // an existing data file, as the data pages would leave it
    ASSERT_EQ(h->run("answer Cancel\nclick frm07.cmdPreview\nexpect gWizard.nDocState \"0\"\n"
                     "expect pointer \"default\"\nexpect page \"frm07\"\n"),
              0)
        << h->logText().toStdString();
    EXPECT_TRUE(h->logText().contains("style=1 text=\"Pitkän luettelon esikatselu")) << h->logText().toStdString();
    EXPECT_FALSE(h->logText().contains("word 489(")) << h->logText().toStdString();
}

TEST(Road, AFailedBuildIsToldAndNotTakenForADocument) {
    auto h = OnDesignPage(0, "word fail 129\n");
    ASSERT_EQ(h->run("type frm06.rtf(1) \"Aino\"\nclick frm06.cmdNext\nclick frm07.cmdDone\nexpect ended \"False\"\n"
                     "expect page \"frm07\"\nexpect gWizard.nDocState \"0\"\nexpect word.enabled \"False\"\n"),
              0)
        << h->logText().toStdString();
    const QStringList messages = h->log().filter(QRegularExpression("^message "));
    ASSERT_EQ(messages.size(), 1) << h->logText().toStdString();
    EXPECT_TRUE(messages[0].startsWith(QString("message title=\"") + "Ohjattu Orlix-toiminto\" style=48 text=\"Error #"))
        << messages[0].toStdString();
    EXPECT_TRUE(messages[0].contains(QRegularExpression(" text=\"Error #[1-9][0-9]* in BuildDocument \\([^)]+\\)\" -> OK$")))
        << messages[0].toStdString();
}

// The program's own format steps are no selection changes: the address put into the box is
// repaired once, at the caret's move to its start, the first fault first.
TEST(Road, TheUsersAddressIsRepairedOnceAtLoad) {
    for (const char* page : {"frm06", "frm10"}) {
        SCOPED_TRACE(page);
        auto h = std::make_unique<harness::Harness>();
        ASSERT_EQ(h->run(QStringLiteral("install\nword user-address \"Name» and «City\"\nstart\nclick frm01.cmdNext\n"
                                        "select frm02.List1 18\nclick frm02.cmdNext\nclick frm03.opt(%1)\nclick frm03.cmdNext\n"
                                        "expect page \"%2\"\nexpect %2.rtf(0).Text \"Name and «City\"\n")
                             .arg(QString::fromLatin1(page) == QLatin1String("frm06") ? 3 : 2)
                             .arg(QString::fromLatin1(page))),
                  0)
            << h->logText().toStdString();
    }
}

// A preview the word processor refuses to show is told; the page stays with the document built,
// and Finish! still hands it over.
TEST(Road, APreviewThatCannotBeShownIsToldAndNotWaitedFor) {
    auto h = OnDesignPage(0);
    ASSERT_EQ(h->run("type frm06.rtf(1) \"Eka\"\nclick frm06.cmdNext\nword fail 32932\nclick frm07.cmdPreview\n"
                     "expect ended \"False\"\nexpect page \"frm07\"\nexpect gWizard.nDocState \"1\"\n"
                     "expect word.enabled \"False\"\nexpect pointer \"default\"\n"),
              0)
        << h->logText().toStdString();
    const QStringList messages = h->log().filter(QRegularExpression("^message "));
    ASSERT_EQ(messages.size(), 1) << h->logText().toStdString();
    EXPECT_TRUE(messages[0].contains(QRegularExpression(" style=48 text=\"Error #5 in ShowPrintPreview \\([^)]+\\)\" -> OK$")))
        << messages[0].toStdString();
    ASSERT_EQ(h->run("click frm07.cmdDone\nexpect ended \"True\"\nexpect word.documents \"2\"\n"), 0) << h->logText().toStdString();
    EXPECT_EQ(h->log().filter(QRegularExpression("^word 489\\(")).size(), 1);
}

// A failed read of the preview's flag: with the document still open the program ends at once,
// as when the word processor closes; with the document closed the page comes back without it.
TEST(Road, AFailedPreviewReadEndsTheProgramOnlyWhileTheDocumentIsOpen) {
    struct Case {
        // What happens while the preview is shown: the label document and the user's blank
        // one closed leave no document whose flag could be read.
        const char* during;
        const char* then;
    };
    for (Case c : {Case{"word fail 33101\n", "expect ended \"True\"\nexpect word.documents \"2\"\n"},
                   Case{"word close-document\nword close-document\n", "expect ended \"False\"\nexpect page \"frm07\"\nexpect gWizard.nDocState \"0\"\n"},
                   // Only the label document closed: the flag reads "" from the user's blank one,
                   // and the wait must still end.
                   Case{"word close-document\n", "expect ended \"False\"\nexpect page \"frm07\"\nexpect gWizard.nDocState \"0\"\n"
                                                 "expect foreground \"frm07\"\nexpect word.documents \"1\"\n"}}) {
        SCOPED_TRACE(c.during);
        auto h = OnDesignPage(0);
        ASSERT_EQ(h->run(QStringLiteral("type frm06.rtf(1) \"Eka\"\nclick frm06.cmdNext\nclick frm07.cmdPreview\n") +
                         QString::fromLatin1(c.during) + QString::fromLatin1(c.then)),
                  0)
            << h->logText().toStdString();
    }
}

}  // namespace
