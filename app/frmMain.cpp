/*
 * Carries the wizard from its registry settings to a running Word, then keeps the windows of both
 * stacked together. Form_Load is the path through it: it fills globals such as gsTemplatePath and
 * gnWordVersion in an order where later steps need earlier ones, and a missing printer, template
 * or target ends the run on the way. After that the code reacts to events. An activation message
 * leads through WinInOrder_Check to WinInOrder_Put, and the timer fetches the wizard when Word
 * comes to the front.
 */
#include "app/frmMain.h"

#include <QDir>
#include <QFileInfo>

#include "design/modFormat.h"
#include "frame/frm01.h"
#include "frame/globals.h"
#include "frame/modRegistry.h"
#include "frame/modWizard.h"
#include "frame/pictures.h"
#include "frame/texts.h"
#include "wordlink/modWord.h"
#include "wordlink/wordbasic.h"
#include "platform/qt_translation.h"
#include "platform/registry.h"
#include "platform/windows.h"

namespace {
// Each setting is a key of its own below kWizardKey, and its text is that key's unnamed value.
// Callers take an empty result as "not set".
QString Setting(const QString& name) { return GetRegString(platform::HKEY_CURRENT_USER, kWizardKey + name, QString()); }

// The program's application window, which bears the application title.
platform::HWND AppWindow() {
    const QString cls = QStringLiteral("ThunderRTMain");
    return platform::Desktop::get().windows().findWindow(&cls, nullptr);
}
}  // namespace

frmMain::frmMain()
    : vb::Form(QStringLiteral("frmMain"), vb::Form::Style{true, QStringLiteral("ThunderRT5Form"), 4560, 1155}),
      Timer1(*this, QStringLiteral("Timer1")),
      SubClass1(*this, QStringLiteral("SubClass1")),
      imgBackground(*this, QStringLiteral("imgBackground")),
      img06(*this, QStringLiteral("img06")),
      img06RA(*this, QStringLiteral("img06RA")),
      ImageList1(*this, QStringLiteral("ImageList1")),
      Callback1(*this, QStringLiteral("Callback1")) {
    // A fixed caption until Form_Load can replace it with text 600, which needs the locale.
    setCaption(QStringLiteral("Orlix Wizard"));
    // The pages are its transients: the main window alone has a taskbar entry.
    vb::Forms::setTaskbarOwner(this);
    widget()->setWindowIcon(ProgramIcon());
    // The timer stays off until setWordWatch(true) starts it; from then on it looks every 500 ms.
    Timer1.setTimerEnabled(false);
    Timer1.setInterval(500);
    Timer1.OnTimer = [this] { Timer1_Timer(); };
    setActivationHook(true);
    SubClass1.WndMessage = [this](int msg, int wParam, int lParam) { SubClass1_WndMessage(msg, wParam, lParam); };
    Callback1.EnumFontFamProc = [this](const vb::ENUMLOGFONT& elf, const vb::NEWTEXTMETRIC& ntm, int fontType,
                                       std::intptr_t lParam) { return Callback1_EnumFontFamProc(elf, ntm, fontType, lParam); };
    struct Pic {
        vb::Image& image;
        int variant, width, height, plain;
    };
    // Texts that reach into a picture's top keep a plain ground: the field list's caption on
    // the field chooser (90 twips) and the hint on the one-design page (540 twips).
    for (const Pic& p : {Pic{imgBackground, 0, 2670, 3705, 180}, Pic{img06, 1, 3240, 4620, 600},
                         Pic{img06RA, 2, 3135, 3825, 0}}) {
        p.image.setStretch(true);
        p.image.Move(0, 0, p.width, p.height);
        // Drawn when a page first places it.
        p.image.setVisible(false);
        // The maker copies the four numbers because the list of Pic values is gone after the loop,
        // while the picture is drawn later.
        p.image.setPicture([v = p.variant, w = p.width, h = p.height, t = p.plain] { return SidePicture(v, w, h, t); });
    }
}

