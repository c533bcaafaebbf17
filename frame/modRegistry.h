#pragma once
#include <QString>

#include "platform/types.h"

// A registry text value; "" for a missing key or value, another type, or a value that does
// not fit the 1024-byte buffer.
QString GetRegString(platform::HKEY root, const QString& keyPath, const QString& valueName);
// Writes a REG_SZ value, creating every missing key on the path; false when nothing was written.
bool SetRegString(platform::HKEY root, const QString& keyPath, const QString& valueName,
                  const QString& text);

// The wizard's own key, with its trailing "\".
inline const QString kWizardKey = QStringLiteral("Software\\Orlix\\Orlix Wizard\\CurrentVersion\\");
