/*
 * Fills a registry with the settings that the wizard reads at start-up and with the word
 * processor's program folder, passing each through one helper that decides whether to write.
 */
#include "app/installation.h"

#include "frame/modRegistry.h"
#include "platform/registry.h"
#include "wordlink/modWord.h"

void WriteInstallerDefaults(platform::Registry& registry, const QString& folder, bool replace,
                            const std::function<void(const QString& key, const QString& name, const QString& value)>& written) {
    auto put = [&](platform::HKEY root, const QString& key, const QString& name, const QString& value) {
        if (!replace && registry.get(root, key, name)) return;
        registry.put(root, key, name, platform::RegValue{platform::REG_SZ, value, 0});
        // A value that was kept has already returned above and is not reported.
        if (written) written(key, name, value);
    };
    put(platform::HKEY_CURRENT_USER, kWizardKey + QStringLiteral("Locale"), QString(), QStringLiteral("10000"));
    // The folder comes without a closing slash: "orlix" gives "orlix/template/ORLIXWIZ.DOT".
    put(platform::HKEY_CURRENT_USER, kWizardKey + QStringLiteral("Template"), QString(),
        folder + QStringLiteral("/template/") + kTemplateFileName);
    // One of the names GetWordVersion accepts; it stands for version 8.
    put(platform::HKEY_CURRENT_USER, kWizardKey + QStringLiteral("Target"), QString(), QStringLiteral("Word8"));
    // The word processor's own installation: where its program file lies, for both versions.
    for (int version : {7, 8}) {
        const WordFolderSetting setting = WordProgramFolderSetting(version);
        put(setting.root, setting.key, setting.name, folder + QStringLiteral("/word/"));
    }
}