// The hook is switched through the control's parameter: the form's name attaches it, an empty text
// detaches it.
void frmMain::setActivationHook(bool on) { SubClass1.setHwndParam(on ? name() : QString()); }

// The order matters: settings come before the first message, because they choose its language, and
// the paths and Word version come before Word is looked for.
void frmMain::Form_Load() {
    platform::Desktop& desktop = platform::Desktop::get();
    CheckPrevInstance();
    desktop.setPointer(platform::Pointer::Hourglass);
    ReadSettings();
    if (!desktop.printerInstalled()) {
        // The hourglass is taken back before the message, so that the user does not answer it
        // under a waiting pointer.
        desktop.setPointer(platform::Pointer::Default);
        MsgBox(LoadResString(613), platform::MB_OK | platform::MB_ICONSTOP);
        platform::End();
    }
    SetAppPaths();
    gnWordVersion = GetWordVersion();
    vb::Forms::load(QStringLiteral("frm01"))->Show();
    // Lets the welcome page be drawn before the search for Word, or its start, holds things up.
    platform::DoEvents();
    if (!FindOrStartWord()) ExitWizard();
    desktop.setPointer(platform::Pointer::Hourglass);
    gWizard.sDocFolder = GetWordDefaultDocPath();
    // The folder is kept with a closing slash, so "docs" becomes "docs/" and a file name can be
    // appended directly.
    if (!gWizard.sDocFolder.endsWith(QLatin1Char('/'))) gWizard.sDocFolder += QLatin1Char('/');
    BringWizardToFront();
    setCaption(LoadResString(600));
    MoveFormOffScreen(*this);
    LoadToolbarIcons();
    // The product page reads the catalogue now, unless the user has already gone on to it.
    vb::Forms::load(QStringLiteral("frm02"));
    // The enumeration reports each font family to Callback1_EnumFontFamProc, which the constructor
    // has connected.
    LoadFontList(Callback1);
    WinInOrder_Put();
    desktop.setPointer(platform::Pointer::Default);
}

// Passes the focus on to the welcome page's Next button. A page whose left edge is at or beyond
// the screen width counts as parked and is left alone.
void frmMain::Form_Activate() {
    vb::Form* welcome = vb::Forms::find(QStringLiteral("frm01"));
    if (welcome && welcome->Visible() && welcome->Left() < platform::Desktop::get().screenWidth())
        static_cast<frm01*>(welcome)->cmdNext.SetFocus();
}

void frmMain::Form_QueryUnload(int& cancel, int) {
    // The close is refused first, so the form stays loaded while ExitWizard handles the leaving.
    cancel = 1;
    ExitWizard();
}

void frmMain::CheckPrevInstance() {
    platform::Desktop& desktop = platform::Desktop::get();
    if (!desktop.otherInstanceRunning()) return;
    // Sets this instance's caption apart from the title that is searched for below.
    setCaption(Caption() + QStringLiteral(" [New Instance]"));
    // ReadSettings has not run yet, so the locale is set here for the title loaded in the next
    // step.
    gnLocaleBase = LocaleBaseFromSetting(Setting(QStringLiteral("Locale")));
    desktop.bringOtherInstanceToFront(LoadResString(600));
    platform::End();
}

