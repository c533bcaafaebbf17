// instance_start MS STARTS: one start of the program as far as the single-instance guard goes.
// The start that takes the guard prints "primary", then each later start that reaches it as
// "start TITLE", until STARTS have come or MS milliseconds have passed; a start that finds
// another prints "handed over" once that one answered.
#include <QApplication>
#include <QTimer>
#include <cstdio>

#include "platform/live_desktop.h"

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (argc != 3) {
        std::fprintf(stderr, "usage: instance_start MS STARTS\n");
        return 2;
    }
    platform::Desktop::install(std::make_unique<platform::LiveDesktop>());
    platform::Desktop& desktop = platform::Desktop::get();
    if (desktop.otherInstanceRunning()) {
        const bool answered = desktop.bringOtherInstanceToFront(QStringLiteral("Ohjattu Orlix-toiminto"));
        std::printf(answered ? "handed over\n" : "not answered\n");
        return 0;
    }
    std::printf("primary\n");
    std::fflush(stdout);
    int starts = QByteArray(argv[2]).toInt();
    desktop.setStartRequestHandler([&starts](const QString& title) {
        std::printf("start %s\n", qPrintable(title));
        std::fflush(stdout);
        if (--starts <= 0) QCoreApplication::quit();
    });
    QTimer::singleShot(QByteArray(argv[1]).toInt(), &app, &QCoreApplication::quit);
    app.exec();
    platform::Desktop::uninstall();
    return 0;
}
