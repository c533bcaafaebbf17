// The live program: a person's desktop, the wizard, and the event loop.
#include <QApplication>
#include <QTimer>

#include "app/program.h"
#include "platform/controls/form.h"
#include "platform/live_desktop.h"
#include "word/application.h"
#include "platform/lazy_icons.h"

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    platform::InstallLazyStandardIcons();
    app.setQuitOnLastWindowClosed(false);
    platform::Desktop::install(std::make_unique<platform::LiveDesktop>());
    platform::Desktop& desktop = platform::Desktop::get();
    desktop.setProgramFile(QCoreApplication::applicationFilePath());
    word::registerWordProcessor();

    // Once the wizard has ended, the program stays while a window it left open (help, the
    // word processor) is still there.
    QTimer linger;
    linger.setInterval(300);
    QObject::connect(&linger, &QTimer::timeout, [] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->isVisible()) return;
        QCoreApplication::quit();
    });
    desktop.setEndHandler([&linger] {
        vb::Forms::destroyAll();
        linger.start();
    });

    StartWizard();
    int rc = desktop.ended() && !linger.isActive() ? 0 : app.exec();
    vb::Forms::reset();
    platform::Desktop::uninstall();
    return rc;
}
