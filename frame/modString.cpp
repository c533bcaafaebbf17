#include "frame/modString.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <string>

namespace {

bool IsWordBreak(QChar c) {
    return c == u'\t' || c == u'\n' || c == u'\r' || c == u' ';
}

bool IsAsciiDigit(QChar c) { return c >= u'0' && c <= u'9'; }

}  // namespace

std::int16_t CountOccurrences(const QString& text, const QString& find) {
    // An empty find would match everywhere without moving on.
    if (find.isEmpty()) return 0;
    int count = 0;
    qsizetype from = 0;
    while ((from = text.indexOf(find, from)) >= 0) {
        // The count is 16-bit; a text holding more stays at the largest count.
        if (count == std::numeric_limits<std::int16_t>::max()) break;
        ++count;
        from += find.size();
    }
    return static_cast<std::int16_t>(count);
}

QString PopItem(QString& text, const QString& separator) {
    // An empty separator counts as absent: otherwise the text would never shrink and a caller
    // taking a list apart until it is empty would not stop.
    const qsizetype at = separator.isEmpty() ? -1 : text.indexOf(separator);
    QString item;
    if (at < 0) {
        item = text;
        text.clear();
    } else {
        item = text.left(at);
        text.remove(0, at + separator.size());
    }
    return item;
}

QString ReplaceAll(const QString& text, const QString& find, const QString& replacement) {
    // Either would replace without end.
    if (find.isEmpty() || replacement.contains(find)) return text;
    QString result = text;
    qsizetype from = 0;
    qsizetype at;
    while ((at = result.indexOf(find, from)) >= 0) {
        result.replace(at, find.size(), replacement);
        // Nothing before at matched, so a new occurrence must overlap the replacement: the
        // search starts as far back as that allows, which finds what a search from the start
        // would find.
        from = std::max<qsizetype>(0, at - (find.size() - 1));
    }
    return result;
}

bool CompactByteString(const QString& src, QString& dst) {
    QString out;
    out.reserve((src.size() + 1) / 2);
    for (qsizetype i = 0; i < src.size(); i += 2)
        if (src[i].unicode() >= 32) out += src[i];
    dst = out;
    return true;
}

QString KeepDigits(const QString& text) {
    QString out;
    for (QChar c : text)
        if (IsAsciiDigit(c)) out += c;
    return out;
}

QString GetNextWord(std::int16_t& start, const QString& text) {
    constexpr qsizetype kLargest = std::numeric_limits<std::int16_t>::max();
    qsizetype pos = start < 1 ? 1 : start;  // 1-based
    const qsizetype length = text.size();
    while (pos <= length && IsWordBreak(text[pos - 1])) ++pos;
    if (pos > length || pos > kLargest) {
        // A position beyond the 16-bit range cannot be handed back; the text ends there.
        start = static_cast<std::int16_t>(std::min(pos, kLargest));
        return QString();
    }
    start = static_cast<std::int16_t>(pos);
    qsizetype end = pos;
    while (end <= length && !IsWordBreak(text[end - 1])) ++end;
    return text.mid(pos - 1, end - pos);
}

double Val(const QString& text) {
    // Blanks, Tabs and line feeds count as absent wherever they stand.
    qsizetype i = 0;
    const qsizetype n = text.size();
    const auto peek = [&]() -> QChar {
        while (i < n && (text[i] == u' ' || text[i] == u'\t' || text[i] == u'\n')) ++i;
        return i < n ? text[i] : QChar(u'\0');
    };

    bool negative = false;
    if (QChar c = peek(); c == u'+' || c == u'-') {
        negative = c == u'-';
        ++i;
    }

    // The mantissa as its significant digits and a decimal exponent: value = 0.digits × 10^scale.
    std::string digits;
    long long scale = 0;
    bool anyDigit = false;
    while (IsAsciiDigit(peek())) {
        anyDigit = true;
        const char d = static_cast<char>(text[i].unicode());
        if (!digits.empty() || d != '0') {
            digits += d;
            ++scale;
        }
        ++i;
    }
    if (peek() == u'.') {
        ++i;
        while (IsAsciiDigit(peek())) {
            anyDigit = true;
            const char d = static_cast<char>(text[i].unicode());
            if (!digits.empty() || d != '0')
                digits += d;
            else
                --scale;  // a leading zero behind the point
            ++i;
        }
    }
    if (!anyDigit) return 0.0;

    long long exponent = 0;
    if (QChar c = peek(); c == u'E' || c == u'e' || c == u'D' || c == u'd') {
        const qsizetype mark = i;
        ++i;
        bool negativeExponent = false;
        if (QChar s = peek(); s == u'+' || s == u'-') {
            negativeExponent = s == u'-';
            ++i;
        }
        bool exponentDigit = false;
        while (IsAsciiDigit(peek())) {
            exponentDigit = true;
            // Far beyond any double already; saturating keeps the sum below from overflowing.
            if (exponent < 1'000'000'000) exponent = exponent * 10 + (text[i].unicode() - u'0');
            ++i;
        }
        if (!exponentDigit)
            i = mark;  // "1e" is the number 1
        else if (negativeExponent)
            exponent = -exponent;
    }

    if (digits.empty()) return 0.0;
    const long long power = scale + exponent;
    // 0.d × 10^power: beyond 10^310 is past the largest double, below 10^-330 past the smallest.
    double magnitude;
    if (power > 310) {
        magnitude = std::numeric_limits<double>::infinity();
    } else if (power < -330) {
        magnitude = 0.0;
    } else {
        const std::string literal = "0." + digits + "e" + std::to_string(power);
        const auto [ptr, ec] =
            std::from_chars(literal.data(), literal.data() + literal.size(), magnitude);
        (void)ptr;
        if (ec == std::errc::result_out_of_range)
            magnitude = power > 0 ? std::numeric_limits<double>::infinity() : 0.0;
        else if (ec != std::errc())
            magnitude = 0.0;
    }
    if (magnitude == 0.0) return 0.0;  // never a negative zero
    return negative ? -magnitude : magnitude;
}

std::int16_t CIntRound(double value, bool* ok) {
    if (ok) *ok = false;
    if (!std::isfinite(value)) return 0;
    // Half to even, independent of the floating-point rounding mode; value - floor is exact.
    const double below = std::floor(value);
    const double fraction = value - below;
    double rounded = below;
    if (fraction > 0.5 || (fraction == 0.5 && std::fmod(below, 2.0) != 0.0)) rounded = below + 1.0;
    if (rounded < std::numeric_limits<std::int16_t>::min() ||
        rounded > std::numeric_limits<std::int16_t>::max())
        return 0;
    if (ok) *ok = true;
    return static_cast<std::int16_t>(rounded);
}
