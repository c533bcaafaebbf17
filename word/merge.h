#pragma once
// Mail merge: the data sources it reads and the merge of a main document with one.
#include <QByteArray>
#include <QString>
#include <optional>

#include "rtf/document.h"
#include "word/application.h"

namespace word {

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
// own. nullopt when the range holds no record, or when the merged document would hold more
// than kMaxMergeCells table cells (error tells which).
inline constexpr qint64 kMaxMergeCells = 500'000;
enum class MergeError { None, NoRecords, TooBig };
std::optional<rtf::Document> mergeDocument(const rtf::Document& main, const MergeSource& source,
                                           const MergeOptions& options = {}, MergeError* error = nullptr);

}  // namespace word
