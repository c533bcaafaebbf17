// Writing a document that was read from RTF: its source with only what changed written anew,
// so that what the model does not hold (headers, colours, styles, pictures, other fields,
// \* destinations, document properties) comes back as it was read.
#include <algorithm>

#include "rtf/fragments.h"
#include "rtf/sourcemap.h"

namespace rtf::detail {

namespace {

// How much of the source is kept: unchanged items as they were, with changed rows kept but
// for their changed cells; or every item written anew beside what its stretch held besides;
// or only the header and the closing part, the whole body anew.
enum class Mode { Fine, Coarse, HeaderOnly };

// What of a stretch stays when its item is written anew (all but its text), was deleted (only
// what belongs to the whole document: a deleted row's formatting would stay behind at every
// save), or lends its look to a new row (its formatting).
enum class Keep { Rewritten, Deleted, Cloned };

bool keeps(SpanKind kind, Keep how) {
    switch (kind) {
    case SpanKind::Words: return how != Keep::Deleted;
    case SpanKind::Brace:
    case SpanKind::DocVar:
    case SpanKind::FontTable: return how != Keep::Cloned;
    case SpanKind::Group: return how == Keep::Rewritten;
    case SpanKind::Content: break;
    }
    return false;
}

// A paragraph or row of the document in order, with what its writing needs to know.
struct Current {
    const Paragraph* paragraph = nullptr;
    const Row* row = nullptr;
    const std::vector<Row>* rows = nullptr;  // the row's table
    std::size_t rowIndex = 0;
    bool newPage = false;  // the block before ends its section: this one starts a page
};

class Splicer {
public:
    Splicer(const Document& doc, const SourceMap& map, std::string_view text, Mode mode)
        : doc_(doc), map_(map), text_(text), mode_(mode) {}

    std::string run() {
        const bool table = map_.fontTableEnd >= 0 && map_.fontTableEnd < static_cast<std::int64_t>(map_.bodyBegin);
        tableInHeader_ = table;
        if (table)
            for (const auto& [number, name] : map_.fonts) fonts_.known(number, name);
        for (const int number : map_.fontNumbers) fonts_.taken(number);
        variablesChanged_ = mode_ == Mode::HeaderOnly || doc_.variables != map_.doc.variables;
        variablesAt_ = -1;
        for (const Span& s : map_.spans)
            if (s.kind == SpanKind::DocVar) {
                if (s.begin < map_.bodyBegin || s.begin >= map_.bodyEnd || mode_ != Mode::HeaderOnly) variablesAt_ = s.begin;
                break;
            }

        copy(0, map_.bodyBegin);
        if (!table) fontsAt_ = out_.size();
        if (variablesChanged_ && variablesAt_ < 0) variables();
        body();
        if (mode_ != Mode::HeaderOnly) passTo(map_.pieces.size());
        copy(map_.bodyEnd, static_cast<std::uint32_t>(text_.size()));

        std::string fonts;
        for (const auto& [number, name] : fonts_.added()) appendFontEntry(fonts, number, name);
        if (!fonts.empty()) {
            if (!table) fonts = "{\\fonttbl" + fonts + "}";
            out_.insert(fontsAt_, fonts);
        }
        return std::move(out_);
    }

private:
    // The source's text from a to b (both at stretch boundaries) as it was, but for document
    // variables that changed, and with the font table's place noted.
    void copy(std::uint32_t a, std::uint32_t b) {
        if (a >= b) return;
        const auto font = map_.fontTableEnd;
        if (!variablesChanged_ && (font < a || font >= b)) {
            out_.append(text_.substr(a, b - a));
            return;
        }
        for (auto s = firstSpan(a); s != map_.spans.end() && s->begin < b; ++s) copySpan(*s);
    }

    void copySpan(const Span& s) {
        if (s.kind == SpanKind::DocVar && variablesChanged_) {
            if (static_cast<std::int64_t>(s.begin) == variablesAt_) variables();
            return;
        }
        if (s.kind == SpanKind::FontTable && tableInHeader_ && static_cast<std::int64_t>(s.begin) <= map_.fontTableEnd &&
            map_.fontTableEnd < static_cast<std::int64_t>(s.end)) {
            out_.append(text_.substr(s.begin, static_cast<std::size_t>(map_.fontTableEnd) - s.begin));
            fontsAt_ = out_.size();
            out_.append(text_.substr(static_cast<std::size_t>(map_.fontTableEnd), s.end - map_.fontTableEnd));
            return;
        }
        out_.append(text_.substr(s.begin, s.end - s.begin));
    }

    std::vector<Span>::const_iterator firstSpan(std::uint32_t at) const {
        return std::upper_bound(map_.spans.begin(), map_.spans.end(), at,
                                [](std::uint32_t pos, const Span& s) { return pos < s.end; });
    }

