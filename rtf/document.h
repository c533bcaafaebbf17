#pragma once
// The rich-text model of label texts and of the word processor's documents, and its RTF
// reader and writer. Standard library only; text is UTF-16 as the program holds it.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace rtf {

enum class Align { Left, Center, Right, Justify };

// Which paragraph or table row of the text a document was read from this one was read as
// (from 1; 0 for one made since). A save writes an unchanged one back as the bytes it was read
// from. No part of the content: models compare equal whatever they came from.
struct Origin {
    std::uint32_t item = 0;
    bool operator==(const Origin&) const { return true; }
};

// The RTF text a document was read from, kept so that a save writes back, as they were, the
// groups the model does not hold (headers and footers, colour and style tables, pictures,
// other fields, \* destinations, document properties) and changes only what changed. No
// part of the content either.
struct Source {
    std::shared_ptr<const std::string> text;
    bool operator==(const Source&) const { return true; }
};

// A manual line break (\line) inside a paragraph is the character U+000B in a run's text.
constexpr char16_t kLineBreak = u'\v';

// Fields that mail merge resolves; other fields are kept as their result text.
enum class FieldKind { None, MergeField, NextRecord };

struct Run {
    std::u16string text;
    std::u16string font = u"Times New Roman";
    int halfPoints = 24;  // \fsN
    bool bold = false;
    bool italic = false;
    bool underline = false;
    // A field run stands for the whole field: its text is the result shown ("«Name»").
    FieldKind field = FieldKind::None;
    std::u16string fieldName{};  // MergeField: the data field's name
    bool operator==(const Run&) const = default;
    bool isField() const { return field != FieldKind::None; }
    bool sameFormat(const Run& o) const {
        return font == o.font && halfPoints == o.halfPoints && bold == o.bold && italic == o.italic &&
               underline == o.underline;
    }
    // A plain run of this format holding `t`.
    Run withText(std::u16string t) const { return Run{std::move(t), font, halfPoints, bold, italic, underline}; }
};

struct Paragraph {
    std::vector<Run> runs;
    Align align = Align::Left;
    // A body paragraph that ends its section (\sect): what follows starts on a new page. Saved
    // as a page break before what follows (\pagebb), which Word and LibreOffice both keep.
    bool sectionBreak = false;
    Origin origin{};
    bool operator==(const Paragraph&) const = default;
    std::u16string text() const;
};

struct Cell {
    std::vector<Paragraph> paragraphs;
    int rightEdge = 0;  // \cellxN, twips from the row's left edge
    bool operator==(const Cell&) const = default;
};

struct Row {
    std::vector<Cell> cells;
    int height = 0;       // \trrhN: >0 at least, <0 exactly, 0 auto (twips)
    int leftOffset = 0;   // \trleftN
    Origin origin{};
    bool operator==(const Row&) const = default;
};

struct Table {
    std::vector<Row> rows;
    bool operator==(const Table&) const = default;
    std::size_t cellCount() const;
};

using Block = std::variant<Paragraph, Table>;

struct PageSetup {
    int paperWidth = 12240;  // twips (\paperw)
    int paperHeight = 15840; // \paperh
    int marginLeft = 1800, marginRight = 1800, marginTop = 1440, marginBottom = 1440;  // \margl ...
    bool operator==(const PageSetup&) const = default;
};

struct Document {
    std::vector<Block> blocks;
    std::vector<std::pair<std::u16string, std::u16string>> variables;  // {\*\docvar {name}{value}}
    PageSetup page;
    Source source{};
    bool operator==(const Document&) const = default;
    // The plain text: paragraphs separated by CR LF; cells of a row by Tab, rows by CR LF.
    std::u16string plainText() const;
    // The cells of all its tables.
    std::size_t cellCount() const;
};

// A merge field of that name, shown as «name», and a next-record field, in the given format.
Run mergeField(std::u16string name, Run format = {});
Run nextRecordField(Run format = {});

// Reads an RTF text. Never throws and never fails: a damaged or hostile text gives what could
// be read. Unknown control words and {\*...} destinations are skipped.
Document read(std::string_view rtfText);
// The same, keeping the text as the document's source (and each paragraph's and row's origin
// in it), so that write() gives back what the model does not hold.
Document readKeepingSource(std::string rtfText);
// Writes a complete RTF document. One with a source is its source with only what changed
// written anew: an unchanged document is its source byte for byte; a changed row keeps its
// definition and its unchanged cells, a new row takes the look of the row before it. Whatever
// is written reads back as the model; where the source does not allow that, the document is
// written whole as one without a source is: a font table of the fonts used, \fs for every
// run, the document variables as \docvar, page set-up, tables as \trowd ... \cell ... \row
// with exact edges and no cell padding, fields as {\field{\*\fldinst MERGEFIELD name}{\fldrslt «name»}}.
std::string write(const Document& doc);

// Windows-1252 for RTF's \'hh: the byte for a character (0 when it has none), and back.
unsigned char toCp1252(char16_t c);
char16_t fromCp1252(unsigned char b);

// What a document the word processor opens, and a data source, may hold: a text of at most
// 64 MB, tables of at most two million cells (besides a list's header row of at most 255
// fields), and a model that takes at most kMaxModelPerByte times the text's own size (past a
// small allowance), so that no text can take memory far beyond its size.
inline constexpr std::size_t kMaxBytes = std::size_t{64} * 1024 * 1024;
inline constexpr std::size_t kMaxFields = 255;
inline constexpr std::size_t kMaxCells = 2'000'000;
inline constexpr std::size_t kMaxModelPerByte = 8;
inline constexpr std::size_t kModelAllowance = std::size_t{4} * 1024 * 1024;

struct Bounds {
    std::size_t bytes = kMaxBytes;
    std::size_t cells = kMaxCells + kMaxFields;
    std::size_t modelPerByte = kMaxModelPerByte;
    std::size_t modelAllowance = kModelAllowance;
};

// The memory a model read from a text of textBytes may take, charged as it is built.
class ModelBudget {
public:
    explicit ModelBudget(std::size_t textBytes, const Bounds& bounds = {})
        : left_(bounds.modelAllowance + bounds.modelPerByte * textBytes) {}
    static ModelBudget unlimited() { return ModelBudget(); }
    // False, and from then on always, once the charges pass the budget.
    bool charge(std::size_t bytes) {
        if (bytes > left_) exceed();
        left_ -= exceeded_ ? left_ : bytes;
        return !exceeded_;
    }
    void exceed() { exceeded_ = true; }
    bool exceeded() const { return exceeded_; }
    // What the model's pieces cost, roughly as allocated.
    static constexpr std::size_t kRun = sizeof(Run) + 64;
    static constexpr std::size_t kParagraph = sizeof(Paragraph) + sizeof(Block) + 16;
    static constexpr std::size_t kCell = sizeof(Cell) + 16;

private:
    ModelBudget() : left_(~std::size_t{0}) {}
    std::size_t left_;
    bool exceeded_ = false;
};

// Reads an RTF text as read() does when it stays within the bounds; nullopt when not, found
// before it takes more than its budget.
std::optional<Document> readWithinBounds(std::string_view rtfText, const Bounds& bounds = {});
// readKeepingSource within the bounds; nullopt when the text passes them.
std::optional<Document> readKeepingSourceWithinBounds(std::string rtfText, const Bounds& bounds = {});

}  // namespace rtf
