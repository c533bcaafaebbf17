#include <algorithm>
#include <cstdint>
#include <string_view>

#include "rtf/document.h"
#include "rtf/fragments.h"
#include "rtf/sourcemap.h"

namespace rtf {

namespace {

bool contains(std::u16string_view lowerName, std::string_view part) {
    return lowerName.find(std::u16string(part.begin(), part.end())) != std::u16string_view::npos;
}

// The family word lets a reader without the font pick a similar one.
const char* familyWord(std::u16string_view name) {
    std::u16string lower(name);
    for (char16_t& c : lower)
        if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c - u'A' + u'a');
    for (const char* p : {"mono", "courier", "consolas", "lucida console"})
        if (contains(lower, p)) return "\\fmodern";
    for (const char* p : {"sans", "arial", "helvetica", "verdana", "tahoma", "calibri", "segoe"})
        if (contains(lower, p)) return "\\fswiss";
    for (const char* p : {"times", "georgia", "serif", "roman", "garamond", "cambria", "palatino"})
        if (contains(lower, p)) return "\\froman";
    for (const char* p : {"script", "comic"})
        if (contains(lower, p)) return "\\fscript";
    return "\\fnil";
}

void appendHex(std::string& out, unsigned char b) {
    static constexpr char kDigits[] = "0123456789abcdef";
    out += "\\'";
    out += kDigits[b >> 4];
    out += kDigits[b & 0xF];
}

// Text in Windows-1252 where it can be (unless `unicode`), \uN? beyond it. In a font name ";"
// would end the entry, so it goes as \'3b, which the reader takes as part of the name.
void appendText(std::string& out, std::u16string_view text, bool fontName = false, bool unicode = false) {
    for (const char16_t c : text) {
        if (c == u'\\' || c == u'{' || c == u'}') {
            out += '\\';
            out += static_cast<char>(c);
        } else if (fontName && c == u';') {
            appendHex(out, ';');
        } else if (c >= 0x20 && c < 0x7F) {
            out += static_cast<char>(c);
        } else if (c == u'\t') {
            out += "\\tab ";
        } else if (c == kLineBreak) {
            out += "\\line ";
        } else if (const unsigned char b = unicode ? 0 : toCp1252(c)) {
            appendHex(out, b);
        } else {
            out += "\\u";
            out += std::to_string(static_cast<std::int16_t>(c));
            out += '?';
        }
    }
}

const char* alignWord(Align a) {
    switch (a) {
    case Align::Center: return "\\qc";
    case Align::Right: return "\\qr";
    case Align::Justify: return "\\qj";
    case Align::Left: break;
    }
    return "\\ql";
}

class Writer {
public:
    explicit Writer(const Document& doc) : doc_(doc) {}

    std::string run() {
        for (const Block& b : doc_.blocks) collectFonts(b);
        if (fonts_.added().empty()) fonts_.number(Run{}.font);
        detail::BlockWriter w(out_, fonts_, false, false);
        if (firstRun_) w.lastFormat = firstRun_;

        out_ = "{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl";
        for (const auto& [number, name] : fonts_.added()) detail::appendFontEntry(out_, number, name);
        out_ += "}\n";
        detail::appendVariables(out_, doc_.variables);
        const PageSetup& p = doc_.page;
        out_ += "\\paperw" + std::to_string(p.paperWidth) + "\\paperh" + std::to_string(p.paperHeight) + "\\margl" +
                std::to_string(p.marginLeft) + "\\margr" + std::to_string(p.marginRight) + "\\margt" +
                std::to_string(p.marginTop) + "\\margb" + std::to_string(p.marginBottom) + "\n";

        if (doc_.blocks.empty()) {
            // Nothing to show, yet a paragraph's format so that a reader sees a font and size;
            // without \par it reads back as no paragraph at all.
            out_ += "\\pard\\ql";
            w.format(*w.lastFormat);
            out_ += '\n';
        }
        // A section break goes as a page break before what follows it: Word and LibreOffice
        // both start a table so marked on a new page, and neither adds a page after it.
        bool newPage = false;
        for (const Block& b : doc_.blocks) {
            if (const auto* para = std::get_if<Paragraph>(&b)) {
                w.paragraph(*para, false, "\\par\n", newPage);
                newPage = para->sectionBreak;
            } else {
                for (const Row& row : std::get<Table>(b).rows) {
                    w.row(row, newPage);
                    if (!row.cells.empty()) newPage = false;
                }
            }
        }
        out_ += "}";
        return std::move(out_);
    }

private:
    void collectFonts(const Paragraph& p) {
        for (const Run& r : p.runs) {
            if (r.text.empty() && !r.isField()) continue;
            fonts_.number(r.font);
            if (!firstRun_ && !r.text.empty()) firstRun_ = &r;
        }
    }

    void collectFonts(const Block& b) {
        if (const auto* p = std::get_if<Paragraph>(&b)) {
            collectFonts(*p);
            return;
        }
        for (const Row& row : std::get<Table>(b).rows)
            for (const Cell& cell : row.cells)
                for (const Paragraph& p : cell.paragraphs) collectFonts(p);
    }