    // What of the stretch a..b stays, as `how` says, with `fresh` where its text was: after
    // what came before its last text, before what came after.
    void keepAround(std::uint32_t a, std::uint32_t b, Keep how, const std::string& fresh) {
        auto first = firstSpan(a), last = first;
        std::uint32_t split = b;
        for (auto s = first; s != map_.spans.end() && s->begin < b; ++s) {
            last = s + 1;
            if (s->kind == SpanKind::Content) split = s->begin;
        }
        bool placed = false;
        for (auto s = first; s != last; ++s) {
            if (!placed && s->begin >= split) {
                out_ += fresh;
                placed = true;
            }
            if (!keeps(s->kind, how)) continue;
            // Only words are ever cut: a stretch begins and ends between whole groups.
            const std::uint32_t lo = std::max(s->begin, a), hi = std::min(s->end, b);
            if (lo == s->begin && hi == s->end)
                copySpan(*s);
            else
                out_.append(text_.substr(lo, hi - lo));
        }
        if (!placed) out_ += fresh;
    }

    // The stretches of pieces not yet reached, up to `piece`, go as deleted.
    void passTo(std::size_t piece) {
        for (; cursor_ < piece && cursor_ < map_.pieces.size(); ++cursor_) {
            const Piece& p = map_.pieces[cursor_];
            keepAround(p.begin, p.end, Keep::Deleted, {});
        }
        if (cursor_ <= piece) cursor_ = std::max(cursor_, piece + 1);
    }

    void variables() { appendVariables(out_, doc_.variables); }


    void body() {
        std::vector<Current> items;
        bool newPage = false;
        for (const Block& b : doc_.blocks) {
            if (const auto* p = std::get_if<Paragraph>(&b)) {
                items.push_back({p, nullptr, nullptr, 0, newPage});
                newPage = p->sectionBreak;
                continue;
            }
            const std::vector<Row>& rows = std::get<Table>(b).rows;
            for (std::size_t r = 0; r < rows.size(); ++r) {
                items.push_back({nullptr, &rows[r], &rows, r, newPage});
                if (!rows[r].cells.empty()) newPage = false;
            }
        }
        for (std::size_t i = 0; i < items.size();) i += item(items, i);
    }

    // The original item that a current one was read as, or null.
    const Item* origin(const Current& c) const {
        const std::uint32_t id = c.paragraph ? c.paragraph->origin.item : c.row->origin.item;
        if (id == 0 || id > map_.items.size()) return nullptr;
        const Item& it = map_.items[id - 1];
        if ((it.row < 0) != (c.paragraph != nullptr)) return nullptr;
        return &it;
    }

    const Paragraph& paragraphOf(const Item& it) const { return std::get<Paragraph>(map_.doc.blocks[it.block]); }
    const Row& rowOf(const Item& it) const {
        return std::get<Table>(map_.doc.blocks[it.block]).rows[static_cast<std::size_t>(it.row)];
    }

    bool same(const Current& c, const Item& it) const {
        return c.paragraph ? *c.paragraph == paragraphOf(it) : *c.row == rowOf(it);
    }

    // Writes items[i] (and the ones after it that share its stretch): how many it wrote.
    std::size_t item(const std::vector<Current>& items, std::size_t i) {
        const Current& c = items[i];
        const Item* it = origin(c);
        const bool reachable = it && it->piece >= cursor_ && mode_ != Mode::HeaderOnly;
        if (reachable && mode_ == Mode::Fine) {
            const Piece& p = map_.pieces[it->piece];
            if (static_cast<std::size_t>(it - map_.items.data()) == p.firstItem && unchanged(items, i, p)) {
                passTo(it->piece);
                copy(p.begin, p.end);
                return p.items;
            }
            if (c.row && p.items == 1 && cellwise(c, *it, p)) return 1;
        }
        if (reachable) {
            const Piece& p = map_.pieces[it->piece];
            passTo(it->piece);
            keepAround(p.begin, p.end, Keep::Rewritten, fresh(c));
            return 1;
        }
        if (c.row && mode_ == Mode::Fine && clone(c)) return 1;
        out_ += fresh(c);
        return 1;
    }

    // Whether the items from i on are the piece's items, in order and unchanged.
    bool unchanged(const std::vector<Current>& items, std::size_t i, const Piece& p) const {
        if (i + p.items > items.size()) return false;
        for (std::uint32_t k = 0; k < p.items; ++k) {
            const Item* it = origin(items[i + k]);
            if (!it || it != &map_.items[p.firstItem + k] || !same(items[i + k], *it)) return false;
        }
        return true;
    }

    bool sameLayout(const Row& a, const Row& b) const {
        if (a.height != b.height || a.leftOffset != b.leftOffset || a.cells.size() != b.cells.size()) return false;
        for (std::size_t k = 0; k < a.cells.size(); ++k)
            if (a.cells[k].rightEdge != b.cells[k].rightEdge) return false;
        return true;
    }

