/*
 * Formats inches as fixed-point text, and parses typed measures into twips by scanning an optional
 * sign and a number, then scaling by the unit text left over.
 */
#include "platform/measure.h"

#include <cmath>

namespace measure {

QString WordText(double inches) {
    if (!std::isfinite(inches)) inches = 0;
    return QString::number(inches, 'f', 4) + QLatin1Char('"');
}

std::optional<double> TextTwips(const QString& text) {
    const QString t = text.trimmed();
    int i = 0;
    QString number;
    if (i < t.size() && (t[i] == QLatin1Char('-') || t[i] == QLatin1Char('+'))) number += t[i++];
    bool digits = false, point = false;
    for (; i < t.size(); ++i) {
        const QChar c = t[i];
        if (c.isDigit() && c.unicode() < 0x80) {
            number += c;
            digits = true;
        } else if ((c == QLatin1Char('.') || c == QLatin1Char(',')) && !point) {
            number += QLatin1Char('.');
            point = true;
        } else {
            // A second separator also ends the number: "1.2.3" leaves ".3" as the unit, which
            // matches none and gives nullopt.
            break;
        }
    }
    if (!digits) return std::nullopt;
    bool ok = false;
    const double value = number.toDouble(&ok);
    if (!ok || !std::isfinite(value) || std::abs(value) > 1e6) return std::nullopt;
    const QString unit = t.mid(i).trimmed().toLower();
    double perUnit = 0;
    if (unit.isEmpty() || unit == QLatin1String("pt"))
        perUnit = 20;
    else if (unit == QLatin1String("\"") || unit == QLatin1String("in") || unit == QLatin1String("inch") || unit == QLatin1String("tuumaa"))
        perUnit = 1440;
    else if (unit == QLatin1String("cm"))
        perUnit = 1440 / 2.54;
    else if (unit == QLatin1String("mm"))
        perUnit = 144 / 2.54;
    else if (unit == QLatin1String("pi"))
        perUnit = 240;
    else if (unit == QLatin1String("tw"))
        perUnit = 1;
    else
        return std::nullopt;
    // "1,25 in" gives 1.25 * 1440 = 1800 twips; the result keeps its sign and any fraction.
    return value * perUnit;
}

}  // namespace measure
