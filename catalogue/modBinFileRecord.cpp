// The catalogue record's bytes. Kept apart from the file numbers and messages so that the
// catalogue compiler needs nothing but Qt Core.
#include <algorithm>
#include <bit>
#include <limits>

#include "catalogue/modBinFile.h"
#include "catalogue/productFields.h"
#include "rtf/document.h"

namespace {

using catalogue::kProductFields;
using catalogue::ProductField;

using Bytes = const unsigned char*;

// Building the value from single bytes gives the same result on any host and needs no alignment,
// which a field at an odd offset such as 155 lacks. Bytes 0x34 0x12 give 0x1234.
std::uint16_t GetU16(Bytes p) { return static_cast<std::uint16_t>(p[0] | (p[1] << 8)); }

std::uint32_t GetU32(Bytes p) {
    // Each byte is widened to unsigned before its shift; as a plain int, a top byte of 0x80 or
    // more would be shifted into the sign bit.
    return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
           (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

void PutU16(char* p, std::uint16_t v) {
    p[0] = static_cast<char>(v & 0xFF);
    p[1] = static_cast<char>(v >> 8);
}

void PutU32(char* p, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) p[i] = static_cast<char>((v >> (8 * i)) & 0xFF);
}

// Every byte has a character (the unassigned 0x80-0x9F slots read as C1 controls), so any
// bytes decode and encode back unchanged.
QString GetText(Bytes p, int width) {
    QString s(width, u' ');
    for (int i = 0; i < width; ++i) s[i] = QChar(rtf::fromCp1252(p[i]));
    return s;
}

// Text is never cut to fit: one that is too long fails before a byte is written. An unmappable
// character fails part-way, with the bytes before it already in place, and EncodeProductRecord
// then drops its whole buffer.
bool PutText(char* p, const ProductField& field, const QString& text, QString* error) {
    if (text.size() > field.width) {
        if (error)
            *error = QStringLiteral("%1 is %2 characters long; the field holds %3")
                         .arg(QLatin1String(field.name))
                         .arg(text.size())
                         .arg(field.width);
        return false;
    }
    for (int i = 0; i < field.width; ++i) {
        if (i >= text.size()) {
            p[i] = ' ';
            continue;
        }
        const char16_t c = text[i].unicode();
        const unsigned char b = rtf::toCp1252(c);
        // A result of 0 marks a character without a byte, except for U+0000, whose own byte is 0.
        if (b == 0 && c != 0) {
            // Text is taken one UTF-16 unit at a time. Half of a surrogate pair cannot be shown
            // alone, so the quotes stay empty and the code identifies it.
            if (error)
                *error = QStringLiteral("%1 holds \"%2\" (U+%3), which Windows-1252 has no byte for")
                             .arg(QLatin1String(field.name), text[i].isSurrogate() ? QString() : QString(text[i]))
                             .arg(static_cast<unsigned>(c), 4, 16, QLatin1Char('0'));
            return false;
        }
        p[i] = static_cast<char>(b);
    }
    return true;
}

}  // namespace

ProductRecord DecodeProductRecord(const char* bytes) {
    const auto* p = reinterpret_cast<Bytes>(bytes);
    ProductRecord r;
    // The caller must supply all 264 bytes, as no length is passed. The member type held in the
    // table entry picks the conversion, here and in the encoder.
    for (const ProductField& f : kProductFields) {
        Bytes at = p + f.offset;
        if (auto m = std::get_if<QString ProductRecord::*>(&f.member))
            r.*(*m) = GetText(at, f.width);
        else if (auto m = std::get_if<float ProductRecord::*>(&f.member))
            r.*(*m) = std::bit_cast<float>(GetU32(at));
        else
            r.*std::get<std::int16_t ProductRecord::*>(f.member) = static_cast<std::int16_t>(GetU16(at));
    }
    return r;
}

std::optional<QByteArray> EncodeProductRecord(const ProductRecord& record, QString* error) {
    QByteArray out(kProductRecordSize, '\0');
    char* p = out.data();
    for (const ProductField& f : kProductFields) {
        char* at = p + f.offset;
        if (auto m = std::get_if<QString ProductRecord::*>(&f.member)) {
            if (!PutText(at, f, record.*(*m), error)) return std::nullopt;
        } else if (auto m = std::get_if<float ProductRecord::*>(&f.member)) {
            // The bit pattern is stored as it is, so even a NaN passes through unrounded.
            PutU32(at, std::bit_cast<std::uint32_t>(record.*(*m)));
        } else {
            PutU16(at, static_cast<std::uint16_t>(record.*std::get<std::int16_t ProductRecord::*>(f.member)));
        }
    }
    return out;
}

std::int16_t ProductRecordCount(qint64 fileLength) {
    if (fileLength <= 0) return 0;
    const qint64 whole = fileLength / kProductRecordSize;
    // Limited before narrowing, where a larger count could turn negative. 600 bytes give 2
    // records, and the 72 left over do not count.
    return static_cast<std::int16_t>(std::min<qint64>(whole, std::numeric_limits<std::int16_t>::max()));
}

// The field is found by comparing member pointers, and one that is not in the table gives 0. No
// terminator is written, so the returned length alone marks the end of the text.
int DecodeTrimmedText(const char* bytes, QString ProductRecord::*field, char16_t* out) {
    for (const ProductField& f : kProductFields) {
        const auto* m = std::get_if<QString ProductRecord::*>(&f.member);
        if (!m || *m != field) continue;
        const auto* p = reinterpret_cast<Bytes>(bytes) + f.offset;
        int begin = 0, end = f.width;
        while (begin < end && p[begin] == ' ') ++begin;
        while (end > begin && p[end - 1] == ' ') --end;
        // Only 0x80-0x9F differ from Latin-1: texts without them need no table.
        bool latin1 = true;
        // The unsigned subtraction makes the range test one comparison: 0x80 to 0x9F become 0 to
        // 31, 0xE9 becomes 105, and 0x41 wraps to a huge number.
        for (int i = begin; i < end; ++i) latin1 &= static_cast<unsigned>(p[i] - 0x80) >= 0x20u;
        if (latin1)
            std::copy(p + begin, p + end, out);
        else
            std::transform(p + begin, p + end, out, rtf::fromCp1252);
        return end - begin;
    }
    return 0;
}

QString DecodeTrimmedText(const char* bytes, QString ProductRecord::*field) {
    // Room for a whole record is enough for any field, since the fields together fill exactly one.
    char16_t text[kProductRecordSize];
    const int n = DecodeTrimmedText(bytes, field, text);
    return QString(reinterpret_cast<const QChar*>(text), n);
}

// Only U+0020 goes; tabs and no-break spaces stay, unlike with QString::trimmed. Text of blanks
// alone gives an empty string.
QString TrimBlanks(const QString& text) {
    qsizetype begin = 0, end = text.size();
    while (begin < end && text[begin] == u' ') ++begin;
    while (end > begin && text[end - 1] == u' ') --end;
    return text.mid(begin, end - begin);
}
