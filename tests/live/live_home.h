#pragma once
// The live program's tests: a user's own home with the installer's settings, and the user's
// hand on the pages.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QPushButton>
#include <QTemporaryDir>
#include <functional>
#include <sys/stat.h>

#include "app/installation.h"
#include "frame/globals.h"
#include "platform/controls/basic.h"
#include "platform/controls/form.h"
#include "platform/live_desktop.h"
#include "platform/registry.h"
#include "word/application.h"

namespace live {

// A user's home with the installer's settings, as orlix-setup writes them.
class LiveHome {
public:
    LiveHome() {
        EXPECT_TRUE(dir_.isValid());
        for (const char* sub : {"config", "cache", "run", "home"}) QDir().mkpath(dir_.filePath(sub));
        ::chmod(QFile::encodeName(dir_.filePath("run")).constData(), 0700);
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(dir_.filePath("config")));
        qputenv("XDG_CACHE_HOME", QFile::encodeName(dir_.filePath("cache")));
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(dir_.filePath("run")));
        qputenv("HOME", QFile::encodeName(dir_.filePath("home")));
        platform::Registry reg(std::make_unique<platform::FileRegistryStore>(platform::liveRegistryPath()));
        WriteInstallerDefaults(reg, QStringLiteral(ORLIX_PROGRAM_DIR), true);
    }

    QString path(const char* relative) const { return dir_.filePath(QString::fromUtf8(relative)); }

private:
    QTemporaryDir dir_;
};

// Lets the event loop run until the condition holds or two seconds have passed.
inline bool RunUntil(const std::function<bool()>& done) {
    QElapsedTimer waited;
    waited.start();
    while (!done() && waited.elapsed() < 2000) QApplication::processEvents(QEventLoop::AllEvents, 20);
    return done();
}

// The live program taken down after a test: the word processor, the forms and the desktop.
inline void EndLiveProgram() {
    word::Application::quit();
    vb::Forms::reset();
    platform::Desktop::uninstall();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// The page in front of the user, or null.
inline vb::Form* PageInFront() {
    for (vb::Form* f : vb::Forms::loaded())
        if (f->name() != QLatin1String("frmMain") && f->hWnd() == gWizard.hPageWnd && f->Visible()) return f;
    return nullptr;
}

// Clicks a page button as the mouse does, through the widget; false when it is not there.
inline bool ClickButton(vb::Form* page, const char* name) {
    auto* button = page ? dynamic_cast<vb::CommandButton*>(page->control(QLatin1String(name))) : nullptr;
    auto* widget = button ? qobject_cast<QPushButton*>(button->widget()) : nullptr;
    if (!widget || !widget->isEnabled() || !widget->isVisible()) return false;
    widget->click();
    return true;
}

}  // namespace live
