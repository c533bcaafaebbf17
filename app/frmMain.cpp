#include "app/frmMain.h"

#include <QDir>
#include <QFileInfo>

#include "frame/frm01.h"
#include "frame/globals.h"
#include "frame/modRegistry.h"
#include "frame/modWizard.h"
#include "frame/pictures.h"
#include "frame/texts.h"
#include "platform/registry.h"
#include "platform/windows.h"

namespace {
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
      imgBackground(*this, QStringLiteral("imgBackground")),
      img06(*this, QStringLiteral("img06")),
      img06RA(*this, QStringLiteral("img06RA")) {
    setCaption(QStringLiteral("Orlix Wizard"));
    // The pages are its transients: the main window alone has a taskbar entry.
    vb::Forms::setTaskbarOwner(this);
    widget()->setWindowIcon(ProgramIcon());
    Timer1.setTimerEnabled(false);
    Timer1.setInterval(500);
    struct Pic {
        vb::Image& image;
        int variant, width, height;
    };
    for (const Pic& p : {Pic{imgBackground, 0, 2670, 3705}, Pic{img06, 1, 3240, 4620}, Pic{img06RA, 2, 3135, 3825}}) {
        p.image.setStretch(true);
        p.image.Move(0, 0, p.width, p.height);
        p.image.setPicture(SidePicture(p.variant, p.width, p.height));
        p.image.setVisible(false);
    }
}

void frmMain::Form_Load() {
    platform::Desktop& desktop = platform::Desktop::get();
    CheckPrevInstance();
    desktop.setPointer(platform::Pointer::Hourglass);
    ReadSettings();
    if (desktop.printerCount() == 0) {
        desktop.setPointer(platform::Pointer::Default);
        MsgBox(LoadResString(613), platform::MB_OK | platform::MB_ICONSTOP);
        platform::End();
    }
    SetAppPaths();
    vb::Forms::load(QStringLiteral("frm01"))->Show();
    platform::DoEvents();
    setCaption(LoadResString(600));
    MoveFormOffScreen(*this);
    desktop.setPointer(platform::Pointer::Default);
}

void frmMain::Form_Activate() {
    vb::Form* welcome = vb::Forms::find(QStringLiteral("frm01"));
    if (welcome && welcome->Visible() && welcome->Left() < platform::Desktop::get().screenWidth())
        static_cast<frm01*>(welcome)->cmdNext.SetFocus();
}

void frmMain::Form_QueryUnload(int& cancel, int) {
    cancel = 1;
    ExitWizard();
}

void frmMain::CheckPrevInstance() {
    platform::Desktop& desktop = platform::Desktop::get();
    if (!desktop.otherInstanceRunning()) return;
    setCaption(Caption() + QStringLiteral(" [New Instance]"));
    gnLocaleBase = LocaleBaseFromSetting(Setting(QStringLiteral("Locale")));
    desktop.bringOtherInstanceToFront(LoadResString(600));
    platform::End();
}

void frmMain::ReadSettings() {
    gnLocaleBase = 1000;
    gnLocaleBase = LocaleBaseFromSetting(Setting(QStringLiteral("Locale")));
    QString products = QStringLiteral("US");
    if (QString s = Setting(QStringLiteral("Products")); !s.isEmpty()) products = s;
    gsLanguage = QStringLiteral("EN");
    if (QString s = Setting(QStringLiteral("Language")); !s.isEmpty()) gsLanguage = s;
    gsProductFile = QStringLiteral("QX") + products + gsLanguage + QStringLiteral(".DAT");
    gsAddressLayout = QStringLiteral("US");
    if (QString s = Setting(QStringLiteral("Address Layout")); !s.isEmpty()) gsAddressLayout = s;

    const QString templatePath = Setting(QStringLiteral("Template"));
    if (templatePath.isEmpty()) {
        MsgBox(LoadResString(626) + LoadResString(625), platform::MB_OK | platform::MB_ICONEXCLAMATION);
        platform::End();
    }
    // A missing file has been reported; a path that cannot be looked up ends without a word.
    if (!FileExists(templatePath, true)) platform::End();
    gsTemplatePath = templatePath;
}

void frmMain::SetAppPaths() {
    gsAppPath = QFileInfo(platform::Desktop::get().programFile()).absolutePath();
    if (!gsAppPath.endsWith(QLatin1Char('/'))) gsAppPath += QLatin1Char('/');
    gsAppTitle = LoadResString(600);
    if (platform::HWND app = AppWindow()) platform::Desktop::get().windows().setTitle(app, gsAppTitle);
    gsHelpFile = gsAppPath + AppExeName() + QStringLiteral(".HLP") + QStringLiteral(">(W95SEC)");
    gsCrLf = QStringLiteral("\r\n");
    gsTab = QStringLiteral("\t");
}
