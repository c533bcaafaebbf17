/*
 * Edits a document of paragraphs and tables through an insertion point or selection, keeping both
 * in a shape the other operations can index without checks. Small helpers cut and join the runs of
 * a paragraph by offset, and the editor's movement, deletion, insertion and search are built on
 * them. An offset counts a text character as one and a whole field as one, so the result a field
 * shows does not affect positions. The constructor first puts the body in shape and clamps the
 * selection. Edits then run through deleteRange and insertAt or work on runs in place, record that
 * the document changed, and leave the selection at a valid place.
 */
#include "word/editing.h"

#include <QChar>
#include <algorithm>
#include <cmath>

#include "platform/wordbasic_ids.h"

namespace word {

using rtf::Block;
using rtf::Paragraph;
using rtf::Run;
using rtf::Table;

namespace {

// What a field stands for in the text that find and extend search.
constexpr char16_t kObject = u'\uFFFC';

// A field counts as one position however long its result is, which makes it a single unit for
// moving, deleting and selecting.
int runLength(const Run& r) { return r.isField() ? 1 : static_cast<int>(r.text.size()); }

// Fields never qualify, not even two alike, because joining them would lose one of them.
bool sameTextFormat(const Run& a, const Run& b) { return !a.isField() && !b.isField() && a.sameFormat(b); }

// No empty text runs, neighbours of one format joined.
void compact(Paragraph& p) {
    // Rebuilding the list in one pass avoids erasing from the middle. A field stays even when its
    // text is empty, since it may show nothing and still have an effect. The total length in
    // positions does not change, so offsets taken before the call still hold.
    std::vector<Run> out;
    out.reserve(p.runs.size());
    for (Run& r : p.runs) {
        if (!r.isField() && r.text.empty()) continue;
        if (!out.empty() && sameTextFormat(out.back(), r))
            out.back().text += r.text;
        else
            out.push_back(std::move(r));
    }
    p.runs = std::move(out);
}

// Splits the run at the offset; the index of the first run from the offset on.
std::size_t splitAt(Paragraph& p, int offset) {
    // With runs "abc" and "de", offset 3 cuts nothing and gives index 1; offset 4 cuts the second
    // run into "d" and "e" and gives index 2. An offset at or past the end gives the number of
    // runs.
    int pos = 0;
    for (std::size_t i = 0; i < p.runs.size(); ++i) {
        if (pos >= offset) return i;
        const int len = runLength(p.runs[i]);
        // The offset lies strictly inside this run here, because the test above has already
        // returned for a boundary. A field is one position long and so has no inside: it is never
        // cut.
        if (offset < pos + len) {
            // The tail is a full copy of the run, so both halves carry the same format and compact
            // can join them again.
            Run tail = p.runs[i];
            const auto cut = static_cast<std::size_t>(offset - pos);
            tail.text.erase(0, cut);
            p.runs[i].text.resize(cut);
            p.runs.insert(p.runs.begin() + static_cast<std::ptrdiff_t>(i) + 1, std::move(tail));
            return i + 1;
        }
        pos += len;
    }
    return p.runs.size();
}

// The text before and from the offset; the mark (section break) stays with the second part.
std::pair<Paragraph, Paragraph> split(const Paragraph& p, int offset) {
    // Both parts are built from a copy, so the caller's paragraph stays intact until it is
    // replaced. Both get its alignment.
    Paragraph head = p;
    const std::size_t i = splitAt(head, offset);
    Paragraph tail;
    tail.align = p.align;
    tail.sectionBreak = p.sectionBreak;
    tail.runs.assign(head.runs.begin() + static_cast<std::ptrdiff_t>(i), head.runs.end());
    head.runs.resize(i);
    // Only one of the two parts may carry the break, or the split would create a second section.
    head.sectionBreak = false;
    compact(head);
    compact(tail);
    return {std::move(head), std::move(tail)};
}

// Removes the positions from one offset up to, but not including, the other. An empty or reversed
// range does nothing.
void erase(Paragraph& p, int from, int to) {
    if (from >= to) return;
    const std::size_t i = splitAt(p, from);
    // Splitting at the later offset second can only add a run at or after index i, so i still
    // names the first run to remove.
    const std::size_t j = splitAt(p, to);
    p.runs.erase(p.runs.begin() + static_cast<std::ptrdiff_t>(i), p.runs.begin() + static_cast<std::ptrdiff_t>(j));
    compact(p);
}

// Joins only the runs: the alignment and section break of the first paragraph stay, and a caller
// that wants those of the second must copy them itself.
void append(Paragraph& a, const Paragraph& b) {
    a.runs.insert(a.runs.end(), b.runs.begin(), b.runs.end());
    compact(a);
}

// A copy of the paragraph cut down to a range, with its alignment and its section break even when
// the range stops short of the end.
Paragraph slice(const Paragraph& p, int from, int to) {
    Paragraph out = p;
    // The end is cut before the start, because removing the start first would shift the offset of
    // the end. For 2 to 5 of "abcdefg" this leaves "abcde", then "cde".
    erase(out, to, paragraphLength(out));
    erase(out, 0, from);
    return out;
}

// The paragraph as searched: its characters, each field one object character.
std::u16string flat(const Paragraph& p) {
    std::u16string out;
    for (const Run& r : p.runs) {
        if (r.isField())
            out += kObject;
        else
            out += r.text;
    }
    return out;
}

// The text shown between two places of a paragraph, fields as their results.
QString shown(const Paragraph& p, int from, int to) {
    // Each run is cut to its overlap with the range. With "ab", a field showing "Name", and "cd",
    // the range 1 to 4 gives "bNamec": the field is one position but gives its whole result.
    QString out;
    int pos = 0;
    for (const Run& r : p.runs) {
        const int len = runLength(r);
        const int a = std::max(from, pos), b = std::min(to, pos + len);
        if (a < b) {
            if (r.isField())
                out += QString::fromStdU16String(r.text);
            else
                out += QString::fromStdU16String(r.text.substr(static_cast<std::size_t>(a - pos), static_cast<std::size_t>(b - a)));
        }
        pos += len;
    }
    return out;
}

// Folds one UTF-16 unit to one unit, so folded text keeps its length and a match found in it has
// the same offset in the paragraph.
char16_t fold(char16_t c) { return QChar(c).toCaseFolded().unicode(); }

// The block must be a table and the indexes in range: std::get throws for a paragraph, and the
// vector accesses are not checked.
std::vector<Paragraph>& cellParagraphs(rtf::Document& doc, int block, int row, int cell) {
    return std::get<Table>(doc.blocks[static_cast<std::size_t>(block)]).rows[static_cast<std::size_t>(row)].cells[static_cast<std::size_t>(cell)].paragraphs;
}

// Empties cells in reading order from one to another (both included).
void clearCells(Table& t, int r0, int c0, int r1, int c1) {
    // In a table of three columns, from row 0 cell 1 to row 1 cell 1, this empties cells 1 and 2
    // of row 0 and cells 0 and 1 of row 1. The bounds are tested against each row because rows may
    // differ in length.
    for (int r = r0; r <= r1 && r < static_cast<int>(t.rows.size()); ++r) {
        auto& cells = t.rows[static_cast<std::size_t>(r)].cells;
        const int from = r == r0 ? c0 : 0;
        const int to = r == r1 ? c1 : static_cast<int>(cells.size()) - 1;
        for (int c = from; c <= to && c < static_cast<int>(cells.size()); ++c) {
            auto& paras = cells[static_cast<std::size_t>(c)].paragraphs;
            // A cell must keep at least one paragraph for a place to point at; it takes the
            // alignment of the cell's first one.
            Paragraph empty;
            if (!paras.empty()) empty.align = paras.front().align;
            paras.assign(1, empty);
        }
    }
}

// The paragraphs of cells in reading order from one to another, for content that cannot
// stay a table.
void appendCells(Fragment& out, const Table& t, int r0, int c0, int r1, int c1) {
    for (int r = r0; r <= r1 && r < static_cast<int>(t.rows.size()); ++r) {
        const auto& cells = t.rows[static_cast<std::size_t>(r)].cells;
        const int from = r == r0 ? c0 : 0;
        const int to = r == r1 ? c1 : static_cast<int>(cells.size()) - 1;
        for (int c = from; c <= to && c < static_cast<int>(cells.size()); ++c)
            for (const Paragraph& p : cells[static_cast<std::size_t>(c)].paragraphs) out.emplace_back(p);
    }
}

// Tables cannot nest: inside a cell a fragment's tables become their cells' paragraphs.
std::vector<Paragraph> flatten(const Fragment& f) {
    // The order is that of reading: rows from the top, cells within a row, paragraphs within a
    // cell. Rows and cells leave no mark of their own in the result.
    std::vector<Paragraph> out;
    for (const Block& b : f) {
        if (const auto* p = std::get_if<Paragraph>(&b)) {
            out.push_back(*p);
            continue;
        }
        for (const rtf::Row& row : std::get<Table>(b).rows)
            for (const rtf::Cell& cell : row.cells)
                for (const Paragraph& p : cell.paragraphs) out.push_back(p);
    }
    return out;
}

// Cells store only their right edges, so a width is the distance from the edge before it, or from
// the row's left offset for the first cell. Edges 1000 and 2500 with offset 0 mean widths 1000 and
// 1500.
int widthOf(const rtf::Row& row, std::size_t i) {
    return row.cells[i].rightEdge - (i == 0 ? row.leftOffset : row.cells[i - 1].rightEdge);
}

}  // namespace

// The length in positions, which is also the largest valid offset: an offset equal to it stands
// after the last character, before the paragraph mark.
int paragraphLength(const Paragraph& p) {
    int n = 0;
    for (const Run& r : p.runs) n += runLength(r);
    return n;
}

// The result of a field counts as text, but a field that shows nothing does not, so a paragraph
// can have a length above 0 and still have no text here.
bool hasText(const Paragraph& p) {
    return std::any_of(p.runs.begin(), p.runs.end(), [](const Run& r) { return !r.text.empty(); });
}

// Gives merge and next-record fields as codes in braces and leaves out the results they show;
// ordinary text passes through unchanged.
QString codeText(const Paragraph& p) {
    QString out;
    for (const Run& r : p.runs) {
        switch (r.field) {
        case rtf::FieldKind::MergeField: out += QStringLiteral("{MERGEFIELD %1}").arg(QString::fromStdU16String(r.fieldName)); break;
        case rtf::FieldKind::NextRecord: out += QStringLiteral("{NEXT}"); break;
        case rtf::FieldKind::None: out += QString::fromStdU16String(r.text); break;
        }
    }
    return out;
}

// Afterwards there is at least one block, the last block is a paragraph, no two tables touch, and
// the tables have rows, their rows cells and their cells paragraphs. The clamping and the
// unchecked indexing of the editor depend on this. The result tells whether anything had to be
// altered.
bool normalizeBody(rtf::Document& doc) {
    bool changed = false;
    std::vector<Block> out;
    out.reserve(doc.blocks.size() + 1);
    for (Block& b : doc.blocks) {
        if (auto* t = std::get_if<Table>(&b)) {
            // Rows go first, since a table may be left without rows by this and then has to go as
            // well.
            changed |= std::erase_if(t->rows, [](const rtf::Row& r) { return r.cells.empty(); }) > 0;
            if (t->rows.empty()) continue;
            for (rtf::Row& r : t->rows)
                for (rtf::Cell& c : r.cells)
                    if (c.paragraphs.empty()) {
                        c.paragraphs.emplace_back();
                        changed = true;
                    }
            // Two tables in a row would be one table once saved: a paragraph keeps them apart.
            if (!out.empty() && std::holds_alternative<Table>(out.back())) {
                out.emplace_back(Paragraph{});
                changed = true;
            }
        }
        out.push_back(std::move(b));
    }
    // A paragraph at the end gives an insertion point after a final table, and gives an empty
    // document its only block.
    if (out.empty() || std::holds_alternative<Table>(out.back())) {
        out.emplace_back(Paragraph{});
        changed = true;
    }
    // Catches a table that had no rows from the start, which sets no flag when it is dropped. The
    // old vector still has its size here, though its blocks have been moved from, so the
    // comparison must come before the assignment.
    changed |= out.size() != doc.blocks.size();
    doc.blocks = std::move(out);
    return changed;
}

// A caller that passes shaped vouches that the body already meets the rules of normalizeBody, and
// the pass over the document is saved.
Editor::Editor(rtf::Document& doc, Selection& sel, bool shaped) : doc_(doc), sel_(sel) {
    if (!shaped) changed_ = normalizeBody(doc_);
    // The selection belongs to the caller and may point to blocks or offsets that no longer exist,
    // so both ends are brought into range before any method uses them.
    sel_.anchor = clamp(sel_.anchor);
    sel_.active = clamp(sel_.active);
}

// Finds the nearest valid place, level by level, since the range of each index depends on the ones
// before it. Other methods rely on this: they pass 1 << 30 for "the last one" and -1 for a table's
// first row or cell. The body must have the shape normalizeBody gives it, or a range would be
// empty.
Place Editor::clamp(Place p) const {
    const int blocks = static_cast<int>(doc_.blocks.size());
    p.block = std::clamp(p.block, 0, blocks - 1);
    const Block& b = doc_.blocks[static_cast<std::size_t>(p.block)];
    if (const auto* para = std::get_if<Paragraph>(&b)) {
        // Outside tables the unused indexes get one fixed form, so that two places in the same
        // paragraph compare equal.
        p.row = p.cell = -1;
        p.para = 0;
        p.offset = std::clamp(p.offset, 0, paragraphLength(*para));
        return p;
    }
    const Table& t = std::get<Table>(b);
    p.row = std::clamp(p.row, 0, static_cast<int>(t.rows.size()) - 1);
    const auto& cells = t.rows[static_cast<std::size_t>(p.row)].cells;
    p.cell = std::clamp(p.cell, 0, static_cast<int>(cells.size()) - 1);
    const auto& paras = cells[static_cast<std::size_t>(p.cell)].paragraphs;
    p.para = std::clamp(p.para, 0, static_cast<int>(paras.size()) - 1);
    p.offset = std::clamp(p.offset, 0, paragraphLength(paras[static_cast<std::size_t>(p.para)]));
    return p;
}

// The place must be valid, as clamp returns it. The reference lasts only until blocks or the
// cell's paragraphs are added or removed.
Paragraph& Editor::paragraph(const Place& p) {
    Block& b = doc_.blocks[static_cast<std::size_t>(p.block)];
    if (!p.inTable()) return std::get<Paragraph>(b);
    return cellParagraphs(doc_, p.block, p.row, p.cell)[static_cast<std::size_t>(p.para)];
}

const Paragraph& Editor::paragraph(const Place& p) const {
    const Block& b = doc_.blocks[static_cast<std::size_t>(p.block)];
    if (!p.inTable()) return std::get<Paragraph>(b);
    return std::get<Table>(b).rows[static_cast<std::size_t>(p.row)].cells[static_cast<std::size_t>(p.cell)].paragraphs[static_cast<std::size_t>(p.para)];
}

Place Editor::first() const { return clamp(Place{}); }

Place Editor::last() const {
    Place p{static_cast<int>(doc_.blocks.size()) - 1, -1, -1, 0, 0};
    return endOf(clamp(p));
}

Place Editor::endOf(Place p) const {
    p.offset = paragraphLength(paragraph(p));
    return p;
}

// Walks in reading order: the rest of the cell, the next cell, the next row, then the next block.
// The offset of the result is 0, and nullopt means the end of the document.
std::optional<Place> Editor::nextParagraph(const Place& p) const {
    if (p.inTable()) {
        const Table& t = std::get<Table>(doc_.blocks[static_cast<std::size_t>(p.block)]);
        const auto& cells = t.rows[static_cast<std::size_t>(p.row)].cells;
        if (p.para + 1 < static_cast<int>(cells[static_cast<std::size_t>(p.cell)].paragraphs.size()))
            return Place{p.block, p.row, p.cell, p.para + 1, 0};
        if (p.cell + 1 < static_cast<int>(cells.size())) return Place{p.block, p.row, p.cell + 1, 0, 0};
        if (p.row + 1 < static_cast<int>(t.rows.size())) return Place{p.block, p.row + 1, 0, 0, 0};
    }
    if (p.block + 1 >= static_cast<int>(doc_.blocks.size())) return std::nullopt;
    // The row and cell of -1 become 0 when the next block is a table, so the walk enters it at its
    // first cell.
    return clamp(Place{p.block + 1, -1, -1, 0, 0});
}

// The mirror of nextParagraph. It also gives offset 0, so a caller that wants the end of the
// paragraph must apply endOf, as step does.
std::optional<Place> Editor::previousParagraph(const Place& p) const {
    if (p.inTable()) {
        const Table& t = std::get<Table>(doc_.blocks[static_cast<std::size_t>(p.block)]);
        if (p.para > 0) return Place{p.block, p.row, p.cell, p.para - 1, 0};
        if (p.cell > 0) return clamp(Place{p.block, p.row, p.cell - 1, 1 << 30, 0});
        if (p.row > 0) return clamp(Place{p.block, p.row - 1, static_cast<int>(t.rows[static_cast<std::size_t>(p.row) - 1].cells.size()) - 1, 1 << 30, 0});
    }
    if (p.block == 0) return std::nullopt;
    // The huge indexes clamp to the last paragraph of the last cell if the block is a table, and
    // are discarded if it is a paragraph.
    return clamp(Place{p.block - 1, 1 << 30, 1 << 30, 1 << 30, 0});
}

// Crossing from one paragraph to the next counts as one step, as if the paragraph mark were a
// character. The same holds at the border of a cell or a table.
std::optional<Place> Editor::step(const Place& p, int direction) const {
    if (direction > 0) {
        if (p.offset < paragraphLength(paragraph(p))) return Place{p.block, p.row, p.cell, p.para, p.offset + 1};
        return nextParagraph(p);
    }
    if (p.offset > 0) return Place{p.block, p.row, p.cell, p.para, p.offset - 1};
    if (auto q = previousParagraph(p)) return endOf(*q);
    return std::nullopt;
}

// Extending moves only the active end and leaves the anchor. Extend mode does this even when the
// caller does not ask to select.
void Editor::moveTo(const Place& p, bool select) {
    if (select || sel_.extend)
        sel_.active = p;
    else
        sel_.collapse(p);
}

void Editor::startOfDocument(bool select) { moveTo(first(), select); }
void Editor::endOfDocument(bool select) { moveTo(last(), select); }

void Editor::selectAll() {
    sel_.anchor = first();
    sel_.active = last();
}

void Editor::charLeft(int count, bool select) {
    const bool extend = select || sel_.extend;
    // Dropping a selection uses up one of the moves: with 2 to 5 selected, two moves left end at
    // 1, the first having gone to 2.
    if (!extend && !sel_.collapsed()) {
        sel_.collapse(sel_.start());
        --count;
    }
    Place p = sel_.active;
    for (int i = 0; i < count; ++i) {
        auto q = step(p, -1);
        if (!q) break;
        p = *q;
    }
    moveTo(p, extend);
}

void Editor::charRight(int count, bool select) {
    const bool extend = select || sel_.extend;
    // As in charLeft but from the end: with 2 to 5 selected, two moves right end at 6.
    if (!extend && !sel_.collapsed()) {
        sel_.collapse(sel_.end());
        --count;
    }
    Place p = sel_.active;
    for (int i = 0; i < count; ++i) {
        auto q = step(p, +1);
        if (!q) break;
        p = *q;
    }
    moveTo(p, extend);
}

// A line is a paragraph here: the layout belongs to the page renderer. In a table the
// move goes to the same column of the next row once the cell's last paragraph is passed.
void Editor::lineDown(int count, bool select) {
    const bool extend = select || sel_.extend;
    // Without extension the move starts from the lower end of the selection, whichever end is
    // active.
    Place p = extend || sel_.collapsed() ? sel_.active : sel_.end();
    for (int i = 0; i < count; ++i) {
        // If no case below finds a target, q stays equal to p and the loop ends early, however
        // large the count.
        Place q = p;
        if (p.inTable()) {
            const Table& t = std::get<Table>(doc_.blocks[static_cast<std::size_t>(p.block)]);
            const auto& paras = t.rows[static_cast<std::size_t>(p.row)].cells[static_cast<std::size_t>(p.cell)].paragraphs;
            if (p.para + 1 < static_cast<int>(paras.size()))
                q = clamp(Place{p.block, p.row, p.cell, p.para + 1, p.offset});
            else if (p.row + 1 < static_cast<int>(t.rows.size()))
                q = clamp(Place{p.block, p.row + 1, p.cell, 0, 0});
            else if (p.block + 1 < static_cast<int>(doc_.blocks.size()))
                q = clamp(Place{p.block + 1, -1, -1, 0, 0});
        } else if (p.block + 1 < static_cast<int>(doc_.blocks.size())) {
            // The offset is kept and clamped to the length of the new paragraph. From offset 8, a
            // paragraph of 3 characters puts the point at 3, and later moves go on from 3.
            q = clamp(Place{p.block + 1, -1, -1, 0, p.offset});
        } else {
            // In the last paragraph the move goes to its end instead; a further repeat then
            // changes nothing and stops.
            q = endOf(p);
        }
        if (q == p) break;
        p = q;
    }
    moveTo(p, extend);
}

void Editor::lineUp(int count, bool select) {
    const bool extend = select || sel_.extend;
    Place p = extend || sel_.collapsed() ? sel_.active : sel_.start();
    for (int i = 0; i < count; ++i) {
        Place q = p;
        if (p.inTable() && p.para > 0) {
            q = clamp(Place{p.block, p.row, p.cell, p.para - 1, p.offset});
        } else if (p.inTable() && p.row > 0) {
            // Going up enters the cell above at its last paragraph, the one nearest to the row
            // just left. A shorter row clamps the column to its last cell.
            q = clamp(Place{p.block, p.row - 1, p.cell, 1 << 30, 0});
        } else if (p.block > 0) {
            // A table above is entered at its last row but its first cell; if the block is a
            // paragraph, only the offset matters.
            q = clamp(Place{p.block - 1, 1 << 30, 0, 1 << 30, p.offset});
        } else {
            q.offset = 0;
        }
        if (q == p) break;
        p = q;
    }
    moveTo(p, extend);
}

// Puts the insertion point at the start of a cell and ends extend mode, so a move between cells
// never stretches an old selection.
void Editor::cellStart(int block, int row, int cell) {
    sel_.extend = false;
    sel_.collapse(clamp(Place{block, row, cell, 0, 0}));
}

// Three outcomes: nullopt outside a table, false in the last cell, where the selection stays as it
// was, and true after a move. After the last cell of a row comes the first cell of the next.
std::optional<bool> Editor::nextCell() {
    const auto c = currentCell();
    if (!c) return std::nullopt;
    const Table& t = std::get<Table>(doc_.blocks[static_cast<std::size_t>(c->block)]);
    int row = c->row, cell = c->cell + 1;
    if (cell >= static_cast<int>(t.rows[static_cast<std::size_t>(row)].cells.size())) {
        ++row;
        cell = 0;
    }
    if (row >= static_cast<int>(t.rows.size())) return false;
    // As the Tab key does: the next cell's content becomes the selection.
    cellStart(c->block, row, cell);
    // cellStart has put the anchor at the start of the cell, so only the active end has to move to
    // the end of the cell's last paragraph.
    sel_.active = endOf(clamp(Place{c->block, row, cell, 1 << 30, 0}));
    return true;
}

// The start of the selection decides, so a selection over several cells acts on its first one.
std::optional<Editor::CellRef> Editor::currentCell() const {
    const Place p = sel_.start();
    if (!p.inTable()) return std::nullopt;
    return CellRef{p.block, p.row, p.cell};
}

QString Editor::selectedText() const {
    // With nothing selected, the result is the character after the insertion point, or the whole
    // result of a field there, and CR at the end of a paragraph.
    if (sel_.collapsed()) {
        const Place p = sel_.active;
        const Paragraph& para = paragraph(p);
        if (p.offset < paragraphLength(para)) return shown(para, p.offset, p.offset + 1);
        return QStringLiteral("\r");
    }
    const Place s = sel_.start(), e = sel_.end();
    QString out;
    Place p = s;
    // Paragraphs are joined by CR, also across cells. From offset 1 of "abc" to offset 2 of "def"
    // below it gives "bc", CR, "de".
    for (;;) {
        const Paragraph& para = paragraph(p);
        const bool lastOne = p.block == e.block && p.row == e.row && p.cell == e.cell && p.para == e.para;
        out += shown(para, p.offset, lastOne ? e.offset : paragraphLength(para));
        if (lastOne) break;
        auto next = nextParagraph(p);
        // Ends the walk if the next paragraph begins beyond the end of the selection or does not
        // exist.
        if (!next || e < *next) break;
        out += QLatin1Char('\r');
        p = *next;
    }
    return out;
}

// The format for text about to be inserted here, returned as a run without text or field. A
// paragraph without runs gives a default run.
rtf::Run Editor::formatHere() const {
    const Place p = sel_.start();
    const Paragraph& para = paragraph(p);
    // An insertion point takes the format of the character before it, a selection that of its
    // first character. Between a bold "ab" and a plain "cd", the point at offset 2 looks at
    // position 1 and gets bold, while a selection from 2 looks at position 2 and gets plain.
    const int at = sel_.collapsed() ? std::max(0, p.offset - 1) : p.offset;
    const Run* found = nullptr;
    int pos = 0;
    for (const Run& r : para.runs) {
        found = &r;
        pos += runLength(r);
        if (at < pos) break;
    }
    Run format = found ? *found : Run{};
    format.text.clear();
    format.field = rtf::FieldKind::None;
    format.fieldName.clear();
    return format;
}

Fragment Editor::selectedContent() const { return content(sel_.start(), sel_.end()); }

Fragment Editor::content(const Place& s, const Place& e) const {
    Fragment out;
    if (!(s < e)) return out;
    // A range that starts at the first position of a table and ends in a later block holds the
    // whole table, which can then be copied as a table rather than as loose paragraphs.
    auto tableStart = [](const Place& p) { return p.row == 0 && p.cell == 0 && p.para == 0 && p.offset == 0; };
    if (s.block == e.block) {
        if (!s.inTable()) {
            out.emplace_back(slice(paragraph(s), s.offset, e.offset));
            return out;
        }
        const Table& t = std::get<Table>(doc_.blocks[static_cast<std::size_t>(s.block)]);
        if (s.row == e.row && s.cell == e.cell) {
            const auto& paras = t.rows[static_cast<std::size_t>(s.row)].cells[static_cast<std::size_t>(s.cell)].paragraphs;
            // Only the first and last paragraphs are cut; those between them are copied whole.
            for (int i = s.para; i <= e.para; ++i) {
                const Paragraph& p = paras[static_cast<std::size_t>(i)];
                out.emplace_back(slice(p, i == s.para ? s.offset : 0, i == e.para ? e.offset : paragraphLength(p)));
            }
        } else {
            // Across cells the offsets are ignored: each cell touched gives all its paragraphs,
            // just as deleteRange empties whole cells.
            appendCells(out, t, s.row, s.cell, e.row, e.cell);
        }
    } else {
        for (int b = s.block; b <= e.block; ++b) {
            const Block& block = doc_.blocks[static_cast<std::size_t>(b)];
            if (const auto* p = std::get_if<Paragraph>(&block)) {
                const int from = b == s.block ? s.offset : 0;
                const int to = b == e.block ? e.offset : paragraphLength(*p);
                out.emplace_back(slice(*p, from, to));
                continue;
            }
            const Table& t = std::get<Table>(block);
            const int lastRow = static_cast<int>(t.rows.size()) - 1;
            const int lastCell = static_cast<int>(t.rows.back().cells.size()) - 1;
            // A table entered part way gives paragraphs, one covered whole stays a table. If the
            // range ends at the very start of a table, none of that table lies inside it, and no
            // branch adds it.
            if (b == s.block && !tableStart(s))
                appendCells(out, t, s.row, s.cell, lastRow, lastCell);
            else if (b == e.block && !tableStart(e))
                appendCells(out, t, 0, 0, e.row, e.cell);
            else if (b != e.block)
                out.emplace_back(t);
        }
    }
    // A slice keeps the section break even when it stops before the paragraph's end. The final
    // paragraph is therefore copied without one, while breaks on earlier paragraphs stay.
    if (!out.empty())
        if (auto* p = std::get_if<Paragraph>(&out.back())) p->sectionBreak = false;
    return out;
}

// Deletes from s up to e and returns the place where the text now closes up. Places held by the
// caller may be stale afterwards, so it must go on from the returned one. An empty or reversed
// range changes nothing.
Place Editor::deleteRange(const Place& s, const Place& e) {
    if (!(s < e)) return s;
    changed_ = true;
    auto tableStart = [](const Place& p) { return p.row == 0 && p.cell == 0 && p.para == 0 && p.offset == 0; };
    if (s.block == e.block) {
        if (!s.inTable()) {
            erase(paragraph(s), s.offset, e.offset);
            return s;
        }
        if (s.row == e.row && s.cell == e.cell) {
            auto& paras = cellParagraphs(doc_, s.block, s.row, s.cell);
            if (s.para == e.para) {
                erase(paras[static_cast<std::size_t>(s.para)], s.offset, e.offset);
                return s;
            }
            // The first paragraph's beginning is joined to the last one's remainder and keeps the
            // first one's alignment. Deleting from paragraph 1 to 3 removes all three and puts the
            // joined one back at 1.
            Paragraph merged = split(paras[static_cast<std::size_t>(s.para)], s.offset).first;
            append(merged, split(paras[static_cast<std::size_t>(e.para)], e.offset).second);
            paras.erase(paras.begin() + s.para, paras.begin() + e.para + 1);
            paras.insert(paras.begin() + s.para, std::move(merged));
            return s;
        }
        // Across cells the cells' contents go; the table stays.
        clearCells(std::get<Table>(doc_.blocks[static_cast<std::size_t>(s.block)]), s.row, s.cell, e.row, e.cell);
        return Place{s.block, s.row, s.cell, 0, 0};
    }

    std::vector<Block>& blocks = doc_.blocks;
    // The blocks before the range are moved out, which leaves their old slots hollow. Until the
    // new list is put back, the document must not be read through the editor's other methods.
    std::vector<Block> out(std::make_move_iterator(blocks.begin()), std::make_move_iterator(blocks.begin() + s.block));
    std::optional<Paragraph> head;
    std::optional<Place> at;
    Block& first = blocks[static_cast<std::size_t>(s.block)];
    if (auto* p = std::get_if<Paragraph>(&first)) {
        // Held back rather than added at once, because what follows decides whether it joins a
        // remaining paragraph or stands alone before a table.
        head = split(*p, s.offset).first;
    } else if (!tableStart(s)) {
        // A table wholly inside the range goes; one that the range only enters loses those cells.
        Table& t = std::get<Table>(first);
        // The first table keeps its rows and loses the contents from the starting cell to its last
        // cell; the insertion point stays in that starting cell.
        clearCells(t, s.row, s.cell, static_cast<int>(t.rows.size()) - 1, static_cast<int>(t.rows.back().cells.size()) - 1);
        out.push_back(std::move(first));
        at = Place{static_cast<int>(out.size()) - 1, s.row, s.cell, 0, 0};
    }
    Block& lastBlock = blocks[static_cast<std::size_t>(e.block)];
    if (auto* p = std::get_if<Paragraph>(&lastBlock)) {
        Paragraph tail = split(*p, e.offset).second;
        if (head) {
            Paragraph merged = std::move(*head);
            append(merged, tail);
            // The mark of the later paragraph survives, and its section break with it; the
            // alignment comes from the earlier one. The head is exactly s.offset positions long,
            // so that offset is the seam.
            merged.sectionBreak = tail.sectionBreak;
            out.emplace_back(std::move(merged));
            at = Place{static_cast<int>(out.size()) - 1, -1, -1, 0, s.offset};
        } else {
            out.emplace_back(std::move(tail));
            if (!at) at = Place{static_cast<int>(out.size()) - 1, -1, -1, 0, 0};
        }
    } else {
        if (head) {
            // A paragraph cannot join a table, so what is left of it stays on its own, even when
            // empty.
            out.emplace_back(std::move(*head));
            at = Place{static_cast<int>(out.size()) - 1, -1, -1, 0, s.offset};
        }
        Table& t = std::get<Table>(lastBlock);
        // A range ending at the very start of this table includes none of it, and the table stays
        // whole.
        if (!tableStart(e)) clearCells(t, 0, 0, e.row, e.cell);
        out.push_back(std::move(lastBlock));
        // Reached when the range began with a table that went completely: the point moves to the
        // first cell of this one.
        if (!at) at = Place{static_cast<int>(out.size()) - 1, 0, 0, 0, 0};
    }
    out.insert(out.end(), std::make_move_iterator(blocks.begin() + e.block + 1), std::make_move_iterator(blocks.end()));
    blocks = std::move(out);
    // A partly cleared table at each end may now touch the other. The paragraph put between them
    // comes after the block of the returned place, which stays correct.
    normalizeBody(doc_);
    return clamp(*at);
}

void Editor::deleteSelection() {
    Place s = sel_.start(), e = sel_.end();
    if (sel_.collapsed()) {
        // The character after the insertion point; a paragraph mark only between paragraphs
        // of one body or one cell.
        auto next = step(s, +1);
        // At the end of the document there is nothing after the insertion point to delete.
        if (!next) return;
        const bool sameParagraph = next->block == s.block && next->row == s.row && next->cell == s.cell && next->para == s.para;
        const bool sameCell = s.inTable() && next->block == s.block && next->row == s.row && next->cell == s.cell;
        const bool bodyToBody = !s.inTable() && !next->inTable();
        // Keeps the deletion from reaching out of a cell into the next, or over the border between
        // body text and a table.
        if (!sameParagraph && !sameCell && !bodyToBody) return;
        e = *next;
    }
    sel_.collapse(deleteRange(s, e));
    sel_.extend = false;
}

// Puts blocks at a valid place and returns the place just after them. The target paragraph is
// split, its two parts are joined to the fragment's ends where those are paragraphs, and the
// result replaces it. An empty fragment changes nothing.
Place Editor::insertAt(const Place& at, Fragment fragment) {
    for (Block& b : fragment) {
        auto* t = std::get_if<Table>(&b);
        if (!t) continue;
        // The fragment gets the same repairs as a document body, since the code below expects
        // cells to have paragraphs and tables to have rows.
        std::erase_if(t->rows, [](const rtf::Row& r) { return r.cells.empty(); });
        for (rtf::Row& r : t->rows)
            for (rtf::Cell& c : r.cells)
                if (c.paragraphs.empty()) c.paragraphs.emplace_back();
    }
    std::erase_if(fragment, [](const Block& b) {
        const auto* t = std::get_if<Table>(&b);
        return t && t->rows.empty();
    });
    // The size is read afresh on each turn because the list grows. Two tables become table,
    // paragraph, table; the next turn meets the second table again and finds a paragraph before
    // it.
    for (std::size_t i = 1; i < fragment.size(); ++i)
        if (std::holds_alternative<Table>(fragment[i]) && std::holds_alternative<Table>(fragment[i - 1]))
            fragment.insert(fragment.begin() + static_cast<std::ptrdiff_t>(i), Paragraph{});
    if (fragment.empty()) return at;
    changed_ = true;
    // A new table at the start of this paragraph would touch the one above, so an empty head must
    // then be kept between them.
    const bool afterTable = !at.inTable() && at.block > 0 &&
                            std::holds_alternative<Table>(doc_.blocks[static_cast<std::size_t>(at.block) - 1]);
    Paragraph& target = paragraph(at);
    const rtf::Align align = target.align;
    const bool mark = target.sectionBreak;
    // The split works on copies, so the target is still whole in the document until it is replaced
    // near the end.
    auto [head, tail] = split(target, at.offset);
    // Fields that show nothing before the insertion (a next-record field) take the format of
    // the text that comes, so that they do not make the line higher than that text.
    if (!hasText(head))
        if (const auto* f = std::get_if<Paragraph>(&fragment.front()); f && !f->runs.empty())
            for (Run& r : head.runs)
                if (r.isField() && r.text.empty()) {
                    r.font = f->runs.front().font;
                    r.halfPoints = f->runs.front().halfPoints;
                    r.bold = f->runs.front().bold;
                    r.italic = f->runs.front().italic;
                    r.underline = f->runs.front().underline;
                }

    // A paragraph joined with text already there keeps that text's format; one that lands in
    // an empty place brings its own.
    std::vector<Block> out;
    // The index within the new blocks, and the offset there, of the end of the inserted content.
    int lastParagraph = -1, offsetAfter = 0;
    if (at.inTable()) {
        std::vector<Paragraph> paragraphs = flatten(fragment);
        // Since cells have paragraphs, flattening a fragment that is not empty leaves at least
        // one, and no tables.
        fragment.assign(std::make_move_iterator(paragraphs.begin()), std::make_move_iterator(paragraphs.end()));
    }
    if (fragment.size() == 1 && std::holds_alternative<Paragraph>(fragment.front())) {
        const Paragraph& f = std::get<Paragraph>(fragment.front());
        Paragraph merged = head;
        append(merged, f);
        // Measured before the rest of the old paragraph is added, so that the insertion point
        // lands between the two.
        offsetAfter = paragraphLength(merged);
        append(merged, tail);
        merged.align = hasText(head) || hasText(tail) ? align : f.align;
        // One paragraph goes into the line without a mark of its own: the target's section break
        // stays and one in the fragment is dropped.
        merged.sectionBreak = mark;
        out.emplace_back(std::move(merged));
        lastParagraph = 0;
    } else {
        for (std::size_t i = 0; i < fragment.size(); ++i) {
            Block& b = fragment[i];
            const bool firstItem = i == 0, lastItem = i + 1 == fragment.size();
            if (auto* f = std::get_if<Paragraph>(&b)) {
                Paragraph p;
                if (firstItem) {
                    p = head;
                    p.align = hasText(head) ? align : f->align;
                    append(p, *f);
                    // The inserted text brings its own paragraph mark here, so its section break
                    // comes along; that of the target moves to the last piece.
                    p.sectionBreak = f->sectionBreak;
                } else {
                    p = std::move(*f);
                }
                if (lastItem) {
                    offsetAfter = paragraphLength(p);
                    // Old text after the insertion keeps its alignment, even if the inserted
                    // paragraph had another.
                    if (hasText(tail)) p.align = align;
                    append(p, tail);
                    p.sectionBreak = mark;
                    lastParagraph = static_cast<int>(out.size());
                }
                out.emplace_back(std::move(p));
                continue;
            }
            // An empty head is left out unless a table stands above, so that inserting a table at
            // the start of a paragraph leaves no blank line before it.
            if (firstItem && (paragraphLength(head) > 0 || afterTable)) out.emplace_back(head);
            out.push_back(std::move(b));
            // After a final table the rest of the old paragraph follows, even when empty, to hold
            // the insertion point.
            if (lastItem) {
                tail.align = align;
                tail.sectionBreak = mark;
                lastParagraph = static_cast<int>(out.size());
                offsetAfter = 0;
                out.emplace_back(tail);
            }
        }
    }

    if (at.inTable()) {
        auto& paras = cellParagraphs(doc_, at.block, at.row, at.cell);
        paras.erase(paras.begin() + at.para);
        std::vector<Paragraph> ps;
        // The flattened fragment gave only paragraphs, so std::get cannot throw here.
        for (Block& b : out) ps.push_back(std::move(std::get<Paragraph>(b)));
        paras.insert(paras.begin() + at.para, std::make_move_iterator(ps.begin()), std::make_move_iterator(ps.end()));
        // Three paragraphs inserted at paragraph 2 become 2, 3 and 4, and lastParagraph is 2,
        // which gives 4.
        return Place{at.block, at.row, at.cell, at.para + lastParagraph, offsetAfter};
    }
    auto& blocks = doc_.blocks;
    blocks.erase(blocks.begin() + at.block);
    blocks.insert(blocks.begin() + at.block, std::make_move_iterator(out.begin()), std::make_move_iterator(out.end()));
    normalizeBody(doc_);
    return clamp(Place{at.block + lastParagraph, -1, -1, 0, offsetAfter});
}

void Editor::insert(Fragment fragment) {
    // A selection is replaced: its content goes first, and the insertion happens where the gap
    // closed.
    Place at = sel_.collapsed() ? sel_.active : deleteRange(sel_.start(), sel_.end());
    sel_.collapse(insertAt(clamp(at), std::move(fragment)));
    sel_.extend = false;
}

// Puts runs into the paragraph without splitting it, so its alignment and section break are
// untouched. The runs keep their own formats.
void Editor::insertInline(const std::vector<Run>& runs) {
    Place at = clamp(sel_.collapsed() ? sel_.active : deleteRange(sel_.start(), sel_.end()));
    // The reference is taken only after the deletion, which may rebuild the list of blocks.
    Paragraph& p = paragraph(at);
    changed_ = true;
    const std::size_t i = splitAt(p, at.offset);
    p.runs.insert(p.runs.begin() + static_cast<std::ptrdiff_t>(i), runs.begin(), runs.end());
    compact(p);
    // Joining runs does not change their total length, so the sum of the inserted lengths gives
    // the end of the insertion. A text of 4 and a field advance the offset by 5.
    for (const Run& r : runs) at.offset += runLength(r);
    sel_.collapse(at);
    sel_.extend = false;
}

// Searches forward from the end of the selection, so repeated calls go from match to match. Letter
// case is ignored, a match must lie within one paragraph, and words in a field's result are not
// seen. There is no wrap to the beginning; without a match the selection stays.
bool Editor::find(const std::u16string& text) {
    if (text.empty()) return false;
    std::u16string needle;
    for (const char16_t c : text) needle += fold(c);
    std::optional<Place> p = sel_.end();
    while (p) {
        std::u16string hay;
        for (const char16_t c : flat(paragraph(*p))) hay += fold(c);
        const std::size_t k = hay.find(needle, static_cast<std::size_t>(p->offset));
        if (k != std::u16string::npos) {
            Place s = *p, e = *p;
            s.offset = static_cast<int>(k);
            e.offset = static_cast<int>(k + needle.size());
            // In extend mode the anchor stays, and the selection grows to the end of the match.
            if (!sel_.extend) sel_.anchor = s;
            sel_.active = e;
            return true;
        }
        // The next paragraph comes with offset 0, so only the first one is searched from the
        // middle.
        p = nextParagraph(*p);
    }
    return false;
}

// Extends the selection through the next occurrence of the character, with letter case respected.
// The active end stops after it, so a second call finds the following one. Extend mode stays on
// even when nothing is found.
bool Editor::extendTo(char16_t c) {
    sel_.extend = true;
    std::optional<Place> p = sel_.active;
    while (p) {
        const std::u16string hay = flat(paragraph(*p));
        const std::size_t k = hay.find(c, static_cast<std::size_t>(p->offset));
        if (k != std::u16string::npos) {
            sel_.active = *p;
            sel_.active.offset = static_cast<int>(k) + 1;
            return true;
        }
        p = nextParagraph(*p);
    }
    return false;
}

// Expects at least one row and one column. The paragraph at the insertion point is split around
// the new table, and the point goes to its first cell. Tables do not nest, so a place inside one
// gives false.
bool Editor::insertTable(int rows, int columns, int cellWidth) {
    Place at = clamp(sel_.collapsed() ? sel_.active : deleteRange(sel_.start(), sel_.end()));
    if (at.inTable()) return false;
    changed_ = true;
    Paragraph& target = paragraph(at);
    auto [head, tail] = split(target, at.offset);
    Table t;
    t.rows.resize(static_cast<std::size_t>(rows));
    for (rtf::Row& r : t.rows) {
        r.cells.resize(static_cast<std::size_t>(columns));
        for (int c = 0; c < columns; ++c) {
            // Right edges add up across the row: three cells of 1440 get 1440, 2880 and 4320.
            r.cells[static_cast<std::size_t>(c)].rightEdge = (c + 1) * cellWidth;
            r.cells[static_cast<std::size_t>(c)].paragraphs.assign(1, Paragraph{{}, target.align});
        }
    }
    std::vector<Block> out;
    const bool afterTable = at.block > 0 && std::holds_alternative<Table>(doc_.blocks[static_cast<std::size_t>(at.block) - 1]);
    if (paragraphLength(head) > 0 || afterTable) out.emplace_back(std::move(head));
    // Taken before the table is added, while the count is 1 if the head was kept and 0 if not.
    const int tableBlock = at.block + static_cast<int>(out.size());
    out.emplace_back(std::move(t));
    // The tail follows even when empty, so the table neither touches a table below nor ends the
    // document, and normalizeBody is not needed.
    out.emplace_back(std::move(tail));
    auto& blocks = doc_.blocks;
    blocks.erase(blocks.begin() + at.block);
    blocks.insert(blocks.begin() + at.block, std::make_move_iterator(out.begin()), std::make_move_iterator(out.end()));
    cellStart(tableBlock, 0, 0);
    return true;
}

// Without a width this only moves the insertion point, by so many cells within the current row.
void Editor::setColumnWidth(std::optional<int> twips, int move) {
    const auto c = currentCell();
    if (!c) return;
    Table& t = std::get<Table>(doc_.blocks[static_cast<std::size_t>(c->block)]);
    const auto column = static_cast<std::size_t>(c->cell);
    changed_ |= twips.has_value();
    if (twips)
        for (rtf::Row& row : t.rows) {
            // The width applies to the whole column, but rows too short to have it are left alone.
            if (column >= row.cells.size()) continue;
            // All widths are read before any edge is written, because each is worked out from the
            // edge before it. With edges 1000, 2000, 3000, a width of 1500 for the middle cell
            // gives 1000, 2500, 3500: the cells after it shift and keep their widths.
            std::vector<int> widths;
            for (std::size_t i = 0; i < row.cells.size(); ++i) widths.push_back(widthOf(row, i));
            widths[column] = *twips;
            int edge = row.leftOffset;
            for (std::size_t i = 0; i < row.cells.size(); ++i) row.cells[i].rightEdge = edge += widths[i];
        }
    const int cells = static_cast<int>(t.rows[static_cast<std::size_t>(c->row)].cells.size());
    const int to = std::clamp(c->cell + move, 0, cells - 1);
    // If the clamped move leads nowhere, the selection is left as it is.
    if (to != c->cell) cellStart(c->block, c->row, to);
}

// Height and indent apply to the current row only; either may be left out, and with neither this
// is just a move by rows.
void Editor::setRowHeight(std::optional<int> height, std::optional<int> leftIndent, int move) {
    const auto c = currentCell();
    if (!c) return;
    Table& t = std::get<Table>(doc_.blocks[static_cast<std::size_t>(c->block)]);
    rtf::Row& row = t.rows[static_cast<std::size_t>(c->row)];
    changed_ |= height || leftIndent;
    if (height) row.height = *height;
    if (leftIndent) {
        // The edges are measured from the margin, as \cellx is: they move with the row.
        const int shift = *leftIndent - row.leftOffset;
        // The shift is taken from the old offset first. An indent going from 0 to 720 moves an
        // edge at 2880 to 3600, so the cell widths do not change.
        row.leftOffset = *leftIndent;
        for (rtf::Cell& cell : row.cells) cell.rightEdge += shift;
    }
    const int to = std::clamp(c->row + move, 0, static_cast<int>(t.rows.size()) - 1);
    // cellStart clamps the column if the target row has fewer cells.
    if (to != c->row) cellStart(c->block, to, c->cell);
}

// Rows and columns are reported from 1. A kind outside the known range gives nullopt, which
// differs from the -1 given for a known kind when the selection is not in a table.
std::optional<int> Editor::selectionInfo(int kind) const {
    const Place s = sel_.start(), e = sel_.end();
    // Both ends must lie in the same table; a selection that runs from a table into the text below
    // does not count.
    const bool inTable = s.inTable() && e.inTable() && s.block == e.block;
    namespace K = wb::SelInfoType;
    // Here -1 means true, as in WordBasic, while for the other kinds it means that there is no
    // table.
    if (kind == K::InTable) return inTable ? -1 : 0;
    if (kind < K::StartRow || kind > K::MostColumns) return std::nullopt;
    if (!inTable) return -1;
    const Table& t = std::get<Table>(doc_.blocks[static_cast<std::size_t>(s.block)]);
    switch (kind) {
    case K::StartRow: return s.row + 1;
    case K::EndRow: return e.row + 1;
    case K::Rows: return static_cast<int>(t.rows.size());
    case K::StartColumn: return s.cell + 1;
    case K::EndColumn: return e.cell + 1;
    default: {
        std::size_t most = 0;
        // Only the selected rows are compared, so a longer row elsewhere in the table does not
        // count.
        for (int r = s.row; r <= e.row; ++r) most = std::max(most, t.rows[static_cast<std::size_t>(r)].cells.size());
        return static_cast<int>(most);
    }
    }
}

}  // namespace word
