// The installer's settings: writes the wizard's default settings, and where the word
// processor's program file lies, into the user's registry file where they are not set yet.
// orlix-setup PROGRAM_FOLDER
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <cstdio>

#include "app/installation.h"
#include "platform/live_desktop.h"
#include "platform/registry.h"

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (app.arguments().size() != 2) {
        std::fprintf(stderr, "usage: orlix-setup PROGRAM_FOLDER\n");
        return 2;
    }
    const QString folder = QDir(app.arguments()[1]).absolutePath();
    platform::Registry reg(std::make_unique<platform::FileRegistryStore>(platform::liveRegistryPath()));
    WriteInstallerDefaults(reg, folder, false, [](const QString& key, const QString& name, const QString& value) {
        std::printf("set %s\\%s = %s\n", qPrintable(key), qPrintable(name), qPrintable(value));
    });
    std::printf("registry: %s\n", qPrintable(platform::liveRegistryPath()));
    return 0;
}
