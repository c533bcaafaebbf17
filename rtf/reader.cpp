/*
 * Parses RTF text into a Document in one forward pass. Reader::run hands braces, controls and text
 * bytes to handlers working on a stack of group states, and emit sends characters where the
 * group's destination says. Paragraphs, cells and rows build up in members and move into the
 * document when \par, \cell, \row or the end of the text closes them. A budget charged along the
 * way stops the loop once exceeded. With a SourceMap the same pass also sorts the top-level text
 * into spans and pieces, judged by counters of model changes.
 */
#include "rtf/document.h"
#include "rtf/fragments.h"
#include "rtf/sourcemap.h"

#include <algorithm>
#include <map>
#include <string_view>
#include <unordered_map>

namespace rtf {

namespace {

// Limits that keep a damaged or hostile text cheap to read.
constexpr std::size_t kMaxDepth = 512;  // deeper groups share the state of the deepest kept one
// Widened to long long so that param * 10 plus a digit, at most 10,000,000,009, is computed
// without overflow before it is capped.
constexpr long long kMaxParameter = detail::kMaxParameter;
constexpr int kMaxTwips = 100'000;      // about 69 inches: anything larger is damage
constexpr int kMaxHalfPoints = 3276;    // 1638 pt, the largest size Word offers
// In UTF-16 units; emit drops what a longer name has beyond it.
constexpr std::size_t kMaxFontName = 255;
constexpr int kMaxUnicodeSkip = 255;
constexpr int kDefaultCellWidth = 1440;  // for cells beyond the row's \cellx edges

// Where the characters of a group go.
enum class Dest { Body, FontTable, DocVar, DocVarName, DocVarValue, FieldInst, FieldResult, Skip };

// The state saved on "{" and restored on "}".
struct State {
    // A child group starts with its parent's destination, so groups nested in a skipped or
    // captured one stay in it. The parts of a \docvar are the exception, see openGroup.
    Dest dest = Dest::Body;
    int font = -1;  // a font table number; -1 is the \deff font
    // 24 half-points are 12 pt, the size that \plain and a bare \fs go back to.
    int halfPoints = 24;
    bool bold = false, italic = false, underline = false, hidden = false;
    Align align = Align::Left;
    // Stays on for the following paragraphs of the group until \pard or \pagebb0.
    bool pageBreakBefore = false;
    bool inTable = false;
    int uc = 1;                // fallback characters after \uN
    bool opensDocVar = false;  // this group is the {\*\docvar ...} itself
    int field = -1;            // the {\field ...} this group lies in, an index into the reader's fields
    bool opensField = false;   // this group is the {\field ...} itself
    bool opensInst = false;    // this group is its {\*\fldinst ...}
    // Nothing but control words since the brace: only here does \* or a destination word
    // take effect, so a stray one in the middle of the text does not swallow the rest.
    bool fresh = true;
};

// A field being read: its instruction, and its result once the instruction names a field we keep.
struct FieldCapture {
    // parseInstruction fills the name; emit fills the result while the group's destination is
    // FieldResult.
    std::u16string instruction, name, result;
    // First the format in force at \field, then that of the first visible character of the result.
    // A field with an empty result keeps the former.
    Run format;
    FieldKind kind = FieldKind::None;
    bool instructed = false;  // only the first instruction counts
};

enum class Kw {
    B, I, Ul, UlNone, Hidden, Plain, F, Fs, Deff, FontTable, Skip, DocVar,
    Pard, Ql, Qc, Qr, Qj, Par, Char, U, Uc, Bin,
    Trowd, Trrh, Trleft, Cellx, Intbl, Cell, Row, Sect, PageBb, Field, FldInst, FldRslt,
    PaperW, PaperH, MargL, MargR, MargT, MargB,
};

struct Word {
    Kw kw;
    char16_t ch = 0;  // for Kw::Char
};

// Built once, on first use. Names are matched with their case. A word missing here is ignored,
// unless \* stands before it: then its group is skipped.
const std::unordered_map<std::string_view, Word>& words() {
    static const std::unordered_map<std::string_view, Word> table = [] {
        std::unordered_map<std::string_view, Word> t = {
            {"b", {Kw::B}}, {"i", {Kw::I}}, {"ul", {Kw::Ul}}, {"ulnone", {Kw::UlNone}},
            {"v", {Kw::Hidden}}, {"plain", {Kw::Plain}}, {"f", {Kw::F}}, {"fs", {Kw::Fs}},
            {"deff", {Kw::Deff}}, {"fonttbl", {Kw::FontTable}}, {"docvar", {Kw::DocVar}},
            {"pard", {Kw::Pard}}, {"ql", {Kw::Ql}}, {"qc", {Kw::Qc}}, {"qr", {Kw::Qr}},
            {"qj", {Kw::Qj}}, {"qd", {Kw::Qj}},
            {"par", {Kw::Par}}, {"sect", {Kw::Sect}}, {"pagebb", {Kw::PageBb}}, {"page", {Kw::Par}},
            {"field", {Kw::Field}}, {"fldinst", {Kw::FldInst}}, {"fldrslt", {Kw::FldRslt}},
            {"line", {Kw::Char, kLineBreak}}, {"tab", {Kw::Char, u'\t'}},
            {"emdash", {Kw::Char, u'\u2014'}}, {"endash", {Kw::Char, u'\u2013'}},
            {"bullet", {Kw::Char, u'\u2022'}}, {"lquote", {Kw::Char, u'\u2018'}},
            {"rquote", {Kw::Char, u'\u2019'}}, {"ldblquote", {Kw::Char, u'\u201C'}},
            {"rdblquote", {Kw::Char, u'\u201D'}}, {"emspace", {Kw::Char, u'\u2003'}},
            {"enspace", {Kw::Char, u'\u2002'}}, {"qmspace", {Kw::Char, u'\u2005'}},
            {"u", {Kw::U}}, {"uc", {Kw::Uc}}, {"bin", {Kw::Bin}},
            {"trowd", {Kw::Trowd}}, {"trrh", {Kw::Trrh}}, {"trleft", {Kw::Trleft}},
            {"cellx", {Kw::Cellx}}, {"intbl", {Kw::Intbl}}, {"cell", {Kw::Cell}}, {"row", {Kw::Row}},
            {"paperw", {Kw::PaperW}}, {"paperh", {Kw::PaperH}}, {"margl", {Kw::MargL}},
            {"margr", {Kw::MargR}}, {"margt", {Kw::MargT}}, {"margb", {Kw::MargB}},
        };
        // Underline styles all read as underline; \ulc (its colour) is not one of them.
        for (std::string_view w : {"uld", "uldash", "uldashd", "uldashdd", "uldb", "ulhwave", "ulldash",
                                   "ulth", "ulthd", "ulthdash", "ulthdashd", "ulthdashdd", "ulthldash",
                                   "ululdbwave", "ulw", "ulwave"})
            t.emplace(w, Word{Kw::Ul});
        // Destinations whose text is not body text, also when a writer leaves out the \*.
        for (std::string_view w :
             {"info", "stylesheet", "colortbl", "pict", "object", "objdata", "header", "headerl", "headerr",
              "headerf", "footer", "footerl", "footerr", "footerf", "footnote", "annotation", "atnid",
              "atnauthor", "datafield", "xe", "tc", "txe", "rxe", "filetbl", "revtbl", "listtable",
              "listoverridetable", "rsidtbl", "generator", "pn", "pntxta", "pntxtb", "shp", "shpinst",
              "shppict", "nonshppict", "nonesttables", "do", "ftnsep", "ftnsepc", "ftncn", "aftnsep",
              "aftnsepc", "aftncn", "template", "themedata", "colorschememapping", "latentstyles",
              "datastore", "xmlnstbl", "bkmkstart", "bkmkend", "fname", "falt", "panose"})
            t.emplace(w, Word{Kw::Skip});
        return t;
    }();
    return table;
}

bool isAlpha(unsigned char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool isDigit(unsigned char c) { return c >= '0' && c <= '9'; }
// The digit's value, or -1 for a byte that is no hex digit, which ends the number in
// controlSymbol.
int hexValue(unsigned char c) {
    if (isDigit(c)) return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}
// Clamps before narrowing, so the result fits an int as long as both bounds do.
int clampTo(long long v, long long lo, long long hi) { return static_cast<int>(std::clamp(v, lo, hi)); }

// Good for one run: run() uses up the position and moves the document out. The reader holds a view
// of the text and a pointer to the map, so both must outlive it.
class Reader {
public:
    // With bounds, stops once the model would pass them. With a map, notes where each part of
    // the model was read; with origins, numbers the paragraphs and rows by where they were read.
    explicit Reader(std::string_view in, const Bounds* bounds = nullptr, detail::SourceMap* map = nullptr,
                    bool origins = false)
        : in_(in),
          map_(map),
          origins_(origins || map),
          budget_(bounds ? ModelBudget(in.size(), *bounds) : ModelBudget::unlimited()),
          maxCells_(bounds ? bounds->cells : ~std::size_t{0}) {
        // The bottom state stands for the text outside every group. closeGroup does not pop it, so
        // top() has a state to return even after stray closing braces.
        stack_.emplace_back();
        stack_.back().fresh = false;  // outside every group nothing is a destination
    }

    // Whether the text went beyond the bounds of a document (when read bounded).
    bool beyondBounds() const { return budget_.exceeded(); }

    // Each turn takes one byte or one whole control. When the budget is exceeded the loop ends
    // early but finish() still runs, so the result is then a document cut short, which the callers
    // that read with bounds discard.
    Document run() {
        while (pos_ < in_.size() && !budget_.exceeded()) {
            // Stretches are cut only outside the document's group or directly inside it; a deeper
            // group is part of the stretch that opened it.
            if (map_ && !token_.open && stack_.size() <= 2) beginToken();
            const auto c = static_cast<unsigned char>(in_[pos_++]);
            switch (c) {
            case '{': openGroup(); break;
            case '}': closeGroup(); break;
            case '\\': control(); break;
            case '\r':
            case '\n': break;
            default: textByte(c); break;
            }
            // A group's stretch lasts until the stack is back at the depth it started from;
            // anything else ends with this turn.
            if (token_.open && (!token_.group || stack_.size() <= token_.level)) endToken(pos_);
        }
        finish();
        return std::move(doc_);
    }

private:
    State& top() { return stack_.back(); }

    // A control word right after \* is an optional destination: skipped unless it is one we read.
    void takeStar() {
        if (!starPending_) return;
        starPending_ = false;
        top().dest = Dest::Skip;
    }

    void openGroup() {
        // A brace is no destination word, so after \* the enclosing group becomes skipped, and
        // this has to happen before the child copies its state.
        takeStar();
        skip_ = 0;
        // Groups past the limit push no state and are only counted, so that closeGroup can match
        // their closing braces before it pops a kept one. What such a group sets lands in the
        // deepest kept state.
        if (stack_.size() >= kMaxDepth) {
            ++overflow_;
            return;
        }
        State child = top();
        // These flags belong to the one group that set them. If they were inherited, the first
        // inner closing brace would finish the field or variable.
        child.opensDocVar = false;
        child.opensField = false;
        child.opensInst = false;
        child.fresh = true;
        if (child.dest == Dest::DocVar) {
            // {\*\docvar {name}{value}}: the first subgroup is the name, the second the value.
            child.dest = docVarParts_ == 0 ? Dest::DocVarName : docVarParts_ == 1 ? Dest::DocVarValue : Dest::Skip;
            ++docVarParts_;
        }
        stack_.push_back(child);
    }

    void closeGroup() {
        starPending_ = false;
        skip_ = 0;
        if (overflow_ > 0) {
            --overflow_;
            return;
        }
        if (stack_.size() <= 1) return;  // a stray "}"
        // Copied, since popping destroys the state that the steps below still read.
        const State closed = stack_.back();
        stack_.pop_back();
        // A subgroup counts as content: a destination word that follows it in the parent has no
        // effect.
        top().fresh = false;
        // Entries in groups of their own inherit the destination, so this runs for them as well as
        // for the table. commitFont here also takes a name that lacks its semicolon.
        if (closed.dest == Dest::FontTable) {
            commitFont();
            // Depth 2 after the pop means that the group lay directly in the document's own, so it
            // is the table and not an entry. pos_ is past the brace, so pos_ - 1 is where the
            // table's closing brace stands. Only the first such table sets this place and the copy
            // of the fonts.
            if (map_ && stack_.size() == 2) {
                token_.fontTable = true;
                if (map_->fontTableEnd < 0) {
                    map_->fontTableEnd = static_cast<std::int64_t>(pos_ - 1);
                    map_->fonts = fonts_;
                }
            }
        }
        // Comes before finishField, because in {\field\fldinst ...} one group is both: finishField
        // needs the kind and then drops the capture. In the usual form the kind must be known by
        // the time \fldrslt is read.
        if (closed.opensInst) fields_[closed.field].kind = parseInstruction(fields_[closed.field]);
        if (closed.opensField) finishField(closed.field);
        if (closed.opensDocVar) {
            // Without a subgroup there was neither a name nor a value, so nothing is stored.
            if (docVarParts_ > 0) {
                budget_.charge(ModelBudget::kRun + 2 * (docName_.size() + docValue_.size()));
                doc_.variables.emplace_back(std::move(docName_), std::move(docValue_));
                ++docVars_;
            }
            docName_.clear();
            docValue_.clear();
            docVarParts_ = 0;
        }
    }

    void textByte(unsigned char c) {
        takeStar();
        if (skip_ > 0) {
            --skip_;
            return;
        }
        if (c == ';' && top().dest == Dest::FontTable) {
            commitFont();
            return;
        }
        if (c == '\t') {
            emit(u'\t');
            return;
        }
        if (c < 0x20) return;  // NUL and other stray control bytes
        emit(fromCp1252(c));
    }

    void control() {
        // A lone backslash at the very end of the text adds nothing.
        if (pos_ >= in_.size()) return;
        const auto c = static_cast<unsigned char>(in_[pos_]);
        if (isAlpha(c))
            controlWord();
        else {
            ++pos_;
            controlSymbol(c);
        }
    }

    void controlSymbol(unsigned char c) {
        // \'e4 gives 14 * 16 + 4 = 228, an a with diaeresis. A single digit is accepted; with none
        // the symbol adds nothing and uses up no fallback.
        if (c == '\'') {
            int value = 0, digits = 0;
            while (digits < 2 && pos_ < in_.size()) {
                const int h = hexValue(static_cast<unsigned char>(in_[pos_]));
                if (h < 0) break;
                value = value * 16 + h;
                ++pos_;
                ++digits;
            }
            takeStar();
            if (digits == 0) return;
            if (skip_ > 0) {
                --skip_;
                return;
            }
            emit(fromCp1252(static_cast<unsigned char>(value)));
            return;
        }
        if (c == '*') {
            // Counts only at the start of a group. What follows decides: controlWord accepts a few
            // destinations, and takeStar turns the rest into a skipped group.
            starPending_ = top().fresh;
            return;
        }
        takeStar();
        if (skip_ > 0) {
            --skip_;
            return;
        }
        switch (c) {
        case '\\':
        case '{':
        case '}': emit(c); break;
        case '~': emit(u'\u00A0'); break;
        case '_': emit(u'\u2011'); break;
        case '\r':
        case '\n':  // a backslash before a line end is \par
            if (top().dest == Dest::Body) endParagraph();
            break;
        default: break;  // \- (optional hyphen) and the rest add nothing
        }
    }

    // Reads a name of letters, an optional number and one space, then acts on the word. The tests
    // that follow have a fixed order: \bin data, a pending \*, the fallback count, a skipped
    // destination, and last apply.
    void controlWord() {
        const std::size_t start = pos_;
        while (pos_ < in_.size() && isAlpha(static_cast<unsigned char>(in_[pos_]))) ++pos_;
        const std::string_view name = in_.substr(start, pos_ - start);
        bool hasParam = false, negative = false;
        long long param = 0;
        // A hyphen is a sign only before a digit; otherwise it stays in the text, as in \tab-.
        if (pos_ + 1 < in_.size() && in_[pos_] == '-' && isDigit(static_cast<unsigned char>(in_[pos_ + 1]))) {
            negative = true;
            ++pos_;
        }
        while (pos_ < in_.size() && isDigit(static_cast<unsigned char>(in_[pos_]))) {
            hasParam = true;
            // Capped digit by digit, so a long row of digits is still read to its end and none of
            // it turns into text.
            param = std::min(param * 10 + (in_[pos_] - '0'), kMaxParameter);
            ++pos_;
        }
        if (negative) param = -param;
        // One space belongs to the control word; a second one is text.
        if (pos_ < in_.size() && in_[pos_] == ' ') ++pos_;

        const auto found = words().find(name);
        const Word* word = found == words().end() ? nullptr : &found->second;
        // Raw data may hold braces and backslashes, so it is passed over before anything else is
        // decided, even in a skipped group or as fallback. A count larger than what is left goes
        // to the end of the text.
        if (word && word->kw == Kw::Bin && param > 0) {
            pos_ += static_cast<std::size_t>(std::min<long long>(param, static_cast<long long>(in_.size() - pos_)));
            token_.binary = true;
        }
        // Taken from the first \rtf directly in the document's group. endOfText starts its search
        // for the body here, and mergeStop_ keeps the words after it in a span of their own.
        if (map_ && name == "rtf" && stack_.size() == 2 && rtfWordEnd_ == 0) {
            rtfWordEnd_ = pos_;
            mergeStop_ = pos_;
        }

        // \docvar is accepted in body text, \fldinst and \fldrslt in body text inside a field.
        // After \* any other word makes the group skipped, even one that the table knows.
        if (starPending_) {
            starPending_ = false;
            if (word && word->kw == Kw::DocVar && top().dest == Dest::Body)
                startDocVar();
            else if (word && (word->kw == Kw::FldInst || word->kw == Kw::FldRslt) && top().field >= 0 &&
                     top().dest == Dest::Body)
                apply(*word, hasParam, param);
            else
                top().dest = Dest::Skip;
            return;
        }
        // A control word counts as one fallback character and is not applied.
        if (skip_ > 0) {
            --skip_;
            return;
        }
        if (!word || top().dest == Dest::Skip) return;
        apply(*word, hasParam, param);
    }

    // Formatting words change the state of the top group, so its closing brace undoes them. Words
    // that build paragraphs, rows or fields need the body destination, so a \par inside a font
    // table or a field instruction ends no paragraph. Page sizes and \deff hold for the whole
    // document.
    void apply(const Word& word, bool hasParam, long long param) {
        State& s = top();
        // \b and \b1 switch bold on, \b0 switches it off.
        const bool on = !hasParam || param != 0;
        const bool body = s.dest == Dest::Body;
        switch (word.kw) {
        case Kw::B: s.bold = on; break;
        case Kw::I: s.italic = on; break;
        case Kw::Ul: s.underline = on; break;
        case Kw::UlNone: s.underline = false; break;
        case Kw::Hidden: s.hidden = on; break;
        case Kw::Plain:
            // -1 leaves the choice to the \deff number in force when the text is read.
            s.font = -1;
            s.halfPoints = 24;
            s.bold = s.italic = s.underline = s.hidden = false;
            break;
        case Kw::F:
            if (s.dest == Dest::FontTable) {
                // A new number starts a new entry, so a name still waiting is stored under the old
                // number first.
                commitFont();
                fontEntry_ = hasParam ? clampTo(param, 0, kMaxParameter) : -1;
            } else {
                s.font = hasParam ? clampTo(param, 0, kMaxParameter) : -1;
            }
            break;
        case Kw::Fs: s.halfPoints = hasParam ? clampTo(param, 1, kMaxHalfPoints) : 24; break;
        case Kw::Deff:
            if (hasParam) deff_ = clampTo(param, 0, kMaxParameter);
            break;
        case Kw::FontTable:
            if (!s.fresh) break;
            // Inside another destination, such as a field instruction, a font table is skipped and
            // its names are not stored.
            s.dest = body ? Dest::FontTable : Dest::Skip;
            fontEntry_ = -1;
            fontName_.clear();
            break;
        case Kw::Skip:
            if (s.fresh) s.dest = Dest::Skip;
            break;
        case Kw::DocVar:
            if (!s.fresh) break;
            if (body)
                startDocVar();
            else
                s.dest = Dest::Skip;
            break;
        case Kw::Pard:
            // Resets the paragraph's properties alone; font, size and styles stay as they are.
            s.align = Align::Left;
            s.pageBreakBefore = false;
            s.inTable = false;
            break;
        case Kw::PageBb: s.pageBreakBefore = on; break;
        case Kw::Ql: s.align = Align::Left; break;
        case Kw::Qc: s.align = Align::Center; break;
        case Kw::Qr: s.align = Align::Right; break;
        case Kw::Qj: s.align = Align::Justify; break;
        case Kw::Par:
            if (body) endParagraph();
            break;
        case Kw::Sect:
            if (!body) break;
            endParagraph();
            // endParagraph has just put this paragraph last in the blocks, so std::get finds one.
            // In a table the paragraph went into the open cell and the break is not kept.
            if (!s.inTable) std::get<Paragraph>(doc_.blocks.back()).sectionBreak = true;
            ++events_;
            break;
        case Kw::Field:
            // A second \field in the same group is passed over, so that one group opens one
            // capture and finishes one.
            if (!s.fresh || !body || s.opensField) break;
            s.field = static_cast<int>(fields_.size());
            s.opensField = true;
            fields_.push_back(FieldCapture{});
            fields_.back().format = formatOf(s);
            break;
        case Kw::FldInst:
            if (!s.fresh) break;
            if (s.field >= 0 && body && !fields_[s.field].instructed) {
                s.dest = Dest::FieldInst;
                s.opensInst = true;
                fields_[s.field].instructed = true;
            } else {
                s.dest = Dest::Skip;
            }
            break;
        case Kw::FldRslt:
            // The result of a field we keep as a field is its text; any other field's result
            // is body text.
            if (s.fresh && s.field >= 0 && body && fields_[s.field].kind != FieldKind::None) s.dest = Dest::FieldResult;
            break;
        case Kw::Char: emit(word.ch); break;
        case Kw::U:
            if (!hasParam) break;
            // A signed 16-bit number; some writers give the unsigned value instead.
            {
                // Comparing the counter shows whether the character reached the body. endToken
                // then files the fallback as Content too, or else as Group.
                const std::uint64_t before = events_;
                if (param >= -32768 && param <= 65535) emit(static_cast<char16_t>(param < 0 ? param + 65536 : param));
                fallbackIsContent_ = events_ != before;
            }
            // Set after the character is emitted, and also when its number was out of range, so
            // the fallback is passed over in both cases.
            skip_ = s.uc;
            break;
        case Kw::Uc:
            if (hasParam) s.uc = clampTo(param, 0, kMaxUnicodeSkip);
            break;
        case Kw::Bin: break;  // its data was passed over while reading the word
        case Kw::Trowd:
            if (!body) break;
            // Starts the row's definition afresh. finishRow leaves edges, height and offset in
            // place, so a row without its own \trowd takes those of the row before.
            cellEdges_.clear();
            rowHeight_ = rowLeft_ = 0;
            break;
        case Kw::Trrh:
            if (body) rowHeight_ = clampTo(param, -kMaxTwips, kMaxTwips);
            break;
        case Kw::Trleft:
            if (body) rowLeft_ = clampTo(param, -kMaxTwips, kMaxTwips);
            break;
        case Kw::Cellx:
            if (body) cellEdges_.push_back(clampTo(param, -kMaxTwips, kMaxTwips));
            break;
        case Kw::Intbl: s.inTable = true; break;
        case Kw::Cell:
            if (!body) break;
            s.fresh = false;
            // \cell ends the cell's last paragraph as \par would, with the alignment in force
            // here.
            para_.align = s.align;
            if (s.pageBreakBefore) breakBeforeThis(true);
            closeCell(true);
            break;
        case Kw::Row:
            if (!body) break;
            s.fresh = false;
            // Content after the last \cell becomes one more cell. Without this test a row whose
            // cells are all closed would gain an empty one.
            if (!cellParas_.empty() || !para_.runs.empty()) {
                para_.align = s.align;
                if (s.pageBreakBefore) breakBeforeThis(true);
                closeCell(true);
            }
            finishRow();
            break;
        case Kw::PaperW:
            // Zero, a negative or a missing number keeps the size held so far. The margins below
            // do accept zero and negative values.
            if (param > 0) doc_.page.paperWidth = clampTo(param, 1, kMaxTwips);
            break;
        case Kw::PaperH:
            if (param > 0) doc_.page.paperHeight = clampTo(param, 1, kMaxTwips);
            break;
        case Kw::MargL: doc_.page.marginLeft = clampTo(param, -kMaxTwips, kMaxTwips); break;
        case Kw::MargR: doc_.page.marginRight = clampTo(param, -kMaxTwips, kMaxTwips); break;
        case Kw::MargT: doc_.page.marginTop = clampTo(param, -kMaxTwips, kMaxTwips); break;
        case Kw::MargB: doc_.page.marginBottom = clampTo(param, -kMaxTwips, kMaxTwips); break;
        }
    }

    // Shared by \docvar with and without \*. openGroup then gives the subgroups their parts, and
    // closeGroup stores the pair.
    void startDocVar() {
        top().dest = Dest::DocVar;
        top().opensDocVar = true;
        docVarParts_ = 0;
        docName_.clear();
        docValue_.clear();
    }

    // Stores the entry being read, with the spaces around its name cut off. It is called at a
    // semicolon, at the next \f and at a closing brace, so it often finds nothing: without a
    // number or a name it just resets. A number given twice keeps the later name.
    void commitFont() {
        const std::size_t first = fontName_.find_first_not_of(u' ');
        const std::size_t last = fontName_.find_last_not_of(u' ');
        if (fontEntry_ >= 0 && first != std::u16string::npos) {
            fonts_.insert_or_assign(fontEntry_, fontName_.substr(first, last - first + 1));
            budget_.charge(ModelBudget::kRun);
        }
        fontEntry_ = -1;
        fontName_.clear();
    }

    // The font of that number, else the \deff font, else the default run's. The reference leads
    // into fonts_ or to the static fallback, so use it at once: a later table can change the name
    // behind it.
    const std::u16string& fontName(int number) const {
        auto it = fonts_.find(number < 0 ? deff_ : number);
        if (it == fonts_.end()) it = fonts_.find(deff_);
        static const std::u16string fallback = Run{}.font;
        return it == fonts_.end() ? fallback : it->second;
    }

    void emit(char16_t c) {
        // Dropped before it can end the group's fresh start.
        if (c == 0) return;
        State& s = top();
        s.fresh = false;
        switch (s.dest) {
        case Dest::Body: appendToBody(c, s); break;
        case Dest::FontTable:
            // Control characters such as tabs stay out of the name.
            if (c >= 0x20 && fontName_.size() < kMaxFontName) fontName_ += c;
            break;
        case Dest::DocVarName: docName_ += c; break;
        case Dest::FieldInst: fields_[s.field].instruction += c; break;
        case Dest::FieldResult:
            if (s.hidden) break;
            // The result becomes a single run and so has a single format, that of its first
            // visible character.
            if (fields_[s.field].result.empty()) fields_[s.field].format = formatOf(s);
            fields_[s.field].result += c;
            break;
        case Dest::DocVarValue: docValue_ += c; break;
        case Dest::DocVar:
        case Dest::Skip: break;
        }
    }

    // The character format of the state, as a run without text.
    Run formatOf(const State& s) const {
        Run r;
        // Resolved to a name here, so a font table read later does not change text already in the
        // model.
        r.font = fontName(s.font);
        r.halfPoints = s.halfPoints;
        r.bold = s.bold;
        r.italic = s.italic;
        r.underline = s.underline;
        return r;
    }

    // MERGEFIELD name (the name quoted when it holds blanks, with \" and \\ inside the quotes)
    // and NEXT; any other instruction is a field we keep as its result.
    static FieldKind parseInstruction(FieldCapture& f) {
        // From MERGEFIELD "First Name" \* MERGEFORMAT this takes the name First Name and ignores
        // what follows the closing quote. The keyword matches in upper or lower case.
        const std::u16string& in = f.instruction;
        std::size_t i = 0;
        auto blank = [&](std::size_t k) { return k < in.size() && in[k] <= u' '; };
        while (blank(i)) ++i;
        std::u16string word;
        while (i < in.size() && in[i] > u' ') {
            char16_t c = in[i++];
            if (c >= u'a' && c <= u'z') c = static_cast<char16_t>(c - u'a' + u'A');
            word += c;
        }
        while (blank(i)) ++i;
        // NEXT with something after it counts as an unknown field, whose result is read as body
        // text.
        if (word == u"NEXT") return i == in.size() ? FieldKind::NextRecord : FieldKind::None;
        if (word != u"MERGEFIELD" || i == in.size()) return FieldKind::None;
        if (in[i] == u'"') {
            for (++i; i < in.size() && in[i] != u'"'; ++i) {
                // The character after a backslash is taken as it is, so an escaped quote does not
                // end the name.
                if (in[i] == u'\\' && i + 1 < in.size()) ++i;
                f.name += in[i];
            }
        } else {
            while (i < in.size() && in[i] > u' ') f.name += in[i++];
        }
        return FieldKind::MergeField;
    }

    // Runs after the field's group was popped, so top() is the group around it. A field of no kept
    // kind adds no run, since its result already went to the body as it was read.
    void finishField(int index) {
        if (index < 0 || static_cast<std::size_t>(index) >= fields_.size()) return;
        FieldCapture& f = fields_[index];
        if (f.kind != FieldKind::None) {
            Run r = std::move(f.format);
            r.field = f.kind;
            r.fieldName = f.kind == FieldKind::MergeField ? std::move(f.name) : std::u16string();
            r.text = std::move(f.result);
            budget_.charge(ModelBudget::kRun + 2 * r.text.size() + 2 * r.fieldName.size());
            para_.runs.push_back(std::move(r));
            ++events_;
            lastAlign_ = top().align;
            lastInTable_ = top().inTable;
        }
        // Drops this capture and those after it, whatever the kind. The indices held by groups
        // further out stay right, and pending() sees when no field is open.
        fields_.resize(static_cast<std::size_t>(index));
    }

    // Adds to the last run while font, size and styles agree, otherwise opens a new one. Text
    // after a field gets a run of its own even in the same format, or it would become part of the
    // field's text.
    void appendToBody(char16_t c, const State& s) {
        // Hidden text leaves the counters alone too, so it does not make its stretch Content.
        if (s.hidden) return;
        const std::u16string& font = fontName(s.font);
        std::vector<Run>& runs = para_.runs;
        if (runs.empty() || runs.back().isField() || runs.back().font != font || runs.back().halfPoints != s.halfPoints ||
            runs.back().bold != s.bold || runs.back().italic != s.italic || runs.back().underline != s.underline) {
            Run r;
            r.font = font;
            r.halfPoints = s.halfPoints;
            r.bold = s.bold;
            r.italic = s.italic;
            r.underline = s.underline;
            runs.push_back(std::move(r));
            budget_.charge(ModelBudget::kRun);
        }
        runs.back().text += c;
        ++events_;
        budget_.charge(2);
        // Kept for finish(), which runs when the groups, and their states with them, are gone.
        lastAlign_ = s.align;
        lastInTable_ = s.inTable;
        lastPageBreak_ = s.pageBreakBefore;
    }

    // The model keeps a new page as the section break of the paragraph before: a page break
    // before the first paragraph of a body paragraph or of a new table marks the paragraph
    // before it; elsewhere it cannot be kept.
    void breakBeforeThis(bool inTable) {
        if (inTable && (!cellParas_.empty() || !rowCells_.empty())) return;
        // A row still open has to become a block first; otherwise back() would be the block before
        // that row and could be marked wrongly.
        if (!inTable) flushRow();
        if (doc_.blocks.empty()) return;
        // After a table there is no paragraph to mark, and a row there goes on that table.
        if (auto* before = std::get_if<Paragraph>(&doc_.blocks.back())) {
            before->sectionBreak = true;
            ++events_;
        }
    }

    // Ends para_ with the properties in force at its end, not at its start, and puts it in the
    // open cell or among the blocks. The page break is settled first, while the last block is
    // still the one before this paragraph.
    void endParagraph() {
        budget_.charge(ModelBudget::kParagraph);
        State& s = top();
        s.fresh = false;
        para_.align = s.align;
        if (s.pageBreakBefore) breakBeforeThis(s.inTable);
        ++events_;
        if (s.inTable) {
            cellParas_.push_back(std::move(para_));
        } else {
            // Cells left without a \row came earlier in the text, so they enter the document
            // before this paragraph.
            flushRow();
            doc_.blocks.emplace_back(std::move(para_));
            noteParagraph();
        }
        // A moved-from paragraph has no certain content, so the next one starts from the defaults.
        para_ = Paragraph{};
    }

    // withCurrent also ends para_ as the cell's last paragraph. flushRow passes false, because
    // para_ then does not belong to the row.
    void closeCell(bool withCurrent) {
        if (++cells_ > maxCells_) budget_.exceed();
        budget_.charge(ModelBudget::kCell + (withCurrent ? ModelBudget::kParagraph : 0));
        if (withCurrent) {
            cellParas_.push_back(std::move(para_));
            para_ = Paragraph{};
        }
        Cell cell;
        cell.paragraphs = std::move(cellParas_);
        // Cleared after the move, since the tests for an open cell rely on this being empty.
        cellParas_.clear();
        rowCells_.push_back(std::move(cell));
        ++events_;
        ++cellCloses_;
    }

    // A row left open (no \row before a plain paragraph or the end) keeps its cells.
    void flushRow() {
        if (!cellParas_.empty()) closeCell(false);
        finishRow();
    }

    void finishRow() {
        // Without cells there is no row, so a repeated \row or flushRow adds nothing.
        if (rowCells_.empty()) return;
        Row row;
        row.height = rowHeight_;
        row.leftOffset = rowLeft_;
        row.cells = std::move(rowCells_);
        rowCells_.clear();
        int edge = 0;
        for (std::size_t i = 0; i < row.cells.size(); ++i) {
            // With edges 2000 and 5000 and three cells, the third ends at 5000 + 1440 = 6440.
            edge = i < cellEdges_.size() ? cellEdges_[i] : std::min(edge + kDefaultCellWidth, kMaxTwips);
            row.cells[i].rightEdge = edge;
        }
        // Rows with no paragraph between them join one table, even when their \trowd definitions
        // differ.
        if (doc_.blocks.empty() || !std::holds_alternative<Table>(doc_.blocks.back())) doc_.blocks.emplace_back(Table{});
        std::get<Table>(doc_.blocks.back()).rows.push_back(std::move(row));
        ++events_;
        noteRow();
    }

    void finish() {
        // Clears the count of groups beyond the depth limit, so that each closeGroup below pops a
        // state.
        overflow_ = 0;
        while (stack_.size() > 1) closeGroup();  // keeps a document variable or field cut short by the end
        if (!para_.runs.empty()) {
            // The last paragraph without \par takes the properties its text was written with.
            para_.align = lastAlign_;
            // The break is settled before the paragraph is stored, in the same order as in
            // endParagraph.
            if (lastPageBreak_) breakBeforeThis(lastInTable_);
            if (lastInTable_) {
                closeCell(true);
                finishRow();
            } else {
                flushRow();
                doc_.blocks.emplace_back(std::move(para_));
                noteParagraph();
            }
        } else {
            flushRow();
        }
        // A section break with nothing after it starts no page.
        if (!doc_.blocks.empty())
            if (auto* last = std::get_if<Paragraph>(&doc_.blocks.back())) last->sectionBreak = false;
        // Comes last, because the steps above can still add a paragraph or a row that needs a
        // piece.
        if (map_) endOfText();
    }

    // Noting where things were ------------------------------------------------------------

    void noteParagraph() { noteItem(static_cast<std::uint32_t>(doc_.blocks.size() - 1), -1); }

    void noteRow() {
        const auto& rows = std::get<Table>(doc_.blocks.back()).rows;
        noteItem(static_cast<std::uint32_t>(doc_.blocks.size() - 1), static_cast<std::int32_t>(rows.size() - 1));
        if (!map_) return;
        // Its cells each from a stretch of their own, the last closed before the row's end.
        if (cellCloses_ != token_.cellClosesAt || token_.rowEnded) cellsApart_ = false;
        if (cellsApart_ && cellEnds_.size() == rows.back().cells.size()) map_->items.back().cellEnds = std::move(cellEnds_);
        cellEnds_.clear();
        cellsApart_ = true;
        // The cells closed so far belong to this row; from here endToken counts those closed after
        // it in the same stretch.
        token_.cellClosesAt = cellCloses_;
        token_.rowEnded = true;
    }

    // Paragraphs and rows share one count in the order of the text, with row -1 for a paragraph.
    // The numbers start at 1, and reading the same text with a map counts alike, so item n of a
    // document is map_->items[n - 1].
    void noteItem(std::uint32_t block, std::int32_t row) {
        if (!origins_) return;
        const std::uint32_t id = items_++;
        Origin& origin = row < 0 ? std::get<Paragraph>(doc_.blocks[block]).origin
                                 : std::get<Table>(doc_.blocks[block]).rows[static_cast<std::size_t>(row)].origin;
        origin.item = id + 1;
        if (map_) map_->items.push_back(detail::Item{block, row, 0, {}});
    }

    // True while something was read that is not yet in the document's blocks. A piece that ended
    // now would cut it in two.
    bool pending() const { return !para_.runs.empty() || !cellParas_.empty() || !rowCells_.empty() || !fields_.empty(); }

    // Runs before the first character is read, so the counters noted here are those from before
    // the stretch, and endToken can tell what it changed.
    void beginToken() {
        const char c = in_[pos_];
        token_ = Token{};
        token_.open = true;
        token_.begin = pos_;
        token_.level = stack_.size();
        // The document's own group opens the top level; any other group there is one whole.
        token_.brace = c == '}' || (c == '{' && stack_.size() == 1 && !documentOpened_);
        token_.group = c == '{' && !token_.brace;
        if (c == '{' && stack_.size() == 1) documentOpened_ = true;
        token_.text = c != '{' && c != '}' && c != '\\' && c != '\r' && c != '\n';
        // A brace ends the fallback, so braces and groups are judged by themselves.
        token_.fallback = skip_ > 0 && !token_.brace && !token_.group;
        token_.eventsAt = events_;
        token_.docVarsAt = docVars_;
        token_.cellClosesAt = cellCloses_;
    }

    // Names the stretch by what it changed, and the order of the tests matters: a group that gives
    // both body text and a variable is Content. Control words such as \pard that change no counter
    // remain Words.
    void endToken(std::size_t end) {
        using detail::SpanKind;
        token_.open = false;
        SpanKind kind = SpanKind::Words;
        if (token_.brace)
            kind = SpanKind::Brace;
        else if (token_.fallback)
            kind = fallbackIsContent_ ? SpanKind::Content : SpanKind::Group;
        else if (events_ != token_.eventsAt)
            kind = SpanKind::Content;
        else if (docVars_ != token_.docVarsAt)
            kind = SpanKind::DocVar;
        else if (token_.fontTable)
            kind = SpanKind::FontTable;
        else if (token_.group || token_.binary || token_.text)
            kind = SpanKind::Group;
        addSpan(static_cast<std::uint32_t>(token_.begin), static_cast<std::uint32_t>(end), kind);

        // A cell that ended here alone, with nothing of the next begun, ends a stretch of its own.
        const std::uint64_t closed = cellCloses_ - token_.cellClosesAt;
        // Two closings, a row's end or text already begun would put a cell's boundary inside the
        // stretch. The row is then noted without cell ends.
        if (closed > 0) {
            if (closed == 1 && !token_.rowEnded && cellParas_.empty() && para_.runs.empty()) {
                cellEnds_.push_back(static_cast<std::uint32_t>(end));
                mergeStop_ = end;
            } else {
                cellsApart_ = false;
            }
        }
        // One stretch can finish two items, as when \par ends a plain paragraph after a row left
        // without \row. Both then share one piece.
        if (map_->items.size() > itemsInPieces_ && !pending()) closePiece(end);
    }

    // Neighbours grow into one span only when both are Words or both are Content; the other kinds
    // keep a span for each stretch. mergeStop_ keeps a span from reaching across the end of a
    // piece or a cell.
    void addSpan(std::uint32_t begin, std::uint32_t end, detail::SpanKind kind) {
        using detail::SpanKind;
        std::vector<detail::Span>& spans = map_->spans;
        if (begin == end) return;
        if (!spans.empty() && spans.back().kind == kind && spans.back().end == begin && begin != mergeStop_ &&
            (kind == SpanKind::Words || kind == SpanKind::Content)) {
            spans.back().end = end;
            return;
        }
        spans.push_back({begin, end, kind});
    }

    // Pieces follow one another without gaps, each beginning where the last ended, and a piece
    // covers the items from first up to first + count. endOfText later moves the beginning of the
    // first one past the header.
    void closePiece(std::size_t end) {
        const auto first = static_cast<std::uint32_t>(itemsInPieces_);
        const auto count = static_cast<std::uint32_t>(map_->items.size() - itemsInPieces_);
        const auto piece = static_cast<std::uint32_t>(map_->pieces.size());
        map_->pieces.push_back({pieceBegin_, static_cast<std::uint32_t>(end), first, count});
        for (std::uint32_t i = first; i < first + count; ++i) map_->items[i].piece = piece;
        itemsInPieces_ = map_->items.size();
        pieceBegin_ = static_cast<std::uint32_t>(end);
        mergeStop_ = end;
    }

    void endOfText() {
        using detail::SpanKind;
        // A group still open at the end of the text ends there, and its kind is settled before the
        // spans are searched.
        if (token_.open) endToken(in_.size());
        std::vector<detail::Span>& spans = map_->spans;
        if (map_->items.size() > itemsInPieces_) {
            // Items the end of the text finished end with the last of their text; what follows
            // it is the text's closing part.
            std::size_t end = pieceBegin_;
            for (auto it = spans.rbegin(); it != spans.rend() && it->end > pieceBegin_; ++it)
                if (it->kind == SpanKind::Content) {
                    end = it->end;
                    break;
                }
            closePiece(end);
        }
        // The body begins after the header's groups, where its first piece's formatting begins.
        std::uint32_t begin = static_cast<std::uint32_t>(in_.size());
        // In {\rtf1\ansi{\fonttbl{\f0 Arial;}}\pard Hi\par} the \rtf1 ends at 6, the font table at
        // 33, and the first text starts at 39. The body therefore begins at 33 and keeps the \pard
        // that formats its first paragraph.
        if (!map_->pieces.empty()) {
            const std::uint32_t firstEnd = map_->pieces.front().end;
            std::uint32_t firstText = firstEnd;
            for (const detail::Span& span : spans)
                if (span.kind == SpanKind::Content) {
                    firstText = span.begin;
                    break;
                }
            begin = static_cast<std::uint32_t>(std::min<std::size_t>(rtfWordEnd_, firstText));
            for (const detail::Span& span : spans) {
                if (span.begin >= firstText) break;
                if (span.kind != SpanKind::Words && span.end > begin) begin = span.end;
            }
            map_->pieces.front().begin = begin;
            map_->bodyEnd = map_->pieces.back().end;
        } else {
            // Nothing to keep apart: new text goes before the document's closing brace.
            for (auto it = spans.rbegin(); it != spans.rend(); ++it)
                if (it->kind == SpanKind::Brace) {
                    begin = it->begin;
                    break;
                }
            map_->bodyEnd = begin;
        }
        map_->bodyBegin = begin;
        // A number that a later table gives another font is no number to write text in.
        for (auto it = map_->fonts.begin(); it != map_->fonts.end();) {
            const auto now = fonts_.find(it->first);
            it = now != fonts_.end() && now->second == it->second ? std::next(it) : map_->fonts.erase(it);
        }
        // Takes in the numbers just dropped from map_->fonts as well, since the text still uses
        // them for a font.
        for (const auto& entry : fonts_) map_->fontNumbers.push_back(entry.first);
    }

    std::string_view in_;
    detail::SourceMap* map_;
    bool origins_;
    ModelBudget budget_;
    std::size_t maxCells_;
    std::size_t cells_ = 0;
    std::size_t pos_ = 0;
    std::vector<State> stack_;
    std::size_t overflow_ = 0;  // groups opened beyond kMaxDepth
    bool starPending_ = false;
    int skip_ = 0;  // fallback characters of a \uN still to pass over

    std::map<int, std::u16string> fonts_;
    int deff_ = 0;
    // -1 while the entry has no number; a name read then is dropped by commitFont.
    int fontEntry_ = -1;
    std::u16string fontName_;

    // Groups refer to a capture by its index, because adding to the vector can move the elements.
    std::vector<FieldCapture> fields_;  // the fields open around the present group

    int docVarParts_ = 0;
    std::u16string docName_, docValue_;

    Document doc_;
    // The paragraph being read, whether it will go to the body or to a cell.
    Paragraph para_;
    Align lastAlign_ = Align::Left;
    bool lastInTable_ = false;
    bool lastPageBreak_ = false;
    std::vector<Paragraph> cellParas_;  // finished paragraphs of the open cell
    std::vector<Cell> rowCells_;
    // Right edges from \cellx, kept from row to row until the next \trowd.
    std::vector<int> cellEdges_;
    int rowHeight_ = 0, rowLeft_ = 0;

    // What the map needs to know of the top-level stretch being read.
    struct Token {
        bool open = false;
        // level is the depth of the stack before the stretch's first character.
        std::size_t begin = 0, level = 0;
        bool group = false, brace = false, text = false, fallback = false, binary = false, fontTable = false;
        bool rowEnded = false;
        std::uint64_t eventsAt = 0, docVarsAt = 0, cellClosesAt = 0;
    };
    Token token_;
    // Counts also when only origins are wanted and there is no map.
    std::uint32_t items_ = 0;
    // Compared only for a difference, so steps may count more than once. A new step that changes
    // the body must count here too, or its stretch is not filed as Content.
    std::uint64_t events_ = 0;  // changes of the model's body
    std::uint64_t docVars_ = 0, cellCloses_ = 0;
    bool fallbackIsContent_ = false;  // the \uN whose fallback is being passed over gave text
    std::size_t itemsInPieces_ = 0;
    // Where the piece being read begins. Offsets in the map have 32 bits, so a text read with a
    // map has to be shorter than 4 GiB.
    std::uint32_t pieceBegin_ = 0;
    std::size_t rtfWordEnd_ = 0;
    std::size_t mergeStop_ = 0;  // no span is merged across this place
    // Ends of the open row's cells; noteRow hands them to the map only when there is one for each
    // cell.
    std::vector<std::uint32_t> cellEnds_;
    bool cellsApart_ = true;
    bool documentOpened_ = false;
};

}  // namespace

Document read(std::string_view rtfText) { return Reader(rtfText).run(); }

// The text's length is tested before reading and the model's size while reading. A document that
// went beyond the bounds is dropped whole, not returned in part.
std::optional<Document> readWithinBounds(std::string_view rtfText, const Bounds& bounds) {
    if (rtfText.size() > bounds.bytes) return std::nullopt;
    Reader reader(rtfText, &bounds);
    Document doc = reader.run();
    if (reader.beyondBounds()) return std::nullopt;
    return doc;
}

Document readKeepingSource(std::string rtfText) {
    // A text too long to keep is still read, but its paragraphs and rows get no origins and the
    // document has no source.
    if (rtfText.size() > detail::kMaxSourceBytes) return read(rtfText);
    // The reader views this string and the document then shares it, so the origins belong to
    // exactly the text that is kept.
    auto text = std::make_shared<const std::string>(std::move(rtfText));
    Document doc = Reader(*text, nullptr, nullptr, true).run();
    doc.source.text = std::move(text);
    return doc;
}

std::optional<Document> readKeepingSourceWithinBounds(std::string rtfText, const Bounds& bounds) {
    if (rtfText.size() > bounds.bytes) return std::nullopt;
    // The bounds still apply to a text too long to keep.
    if (rtfText.size() > detail::kMaxSourceBytes) return readWithinBounds(rtfText, bounds);
    auto text = std::make_shared<const std::string>(std::move(rtfText));
    Reader reader(*text, &bounds, nullptr, true);
    Document doc = reader.run();
    if (reader.beyondBounds()) return std::nullopt;
    doc.source.text = std::move(text);
    return doc;
}

namespace detail {

// Reads without bounds, so the map covers the text to its end. The offsets in it count from the
// start of the given text, which must stay unchanged for them to be of use.
SourceMap mapSource(std::string_view text) {
    SourceMap map;
    map.doc = Reader(text, nullptr, &map).run();
    return map;
}

}  // namespace detail

}  // namespace rtf