// Products, Language and Address Layout fall back to US, EN and US when empty. Template has no
// fallback, and without it the run ends.
void frmMain::ReadSettings() {
    gnLocaleBase = 1000;
    gnLocaleBase = LocaleBaseFromSetting(Setting(QStringLiteral("Locale")));
    // Qt's own dialogs speak the wizard's language; without the file they stay in English.
    if (TextsAreFinnish() && !platform::Desktop::get().isScripted()) platform::InstallQtTranslation(QStringLiteral("fi"));
    QString products = QStringLiteral("US");
    if (QString s = Setting(QStringLiteral("Products")); !s.isEmpty()) products = s;
    gsLanguage = QStringLiteral("EN");
    if (QString s = Setting(QStringLiteral("Language")); !s.isEmpty()) gsLanguage = s;
    // With both defaults the name is QXUSEN.DAT; Products "UK" would give QXUKEN.DAT.
    gsProductFile = QStringLiteral("QX") + products + gsLanguage + QStringLiteral(".DAT");
    gsAddressLayout = QStringLiteral("US");
    if (QString s = Setting(QStringLiteral("Address Layout")); !s.isEmpty()) gsAddressLayout = s;
    // Settings lost to a damaged file are told before what their loss leads to.
    if (const QString copy = platform::Desktop::get().registry().store().damagedCopy(); !copy.isEmpty())
        MsgBox(LoadResString(627) + copy + LoadResString(628), platform::MB_OK | platform::MB_ICONEXCLAMATION);

    const QString templatePath = Setting(QStringLiteral("Template"));
    if (templatePath.isEmpty()) {
        MsgBox(LoadResString(626) + LoadResString(625), platform::MB_OK | platform::MB_ICONEXCLAMATION);
        platform::End();
    }
    // A missing file has been reported; a path that cannot be looked up ends without a word.
    if (!FileExists(templatePath, true)) platform::End();
    // Set after both checks, so later steps find a path that has passed them.
    gsTemplatePath = templatePath;
}

void frmMain::SetAppPaths() {
    gsAppPath = QFileInfo(platform::Desktop::get().programFile()).absolutePath();
    if (!gsAppPath.endsWith(QLatin1Char('/'))) gsAppPath += QLatin1Char('/');
    gsAppTitle = LoadResString(600);
    // StartWizard makes this window before the run has loaded its title, so the title is put on it
    // here.
    if (platform::HWND app = AppWindow()) platform::Desktop::get().windows().setTitle(app, gsAppTitle);
    // In WinHelp's notation the part after ">" names the window in which the help file opens.
    gsHelpFile = gsAppPath + AppExeName() + QStringLiteral(".HLP") + QStringLiteral(">(W95SEC)");
    gsCrLf = QStringLiteral("\r\n");
    gsTab = QStringLiteral("\t");
}

// The comparison is exact: "Word97" gives 8, while "word97" or an empty setting leads to the
// message and the end of the run. No value follows End, so the function relies on End not
// returning.
std::int16_t frmMain::GetWordVersion() {
    const QString target = Setting(QStringLiteral("Target"));
    if (target == QLatin1String("Word7") || target == QLatin1String("Word95")) return 7;
    if (target == QLatin1String("Word8") || target == QLatin1String("Word97")) return 8;
    MsgBox(LoadResString(624) + LoadResString(625), platform::MB_ICONEXCLAMATION);
    platform::End();
}

void frmMain::Timer1_Timer() {
    platform::WindowManager& wm = platform::Desktop::get().windows();
    const platform::HWND front = wm.foreground();
    if (ghWordWnd && (front == ghWordWnd || wm.isChild(ghWordWnd, front))) {
        // Stopped before the wizard is raised, so one switch to Word fetches it once;
        // setWordWatch(true) arms it again.
        Timer1.setTimerEnabled(false);
        BringWizardToFront();
    }
}

void frmMain::SubClass1_WndMessage(int, int wParam, int) {
    // In Windows activation messages a wParam of 0 means the window is being deactivated, and then
    // the order is left as it is.
    if (wParam == 0) return;
    if (!WinInOrder_Check()) WinInOrder_Put();
}

