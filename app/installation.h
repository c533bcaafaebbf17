#pragma once
// The installer's default settings, as the set-up tool writes them into a user's registry and
// the acceptance driver into its sandbox's.
#include <QString>
#include <functional>

namespace platform {
class Registry;
}

// The wizard's template file, in the installation's "template" folder.
inline const QString kTemplateFileName = QStringLiteral("ORLIXWIZ.DOT");

// The wizard's Locale, Template (folder/template/ORLIXWIZ.DOT) and Target, and where the word
// processor's program file lies (folder/word/) for both versions it stands in for. A value
// already set stays as it is unless replace is asked; `written` hears of each value written.
void WriteInstallerDefaults(platform::Registry& registry, const QString& folder, bool replace,
                            const std::function<void(const QString& key, const QString& name, const QString& value)>& written = {});
