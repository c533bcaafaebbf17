// The mail-merge data operations: the sample documents, their field format, address lists
// filled in Word's data form, and a data source's field names and first record.
#include "catalogue/modBinFile.h"
#include "frame/globals.h"
#include "frame/modHelp.h"
#include "frame/modString.h"
#include "frame/modWizard.h"
#include "frame/texts.h"
#include "platform/controls/basic.h"
#include "platform/desktop.h"
#include "platform/windows.h"
#include "platform/wordbasic_ids.h"
#include "wordlink/modWord.h"
#include "wordlink/modWordMerge.h"
#include "wordlink/wordbasic.h"

namespace {

// Document variable that holds the field format, both in the template and in a document made from
// it.
const QString kFieldFormatVar = QStringLiteral("FieldFormat$");

QString gsSourceRefusal;

// The fields of the data source, and with values given the current record's values.
std::int16_t ReadDataSource(QString& dataFile, QString& details, vb::ListBox& names, vb::ListBox* values) {
    platform::Desktop& desktop = platform::Desktop::get();
    if (!NewWordBasic()) return 0;
    std::int16_t result = 0;
    bool carrier = false;
    desktop.setPointer(platform::Pointer::Hourglass);
    gsSourceRefusal.clear();
    if (!WordCall(wb::ScreenUpdating).failed() && !WordCall(wb::FileNew).failed()) {
        carrier = true;
        if (!AttachDataSource(dataFile, details)) {
            result = -1;
            gsSourceRefusal = LastWordFailure().errorText;
        } else {
            platform::DispatchResult count = WordFunc(wb::CountMergeFields);
            result = count.failed() ? 0 : 1;
            const int n = count.failed() ? 0 : count.value.toInt();
            for (int i = 1; i <= n && result == 1; ++i) {
                platform::DispatchResult name = WordFunc(wb::MergeFieldName, Args({i}));
                if (name.failed()) {
                    result = 0;
                    break;
                }
                if (values) {
                    platform::DispatchResult value = WordFunc(wb::GetMergeField, Args({name.value.toString()}));
                    if (value.failed()) {
                        result = 0;
                        break;
                    }
                    values->AddItem(value.value.toString());
                }
                names.AddItem(name.value.toString());
            }
        }
    }
    // The blank document goes on every exit: none is left behind in Word.
    if (carrier) WordCall(wb::FileClose, Args({2}));
    desktop.setPointer(platform::Pointer::Default);
    WordCall(wb::ScreenUpdating, Args({1}));
    ReleaseWordBasic();
    return result;
}

void TellCannotSave(const QString& path) {
    MsgBox(LoadResString(605) + path + LoadResString(606), platform::MB_OK | platform::MB_ICONEXCLAMATION);
}

// The data form did not come: without this the question after it would ask about a form the
// user never saw. The file named, and what the word processor said of it (a document that is
// no list, a list beyond a data source's bounds).
void TellCannotShowAsList(const QString& path, const QString& reason) {
    MsgBox(LoadResString(629) + path + LoadResString(630) + (reason.isEmpty() ? QString() : gsCrLf + gsCrLf + reason),
           platform::MB_OK | platform::MB_ICONEXCLAMATION);
}

}  // namespace

QString DataSourceRefusal() { return gsSourceRefusal.isEmpty() ? QString() : gsCrLf + gsCrLf + gsSourceRefusal; }

// Asks for window names from 1 upwards until one fails: with three windows, 1 to 3 answer, 4 fails
// and the count is 3.
int WordWindowCount() {
    int n = 0;
    while (n < 10000 && !WordFunc(wb::WindowName, Args({n + 1})).failed()) ++n;
    return n;
}

void RestoreMinimizedWord() {
    platform::WindowManager& windows = platform::Desktop::get().windows();
    if (ghWordWnd && windows.isIconic(ghWordWnd)) windows.showWindow(ghWordWnd, platform::SW_RESTORE);
}

// The name is put together from the product's kind, the layout and the language: layout "A" and
// language "B" give SADAB.DOC, a name list in the same language SLNB.DOC.
QString GetDataTemplatePath() {
    const QString path = gProduct.bNameList != 0
                             ? gsAppPath + QStringLiteral("SLN") + gsLanguage + QStringLiteral(".DOC")
                             : gsAppPath + QStringLiteral("SAD") + gsAddressLayout + gsLanguage + QStringLiteral(".DOC");
    if (!FileExists(path, true)) ExitWizard();
    return path;
}

