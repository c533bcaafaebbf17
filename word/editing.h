#pragma once
// The insertion point and the selection over a document's body (paragraphs and tables), and
// the edits that the WordBasic commands make through them.
#include <QString>
#include <compare>
#include <optional>
#include <vector>

#include "rtf/document.h"

namespace word {

// A place between two characters of a paragraph of the body (row -1) or of a table cell.
// A field counts as one character, so that no place lies inside one.
struct Place {
    int block = 0;
    int row = -1;
    int cell = -1;
    int para = 0;
    int offset = 0;
    auto operator<=>(const Place&) const = default;
    bool inTable() const { return row >= 0; }
};

struct Selection {
    Place anchor, active;  // the fixed end and the end that moves
    bool extend = false;   // extend mode: moves extend the selection instead of collapsing it
    Place start() const { return std::min(anchor, active); }
    Place end() const { return std::max(anchor, active); }
    bool collapsed() const { return anchor == active; }
    void collapse(const Place& p) {
        anchor = active = p;
    }
};

// Content taken from a document or put into one: paragraphs and tables, as in a body. Each
// paragraph but the last ends with its paragraph mark; the last joins the text that follows
// the place where the fragment goes.
using Fragment = std::vector<rtf::Block>;

// A paragraph's length in places: its characters, a field counting as one.
int paragraphLength(const rtf::Paragraph& p);
// Whether a paragraph shows any text (a next-record field shows none).
bool hasText(const rtf::Paragraph& p);
// The paragraph's text with fields as their codes: "{MERGEFIELD name}", "{NEXT}".
QString codeText(const rtf::Paragraph& p);

// The edits on one document and its selection. The editor first brings the body into the
// shape the word processor keeps (never empty, a paragraph after every table, a paragraph in
// every cell), unless `shaped` says it is, and the selection into range, so a document read
// from any file can be edited; its edits keep that shape.
class Editor {
public:
    Editor(rtf::Document& doc, Selection& sel, bool shaped = false);

    // Whether the content changed (the selection aside) since the editor was made.
    bool changed() const { return changed_; }

    // Moves; with extend mode on, or select, the active end moves and the anchor stays.
    void startOfDocument(bool select = false);
    void endOfDocument(bool select = false);
    void selectAll();
    void charLeft(int count, bool select);
    void charRight(int count, bool select);
    void lineDown(int count, bool select);
    void lineUp(int count, bool select);
    // Into the next table cell, its content selected; false (and nothing moves) in the last.
    // Outside a table: nullopt.
    std::optional<bool> nextCell();

    // The selected text: paragraphs and cells separated by CR; with nothing selected, the
    // character after the insertion point.
    QString selectedText() const;
    Fragment selectedContent() const;
    bool empty() const { return sel_.collapsed(); }
    // The character format that inserted text takes: the selection's first character's, else
    // that of the character before the insertion point, else after it.
    rtf::Run formatHere() const;

    // Deletes the selection; with nothing selected, the character after the insertion point.
    void deleteSelection();
    // Replaces the selection by the fragment; the insertion point follows it.
    void insert(Fragment fragment);
    // Replaces the selection by runs within the paragraph (fields, text); the paragraph's
    // format stays.
    void insertInline(const std::vector<rtf::Run>& runs);

    // Finds text forward from the selection's end, within paragraphs, ignoring case; the
    // found text becomes the selection (extends it in extend mode).
    bool find(const std::u16string& text);
    // Extend mode on; extends the selection through the next occurrence of c. False when
    // there is none (the selection stays).
    void setExtend(bool on) { sel_.extend = on; }
    bool extendTo(char16_t c);

    // Tables: the insertion point's cell, nullopt outside a table.
    struct CellRef {
        int block, row, cell;
    };
    std::optional<CellRef> currentCell() const;
    // Inserts an empty table at the insertion point, the insertion point into its first cell.
    // False inside a table (tables do not nest).
    bool insertTable(int rows, int columns, int cellWidth);
    // The current column's width in every row (none: kept), then `move` columns on or back.
    void setColumnWidth(std::optional<int> twips, int move);
    // The current row's height (as rtf::Row::height) and indent (none: kept), then `move` rows
    // on or back.
    void setRowHeight(std::optional<int> height, std::optional<int> leftIndent, int move);
    // SelInfo's table answers (wb::SelInfoType); nullopt for other kinds.
    std::optional<int> selectionInfo(int kind) const;

private:
    rtf::Paragraph& paragraph(const Place& p);
    const rtf::Paragraph& paragraph(const Place& p) const;
    std::vector<rtf::Paragraph>* container(const Place& p);
    Place clamp(Place p) const;
    Place first() const;
    Place last() const;
    std::optional<Place> nextParagraph(const Place& p) const;
    std::optional<Place> previousParagraph(const Place& p) const;
    Place endOf(Place p) const;
    std::optional<Place> step(const Place& p, int direction) const;
    void moveTo(const Place& p, bool select);
    Place deleteRange(const Place& s, const Place& e);
    Place insertAt(const Place& at, Fragment fragment);
    Fragment content(const Place& s, const Place& e) const;
    void cellStart(int block, int row, int cell);

    rtf::Document& doc_;
    Selection& sel_;
    bool changed_ = false;
};

// Brings a body into the shape editing keeps; the selection is clamped by the Editor. True
// when it had to change something.
bool normalizeBody(rtf::Document& doc);

}  // namespace word