// Walks the windows from the top down. For example, a wizard page, the application window and then
// Word is in order; if help is shown, its window must also lie between the application window and
// Word.
bool frmMain::WinInOrder_Check() {
    platform::WindowManager& wm = platform::Desktop::get().windows();
    const QString title = LoadResString(600);
    // Windows of the system that may lie between the wizard and Word.
    auto passedOver = [](const QString& cls) {
        return cls.contains(QLatin1String("0x########")) || cls.contains(QLatin1String("WIN95 RPC Wmsg")) ||
               cls.contains(QLatin1String("Afx:420c0000:4000")) || cls == QLatin1String("MS_WINHELP");
    };
    // Phase 1 expects a wizard window on top, phase 2 looks for the application window, and phase
    // 3 looks for Word below it.
    int phase = 1;
    bool helpSeen = false;
    for (platform::HWND h = wm.getWindow(hWnd(), platform::GW_HWNDFIRST); h; h = wm.getWindow(h, platform::GW_HWNDNEXT)) {
        const QString text = wm.title(h);
        const QString cls = wm.className(h).left(127);
        platform::DoEvents();
        if (text.isEmpty()) continue;
        if (phase == 1) {
            if (!cls.startsWith(QLatin1String("Thunder")) || text != title) return false;
            phase = 2;
        }
        // The window that ended phase 1 is tested here too, so the application window may itself
        // be the topmost. Others are skipped until it is found.
        if (phase == 2) {
            if (cls == QLatin1String("ThunderRTMain") && text == title) phase = 3;
            continue;
        }
        if (passedOver(cls)) continue;
        if (cls == QLatin1String("MS_WINTOPIC_SECONDARY")) {
            helpSeen = true;
            continue;
        }
        // The first window not skipped decides. Help that is shown but was not met above Word
        // makes the answer false.
        return cls == WordWindowClass() && (!gWizard.bHelpShown || helpSeen);
    }
    // The list ran out before Word was reached, which counts as out of order.
    return false;
}

// Raises the windows from back to front: Word, then help if shown, then the current page, which
// ends on top.
void frmMain::WinInOrder_Put() {
    platform::WindowManager& wm = platform::Desktop::get().windows();
    // Raising windows causes activations; with the hook left on, they would come back through
    // SubClass1_WndMessage and start another reordering.
    setActivationHook(false);
    platform::DoEvents();
    wm.setForeground(ghWordWnd);
    platform::DoEvents();
    const QString helpClass = QStringLiteral("MS_WINTOPIC_SECONDARY");
    if (gWizard.bHelpShown) {
        if (platform::HWND help = wm.findWindow(&helpClass, nullptr)) {
            wm.setForeground(help);
            platform::DoEvents();
        }
    }
    wm.setForeground(gWizard.hPageWnd);
    // Pending activations are handled while the hook is still off.
    platform::DoEvents();
    setActivationHook(true);
}

void frmMain::LoadToolbarIcons() {
    static const char* const keys[] = {"Bold", "Italic", "Underline", "Left", "Center", "Right"};
    // Position, key and resource number run together: 1 is Bold from 701, 6 is Right from 706. A
    // reordered key would get another picture.
    for (int i = 1; i <= 6; ++i) ImageList1.Add(i, QString::fromLatin1(keys[i - 1]), ResPictureMaker(700 + i));
}

// The bytes 65, 114, 0, 120 give "Ar". Without a NUL the whole span is taken, so a name filling
// its field needs no terminator.
QString frmMain::GetNameFromByteArray(std::span<const std::uint8_t> src) const {
    QString name;
    for (std::uint8_t b : src) {
        if (b == 0) break;
        name += QChar(rtf::fromCp1252(b));
    }
    return name;
}

int frmMain::Callback1_EnumFontFamProc(const vb::ENUMLOGFONT& elf, const vb::NEWTEXTMETRIC&, int fontType, std::intptr_t) {
    StoreFontFamily(GetNameFromByteArray(elf.elfLogFont.lfFaceName), elf.elfLogFont.lfCharSet, fontType, mFontIndex);
    // A result of 1 keeps the enumeration going; 0 would stop it at this family.
    return 1;
}
