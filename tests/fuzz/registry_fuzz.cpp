// libFuzzer target for the registry file loader: whatever the file holds, reading it and
// writing one value never fail, the value reads back, and nothing of the file is lost (a file
// that is not a registry document is set aside whole).
#include "platform/files.h"
#include "platform/registry.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // In memory where the machine has it: each save syncs the file to its disk.
    static QTemporaryDir dir(QDir(QStringLiteral("/dev/shm")).exists() ? QStringLiteral("/dev/shm/orlix-registry-fuzz-XXXXXX")
                                                                       : QDir::tempPath() + QStringLiteral("/orlix-registry-fuzz-XXXXXX"));
    const QString path = dir.filePath(QStringLiteral("registry.json"));
    for (const QString& name : QDir(dir.path()).entryList(QDir::Files | QDir::Hidden)) QFile::remove(dir.filePath(name));
    const QByteArray input(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    if (!platform::saveWholeFile(path, input)) return 0;
    platform::Registry reg(std::make_unique<platform::FileRegistryStore>(path));
    const QString key = QStringLiteral("Software\\Orlix\\Orlix Wizard\\CurrentVersion\\Program");
    (void)reg.get(platform::HKEY_CURRENT_USER, key, QStringLiteral("Last Product"));
    (void)reg.get(platform::HKEY_LOCAL_MACHINE, QStringLiteral("Software"), QString());
    platform::HKEY handle = 0;
    if (reg.createKey(platform::HKEY_CURRENT_USER, key, platform::KEY_ALL_ACCESS, &handle) != platform::ERROR_SUCCESS)
        __builtin_trap();
    const platform::RegValue value{platform::REG_SZ, QStringLiteral("7"), 0};
    if (reg.setValue(handle, QStringLiteral("Last Product"), value) != platform::ERROR_SUCCESS) __builtin_trap();
    const auto back = reg.get(platform::HKEY_CURRENT_USER, key, QStringLiteral("last product"));
    if (!back || back->type != platform::REG_SZ || back->text != value.text) __builtin_trap();
    // What was there is still in the file or whole in the copy beside it.
    QFile copy(path + QStringLiteral(".damaged"));
    if (copy.exists()) {
        if (!copy.open(QIODevice::ReadOnly) || copy.readAll() != input) __builtin_trap();
    }
    return 0;
}
