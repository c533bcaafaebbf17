#include "frame/modFieldToken.h"

#include <QByteArray>
#include <QFile>

#include "frame/modWizard.h"

namespace {

// Windows-1252 at 0x80-0x9F; 0 where the code page has no character (those bytes stand for
// the control character of the same number, as Windows maps them).
constexpr char16_t kHighTable[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,
    0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178,
};

char ToWindows1252(char16_t c) {
    if (c < 0x80 || (c >= 0xA0 && c <= 0xFF)) return static_cast<char>(c);
    for (int i = 0; i < 32; ++i) {
        if (kHighTable[i] == c) return static_cast<char>(0x80 + i);
        if (kHighTable[i] == 0 && c == 0x80 + i) return static_cast<char>(c);
    }
    return '?';
}

QByteArray EncodeWindows1252(const QString& text) {
    QByteArray out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        // A character beyond the 16-bit range is one character, and one "?".
        if (c.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            out += '?';
            ++i;
            continue;
        }
        out += c.isSurrogate() ? '?' : ToWindows1252(c.unicode());
    }
    return out;
}

}  // namespace

QString WriteTempFile(const QString& text) {
    DeleteTempFiles();
    const QString path = GetTempFile(0);
    if (path.isEmpty()) return QString();
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) return QString();
    const QByteArray bytes = EncodeWindows1252(text + QStringLiteral("\r\n"));
    const bool written = file.write(bytes) == bytes.size();
    file.close();
    if (!written || file.error() != QFileDevice::NoError) return QString();
    return path;
}