    // A changed row whose cells each had a stretch of their own: its definition and its
    // unchanged cells as they were, its changed cells anew.
    bool cellwise(const Current& c, const Item& it, const Piece& p) {
        const Row& was = rowOf(it);
        if (it.cellEnds.size() != was.cells.size() || !sameLayout(*c.row, was)) return false;
        passTo(it.piece);
        std::uint32_t from = p.begin;
        for (std::size_t k = 0; k < was.cells.size(); ++k) {
            const std::uint32_t to = it.cellEnds[k];
            if (c.row->cells[k] == was.cells[k])
                copy(from, to);
            else
                keepAround(from, to, Keep::Rewritten, freshCell(c.row->cells[k]));
            from = to;
        }
        copy(from, p.end);
        return true;
    }

    // A new row in the look of a row of its table that was read (the one before it, else the
    // one after): that row's definition and cell formatting, this row's text.
    bool clone(const Current& c) {
        const Item* model = nullptr;
        auto usable = [&](const Row& r) {
            const Item* it = origin(Current{nullptr, &r, nullptr, 0, false});
            return it && it->cellEnds.size() == rowOf(*it).cells.size() && sameLayout(*c.row, rowOf(*it)) ? it : nullptr;
        };
        for (std::size_t k = c.rowIndex; k-- > 0 && !model;) model = usable((*c.rows)[k]);
        for (std::size_t k = c.rowIndex + 1; k < c.rows->size() && !model; ++k) model = usable((*c.rows)[k]);
        if (!model) return false;
        const Piece& p = map_.pieces[model->piece];
        // Of the first stretch, what came before the row's own definition is not the row's.
        std::uint32_t from = rowDefinition(p.begin, model->cellEnds.front());
        for (std::size_t k = 0; k < c.row->cells.size(); ++k) {
            const std::uint32_t to = model->cellEnds[k];
            keepAround(from, to, Keep::Cloned, freshCell(c.row->cells[k]));
            from = to;
        }
        keepAround(from, p.end, Keep::Cloned, "\\row ");
        return true;
    }

    // Where the last \trowd in a..b begins, or a when there is none.
    std::uint32_t rowDefinition(std::uint32_t a, std::uint32_t b) const {
        std::uint32_t at = a;
        for (auto s = firstSpan(a); s != map_.spans.end() && s->begin < b; ++s) {
            if (s->kind != SpanKind::Words) continue;
            const std::string_view words = text_.substr(s->begin, s->end - s->begin);
            for (std::size_t k = words.find("\\trowd"); k != std::string_view::npos; k = words.find("\\trowd", k + 1)) {
                const std::size_t after = k + 6;
                const char next = after < words.size() ? words[after] : ' ';
                if (!((next >= 'a' && next <= 'z') || (next >= 'A' && next <= 'Z'))) at = s->begin + static_cast<std::uint32_t>(k);
            }
        }
        return at;
    }

    // New text in a group of its own, so that nothing it sets reaches what follows; it states
    // every format it needs, and none of the text around it leaks in. Nothing follows its
    // group: what did would be kept at the next writing and grow the text each time.
    std::string fresh(const Current& c) {
        std::string out;
        BlockWriter w(out, fonts_, true, true);
        if (c.paragraph) {
            out += "{\\pard\\plain\\uc1";
            w.paragraph(*c.paragraph, false, "\\par\n}", c.newPage, false);
        } else {
            out += "{\\plain\\uc1";
            w.row(*c.row, c.newPage);
            out += "}";
        }
        return out;
    }

    // A cell's new text keeps the paragraph formatting of the cell it stands in.
    std::string freshCell(const Cell& cell) {
        std::string out = "{\\plain\\uc1";
        BlockWriter w(out, fonts_, true, true);
        w.cell(cell, false, false);
        out += "}";
        return out;
    }

    const Document& doc_;
    const SourceMap& map_;
    std::string_view text_;
    Mode mode_;
    std::string out_;
    FontNumbers fonts_;
    std::size_t fontsAt_ = 0;
    bool tableInHeader_ = false;
    bool variablesChanged_ = false;
    std::int64_t variablesAt_ = -1;
    std::size_t cursor_ = 0;  // the first piece not yet written or passed
};

}  // namespace

std::optional<std::string> splice(const Document& doc) {
    if (!doc.source.text) return std::nullopt;
    const std::string& text = *doc.source.text;
    const SourceMap map = mapSource(text);
    if (map.doc == doc) return text;
    // Page set-up is held in words the source may repeat anywhere: a changed one is written whole.
    if (!(map.doc.page == doc.page)) return std::nullopt;
    for (const Mode mode : {Mode::Fine, Mode::Coarse, Mode::HeaderOnly}) {
        std::string out = Splicer(doc, map, text, mode).run();
        if (read(out) == doc) return out;
    }
    return std::nullopt;
}

}  // namespace rtf::detail
