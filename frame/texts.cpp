#include "frame/texts.h"

#include <QFile>
#include <map>

#include "frame/globals.h"
#include "frame/modString.h"

namespace {

// Reads one quoted entry text with the escapes \" \\ \r \n \t.
bool parseQuoted(const QString& line, int from, QString* out) {
    if (from >= line.size() || line[from] != QLatin1Char('"')) return false;
    QString text;
    for (int i = from + 1; i < line.size(); ++i) {
        QChar c = line[i];
        if (c == QLatin1Char('"')) {
            *out = text;
            return true;
        }
        if (c == QLatin1Char('\\') && i + 1 < line.size()) {
            QChar e = line[++i];
            switch (e.unicode()) {
            case 'r': text += QLatin1Char('\r'); break;
            case 'n': text += QLatin1Char('\n'); break;
            case 't': text += QLatin1Char('\t'); break;
            default: text += e; break;
            }
            continue;
        }
        text += c;
    }
    return false;
}

const std::map<std::int16_t, QString>& table() {
    static const std::map<std::int16_t, QString> entries = [] {
        std::map<std::int16_t, QString> t;
        QFile file(QStringLiteral(":/strings.txt"));
        if (!file.open(QIODevice::ReadOnly)) return t;
        const QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
        for (const QString& line : lines) {
            if (line.isEmpty() || line.startsWith(QLatin1Char('#'))) continue;
            int space = line.indexOf(QLatin1Char(' '));
            if (space <= 0) continue;
            bool ok = false;
            int id = line.left(space).toInt(&ok);
            QString text;
            if (!ok || id < -32768 || id > 32767 || !parseQuoted(line, space + 1, &text)) continue;
            t[static_cast<std::int16_t>(id)] = text;
        }
        return t;
    }();
    return entries;
}

}  // namespace

std::optional<QString> StringTableText(std::int16_t id) {
    auto it = table().find(id);
    if (it == table().end()) return std::nullopt;
    return it->second;
}

QString LoadResString(int offset) {
    // Ids are 16-bit: a base near the top of the range wraps, as the old arithmetic did.
    auto id = static_cast<std::int16_t>(static_cast<std::uint16_t>(gnLocaleBase + offset));
    if (auto text = StringTableText(id)) return *text;
    if (auto text = StringTableText(static_cast<std::int16_t>(10000 + offset))) return *text;
    return QString();
}

bool TextsAreFinnish() {
    const auto id = static_cast<std::int16_t>(static_cast<std::uint16_t>(gnLocaleBase + 1));
    return gnLocaleBase == 10000 || !StringTableText(id);
}

QPixmap LoadResPicture(int offset) {
    auto picture = [](int id) { return QPixmap(QStringLiteral(":/icons/%1.xpm").arg(id)); };
    const auto id = static_cast<std::int16_t>(static_cast<std::uint16_t>(gnLocaleBase + offset));
    if (QPixmap p = picture(id); !p.isNull()) return p;
    return picture(10000 + offset);
}

QString LoadAbsString(int id) {
    auto text = StringTableText(static_cast<std::int16_t>(id));
    return text ? *text : QString();
}

std::int16_t LocaleBaseFromSetting(const QString& setting) {
    double number = Val(setting);
    if (!(number > 1000)) return 1000;
    bool ok = false;
    std::int16_t base = CIntRound(number, &ok);
    return ok ? base : 1000;
}
