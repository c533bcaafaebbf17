#include "wordlink/modWord.h"

#include "frame/globals.h"
#include "frame/modRegistry.h"
#include "frame/modString.h"
#include "frame/modWizard.h"
#include "frame/texts.h"
#include "platform/controls/basic.h"
#include "platform/controls/subclass.h"
#include "platform/registry.h"
#include "platform/windows.h"
#include "wordlink/wordbasic.h"

namespace {

platform::WindowManager& Windows() { return platform::Desktop::get().windows(); }

platform::HWND FindWordWindow(const QString& cls) { return Windows().findWindow(&cls, nullptr); }

// The main window's controls that the Word link drives.
vb::Timer* MainTimer() {
    vb::Form* main = vb::Forms::find(QStringLiteral("frmMain"));
    return main ? dynamic_cast<vb::Timer*>(main->control(QStringLiteral("Timer1"))) : nullptr;
}

vb::SubClass* MainHook() {
    vb::Form* main = vb::Forms::find(QStringLiteral("frmMain"));
    return main ? dynamic_cast<vb::SubClass*>(main->control(QStringLiteral("SubClass1"))) : nullptr;
}

// Pauses the window-message hook around the program's own foreground change.
class HookPause {
public:
    HookPause() {
        if (vb::SubClass* hook = MainHook()) hook->setHwndParam(QString());
    }
    ~HookPause() {
        if (vb::SubClass* hook = MainHook()) hook->setHwndParam(QStringLiteral("frmMain"));
    }
};

}  // namespace

bool FindOrStartWord() {
    platform::Desktop& desktop = platform::Desktop::get();
    const QString cls = WordWindowClass();
    if (!FindWordWindow(cls)) {
        desktop.setPointer(platform::Pointer::Hourglass);
        QString folder = gnWordVersion == 7
                             ? GetRegString(platform::HKEY_CURRENT_USER, QStringLiteral("Software\\Microsoft\\Word\\7.0\\Options"),
                                            QStringLiteral("PROGRAMDIR"))
                             : GetRegString(platform::HKEY_LOCAL_MACHINE,
                                            QStringLiteral("Software\\Microsoft\\Office\\8.0\\Word\\InstallRoot"),
                                            QStringLiteral("Path"));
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
    platform::HWND window = ghWordWnd ? ghWordWnd : FindWordWindow(cls);
    if (!window) return;
    HookPause pause;
    Windows().setForeground(window);
}

void LockWord(bool lock) {
    if (!ghWordWnd) ghWordWnd = FindWordWindow(WordWindowClass());
    if (!ghWordWnd) platform::End();  // Word has gone: nothing more can be done with it
    Windows().enable(ghWordWnd, !lock);
    if (vb::Timer* timer = MainTimer()) timer->setTimerEnabled(lock);
    platform::DoEvents();
}

void BringWizardToFront() {
    {
        HookPause pause;
        Windows().setForeground(gWizard.hPageWnd);
    }
    LockWord(true);
}

void WordAttachWizDOTFile() {
    platform::DispatchResult r =
        WordCall(87, {Named(1, gsTemplatePath), Named(2, 1)});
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
        if (WordCall(33041).failed()) return false;
        if (WordCall(301).failed()) return false;
        carrier = true;
        WordAttachWizDOTFile();
        if (WordCall(33100, Args({QStringLiteral("sMSWordActionResult$"), QString()})).failed()) return false;
        platform::DispatchResult set = WordFunc(33100, Args({QStringLiteral("sMSWordAction$"), action}));
        if (set.failed()) return false;
        if (set.value.toInt() != 0) WordCall(215, Args({QStringLiteral("OrlixWizardApp"), true}));
        platform::DispatchResult got = WordFunc(33101, Args({QStringLiteral("sMSWordActionResult$")}));
        if (got.failed()) return false;
        answer = got.value.toString();
        return true;
    };
    if (!exchange()) answer.clear();
    if (carrier) WordCall(32928, Args({2}));
    WordCall(33041, Args({1}));
    ReleaseWordBasic();
    return answer;
}

QString GetWordDefaultDocPath() { return AskWordTemplate(QStringLiteral("cMSWordDefaultDocPath")); }

QString GetWordUserAddress() {
    QString address = AskWordTemplate(QStringLiteral("cMSWordUserReturnAddress"));
    if (address.contains(QLatin1Char('\r')) && !address.contains(QLatin1Char('\n'))) {
        address = ReplaceAll(address, QStringLiteral("\r"), QString(QChar(0)));
        address = ReplaceAll(address, QString(QChar(0)), gsCrLf);
    }
    return address;
}

std::optional<OpenDataAnswer> OpenDataExchange() {
    WordCall(301);
    WordCall(33100, Args({QStringLiteral("sMSWordErr"), QString()}));
    WordAttachWizDOTFile();
    WordCall(215, Args({QStringLiteral("OrlixWizardOpenData"), true}));
    std::optional<OpenDataAnswer> answer;
    platform::DispatchResult err = WordFunc(33101, Args({QStringLiteral("sMSWordErr")}));
    if (!err.failed() && err.value.toString().isEmpty()) {
        auto var = [](const char* name) {
            return WordFunc(33101, Args({QString::fromLatin1(name)})).value.toString();
        };
        answer = OpenDataAnswer{var("sMSWordFilename"), var("sMSWordConnection"), var("sMSWordSQLStatement"),
                                var("sMSWordSQLStatement1")};
    }
    WordCall(32928, Args({2}));
    return answer;
}

bool TryWordFileCommand(const QString& file) {
    NewWordBasic();
    platform::Desktop::get().setPointer(platform::Pointer::Hourglass);
    WordCall(301);
    LockWord(false);
    ActivateWordWindow(WordWindowClass());
    bool accepted = !WordCall(81, Args({file})).failed();
    BringWizardToFront();
    WordCall(32928, Args({2}));
    platform::Desktop::get().setPointer(platform::Pointer::Default);
    ReleaseWordBasic();
    return accepted;
}
