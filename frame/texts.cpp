/*
 * Looks up the program's texts and pictures by number in its built-in resources. Most callers pass
 * an offset, which is added to gnLocaleBase; if nothing is stored there, the same offset from
 * 10000 is tried. Texts come from a table parsed on first use, while pictures are decoded when the
 * maker function is called. LocaleBaseFromSetting turns a stored setting into a usable base.
 */
#include "frame/texts.h"

#include <QFile>
#include <QImage>
#include <QResource>
#include <map>
#include <vector>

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
        // The escaped character is consumed here, so \" never reaches the test for the closing
        // quote. A letter without a meaning of its own stands for itself.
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
    // No closing quote was found; out is left unchanged.
    return false;
}

const std::map<std::int16_t, QString>& table() {
    // Built once, at the first call. If the resource cannot be opened, the table stays empty for
    // the rest of the run and lookups find nothing.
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
            // An id outside 16 bits is skipped, because the cast below would turn it into another
            // entry's id.
            if (!ok || id < -32768 || id > 32767 || !parseQuoted(line, space + 1, &text)) continue;
            // When an id occurs twice, the later line wins.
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
    // With base 1000, offset 617 is looked up as 1617 and then as 10617; if both are missing the
    // result is "".
    if (auto text = StringTableText(static_cast<std::int16_t>(10000 + offset))) return *text;
    return QString();
}

bool TextsAreFinnish() {
    // Text 1 stands for the whole block: if the base has none, LoadResString falls back to the
    // texts from 10000 on.
    const auto id = static_cast<std::int16_t>(static_cast<std::uint16_t>(gnLocaleBase + 1));
    return gnLocaleBase == 10000 || !StringTableText(id);
}

namespace {
// The pictures are XPM sources; their quoted lines go straight to QImage's own XPM reader,
// which spares the look-up of image-format plug-ins a file name would start.
QPixmap DecodeXpm(const QResource& res) {
    const QByteArray data = res.uncompressedData();
    std::vector<QByteArray> lines;
    for (qsizetype at = data.indexOf('"'); at >= 0; at = data.indexOf('"', at)) {
        const qsizetype end = data.indexOf('"', at + 1);
        if (end < 0) break;
        lines.push_back(data.mid(at + 1, end - at - 1));
        at = end + 1;
    }
    if (lines.empty()) return QPixmap();
    std::vector<const char*> rows;
    rows.reserve(lines.size());
    // The pointers refer to the bytes held in lines, so lines must stay alive and unchanged until
    // QImage has read them.
    for (const QByteArray& line : lines) rows.push_back(line.constData());
    return QPixmap::fromImage(QImage(rows.data()));
}
}  // namespace

std::function<QPixmap()> ResPictureMaker(int offset) {
    auto path = [](int id) { return QStringLiteral(":/icons/%1.xpm").arg(id); };
    const auto id = static_cast<std::int16_t>(static_cast<std::uint16_t>(gnLocaleBase + offset));
    QString chosen = path(id);
    if (!QResource(chosen).isValid()) chosen = path(10000 + offset);
    // The closure holds the chosen path, not the picture. A later change of gnLocaleBase does not
    // affect it, and each call decodes anew.
    return [chosen] {
        QResource res(chosen);
        return res.isValid() ? DecodeXpm(res) : QPixmap();
    };
}

QPixmap LoadResPicture(int offset) { return ResPictureMaker(offset)(); }

QString LoadAbsString(int id) {
    // The id is used as it is, with neither the base added nor the fallback to 10000.
    auto text = StringTableText(static_cast<std::int16_t>(id));
    return text ? *text : QString();
}

std::int16_t LocaleBaseFromSetting(const QString& setting) {
    double number = Val(setting);
    // Val gives 0 for a text without a number, so an empty or unreadable setting also ends here.
    if (!(number > 1000)) return 1000;
    bool ok = false;
    std::int16_t base = CIntRound(number, &ok);
    // A setting of "40000" does not fit 16 bits and gives 1000, while "1033" is kept.
    return ok ? base : 1000;
}
