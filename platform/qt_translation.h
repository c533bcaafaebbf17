#pragma once
// Qt's own texts (the file dialog's "Look in:", "Cancel", the message boxes' buttons) in the
// language of the wizard's texts.
#include <QString>

namespace platform {

// Installs Qt's translation for the language ("fi") from the folder (Qt's own translations when
// empty) and returns whether it was found. Without the file Qt stays in English. A second call
// replaces the first one's translation.
bool InstallQtTranslation(const QString& language, const QString& folder = QString());

}  // namespace platform
