#pragma once
// Mail-merge data sources: a document whose first table's first row names the fields, or a
// delimited text file with a header row. A source keeps its records compactly (one text and
// two offset tables), and a delimited file's records are read only when first asked for, so
// that naming the fields costs a look at the header.
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>
#include <vector>

#include "rtf/document.h"

namespace word {

// What a source may become: the bounds of every document the word processor reads.
inline constexpr qint64 kMaxDataFileBytes = static_cast<qint64>(rtf::kMaxBytes);
inline constexpr int kMaxFields = static_cast<int>(rtf::kMaxFields);
inline constexpr qint64 kMaxSourceCells = static_cast<qint64>(rtf::kMaxCells);  // fields x records
// A field name longer than this is cut where the source is read, so that every page that
// shows one (the field list, the label's tokens, the data form) lays it out at once.
inline constexpr int kMaxFieldNameLength = 40;

enum class SourceError {
    None,
    Missing,      // no such file
    NotRegular,   // a folder, a FIFO, a device
    Unreadable,
    TooBig,       // the file, or fields x records, beyond the bounds above
    NotText,      // binary bytes: neither RTF nor text
    NoFields,     // no table, or no header row
};
// The word processor's text for the error.
QString sourceErrorText(SourceError e);

class MergeSource {
public:
    QString file;
    QString connection, sql, sql1;
    QStringList fields;

    qsizetype recordCount() const;
    // The value of a field in a record (both from 0); "" where the record has no such cell.
    QString value(qsizetype record, int field) const;
    QStringList record(qsizetype index) const;
    // Whether the records have been read (delimited text reads them on first use).
    bool recordsRead() const;

    // A source of these field names (made usable) and records.
    static MergeSource fromRows(const QStringList& names, const std::vector<QStringList>& records);

    struct Store;  // shared between copies; filled on first use

private:
    std::shared_ptr<Store> store_;
    friend std::optional<MergeSource> parseDelimited(const QString& text, SourceError* error);
    friend std::optional<MergeSource> tableSource(const rtf::Document& doc, SourceError* error);
};

// The text of a data file: UTF-8 (its byte-order mark passed over), UTF-16 with its mark, and
// Windows-1252 when the bytes are not valid UTF-8.
QString decodeText(const QByteArray& bytes);

// Whether the bytes begin (after blanks) as RTF does.
bool isRtfBytes(const QByteArray& bytes);

// Whether the bytes are text: no NUL and no control character but Tab, line ends, form feed
// and the end-of-file mark (UTF-16 with its mark is text).
bool looksLikeText(const QByteArray& bytes);

// Delimited text: a header row naming the fields, then a record a row. The separator is the
// Tab, semicolon or comma that the header row holds most of outside quotes (Tab first, then
// semicolon, on a tie). A field in double quotes may hold separators, line breaks and "" for
// a quote. Empty rows are no records. nullopt when the header names no field.
std::optional<MergeSource> parseDelimited(const QString& text, SourceError* error = nullptr);

// A table cell's text, its paragraphs separated by CR.
QString cellText(const rtf::Cell& c);

// The first table of a document with rows: its first row names the fields.
std::optional<MergeSource> tableSource(const rtf::Document& doc, SourceError* error = nullptr);

// Field names every merge field and token can carry: trimmed; line breaks and other control
// characters become blanks, « and » become < and >; cut to kMaxFieldNameLength characters; an
// empty name is its position from 1; a name met before (letter case aside) gets "_2", "_3", ...
QStringList usableFieldNames(const QStringList& names);

// Reads a regular file of at most maxBytes without blocking on a FIFO or a device.
QByteArray readRegularFile(const QString& file, qint64 maxBytes, SourceError* error);

// Reads RTF as a document within the bounds above; nullopt and TooBig beyond them.
std::optional<rtf::Document> readRtfWithinBounds(const QByteArray& bytes, SourceError* error);

// Reads a data source file.
std::optional<MergeSource> readMergeSource(const QString& file, SourceError* error = nullptr);

}  // namespace word
