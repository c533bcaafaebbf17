/*
 * Converts between UTF-16 and Windows-1252, builds the runs that stand for mail merge fields, and
 * gives the model's plain text and cell counts. The two conversions share one table for the bytes
 * 0x80 to 0x9F, which keeps them inverse to each other. Plain text is built upward: a paragraph
 * joins its runs, and the document joins paragraphs and table rows.
 */
#include "rtf/document.h"

#include <array>

namespace rtf {

namespace {

// 0x80-0x9F of Windows-1252. The five slots without a character (0x81 0x8D 0x8F 0x90 0x9D)
// stand for the C1 control of the same number, so every byte reads and writes back unchanged.
constexpr std::array<char16_t, 32> kHigh = {
    u'\u20AC', u'\u0081', u'\u201A', u'\u0192', u'\u201E', u'\u2026', u'\u2020', u'\u2021',
    u'\u02C6', u'\u2030', u'\u0160', u'\u2039', u'\u0152', u'\u008D', u'\u017D', u'\u008F',
    u'\u0090', u'\u2018', u'\u2019', u'\u201C', u'\u201D', u'\u2022', u'\u2013', u'\u2014',
    u'\u02DC', u'\u2122', u'\u0161', u'\u203A', u'\u0153', u'\u009D', u'\u017E', u'\u0178',
};

void appendParagraphs(std::u16string& out, const std::vector<Paragraph>& paragraphs) {
    for (std::size_t i = 0; i < paragraphs.size(); ++i) {
        if (i > 0) out += u"\r\n";
        out += paragraphs[i].text();
    }
}

}  // namespace

// Gives 0 for a character without a byte, which is also the result for NUL. U+20AC sits in slot 0
// of the table and becomes 0x80.
unsigned char toCp1252(char16_t c) {
    if (c < 0x80 || (c >= 0xA0 && c <= 0xFF)) return static_cast<unsigned char>(c);
    for (std::size_t i = 0; i < kHigh.size(); ++i)
        if (kHigh[i] == c) return static_cast<unsigned char>(0x80 + i);
    return 0;
}

char16_t fromCp1252(unsigned char b) {
    if (b >= 0x80 && b <= 0x9F) return kHigh[b - 0x80];
    return b;
}

Run mergeField(std::u16string name, Run format) {
    format.field = FieldKind::MergeField;
    // Built before the name is moved away on the next line: City shows as «City».
    format.text = u"\u00AB" + name + u"\u00BB";
    format.fieldName = std::move(name);
    return format;
}

Run nextRecordField(Run format) {
    format.field = FieldKind::NextRecord;
    format.text.clear();
    format.fieldName.clear();
    return format;
}

std::u16string Paragraph::text() const {
    std::u16string out;
    for (const Run& r : runs) out += r.text;
    return out;
}

std::u16string Document::plainText() const {
    std::u16string out;
    // A flag and not a test for empty text: after an empty first paragraph the next block still
    // needs its line end.
    bool first = true;
    auto separate = [&] {
        if (!first) out += u"\r\n";
        first = false;
    };
    for (const Block& block : blocks) {
        if (const auto* p = std::get_if<Paragraph>(&block)) {
            separate();
            out += p->text();
            continue;
        }
        // A row is one line with tabs between its cells, unless a cell holds several paragraphs.
        for (const Row& row : std::get<Table>(block).rows) {
            separate();
            for (std::size_t c = 0; c < row.cells.size(); ++c) {
                if (c > 0) out += u'\t';
                appendParagraphs(out, row.cells[c].paragraphs);
            }
        }
    }
    return out;
}

std::size_t Table::cellCount() const {
    std::size_t n = 0;
    for (const Row& r : rows) n += r.cells.size();
    return n;
}

std::size_t Document::cellCount() const {
    std::size_t n = 0;
    for (const Block& b : blocks)
        if (const auto* t = std::get_if<Table>(&b)) n += t->cellCount();
    return n;
}

}  // namespace rtf
