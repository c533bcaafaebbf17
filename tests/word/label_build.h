#pragma once
// The document build's sequence of WordBasic commands for a sheet of labels, one design on
// every label (with or without a data file), run against the word processor so that its
// result can be checked. Measures go as inches with a double quote, as the wizard hands them.
#include <QString>
#include <string>

#include "tests/word/word_session.h"

namespace wordtest {

struct Product {
    int across, down;
    double sheetWidth, sheetHeight, leftMargin, topMargin;
    double labelWidth, labelHeight, horzPitch, vertPitch;
    double insetLeft, insetRight, insetTop, insetBottom;
    bool twoPart;
};

struct BuildRequest {
    Product product;
    std::string mainRtf{};
    std::string topRtf{};  // the return-address part of a two-part product
    QString dataFile{};    // "" for none
    bool stopBeforeMerge = false;
};

// The measure text: "0.5\"".
QString inches(double v);

// Runs the build; false at the first failing command (the build's failure exit).
bool buildLabels(WordSession& word, const BuildRequest& request);

// The build's token conversion: every «name» of the active document becomes a merge field;
// the first command that fails ends it.
void convertFieldTokens(WordSession& word);

}  // namespace wordtest
