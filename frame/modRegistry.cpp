#include "frame/modRegistry.h"

#include <utility>

#include "frame/modWizard.h"
#include "frame/texts.h"
#include "platform/desktop.h"
#include "platform/registry.h"

namespace {

// The read buffer. Its last byte is kept for the terminator, so a text of 1023 characters or
// more (1024 bytes with its NUL) counts as not fitting and reads as "".
constexpr quint32 kBufferSize = 1024;

// The first count characters of text, counted as the registry counts bytes: a surrogate pair
// is one character, so a pair is never cut in half.
QString LeftCharacters(const QString& text, quint32 count) {
    qsizetype i = 0;
    for (quint32 taken = 0; taken < count && i < text.size(); ++taken) {
        if (text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) ++i;
        ++i;
    }
    return text.left(i);
}

// A change that could not be stored is told as any failed save is, once a run: the settings
// file is named, and the wizard goes on without the change.
void TellNotStored(platform::Registry& registry) {
    if (std::exchange(registry.failureTold(), true)) return;
    MsgBox(LoadResString(605) + registry.store().location() + LoadResString(606), platform::MB_OK | platform::MB_ICONEXCLAMATION);
}

}  // namespace

QString GetRegString(platform::HKEY root, const QString& keyPath, const QString& valueName) {
    platform::Registry& registry = platform::Desktop::get().registry();
    platform::HKEY key = 0;
    if (registry.openKey(root, keyPath, platform::KEY_READ, &key) != platform::ERROR_SUCCESS)
        return QString();
    platform::RegValue value;
    quint32 size = 0;
    const long rc = registry.queryValue(key, valueName, &value, kBufferSize, &size);
    registry.closeKey(key);
    if (rc != platform::ERROR_SUCCESS || value.type != platform::REG_SZ) return QString();
    if (size == 0 || size >= kBufferSize) return QString();
    return LeftCharacters(value.text, size - 1);
}

bool SetRegString(platform::HKEY root, const QString& keyPath, const QString& valueName,
                  const QString& text) {
    platform::Registry& registry = platform::Desktop::get().registry();
    platform::HKEY key = 0;
    if (registry.createKey(root, keyPath, platform::KEY_WRITE, &key) != platform::ERROR_SUCCESS) {
        TellNotStored(registry);
        return false;
    }
    platform::RegValue value;
    value.type = platform::REG_SZ;
    value.text = text;
    const long rc = registry.setValue(key, valueName, value);
    registry.closeKey(key);
    if (rc != platform::ERROR_SUCCESS) TellNotStored(registry);
    return rc == platform::ERROR_SUCCESS;
}
