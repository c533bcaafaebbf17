// Viewing and filling a list in the word processor's data form from the data-file page: a list
// made elsewhere comes back whole, and a list that cannot be shown is told and still closed.
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "harness/harness.h"
#include "platform/files.h"
#include "tests/gtest_qt.h"
#include "tests/harness/newlist_support.h"

namespace {

using newlist::Q;

// Runs scripts that open data/NAME from the data-file page with frm04.cmdView, then judges the
// outcome by the file's bytes, the log and the message lines. OnDataFilePage does the shared part
// up to frm04 and hands over a running harness, on which a test plays its own script. Bytes and
// Group compare a saved list with its source, and AsLibreOfficeReadsIt gives a second reading of
// it. In the scripts an answer line comes before the step that raises its question.
const QString kRecent = R"(registry HKCU "Software\\Orlix\\Orlix Wizard\\CurrentVersion\\Program\\MRU Data Files" )";

// From start-up to the data-file page with one recent file, data/NAME, laid out by setup.
std::unique_ptr<harness::Harness> OnDataFilePage(const QString& name, const QString& setup, const QString& before = {}) {
    // The order of the pieces matters: before and setup run between install and start, so the file
    // and the recent-files entry exist when the program starts. A failed script is reported with
    // EXPECT, as the ASSERT macros cannot be used in a function that returns a value.
    auto h = std::make_unique<harness::Harness>();
    EXPECT_EQ(h->run("install\n" + before + setup + kRecent + "\"MRUList\" sz \"a\"\n" + kRecent + "\"a\" sz \"{sandbox}/data/" +
                     name + "\"\nstart\nclick frm01.cmdNext\nselect frm02.List1 0\nclick frm02.cmdNext\nclick frm03.opt(0)\n"
                     "click frm03.cmdNext\nexpect page \"frm04\"\n"),
              0)
        << h->logText().toStdString();
    return h;
}

// An unreadable file gives a marker rather than an empty array, so it cannot pass for an empty
// file.
QByteArray Bytes(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

// The whole RTF group that begins with `opening`.
QByteArray Group(const QByteArray& text, const QByteArray& opening) {
    const qsizetype from = text.indexOf(opening);
    if (from < 0) return "<no " + opening + ">";
    // The scan starts on the brace of `opening` itself, so depth becomes 1 at once and returns to
    // 0 at its own closing brace. In "{\info{a}b}" it goes 1, 2, 1, 0 and the whole text is
    // returned.
    int depth = 0;
    for (qsizetype i = from; i < text.size(); ++i) {
        // The character after a backslash is skipped, so an escaped \{ or \} in the text does not
        // change the depth.
        if (text[i] == '\\')
            ++i;
        else if (text[i] == '{')
            ++depth;
        else if (text[i] == '}' && --depth == 0)
            return text.mid(from, i + 1 - from);
    }
    return "<open " + opening + ">";
}

// The document as LibreOffice reads it, in its flat XML form; empty when it is not installed.
QString AsLibreOfficeReadsIt(const QString& rtfFile) {
    const QString soffice = QStandardPaths::findExecutable("soffice");
    if (soffice.isEmpty()) return {};
    // The profile and the output live in a temporary folder, apart from the user's own LibreOffice
    // profile. The copy is named .rtf although the list is called .doc, and the converted file
    // takes its base name, lista.
    QTemporaryDir dir;
    QFile::copy(rtfFile, dir.filePath("lista.rtf"));
    QProcess p;
    p.start(soffice, {"-env:UserInstallation=file://" + dir.filePath("profile"), "--headless", "--convert-to", "fodt",
                      "--outdir", dir.path(), dir.filePath("lista.rtf")});
    // False also when the process could not start. This and a missing output return a marker, not
    // an empty string, so the caller fails on them instead of skipping.
    if (!p.waitForFinished(120000)) return "<soffice did not finish>";
    QFile out(dir.filePath("lista.fodt"));
    return out.open(QIODevice::ReadOnly) ? QString::fromUtf8(out.readAll()) : "<soffice wrote nothing>";
}

TEST(ListView, AListMadeByLibreOfficeKeepsWhatTheWordProcessorDoesNotShow) {
    const QString fixture = QStringLiteral(ORLIX_FIXTURES "/libreoffice-list.rtf");
    const QByteArray original = Bytes(fixture);
    auto h = OnDataFilePage("lista.doc", "copy " + Q(fixture) + " \"data/lista.doc\"\n");
    // The escapes are the UTF-8 bytes of "Ää"; the last one ends before the n, which is no hex
    // digit. Yes is queued for the question that closing the data form raises.
    ASSERT_EQ(h->run("click frm04.cmdView\nexpect foreground \"dataform\"\n"
                     "data-form \"Bo\" \"Berg\" \"\xc3\x84\xc3\xa4nekoski\"\nanswer Yes\ndata-form close\nexpect page \"frm04\"\n"
                     "expect word.documents \"1\"\n"),
              0)
        << h->logText().toStdString();
    const QByteArray saved = Bytes(h->path("data/lista.doc"));
    // The header, the colour table and the coloured text, the picture and the styles as they were.
    for (const QByteArray opening : {"{\\header", "{\\colortbl", "{\\loch\\cf17", "{\\*\\shppict", "{\\nonshppict", "{\\stylesheet",
                                     "{\\info", "{\\fonttbl"})
        EXPECT_EQ(Group(saved, opening), Group(original, opening)) << opening.constData();
    EXPECT_TRUE(saved.contains("Bo\\cell") && saved.contains("Berg\\cell") && saved.contains("\\u196?\\u228?nekoski\\cell"))
        << saved.constData();
    // Everything ahead of the first field name must be the same byte for byte, not just the groups
    // compared above.
    EXPECT_TRUE(saved.startsWith(original.left(original.indexOf("{\\loch\\b\\loch\nFirstName}")))) << saved.constData();

    const QString read = AsLibreOfficeReadsIt(h->path("data/lista.doc"));
    // The byte checks above have already run by now, so a machine without LibreOffice skips only
    // the second reading.
    if (read.isEmpty()) GTEST_SKIP() << "LibreOffice (soffice) is not installed";
    EXPECT_TRUE(read.contains("Osoitteet ylätunniste")) << read.toStdString();
    EXPECT_TRUE(read.contains("fo:color=\"#c00000\"")) << read.toStdString();
    EXPECT_TRUE(read.contains("<draw:image") && read.contains("<office:binary-data>")) << read.toStdString();
    // Bo is looked for between tag brackets, since two letters alone could turn up inside the
    // base64 picture data.
    for (const char* text : {"Punainen rivi", "FirstName", "Anna", "Virtanen", "Turku", ">Bo<", "Berg", "Ääneko"})
        EXPECT_TRUE(read.contains(QString::fromUtf8(text))) << text << "\n" << read.toStdString();
    // The row of field names, the record the fixture already had and the one typed here.
    EXPECT_EQ(read.count("<table:table-row"), 3) << read.toStdString();
}

}  // namespace

namespace {

TEST(ListView, AFileTheDataFormCannotShowIsToldThenAskedAboutAndClosed) {
    struct Case {
        int version;
        const char* text;
    };
    // The texts are unescaped twice, by C++ and by the script: four backslashes here are two in
    // the script and one in the file. Each version gets an RTF letter without a table and a plain
    // text with semicolons.
    for (const Case c : {Case{8, "{\\\\rtf1\\\\ansi Kirje\\\\par}"}, Case{8, "Nimi;Katu\\r\\nAino;Katu 1\\r\\n"},
                         Case{7, "{\\\\rtf1\\\\ansi Kirje\\\\par}"}, Case{7, "Nimi;Katu\\r\\nAino;Katu 1\\r\\n"}}) {
        SCOPED_TRACE(std::to_string(c.version) + " " + c.text);
        auto h = OnDataFilePage("kirje.doc", "file \"data/kirje.doc\" \"" + QString::fromUtf8(c.text) + "\"\n",
                                QStringLiteral("word version %1\nsetting Target \"Word%1\"\n").arg(c.version));
        const QByteArray before = Bytes(h->path("data/kirje.doc"));
        // The answers are used in order: OK for the warning, then Yes for the question that
        // follows it.
        ASSERT_EQ(h->run("answer OK\nanswer Yes\nclick frm04.cmdView\nexpect page \"frm04\"\nexpect foreground \"frm04\"\n"
                         "expect word.documents \"1\"\nexpect word.enabled \"False\"\n"),
                  0)
            << h->logText().toStdString();
        const QStringList messages = newlist::Messages(*h);
        // Must stop the test on a wrong count, because the lines below index both messages.
        ASSERT_EQ(messages.size(), 2) << h->logText().toStdString();
        EXPECT_EQ(messages[0], "message title=\"Ohjattu Orlix-toiminto\" style=48 text=\"Ohjattu toiminto ei voi näyttää tiedostoa '" +
                                   h->path("data/kirje.doc") +
                                   "' luettelona. Tiedostossa ei ehkä ole luetteloa.\\r\\n\\r\\n"
                                   "Asiakirja ei ole tietoluettelo: siinä ei ole taulukkoa, jonka ensimmäinen rivi nimeää kentät.\" -> OK");
        EXPECT_TRUE(messages[1].startsWith("message title=\"Ohjattu Orlix-toiminto\" style=4132 text=\"Oletko syöttänyt"))
            << messages[1].toStdString();
        EXPECT_TRUE(h->logText().contains("word 32928(1)")) << h->logText().toStdString();
        EXPECT_EQ(Bytes(h->path("data/kirje.doc")), before);
    }
}

TEST(ListView, AfterAFailedSaveTheRetryOfTheOpenListSavesItsRecords) {
    auto h = OnDataFilePage("lista.doc", "file \"data/lista.doc\" " + Q(newlist::ListDocument({"Nimi", "Katu"}, {{"Aino", "Katu 1"}})) + "\n");
    // The hook returns false for the Commit step alone, so the save gets as far as its last step
    // and fails there. It stays set until it is cleared below, before the retry.
    platform::saveFault() = [](platform::SaveStep step, qint64) { return step != platform::SaveStep::Commit; };
    // Yes says the list is complete and OK dismisses the failed save. The second document still
    // counted is the list, left open with the unsaved record.
    ASSERT_EQ(h->run("click frm04.cmdView\ndata-form \"Bo\" \"Tie 2\"\nanswer Yes\nanswer OK\ndata-form close\n"
                     "expect page \"frm04\"\nexpect word.documents \"2\"\n"),
              0)
        << h->logText().toStdString();
    platform::saveFault() = nullptr;
    EXPECT_TRUE(h->logText().contains("text=\"Ohjattu toiminto ei voi tallentaa tai luoda tiedostoa '" + h->path("data/lista.doc")))
        << h->logText().toStdString();
    EXPECT_FALSE(Bytes(h->path("data/lista.doc")).contains("Bo"));
    // Once more: the list still open is activated, holds the record typed before, and is saved.
    ASSERT_EQ(h->run("click frm04.cmdView\nexpect foreground \"dataform\"\ndata-form \"Cid\" \"Polku 3\"\nanswer Yes\n"
                     "data-form close\nexpect page \"frm04\"\nexpect word.documents \"1\"\n"),
              0)
        << h->logText().toStdString();
    // Two records on reopening, Aino from the file and Bo from the failed round; a list read
    // afresh from disk would have one.
    EXPECT_TRUE(h->logText().contains("data-form open \"lista.doc\" fields=2 records=2")) << h->logText().toStdString();
    const QByteArray saved = Bytes(h->path("data/lista.doc"));
    EXPECT_TRUE(saved.contains("Aino") && saved.contains("Bo") && saved.contains("Cid")) << saved.constData();
}

}  // namespace
