#pragma once
// Where in an RTF text the reader found each part of the model: what a save needs to write
// back, as they were, the parts of the text that are not to change. Internal to rtf/.
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "rtf/document.h"

namespace rtf::detail {

// A stretch of the text at the top level (inside the document's own group, or outside it):
// whole groups, control words, braces and text, by what reading it did.
enum class SpanKind : std::uint8_t {
    Words,      // control words and symbols, line ends: formatting that gave no text
    Brace,      // a brace of the document's own group, or a stray one
    Group,      // a group that gave the model nothing (a picture, a header, a \* destination)
    Content,    // text, fields, paragraph, cell and row ends: what the model holds
    DocVar,     // a group that held document variables
    FontTable,  // the font table
};

struct Span {
    std::uint32_t begin, end;
    SpanKind kind;
};

// A paragraph of the body, or a table row: its place in the model, and the piece of the text
// it was read from.
struct Item {
    std::uint32_t block;
    std::int32_t row;  // -1 for a paragraph
    std::uint32_t piece;
    // For a row whose cells were each read from a stretch of their own: where each ends.
    std::vector<std::uint32_t> cellEnds;
};

// A stretch of the body that holds whole items and no part of another: from the end of the
// piece before (for the first, from its first text) to the end of what ended its last item.
struct Piece {
    std::uint32_t begin, end;
    std::uint32_t firstItem, items;
};

struct SourceMap {
    Document doc;
    std::vector<Span> spans;  // in order, covering the whole text
    std::vector<Item> items;
    std::vector<Piece> pieces;
    std::uint32_t bodyBegin = 0, bodyEnd = 0;  // before: the header; after: the closing part
    std::map<int, std::u16string> fonts;       // the font table's fonts that keep their number
    std::vector<int> fontNumbers;              // every number a font table gives a font
    std::int64_t fontTableEnd = -1;            // the font table's closing brace
};

// Texts longer than this keep no source.
constexpr std::size_t kMaxSourceBytes = 0x7FFFFFFF;

// Reads the text, noting where everything was.
SourceMap mapSource(std::string_view text);

// The document written as its source with only what changed written anew; nothing when that
// would not read back as the document.
std::optional<std::string> splice(const Document& doc);

}  // namespace rtf::detail
