#include "rtf/document.h"

#include <algorithm>
#include <cstdint>
#include <map>
#include <string_view>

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

// Text in Windows-1252 where it can be, \uN? beyond it. In a font name ";" would end the
// entry, so it goes as \'3b, which the reader takes as part of the name.
void appendText(std::string& out, std::u16string_view text, bool fontName = false) {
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
        } else if (const unsigned char b = toCp1252(c)) {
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
        if (fonts_.empty()) fontNumber(Run{}.font);
        if (firstRun_) lastFormat_ = firstRun_;

        out_ = "{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl";
        for (const std::u16string* name : fontOrder_) {
            out_ += "{\\f" + std::to_string(fonts_.at(*name)) + familyWord(*name) + "\\fcharset0 ";
            appendText(out_, *name, true);
            out_ += ";}";
        }
        out_ += "}\n";
        for (const auto& [name, value] : doc_.variables) {
            out_ += "{\\*\\docvar {";
            appendText(out_, name);
            out_ += "}{";
            appendText(out_, value);
            out_ += "}}\n";
        }
        const PageSetup& p = doc_.page;
        out_ += "\\paperw" + std::to_string(p.paperWidth) + "\\paperh" + std::to_string(p.paperHeight) + "\\margl" +
                std::to_string(p.marginLeft) + "\\margr" + std::to_string(p.marginRight) + "\\margt" +
                std::to_string(p.marginTop) + "\\margb" + std::to_string(p.marginBottom) + "\n";

        if (doc_.blocks.empty()) {
            // Nothing to show, yet a paragraph's format so that a reader sees a font and size;
            // without \par it reads back as no paragraph at all.
            out_ += "\\pard\\ql";
            appendFormat(*lastFormat_);
            out_ += '\n';
        }
        // A section break goes as a page break before what follows it: Word and LibreOffice
        // both start a table so marked on a new page, and neither adds a page after it.
        bool newPage = false;
        for (const Block& b : doc_.blocks) {
            if (const auto* para = std::get_if<Paragraph>(&b)) {
                appendParagraph(*para, false, "\\par\n", newPage);
                newPage = para->sectionBreak;
            } else {
                appendTable(std::get<Table>(b), newPage);
                newPage = false;
            }
        }
        out_ += "}";
        return std::move(out_);
    }

private:
    int fontNumber(const std::u16string& name) {
        const auto [it, added] = fonts_.try_emplace(name, static_cast<int>(fonts_.size()));
        if (added) fontOrder_.push_back(&it->first);
        return it->second;
    }

    void collectFonts(const Paragraph& p) {
        for (const Run& r : p.runs) {
            if (r.text.empty() && !r.isField()) continue;
            fontNumber(r.font);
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

    // Every run states its whole format: the label code rescales each \fs it finds.
    void appendFormat(const Run& r) {
        // A format that no written run carried (an empty paragraph's) takes the first font.
        const auto font = fonts_.find(r.font);
        out_ += "\\f" + std::to_string(font == fonts_.end() ? 0 : font->second) + "\\fs" + std::to_string(r.halfPoints);
        out_ += r.bold ? "\\b" : "\\b0";
        out_ += r.italic ? "\\i" : "\\i0";
        out_ += r.underline ? "\\ul" : "\\ulnone";
        out_ += ' ';
    }

    void appendParagraph(const Paragraph& p, bool inTable, const char* end, bool newPage = false) {
        out_ += "\\pard";
        if (inTable) out_ += "\\intbl";
        if (newPage) out_ += "\\pagebb";
        out_ += alignWord(p.align);
        bool wrote = false;
        for (const Run& r : p.runs) {
            if (r.text.empty() && !r.isField()) continue;
            appendFormat(r);
            if (r.isField())
                appendField(r);
            else
                appendText(out_, r.text);
            lastFormat_ = &r;
            wrote = true;
        }
        // An empty paragraph keeps the format before it, so its line has that height.
        if (!wrote) appendFormat(*lastFormat_);
        out_ += end;
    }

    // The field's instruction names it; a name with blanks, quotes or backslashes is quoted,
    // with \" and \\ inside the quotes as field codes have them.
    void appendField(const Run& r) {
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
        appendText(out_, inst);
        out_ += "}{\\fldrslt ";
        appendText(out_, r.text);
        out_ += "}}";
    }

    // Cells at their exact edges: no gap between cells, no padding, no indent but the row's
    // own, so that Word and LibreOffice lay the table out alike.
    void appendTable(const Table& t, bool newPage) {
        for (const Row& row : t.rows) {
            out_ += "\\trowd\\trleft" + std::to_string(row.leftOffset) + "\\trrh" + std::to_string(row.height);
            for (const Cell& cell : row.cells) out_ += "\\cellx" + std::to_string(cell.rightEdge);
            out_ += "\\trgaph0\\trpaddl0\\trpaddr0\\trpaddt0\\trpaddb0\\trpaddfl3\\trpaddfr3\\trpaddft3\\trpaddfb3\n";
            for (const Cell& cell : row.cells) {
                if (cell.paragraphs.empty()) appendParagraph(Paragraph{}, true, "\\cell\n", newPage);
                for (std::size_t i = 0; i < cell.paragraphs.size(); ++i)
                    appendParagraph(cell.paragraphs[i], true, i + 1 < cell.paragraphs.size() ? "\\par\n" : "\\cell\n",
                                    newPage && i == 0);
                newPage = false;
            }
            out_ += "\\row\n";
        }
    }

    const Document& doc_;
    std::string out_;
    std::map<std::u16string, int> fonts_;
    std::vector<const std::u16string*> fontOrder_;
    const Run* firstRun_ = nullptr;
    const Run defaultRun_;
    const Run* lastFormat_ = &defaultRun_;
};

}  // namespace

std::string write(const Document& doc) { return Writer(doc).run(); }

}  // namespace rtf
