// registry_writer FILE PREFIX COUNT: COUNT settings named PREFIX0, PREFIX1, ... written one by
// one into the registry file, each its own load-modify-save, as the wizard writes them.
#include <QCoreApplication>
#include <QFile>
#include <cstdio>

#include "platform/registry.h"

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (argc != 4) {
        std::fprintf(stderr, "usage: registry_writer FILE PREFIX COUNT\n");
        return 2;
    }
    platform::Registry reg(std::make_unique<platform::FileRegistryStore>(QFile::decodeName(argv[1])));
    const QString prefix = QString::fromUtf8(argv[2]);
    const int count = QByteArray(argv[3]).toInt();
    int failed = 0;
    for (int i = 0; i < count; ++i) {
        platform::HKEY key = 0;
        if (reg.createKey(platform::HKEY_CURRENT_USER, QStringLiteral("Software\\Orlix\\Program"),
                          platform::KEY_WRITE, &key) != platform::ERROR_SUCCESS) {
            ++failed;
            continue;
        }
        const platform::RegValue v{platform::REG_SZ, QString::number(i), 0};
        if (reg.setValue(key, prefix + QString::number(i), v) != platform::ERROR_SUCCESS) ++failed;
        reg.closeKey(key);
    }
    return failed == 0 ? 0 : 1;
}
