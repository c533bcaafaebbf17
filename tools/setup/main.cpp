// The installer's settings: writes the wizard's default settings, and where the word
// processor's program file lies, into the user's registry file where they are not set yet.
// orlix-setup PROGRAM_FOLDER
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <cstdio>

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
    const QString key = QStringLiteral("Software\\Orlix\\Orlix Wizard\\CurrentVersion\\");
    auto ensure = [&](platform::HKEY root, const QString& path, const QString& name, const QString& value) {
        if (reg.get(root, path, name)) return;
        reg.put(root, path, name, platform::RegValue{platform::REG_SZ, value, 0});
        std::printf("set %s\\%s = %s\n", qPrintable(path), qPrintable(name), qPrintable(value));
    };
    ensure(platform::HKEY_CURRENT_USER, key + QStringLiteral("Locale"), QString(), QStringLiteral("10000"));
    ensure(platform::HKEY_CURRENT_USER, key + QStringLiteral("Template"), QString(),
           folder + QStringLiteral("/template/ORLIXWIZ.DOT"));
    ensure(platform::HKEY_CURRENT_USER, key + QStringLiteral("Target"), QString(), QStringLiteral("Word8"));
    // The word processor's own installation: where its program file lies, for both versions.
    const QString wordFolder = folder + QStringLiteral("/word/");
    ensure(platform::HKEY_CURRENT_USER, QStringLiteral("Software\\Microsoft\\Word\\7.0\\Options"), QStringLiteral("PROGRAMDIR"),
           wordFolder);
    ensure(platform::HKEY_LOCAL_MACHINE, QStringLiteral("Software\\Microsoft\\Office\\8.0\\Word\\InstallRoot"),
           QStringLiteral("Path"), wordFolder);
    std::printf("registry: %s\n", qPrintable(platform::liveRegistryPath()));
    return 0;
}
