#pragma once
// RTF for the model's blocks, shared by the writer of whole documents and the one that
// writes anew only what changed. Internal to rtf/.
#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "rtf/document.h"

namespace rtf::detail {

// The largest number a control word's parameter reads as: \fN beyond it reads as this.
inline constexpr int kMaxParameter = 1'000'000'000;

// The numbers of a font table's fonts; a name met for the first time gets the next number, or,
// past the largest number that reads back as itself, the largest one not taken.
class FontNumbers {
public:
    // A font the table holds already (the first number of a name counts).
    void known(int number, const std::u16string& name);
    // A number the text gives a font of its own: no new font takes it, and new ones come after
    // the highest.
    void taken(int number) {
        taken_.insert(number);
        next_ = std::max(next_, number + 1);
    }
    // The font's number, added when new.
    int number(const std::u16string& name);
    // Its number, or -1 when the table does not hold it.
    int find(const std::u16string& name) const;
    // The fonts added, in the order they came.
    const std::vector<std::pair<int, std::u16string>>& added() const { return added_; }

private:
    std::map<std::u16string, int> numbers_;
    std::set<int> taken_;
    std::vector<std::pair<int, std::u16string>> added_;
    int next_ = 0;
};

// The document variables, each as {\*\docvar {name}{value}} on a line of its own.
void appendVariables(std::string& out, const std::vector<std::pair<std::u16string, std::u16string>>& variables);

// A font table entry: {\fN\family\fcharset0 Name;}.
void appendFontEntry(std::string& out, int number, const std::u16string& name);

// Paragraphs, rows and their runs. With `addFonts` every run's font is numbered (added to
// the table when new); otherwise a font the table lacks is font 0. With `unicode` every
// character beyond ASCII goes as \uN?, which reads the same whatever the font's character set.
class BlockWriter {
public:
    BlockWriter(std::string& out, FontNumbers& fonts, bool addFonts, bool unicode)
        : out_(out), fonts_(fonts), addFonts_(addFonts), unicode_(unicode) {}

    // The format an empty paragraph takes: the run written last.
    const Run* lastFormat = &defaultRun_;

    void format(const Run& r);
    // \pard (unless the paragraph's own formatting is to stay), \intbl, \pagebb, its alignment,
    // its runs and `end`.
    void paragraph(const Paragraph& p, bool inTable, const char* end, bool newPage = false, bool pard = true);
    // A cell's paragraphs, the last ended by \cell.
    void cell(const Cell& c, bool newPage, bool pard = true);
    // \trowd with the row's edges and no padding, its cells, \row.
    void row(const Row& r, bool newPage);

private:
    void field(const Run& r);
    void text(std::u16string_view t);

    std::string& out_;
    FontNumbers& fonts_;
    bool addFonts_, unicode_;
    const Run defaultRun_{};
};

}  // namespace rtf::detail
