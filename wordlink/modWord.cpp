/*
 * Finds or starts Word, passes the foreground and input between Word's window and the wizard, and
 * exchanges text with macros in the wizard's template. The window functions share the handle
 * ghWordWnd, which LockWord fills on first use. An exchange makes a new carrier document, attaches
 * the template, writes document variables, runs a macro and reads variables back before the
 * carrier is closed. AskWordTemplate and TryWordFileCommand get and release the WordBasic object
 * themselves, while OpenDataExchange relies on its caller for that.
 */
#include "wordlink/modWord.h"

#include "frame/globals.h"
#include "frame/mainwindow.h"
#include "frame/modRegistry.h"
#include "frame/modString.h"
#include "frame/modWizard.h"
#include "frame/texts.h"
#include "platform/controls/basic.h"
#include "platform/registry.h"
#include "platform/windows.h"
#include "wordlink/wordbasic.h"

namespace {

platform::WindowManager& Windows() { return platform::Desktop::get().windows(); }

// The null title matches a window of the class whatever its caption; the result is null when there
// is none.
platform::HWND FindWordWindow(const QString& cls) { return Windows().findWindow(&cls, nullptr); }

// Pauses the main window's activation hook around the program's own foreground change.
class HookPause {
public:
    // The destructor turns the hook on whatever its state was before, so an inner pause would end
    // an outer one early. Without a main window both steps do nothing.
    HookPause() { SetHook(false); }
    ~HookPause() { SetHook(true); }

private:
    static void SetHook(bool on) {
        if (MainWindow* main = MainWindow::instance()) main->setActivationHook(on);
    }
};

}  // namespace

WordFolderSetting WordProgramFolderSetting(int version) {
    // Any version other than 7 gets the 8.0 key under the local machine root.
    if (version == 7)
        return {platform::HKEY_CURRENT_USER, QStringLiteral("Software\\Microsoft\\Word\\7.0\\Options"), QStringLiteral("PROGRAMDIR")};
    return {platform::HKEY_LOCAL_MACHINE, QStringLiteral("Software\\Microsoft\\Office\\8.0\\Word\\InstallRoot"),
            QStringLiteral("Path")};
}

// A start that fails is reported by a message and ExitWizard, not by a false result.
bool FindOrStartWord() {
    platform::Desktop& desktop = platform::Desktop::get();
    const QString cls = WordWindowClass();
    if (!FindWordWindow(cls)) {
        desktop.setPointer(platform::Pointer::Hourglass);
        const WordFolderSetting setting = WordProgramFolderSetting(gnWordVersion);
        QString folder = GetRegString(setting.root, setting.key, setting.name);
        // The separator is added only when missing: "C:/Word" and "C:/Word/" both lead to
        // "C:/Word/WINWORD.EXE".
        if (!folder.endsWith(QLatin1Char('/'))) folder += QLatin1Char('/');
        if (!platform::StartProcess(folder + QStringLiteral("WINWORD.EXE"))) {
            desktop.setPointer(platform::Pointer::Default);
            MsgBox(LoadResString(614), platform::MB_OK | platform::MB_ICONEXCLAMATION);
            ExitWizard();
        }
        while (!FindWordWindow(cls)) platform::DoEvents();
        desktop.setPointer(platform::Pointer::Default);
    }
    platform::HWND word = FindWordWindow(cls);
    if (Windows().isIconic(word)) Windows().showWindow(word, platform::SW_RESTORE);
    return true;
}

void ActivateWordWindow(const QString& cls) {
    // The stored handle wins over cls, which is searched for only while no handle is stored.
    platform::HWND window = ghWordWnd ? ghWordWnd : FindWordWindow(cls);
    if (!window) return;
    HookPause pause;
    Windows().setForeground(window);
}

void LockWord(bool lock) {
    if (!ghWordWnd) ghWordWnd = FindWordWindow(WordWindowClass());
    if (!ghWordWnd) platform::End();  // Word has gone: nothing more can be done with it
    // Locking disables Word's window for user input and turns the main window's Word watch on;
    // unlocking reverses both.
    Windows().enable(ghWordWnd, !lock);
    if (MainWindow* main = MainWindow::instance()) main->setWordWatch(lock);
    platform::DoEvents();
}

void ReleaseWordAtExit() {
    const QString cls = WordWindowClass();
    if (FindWordWindow(cls)) NewWordBasic();
    LockWord(false);
    // NewWordBasic may have been skipped or have failed above, hence the test of the object.
    if (goWordBasic) WordCall(wb::ScreenUpdating, Args({1}));
    ReleaseWordBasic();
    ActivateWordWindow(cls);
}

void BringWizardToFront() {
    {
        // The inner block ends the pause before LockWord, so the hook is on again when LockWord
        // handles pending events.
        HookPause pause;
        Windows().setForeground(gWizard.hPageWnd);
    }
    LockWord(true);
}

void WordAttachWizDOTFile() {
    platform::DispatchResult r =
        WordCall(wb::FileTemplates, {Named(wb::FileTemplatesArg::Template, gsTemplatePath),
                                     Named(wb::FileTemplatesArg::LinkStyles, 1)});
    if (!r.failed()) return;
    MsgBox(QStringLiteral("Error #") + QString::number(r.error) + LoadAbsString(16) + QStringLiteral("(") + r.errorText +
               QStringLiteral(") ") + gsTemplatePath,
           platform::MB_ICONEXCLAMATION);
    ExitWizard();
}

