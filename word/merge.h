#pragma once
// Mail merge: the data sources it reads and the merge of a main document with one.
#include <QByteArray>
#include <QString>
#include <optional>

#include "rtf/document.h"
#include "word/application.h"

namespace word {

// The text of a data file: UTF-8 (its byte-order mark passed over), UTF-16 with its mark, and
// Windows-1252 when the bytes are not valid UTF-8.
QString decodeText(const QByteArray& bytes);

// Delimited text: a header row naming the fields, then a record a row. The separator is the
// Tab, semicolon or comma that the header row holds most of outside quotes (Tab first, then
// semicolon, on a tie). A field in double quotes may hold separators, line breaks and "" for
// a quote. Empty rows are no records. nullopt when the header names no first field.
std::optional<MergeSource> parseDelimited(const QString& text);

struct MergeOptions {
    int from = 1;  // the first record merged, from 1
    int to = 0;    // the last; 0: the last record of the source
    // A paragraph whose merge fields all come out empty and that has no other text is left out.
    bool suppressBlankLines = true;
};

// The merged document, as the word processor makes it for a sheet of labels: the main
// document over again while records remain, each time from the next record on; every merge
// field takes the present record's value, every next-record field moves on to the next record.
// When a next-record field finds no record left, the rest of that copy is left empty and the
// merge ends there. Copies are separated by section breaks, so each starts on a page of its
// own. nullopt when the range holds no record.
std::optional<rtf::Document> mergeDocument(const rtf::Document& main, const MergeSource& source,
                                           const MergeOptions& options = {});

}  // namespace word
