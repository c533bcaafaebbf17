// Lists in the word processor as the data pages use them: the sample documents, a list made
// from one and filled in the data form, attaching files as data sources, and closing a list
// without rewriting it when nothing changed.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "platform/files.h"
#include "platform/windows.h"
#include "platform/wordbasic_ids.h"
#include "tests/word/word_session.h"
#include "word/dataform.h"

namespace {

using wordtest::N;
using wordtest::P;

// The samples are looked up in the folder that holds the catalogue file, whose path the build
// passes in as a macro, so SLNEN.DOC and SADUSEN.DOC must lie beside it.
QString ProgramFile(const char* name) { return QFileInfo(QStringLiteral(ORLIX_CATALOGUE_FILE)).path() + "/" + name; }

// A file that cannot be opened gives the same empty array as an empty file. The comparisons below
// are against content that is not empty, so a lost file still shows as a difference.
QByteArray Bytes(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The check is an EXPECT because gtest's ASSERT macros return without a value and cannot stand in
// a function that returns one. The path comes back even when the write failed.
QString Write(const QTemporaryDir& dir, const QString& name, const QByteArray& bytes) {
    EXPECT_TRUE(platform::saveWholeFile(dir.filePath(name), bytes)) << name.toStdString();
    return dir.filePath(name);
}

// The field names of a file attached to a blank document, as the data pages read them.
QStringList FieldNames(wordtest::WordSession& w, const QString& file) {
    // The new document stays open and active with the source attached, so a caller can go on to
    // ask for merge fields or look at w.active().mergeSource.
    w.call(wb::FileNew);
    w.call(wb::MailMergeOpenDataSource, N({{0, file}}));
    QStringList names;
    const int n = w.call(wb::CountMergeFields).toInt();
    // Field numbers start at 1 here, so the loop includes n; the records and columns of a
    // MergeSource start at 0.
    for (int i = 1; i <= n; ++i) names << w.call(wb::MergeFieldName, P({i})).toString();
    return names;
}

// A new list of names, made from the sample document and saved under that name, active.
QString NewNameList(wordtest::WordSession& w, const QTemporaryDir& dir, const char* name) {
    const QString list = dir.filePath(QString::fromLatin1(name));
    // The list is a new document made from the sample and is saved under a path in the temporary
    // folder, so later saves go there and not to the sample.
    w.call(wb::FileNew, P({ProgramFile("SLNEN.DOC")}));
    w.call(wb::FileSaveAs, P({list}));
    return list;
}

TEST(WordLists, SampleDocumentsAreListsWithAFieldFormat) {
    struct Case {
        const char* file;
        QStringList fields;
        // The numbers in a format are field positions counted from 0: "0 1\r\n2\r\n3" puts
        // FirstName and LastName on one line, then Title, then Company.
        QString format;
    };
    const Case cases[] = {
        {"SADUSEN.DOC", {"FirstName", "LastName", "Company", "Address1", "Address2", "City", "State", "PostalCode"},
         "0 1\r\n2\r\n3\r\n4\r\n5, 6 7"},
        {"SLNEN.DOC", {"FirstName", "LastName", "Title", "Company"}, "0 1\r\n2\r\n3"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        // Each sample gets its own session, so no document or attached source carries over from
        // the case before.
        wordtest::WordSession w;
        QTemporaryDir dir;
        const QString list = dir.filePath("Uusi.doc");
        w.call(wb::FileNew, P({ProgramFile(c.file)}));
        EXPECT_EQ(w.call(wb::GetDocumentVar, P({"FieldFormat$"})).toString(), c.format);
        w.call(wb::FileSaveAs, P({list}));
        // Argument 2 closes without saving and 1 closes with saving. The list was saved just
        // above, and it has to be closed here because a list still open would be attached from
        // memory, not from the file.
        w.call(wb::FileClose, P({2}));
        EXPECT_EQ(FieldNames(w, list), c.fields);
        // A new list has no record: its current record is empty, not an error.
        EXPECT_EQ(w.call(wb::GetMergeField, P({c.fields.front().toLower()})).toString(), "");
        // Reading the variable again from the reopened file shows that the field format survives
        // being saved, not only being copied from the sample.
        w.call(wb::FileOpen, P({list}));
        EXPECT_EQ(w.call(wb::GetDocumentVar, P({"FieldFormat$"})).toString(), c.format);
    }
}

TEST(WordLists, TheDataFormAddsRecordsToTheListUntilItIsClosed) {
    wordtest::WordSession w;
    QTemporaryDir dir;
    const QString list = NewNameList(w, dir, "Osoitteet.doc");
    QString foreground;
    int rounds = 0;
    // The hook runs each time the macro waits for the user, and so plays the user's part. It holds
    // references to foreground and rounds, so it has to be removed while they still exist.
    platform::Desktop::get().setWaitHook([&](const std::source_location&) {
        word::DataForm* form = word::DataForm::current();
        ASSERT_TRUE(form);
        foreground = platform::Desktop::get().windows().className(platform::Desktop::get().windows().foreground());
        // Only this line counts. The calls go: first adds Anna, second adds Bo, third finishes the
        // form and so ends the macro.
        if (++rounds == 1) form->addRecord({"Anna", "Virtanen", "Chair"});
        if (rounds == 2) form->addRecord({"Bo"});
        if (rounds == 3) form->finish();
    });
    w.call(wb::ToolsMacro, P({"MailMergeDataForm", wordtest::kTrue}));
    EXPECT_EQ(rounds, 3);
    EXPECT_EQ(foreground, word::DataForm::windowClass());
    EXPECT_FALSE(word::DataForm::current());
    // A second form goes on from the records the first one left.
    rounds = 1;
    // With rounds set back to 1 the next call counts to 2, so this form adds a second Bo and then
    // finishes. The list ends with Anna, Bo, Bo, which is why three records are expected below.
    w.call(wb::ToolsMacro, P({"MailMergeDataForm", wordtest::kTrue}));
    w.call(wb::FileClose, P({1}));
    EXPECT_EQ(FieldNames(w, list), (QStringList{"FirstName", "LastName", "Title", "Company"}));
    EXPECT_EQ(w.call(wb::GetMergeField, P({"Title"})).toString(), "Chair");
    EXPECT_EQ(w.active().mergeSource->recordCount(), 3);
    // Bo was added with one value for four fields; the record read back is filled up with empty
    // strings to the width of the list.
    EXPECT_EQ(w.active().mergeSource->record(2), (QStringList{"Bo", "", "", ""}));
    platform::Desktop::get().setWaitHook({});
    // A document that is no list has no data form.
    w.call(wb::FileNew);
    // invoke hands back the dispatch result, so the error number can be compared.
    EXPECT_EQ(w.invoke(wb::ToolsMacro, P({"MailMergeDataForm", wordtest::kTrue})).error, 5852);
}

// The form of a list with no records waits with its fields open: what the user types there is
// the first record, and a form left untouched adds none.
TEST(WordLists, TypingIntoTheEmptyDataFormBeginsTheFirstRecord) {
    wordtest::WordSession w;
    QTemporaryDir dir;
    const QString list = NewNameList(w, dir, "Uusi.doc");
    // The order matters: the untouched form comes first, while the list is still empty. Had it
    // added a record, the count at the end would be 2 and not 1.
    for (const bool type : {false, true}) {
        SCOPED_TRACE(type);
        bool enabled = false;
        platform::Desktop::get().setWaitHook([&](const std::source_location&) {
            word::DataForm* form = word::DataForm::current();
            ASSERT_TRUE(form);
            const QList<QLineEdit*> edits = form->findChildren<QLineEdit*>();
            // The indexing below needs all four fields, so a wrong count leaves the hook here.
            ASSERT_EQ(edits.size(), 4);
            enabled = edits[0]->isEnabled() && edits[1]->isEnabled();
            if (type) {
                // The last name is typed before the first name. The record must still read Aino,
                // Virtanen, so a value belongs to its field and not to the order of typing.
                QTest::keyClicks(edits[1], QStringLiteral("Virtanen"));
                QTest::keyClicks(edits[0], QStringLiteral("Aino"));
            }
            form->finish();
        });
        w.call(wb::ToolsMacro, P({"MailMergeDataForm", wordtest::kTrue}));
        // enabled lives only for this pass of the loop, and the hook refers to it, so the hook
        // goes before the pass ends.
        platform::Desktop::get().setWaitHook({});
        EXPECT_TRUE(enabled);
    }
    w.call(wb::FileClose, P({1}));
    EXPECT_EQ(FieldNames(w, list), (QStringList{"FirstName", "LastName", "Title", "Company"}));
    ASSERT_EQ(w.active().mergeSource->recordCount(), 1);
    EXPECT_EQ(w.active().mergeSource->record(0), (QStringList{"Aino", "Virtanen", "", ""}));
}

TEST(WordLists, TheDataFormRefusesAListBeyondADataSourcesBounds) {
    // 20,000 fields would be 40,000 widgets on one form; no form, and the list stays as it was.
    QTemporaryDir dir;
    // This is one table row whose cells are the field names. The closing "\\row}" is added where
    // the file is written and again where its bytes are compared.
    QByteArray wide = "{\\rtf1\\trowd";
    for (int i = 0; i < 20000; ++i) wide += "\\intbl F" + QByteArray::number(i) + "\\cell";
    // The template's variable pairs the macro name OrlixWizardApp with OrlixWizardOpenData, so the
    // loop below reaches the data form by two ways: by the built-in name and through the template.
    const QString tmpl = Write(dir, "wiz.dot", "{\\rtf1{\\*\\docvar {OrlixMacros}{OrlixWizardApp OrlixWizardOpenData}}\\par}");
    const QString list = Write(dir, "Leveä.doc", wide + "\\row}");
    for (const char* macro : {"MailMergeDataForm", "OrlixWizardApp"}) {
        SCOPED_TRACE(macro);
        wordtest::WordSession w;
        w.call(wb::FileOpen, P({list}));
        w.call(wb::FileTemplates, N({{1, tmpl}, {2, 1}}));
        // Cleared after the template is attached, so that the check further down sees only what
        // the refused macro did to the list.
        w.active().modified = false;
        bool shown = false;
        // The result is kept with ||, so a form seen in one wait is not forgotten in a later one.
        platform::Desktop::get().setWaitHook([&](const std::source_location&) { shown = shown || word::DataForm::current(); });
        const platform::DispatchResult r = w.invoke(wb::ToolsMacro, P({macro, wordtest::kTrue}));
        platform::Desktop::get().setWaitHook({});
        EXPECT_EQ(r.error, 5852);
        // 5852 is also the number for a document that is no list, so the text is what tells a list
        // that is too big from one that is missing.
        EXPECT_EQ(r.errorText, word::sourceErrorText(word::SourceError::TooBig));
        EXPECT_FALSE(shown);
        EXPECT_FALSE(word::DataForm::current());
        EXPECT_FALSE(w.active().modified);
        // This closes with saving. The file keeps its bytes because the refused macro left the
        // list unmodified.
        w.call(wb::FileClose, P({1}));
        EXPECT_EQ(Bytes(list), wide + "\\row}");
    }
    // At the bound the form is shown.
    QByteArray widest = "{\\rtf1\\trowd";
    // Exactly kMaxFields names: the bound itself is allowed, and the form then has one line edit
    // for each field.
    for (int i = 0; i < word::kMaxFields; ++i) widest += "\\intbl F" + QByteArray::number(i) + "\\cell";
    wordtest::WordSession w;
    w.call(wb::FileOpen, P({Write(dir, "Levein.doc", widest + "\\row}")}));
    EXPECT_TRUE(word::listWithinBounds(w.active()));
    int fields = 0;
    platform::Desktop::get().setWaitHook([&](const std::source_location&) {
        // -1 stands for a wait without a form, which cannot be mistaken for a form with no fields.
        fields = word::DataForm::current() ? word::DataForm::current()->findChildren<QLineEdit*>().size() : -1;
        if (word::DataForm::current()) word::DataForm::current()->finish();
    });
    w.call(wb::ToolsMacro, P({"MailMergeDataForm", wordtest::kTrue}));
    platform::Desktop::get().setWaitHook({});
    EXPECT_EQ(fields, word::kMaxFields);
}

TEST(WordLists, TheTemplatesMacroWithoutAnActionShowsTheDataFormOfAList) {
    wordtest::WordSession w;
    QTemporaryDir dir;
    const QString tmpl = Write(dir, "wiz.dot", "{\\rtf1{\\*\\docvar {OrlixMacros}{OrlixWizardApp OrlixWizardOpenData}}\\par}");
    w.call(wb::FileNew, P({ProgramFile("SLNEN.DOC")}));
    w.call(wb::FileTemplates, N({{1, tmpl}, {2, 1}}));
    // Set only inside the hook, so it stays false if the macro returns without ever waiting on a
    // form.
    bool shown = false;
    platform::Desktop::get().setWaitHook([&](const std::source_location&) {
        shown = true;
        word::DataForm::current()->finish();
    });
    w.call(wb::ToolsMacro, P({"OrlixWizardApp", wordtest::kTrue}));
    EXPECT_TRUE(shown);
    platform::Desktop::get().setWaitHook({});
}

TEST(WordLists, AnUnchangedListIsNotRewrittenByClosingItWithSave) {
    wordtest::WordSession w;
    QTemporaryDir dir;
    // Written by some other program: our writer would lay it out differently.
    const QByteArray original = "{\\rtf1\\ansi {\\*\\docvar {FieldFormat$}{0}}\n\\trowd \\cellx2000\\cellx4000 "
                                "\\pard\\intbl Name\\cell City\\cell\\row\n\\trowd \\cellx2000\\cellx4000 "
                                "\\pard\\intbl Anna\\cell Turku\\cell\\row\n\\pard\\par}";
    const QString list = Write(dir, "Lista.doc", original);
    w.call(wb::FileOpen, P({list}));
    // Attaching a template is done on purpose before the close: it must not count as a change that
    // makes the list be written again.
    w.call(wb::FileTemplates, N({{1, ProgramFile("SLNEN.DOC")}, {2, 1}}));
    w.call(wb::FileClose, P({1}));
    EXPECT_EQ(Bytes(list), original);

    // An edit in the data form is saved.
    w.call(wb::FileOpen, P({list}));
    // One call does everything here: the record is added and the form finished in the first wait.
    platform::Desktop::get().setWaitHook([&](const std::source_location&) {
        word::DataForm::current()->addRecord({"Bo", "Oulu"});
        word::DataForm::current()->finish();
    });
    w.call(wb::ToolsMacro, P({"MailMergeDataForm", wordtest::kTrue}));
    platform::Desktop::get().setWaitHook({});
    // Attached while still open, the list is the source as it stands, unsaved record too.
    w.call(wb::FileNew);
    w.call(wb::MailMergeOpenDataSource, P({list}));
    // Two records: Anna from the file and Bo, who so far exists only in the open document.
    EXPECT_EQ(w.active().mergeSource->recordCount(), 2);
    // The merging document is active and is closed without saving. That makes the list active
    // again, and the next close saves it.
    w.call(wb::FileClose, P({2}));
    w.call(wb::FileClose, P({1}));
    EXPECT_NE(Bytes(list), original);
    // Read straight from the file, past the session, so the record found is the one that was
    // written.
    auto saved = word::readMergeSource(list);
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->record(1), (QStringList{"Bo", "Oulu"}));
}

TEST(WordLists, OpeningAnOpenDocumentActivatesItAsItStands) {
    wordtest::WordSession w;
    QTemporaryDir dir;
    w.call(wb::FileNew, P({ProgramFile("SLNEN.DOC")}));
    const QString list = dir.filePath("Lista.doc");
    w.call(wb::FileSaveAs, P({list}));
    // Taken after the save and before the form is used, so it is the list without Anna.
    const QByteArray onDisk = Bytes(list);
    platform::Desktop::get().setWaitHook([&](const std::source_location&) {
        word::DataForm::current()->addRecord({"Anna", "Virtanen"});
        word::DataForm::current()->finish();
    });
    w.call(wb::ToolsMacro, P({"MailMergeDataForm", wordtest::kTrue}));
    platform::Desktop::get().setWaitHook({});
    // The address is kept to tell the very same open document from a second copy read from the
    // file.
    word::Document* typedIn = &w.active();
    ASSERT_TRUE(typedIn->modified);
    // The table's rows include the row of field names, so one record makes two rows.
    ASSERT_EQ(word::listTable(*typedIn)->rows.size(), 2u);
    w.call(wb::FileNew);
    const std::size_t open = w.app().documents().size();
    // By its own path, through a link to it, and through a path with a detour.
    ASSERT_TRUE(QFile::link(list, dir.filePath("linkki.doc")));
    // The folder must exist, as the system resolves "ala/.." only through a real folder.
    ASSERT_TRUE(QDir().mkdir(dir.filePath("ala")));
    for (const QString& path : {list, dir.filePath("linkki.doc"), dir.filePath("ala/../Lista.doc")}) {
        SCOPED_TRACE(path.toStdString());
        // A blank document is put in front each time, so that the list has to be activated by
        // FileOpen and is not simply active already. It accounts for the one document more that is
        // expected below.
        w.call(wb::FileNew);
        w.call(wb::FileOpen, P({path}));
        EXPECT_EQ(&w.active(), typedIn);
        EXPECT_EQ(w.app().documents().size(), open + 1);
        // The blank document just made is the last in the list of documents. It is activated by
        // name and closed, which brings the count back to open for the next path.
        w.call(wb::WindowActivate, P({w.app().documents().back()->name}));
        w.call(wb::FileClose, P({2}));
    }
    w.call(wb::FileOpen, P({list}));
    EXPECT_TRUE(typedIn->modified);
    EXPECT_EQ(w.call(wb::GetDocumentVar, P({"FieldFormat$"})).toString(), "0 1\r\n2\r\n3");
    EXPECT_EQ(Bytes(list), onDisk);
    // Closed unsaved, it opens again from the file.
    w.call(wb::FileClose, P({2}));
    // typedIn points to the document just closed and must not be used from here on; the checks go
    // through w.active().
    w.call(wb::FileOpen, P({list}));
    EXPECT_FALSE(w.active().modified);
    ASSERT_TRUE(word::listTable(w.active()));
    // Only the row of field names is left: Anna was never saved.
    EXPECT_EQ(word::listTable(w.active())->rows.size(), 1u);
}

TEST(WordLists, WithoutASettingTheDocumentFolderIsOneThatExists) {
    QTemporaryDir dir;
    // Kept as byte arrays so that they can be put back. qgetenv gives a null array for a variable
    // that is not set, and the end of the test uses this to unset it again instead of setting it
    // to an empty value.
    const QByteArray home = qgetenv("HOME"), config = qgetenv("XDG_CONFIG_HOME");
    qputenv("HOME", QFile::encodeName(dir.path()));
    // A folder that is not created, so the configuration of the account running the tests has no
    // say in the result.
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(dir.filePath("config")));
    platform::Desktop::install(std::make_unique<platform::ScriptedDesktop>());
    // An account without a documents folder: the lists go home, not to a folder that is not there.
    EXPECT_EQ(word::readSettings().documentFolder, dir.path());
    ASSERT_TRUE(QDir(dir.path()).mkdir("Documents"));
    EXPECT_EQ(word::readSettings().documentFolder, dir.filePath("Documents"));
    platform::Desktop::uninstall();
    qputenv("HOME", home);
    if (config.isNull()) qunsetenv("XDG_CONFIG_HOME");
    else qputenv("XDG_CONFIG_HOME", config);
}

TEST(WordLists, OnlyRegularFilesOfTextOrRtfOpenOrAttach) {
    wordtest::WordSession w;
    QTemporaryDir dir;
    // The length is given because the bytes contain zeros, at the first of which a plain C string
    // would end.
    const QByteArray junk("MZ\x90\0\x03\0\0\0\x04\0\0\0\xFF\xFF", 14);
    const QString binary = Write(dir, "ohjelma.doc", junk);
    const QString fifo = dir.filePath("putki.txt");
    // An ordinary open of a FIFO for reading waits until something writes to it. Nothing does
    // here, so code that opened it that way would hang the test.
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    w.call(wb::FileNew);
    for (const QString& file : {binary, fifo, dir.path()}) {
        SCOPED_TRACE(file.toStdString());
        const platform::DispatchResult open = w.invoke(wb::FileOpen, P({file}));
        EXPECT_TRUE(open.failed());
        const platform::DispatchResult attach = w.invoke(wb::MailMergeOpenDataSource, N({{0, file}, {1, 0}, {2, 0}, {3, 1}, {4, 0}}));
        EXPECT_EQ(attach.error, 5922) << attach.errorText.toStdString();
    }
    // A missing file has its own number, 53, apart from the 5922 of a file that exists but is no
    // source.
    EXPECT_EQ(w.invoke(wb::MailMergeOpenDataSource, P({dir.filePath("none.txt")})).error, 53);
    EXPECT_EQ(Bytes(binary), junk);
    // The session's first document and the blank one from FileNew: the failed opens left none
    // behind.
    EXPECT_EQ(w.app().documents().size(), 2u);
}

TEST(WordLists, ADocumentBeyondTheBoundsIsRefusedWithItsOwnError) {
    wordtest::WordSession w;
    QTemporaryDir dir;
    // Two million times five bytes is about 10 MB, far below the 64 MB for a file, so it is the
    // number of cells that gets this document refused.
    const QString cells = Write(dir, "solut.doc", "{\\rtf1 " + QByteArray("\\cell").repeated(2'000'000) + "}");
    const std::size_t before = w.app().documents().size();
    // The same file is given once as a document to open and once as the model for a new one; both
    // have to refuse it alike.
    for (const int command : {wb::FileOpen, wb::FileNew}) {
        SCOPED_TRACE(command);
        const platform::DispatchResult r = w.invoke(command, P({cells}));
        EXPECT_EQ(r.error, 7);
        EXPECT_EQ(r.errorText.toStdString(), "Asiakirja on liian suuri avattavaksi: tiedosto saa olla enintään 64 Mt, ja sen "
                                             "taulukoissa voi olla enintään 2000000 solua.");
    }
    EXPECT_EQ(w.app().documents().size(), before);
    w.call(wb::FileNew);
    const platform::DispatchResult attach = w.invoke(wb::MailMergeOpenDataSource, N({{0, cells}}));
    EXPECT_EQ(attach.error, 5922);
    // Only the end is compared, as the message may put words of its own before the reason.
    EXPECT_TRUE(attach.errorText.endsWith(word::sourceErrorText(word::SourceError::TooBig))) << attach.errorText.toStdString();
}

}  // namespace