QString AskWordTemplate(const QString& action) {
    if (!NewWordBasic()) return QString();
    QString answer;
    bool carrier = false;
    // A Word call that fails ends the exchange: the carrier goes unsaved, screen updating
    // comes back on and the answer is "".
    auto exchange = [&]() -> bool {
        if (WordCall(wb::ScreenUpdating).failed()) return false;
        if (WordCall(wb::FileNewDefault).failed()) return false;
        carrier = true;
        WordAttachWizDOTFile();
        // Emptied before the macro runs, so a macro that writes nothing gives "".
        if (WordCall(wb::SetDocumentVar, Args({QStringLiteral("sMSWordActionResult$"), QString()})).failed()) return false;
        // Called as a function for its value: the macro runs only when storing the action returned
        // something other than 0.
        platform::DispatchResult set = WordFunc(wb::SetDocumentVar, Args({QStringLiteral("sMSWordAction$"), action}));
        if (set.failed()) return false;
        if (set.value.toInt() != 0) WordCall(wb::ToolsMacro, Args({QStringLiteral("OrlixWizardApp"), true}));
        platform::DispatchResult got = WordFunc(wb::GetDocumentVar, Args({QStringLiteral("sMSWordActionResult$")}));
        if (got.failed()) return false;
        answer = got.value.toString();
        return true;
    };
    if (!exchange()) answer.clear();
    // Tested apart from the exchange's result, because a failure before FileNewDefault succeeded
    // leaves no carrier to close.
    if (carrier) WordCall(wb::FileClose, Args({2}));
    WordCall(wb::ScreenUpdating, Args({1}));
    ReleaseWordBasic();
    return answer;
}

QString GetWordDefaultDocPath() { return AskWordTemplate(QStringLiteral("cMSWordDefaultDocPath")); }

QString GetWordUserAddress() {
    QString address = AskWordTemplate(QStringLiteral("cMSWordUserReturnAddress"));
    // Only text with carriage returns and no line feed at all is converted. It goes through a null
    // character so that the second replacement never searches for a character that its own new
    // text may contain: "A\rB" becomes "A", null, "B", and then "A", gsCrLf, "B".
    if (address.contains(QLatin1Char('\r')) && !address.contains(QLatin1Char('\n'))) {
        address = ReplaceAll(address, QStringLiteral("\r"), QString(QChar(0)));
        address = ReplaceAll(address, QString(QChar(0)), gsCrLf);
    }
    return address;
}

// The outcome starts as Failed and changes only at the two assignments below, so callers must look
// at it before the strings.
OpenDataAnswer OpenDataExchange() {
    OpenDataAnswer answer;
    if (WordCall(wb::FileNewDefault).failed()) return answer;
    // Any Word failure after the carrier is made counts as no answer; the carrier goes.
    if (!WordCall(wb::SetDocumentVar, Args({QStringLiteral("sMSWordErr"), QString()})).failed()) {
        WordAttachWizDOTFile();
        if (!WordCall(wb::ToolsMacro, Args({QStringLiteral("OrlixWizardOpenData"), true})).failed()) {
            const platform::DispatchResult err = WordFunc(wb::GetDocumentVar, Args({QStringLiteral("sMSWordErr")}));
            // The variable was emptied before the macro ran; text in it afterwards means Refused.
            if (!err.failed() && err.value.toString().isEmpty()) {
                bool ok = true;
                auto var = [&ok](const char* name) {
                    const platform::DispatchResult r = WordFunc(wb::GetDocumentVar, Args({QString::fromLatin1(name)}));
                    // One failed read is enough to keep the outcome at Failed, even though the
                    // other strings may be filled.
                    if (r.failed()) ok = false;
                    return r.value.toString();
                };
                answer.file = var("sMSWordFilename");
                answer.connection = var("sMSWordConnection");
                answer.sql = var("sMSWordSQLStatement");
                answer.sql1 = var("sMSWordSQLStatement1");
                if (ok) answer.outcome = OpenDataAnswer::Outcome::Answered;
            } else if (!err.failed()) {
                answer.outcome = OpenDataAnswer::Outcome::Refused;
            }
        }
    }
    WordCall(wb::FileClose, Args({2}));
    return answer;
}

bool TryWordFileCommand(const QString& file) {
    NewWordBasic();
    platform::Desktop::get().setPointer(platform::Pointer::Hourglass);
    WordCall(wb::FileNewDefault);
    // Word is unlocked and in front while it opens the file, so the user can work in its window;
    // BringWizardToFront locks it again.
    LockWord(false);
    ActivateWordWindow(WordWindowClass());
    // The result is kept before the carrier closes, so a failing FileClose does not alter it.
    bool accepted = !WordCall(wb::MailMergeOpenDataSource, Args({file})).failed();
    BringWizardToFront();
    WordCall(wb::FileClose, Args({2}));
    platform::Desktop::get().setPointer(platform::Pointer::Default);
    ReleaseWordBasic();
    return accepted;
}