QString GetTemplateFieldFormat(QString& templatePath) {
    QString format;
    if (NewWordBasic()) {
        bool carrier = false;
        if (!WordCall(wb::ScreenUpdating).failed() && !WordCall(wb::FileNew, Args({templatePath})).failed()) {
            carrier = true;
            platform::DispatchResult v = WordFunc(wb::GetDocumentVar, Args({kFieldFormatVar}));
            if (!v.failed()) format = v.value.toString();
        }
        // A Word failure gives "" and leaves no document behind.
        if (carrier) WordCall(wb::FileClose, Args({2}));
        WordCall(wb::ScreenUpdating, Args({1}));
        ReleaseWordBasic();
    }
    // Stored after a failure too, so that no format of an earlier template stays in use.
    gWizard.sFieldFormat = format;
    return format;
}

QString GetDataFileFieldFormat(const QString& dataFile) {
    if (!NewWordBasic()) return {};
    QString format;
    if (!WordCall(wb::ScreenUpdating).failed()) {
        RestoreMinimizedWord();
        const int before = WordWindowCount();
        if (!WordCall(wb::FileOpen, Args({dataFile})).failed()) {
            platform::DispatchResult v = WordFunc(wb::GetDocumentVar, Args({kFieldFormatVar}));
            if (!v.failed()) format = v.value.toString();
            // The user's own open copy, with any unsaved changes, stays open.
            if (WordWindowCount() != before) WordCall(wb::FileClose, Args({2}));
        }
    }
    WordCall(wb::ScreenUpdating, Args({1}));
    ReleaseWordBasic();
    return format;
}

// Returns the button pressed, IDYES or IDNO. The system-modal style keeps the question above
// Word's window, which may just have been in front.
std::int16_t AskListComplete() {
    return static_cast<std::int16_t>(MsgBox(LoadResString(619) + gsCrLf + gsCrLf + LoadResString(620),
                                            platform::MB_YESNO | platform::MB_ICONQUESTION | platform::MB_SYSTEMMODAL));
}

std::int16_t EditDataFileInWord(QString& templatePath, QString& dataFile) {
    if (!NewWordBasic()) return 0;
    std::int16_t result = 0;
    // Each failure below leaves what the user typed in Word, and the list's file as it was.
    [&] {
        if (WordCall(wb::ScreenUpdating).failed()) return;
        RestoreMinimizedWord();
        if (FileExists(dataFile, false)) {
            // A list already open (one whose saving failed before, say) is activated as it stands.
            if (WordCall(wb::FileOpen, Args({dataFile})).failed()) return;
        } else {
            if (WordCall(wb::FileNew, Args({templatePath})).failed()) return;
            platform::DispatchResult format = WordFunc(wb::GetDocumentVar, Args({kFieldFormatVar}));
            if (format.failed()) return;
            gWizard.sFieldFormat = format.value.toString();
            if (WordCall(wb::FileSaveAs, Args({dataFile})).failed()) {
                WordCall(wb::FileClose, Args({2}));
                WordCall(wb::ScreenUpdating, Args({1}));
                TellCannotSave(dataFile);
                return;
            }
        }
        if (WordCall(wb::ScreenUpdating, Args({1})).failed()) return;
        ShowDataFormHelp();
        WordAttachWizDOTFile();
        const QString form = gnWordVersion == 7 ? QStringLiteral("OrlixWizardApp") : QStringLiteral("MailMergeDataForm");
        std::int16_t answer = 0;
        bool everShown = false;
        do {
            LockWord(false);
            ActivateWordWindow(WordWindowClass());
            const platform::DispatchResult run = WordCall(wb::ToolsMacro, Args({form, true}));
            BringWizardToFront();
            if (run.failed()) TellCannotShowAsList(dataFile, run.errorText);
            everShown = everShown || !run.failed();
            answer = AskListComplete();
        } while (answer == platform::IDNO);
        // Saved only when something changed; the typed records reach the file, also when the
        // list was open before.
        if (WordCall(wb::FileClose, Args({1})).failed()) {
            TellCannotSave(dataFile);
            return;
        }
        // A form that never came took no records: that is no success.
        result = everShown ? 1 : 0;
    }();
    WordCall(wb::ScreenUpdating, Args({1}));
    ReleaseWordBasic();
    return result;
}

// Without a list for values, GetMergeField is not called at all, so a source is judged by its
// field names alone.
std::int16_t GetDataFieldNames(QString& dataFile, QString& details, vb::ListBox& list) {
    return ReadDataSource(dataFile, details, list, nullptr);
}

// On success both lists have grown by the same number of entries, in the order of the source's
// fields.
std::int16_t LoadDataRecord(QString& dataFile, QString& details, vb::ListBox& names, vb::ListBox& values) {
    return ReadDataSource(dataFile, details, names, &values);
}