    const Document& doc_;
    std::string out_;
    detail::FontNumbers fonts_;
    const Run* firstRun_ = nullptr;
};

}  // namespace

namespace detail {

void FontNumbers::known(int number, const std::u16string& name) {
    numbers_.try_emplace(name, number);
    taken(number);
}

int FontNumbers::number(const std::u16string& name) {
    const auto found = numbers_.find(name);
    if (found != numbers_.end()) return found->second;
    // A number that would read as another would make the font new again at every save.
    int n = next_;
    if (n > kMaxParameter)
        for (n = kMaxParameter; taken_.count(n) != 0;) --n;
    else
        ++next_;
    numbers_.emplace(name, n);
    taken_.insert(n);
    added_.emplace_back(n, name);
    return n;
}

int FontNumbers::find(const std::u16string& name) const {
    const auto it = numbers_.find(name);
    return it == numbers_.end() ? -1 : it->second;
}

void appendVariables(std::string& out, const std::vector<std::pair<std::u16string, std::u16string>>& variables) {
    for (const auto& [name, value] : variables) {
        out += "{\\*\\docvar {";
        appendText(out, name);
        out += "}{";
        appendText(out, value);
        out += "}}\n";
    }
}

void appendFontEntry(std::string& out, int number, const std::u16string& name) {
    out += "{\\f" + std::to_string(number) + familyWord(name) + "\\fcharset0 ";
    appendText(out, name, true);
    out += ";}";
}

void BlockWriter::text(std::u16string_view t) { appendText(out_, t, false, unicode_); }

// Every run states its whole format: the label code rescales each \fs it finds.
void BlockWriter::format(const Run& r) {
    // A format that no written run carried (an empty paragraph's) takes the first font.
    const int font = addFonts_ ? fonts_.number(r.font) : std::max(fonts_.find(r.font), 0);
    out_ += "\\f" + std::to_string(font) + "\\fs" + std::to_string(r.halfPoints);
    out_ += r.bold ? "\\b" : "\\b0";
    out_ += r.italic ? "\\i" : "\\i0";
    out_ += r.underline ? "\\ul" : "\\ulnone";
    out_ += ' ';
}

void BlockWriter::paragraph(const Paragraph& p, bool inTable, const char* end, bool newPage, bool pard) {
    if (pard) out_ += "\\pard";
    if (inTable) out_ += "\\intbl";
    if (newPage) out_ += "\\pagebb";
    out_ += alignWord(p.align);
    bool wrote = false;
    for (const Run& r : p.runs) {
        if (r.text.empty() && !r.isField()) continue;
        format(r);
        if (r.isField())
            field(r);
        else
            text(r.text);
        lastFormat = &r;
        wrote = true;
    }
    // An empty paragraph keeps the format before it, so its line has that height.
    if (!wrote) format(*lastFormat);
    out_ += end;
}

// The field's instruction names it; a name with blanks, quotes or backslashes is quoted,
// with \" and \\ inside the quotes as field codes have them.
void BlockWriter::field(const Run& r) {
    std::u16string inst;
    if (r.field == FieldKind::MergeField) {
        inst = u"MERGEFIELD ";
        const std::u16string& name = r.fieldName;
        const bool quote = name.empty() || std::any_of(name.begin(), name.end(), [](char16_t c) {
                               return c <= u' ' || c == u'"' || c == u'\\';
                           });
        if (quote) inst += u'"';
        for (const char16_t c : name) {
            if (quote && (c == u'"' || c == u'\\')) inst += u'\\';
            inst += c;
        }
        if (quote) inst += u'"';
    } else {
        inst = u"NEXT";
    }
    out_ += "{\\field{\\*\\fldinst ";
    text(inst);
    out_ += "}{\\fldrslt ";
    text(r.text);
    out_ += "}}";
}

void BlockWriter::cell(const Cell& c, bool newPage, bool pard) {
    if (c.paragraphs.empty()) paragraph(Paragraph{}, true, "\\cell\n", newPage, pard);
    for (std::size_t i = 0; i < c.paragraphs.size(); ++i)
        paragraph(c.paragraphs[i], true, i + 1 < c.paragraphs.size() ? "\\par\n" : "\\cell\n", newPage && i == 0, pard);
}

// Cells at their exact edges: no gap between cells, no padding, no indent but the row's
// own, so that Word and LibreOffice lay the table out alike.
void BlockWriter::row(const Row& r, bool newPage) {
    out_ += "\\trowd\\trleft" + std::to_string(r.leftOffset) + "\\trrh" + std::to_string(r.height);
    for (const Cell& c : r.cells) out_ += "\\cellx" + std::to_string(c.rightEdge);
    out_ += "\\trgaph0\\trpaddl0\\trpaddr0\\trpaddt0\\trpaddb0\\trpaddfl3\\trpaddfr3\\trpaddft3\\trpaddfb3\n";
    for (const Cell& c : r.cells) {
        cell(c, newPage);
        newPage = false;
    }
    out_ += "\\row\n";
}

}  // namespace detail

std::string write(const Document& doc) {
    if (doc.source.text)
        if (auto spliced = detail::splice(doc)) return std::move(*spliced);
    return Writer(doc).run();
}

}  // namespace rtf
