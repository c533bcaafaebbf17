// The bounds of what a document may hold: its size, its table cells however they are made,
// and a model that takes at most a few times the text's size.
#include "rtf/document.h"

#include <gtest/gtest.h>

#include <string>

namespace {

std::string times(const std::string& piece, std::size_t n) {
    std::string out;
    out.reserve(piece.size() * n);
    for (std::size_t i = 0; i < n; ++i) out += piece;
    return out;
}

TEST(RtfBounds, ATextWithinThemReadsAsReadDoesAndOneBeyondAnyIsRefused) {
    // Small bounds, so that each is met by a text of a few kilobytes; the allowance so large
    // where another bound is tried that only that one counts.
    constexpr std::size_t kRoom = std::size_t{1} << 30;
    struct Case {
        const char* what;
        std::string text;
        rtf::Bounds bounds;
        bool within;
    };
    const std::string list = "{\\rtf1\\trowd\\cellx1000\\cellx2000\\intbl Nimi\\cell Kaupunki\\cell\\row"
                             "\\intbl Anna\\cell Turku\\cell\\row}";
    const Case cases[] = {
        {"a list well inside", list, {1000, 10, 8, 4096}, true},
        {"a text one byte longer than the bound", list, {list.size() - 1, 10, 8, kRoom}, false},
        {"cells ended by \\cell", "{\\rtf1 " + times("\\cell", 101) + "}", {1 << 20, 100, 8, kRoom}, false},
        {"as many cells as the bound", "{\\rtf1 " + times("\\cell", 100) + "}", {1 << 20, 100, 8, kRoom}, true},
        {"cells ended by \\row alone", "{\\rtf1 " + times("\\intbl x\\row ", 101) + "}", {1 << 20, 100, 8, kRoom}, false},
        {"cells ended by a paragraph after the table",
         "{\\rtf1 " + times("\\intbl x\\par\\pard y\\par ", 101) + "}", {1 << 20, 100, 8, kRoom}, false},
        {"runs of a format each", "{\\rtf1 " + times("\\b x\\b0 x", 1000) + "}", {1 << 20, 100, 8, 0}, false},
        {"the same runs with room for them", "{\\rtf1 " + times("\\b x\\b0 x", 1000) + "}", {1 << 20, 100, 200, 0}, true},
        {"short paragraphs", "{\\rtf1 " + times("x\\par ", 1000) + "}", {1 << 20, 100, 8, 0}, false},
        {"fonts in the font table", "{\\rtf1{\\fonttbl" + times("{\\f1 a;}", 1000) + "}}", {1 << 20, 100, 8, 0}, false},
        {"document variables", "{\\rtf1" + times("{\\*\\docvar {a}{b}}", 1000) + "}", {1 << 20, 100, 8, 0}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto doc = rtf::readWithinBounds(c.text, c.bounds);
        ASSERT_EQ(doc.has_value(), c.within);
        if (doc) {
            EXPECT_TRUE(*doc == rtf::read(c.text));
            EXPECT_LE(doc->cellCount(), c.bounds.cells);
        }
    }
}

TEST(RtfBounds, TheDocumentBoundsAreTheDataSourcesAndRefuseEarly) {
    // Ten megabytes of bare cells: past the budget long before their end.
    EXPECT_FALSE(rtf::readWithinBounds("{\\rtf1 " + times("\\cell", 2'000'000) + "}").has_value());
    // A list of long enough cells is read whole.
    const std::string row = "\\pard\\intbl\\plain\\f0\\fs20 Aino Virtanen, Katu 12, 20100 Turku\\cell\n";
    const auto doc = rtf::readWithinBounds("{\\rtf1 " + times(row, 20000) + "\\row}");
    ASSERT_TRUE(doc.has_value());
    EXPECT_EQ(doc->cellCount(), 20000u);
    EXPECT_EQ(rtf::kMaxBytes, 64u * 1024 * 1024);
    EXPECT_EQ(rtf::Bounds{}.cells, 2'000'000u + 255u);
    EXPECT_FALSE(rtf::readWithinBounds(std::string(rtf::kMaxBytes + 1, ' ')).has_value());
}

}  // namespace
