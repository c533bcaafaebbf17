/*
 * Turns a data file, a document's table or ready rows into a MergeSource: usable field names plus
 * a Store of records that copies of the source share. readMergeSource reads the bytes and sends
 * RTF to tableSource and other text to parseDelimited. Delimited text is walked by one scanner,
 * scanDelimited, with a different sink for each pass: the header, then a count that enforces the
 * bounds, then the records. That last pass waits for the first call of value(), which must use the
 * same start and separator as the count. Failures come back as nullopt, with the reason in an
 * optional SourceError.
 */
#include "word/datasource.h"

#include <QFile>
#include <QHash>
#include <QSet>
#include <QStringDecoder>

#include "platform/files.h"

namespace word {

// Records ("ab", "c") and ("", "d") are kept as values "abcd", cellEnd 2, 3, 3, 4 and recordEnd 2,
// 4. A cell starts where the one before it ends, and a record may hold fewer cells than there are
// fields.
struct MergeSource::Store {
    // Delimited text whose records have not been read yet: the text and where they begin.
    QString pending;
    qsizetype bodyFrom = 0;
    QChar separator;
    int fieldCount = 0;
    // Known before the records are read, so recordCount() never sets off the reading.
    qsizetype count = 0;
    // The records: every stored cell's text one after another; the end of each cell in
    // `values`; the end of each record in `cellEnd`. Cells beyond the fields are not kept.
    QString values;
    // Offsets are 32 bits wide, so values must stay shorter than 2^32 characters.
    std::vector<quint32> cellEnd;
    std::vector<quint32> recordEnd;
};

namespace {

// With no fields a record still counts as one cell, so the number of records is bounded too.
bool tooManyCells(qsizetype records, int fields) { return records * std::max(fields, 1) > kMaxSourceCells; }

// Walks delimited text from `from`, row by row, handing the sink each character of a field,
// each field's end and each row's end (blank: a row with nothing in it, which is no record).
// A sink's endRow gives false to stop. Returns where the walk stopped.
template <class Sink>
qsizetype scanDelimited(const QString& text, qsizetype from, QChar sep, Sink& sink) {
    // fieldStarted stays set after a closing quote, so in "ab"c the c joins the field. rowStarted
    // records a separator or an opening quote, which make a row count even when its fields are
    // empty.
    bool quoted = false, fieldStarted = false, rowStarted = false;
    int fieldsInRow = 0;
    qsizetype firstLength = 0, length = 0;
    auto endField = [&] {
        sink.endField();
        if (fieldsInRow++ == 0) firstLength = length;
        length = 0;
        fieldStarted = false;
    };
    auto endRow = [&] {
        endField();
        // An empty line is blank: one field, length 0, nothing started. A line holding only "" or
        // a lone separator has set rowStarted and is a record.
        const bool blank = fieldsInRow == 1 && firstLength == 0 && !rowStarted;
        fieldsInRow = 0;
        rowStarted = false;
        return sink.endRow(blank);
    };
    const QChar* s = text.constData();
    const qsizetype n = text.size();
    for (qsizetype i = from; i < n; ++i) {
        const QChar c = s[i];
        if (quoted) {
            if (c != u'"') {
                sink.ch(c);
                ++length;
            } else if (i + 1 < n && s[i + 1] == u'"') {
                sink.ch(c);
                ++length;
                ++i;
            } else {
                quoted = false;
            }
            continue;
        }
        // A quote opens a quoted field only at the field's start; in 5" pipe it is an ordinary
        // character.
        if (c == u'"' && !fieldStarted) {
            quoted = fieldStarted = rowStarted = true;
        } else if (c == sep) {
            endField();
            rowStarted = true;
        } else if (c == u'\r' || c == u'\n') {
            // CR LF is one line end; the step also keeps the returned position from falling
            // between the two.
            if (c == u'\r' && i + 1 < n && s[i + 1] == u'\n') ++i;
            if (!endRow()) return i + 1;
        } else {
            sink.ch(c);
            ++length;
            fieldStarted = true;
        }
    }
    // Ends a last row that has no line end, also one cut off inside quotes. Text that ends with a
    // line end leaves all three at zero, so no extra row appears.
    if (length > 0 || fieldStarted || fieldsInRow > 0) endRow();
    return n;
}

struct HeaderSink {
    QStringList names;
    QString current;
    void ch(QChar c) { current += c; }
    void endField() {
        names << current;
        current.clear();
    }
    bool endRow(bool blank) {
        // The first row that is not blank is the header and stops the walk. A blank one has
        // already added an empty name, which is dropped before going on.
        if (!blank) return false;
        names.clear();
        return true;
    }
};

struct CountSink {
    int fields;
    qsizetype count = 0;
    bool tooMany = false;
    void ch(QChar) {}
    void endField() {}
    bool endRow(bool blank) {
        if (blank) return true;
        // Each record is charged with the header's number of fields, whatever cells it has. The
        // walk stops at the first record too many, so count is a full count only while tooMany is
        // false.
        if (tooManyCells(++count, fields)) tooMany = true;
        return !tooMany;
    }
};

struct StoreSink {
    MergeSource::Store& s;
    int inRow = 0;
    void ch(QChar c) {
        // Characters of cells beyond the fields are dropped here and their ends in endField, so
        // text and offsets stay in step.
        if (inRow < s.fieldCount) s.values += c;
    }
    void endField() {
        if (inRow++ < s.fieldCount) s.cellEnd.push_back(static_cast<quint32>(s.values.size()));
    }
    bool endRow(bool blank) {
        // The scanner ends a field even in a blank row, so the empty cell just stored is taken
        // back. This needs at least one field; with none, no cell would have been stored.
        if (blank)
            s.cellEnd.pop_back();
        else
            s.recordEnd.push_back(static_cast<quint32>(s.cellEnd.size()));
        inRow = 0;
        return true;
    }
};

QChar chooseSeparator(const QString& text, qsizetype from) {
    int tabs = 0, semicolons = 0, commas = 0;
    bool quoted = false;
    for (qsizetype i = from; i < text.size(); ++i) {
        const QChar c = text[i];
        // A doubled quote flips this twice and so changes nothing. Line breaks inside quotes do
        // not end the row.
        if (c == u'"') quoted = !quoted;
        if (quoted) continue;
        if (c == u'\n' || c == u'\r') break;
        if (c == u'\t') ++tabs;
        if (c == u';') ++semicolons;
        if (c == u',') ++commas;
    }
    // Name;City,Zip;Phone has two semicolons and one comma, so the semicolon wins. Without any
    // separator the Tab is returned and the whole row is one field.
    if (tabs > 0 && tabs >= semicolons && tabs >= commas) return u'\t';
    if (semicolons > 0 && semicolons >= commas) return u';';
    if (commas > 0) return u',';
    return u'\t';
}

void fail(SourceError* error, SourceError e) {
    // Callers may pass null when they do not need the reason.
    if (error) *error = e;
}

}  // namespace

QString cellText(const rtf::Cell& c) {
    QString t;
    for (std::size_t i = 0; i < c.paragraphs.size(); ++i) {
        if (i > 0) t += QLatin1Char('\r');
        t += QString::fromStdU16String(c.paragraphs[i].text());
    }
    return t;
}

QString sourceErrorText(SourceError e) {
    switch (e) {
    case SourceError::None: return QString();
    case SourceError::Missing: return QStringLiteral("Tiedostoa ei löydy.");
    case SourceError::NotRegular: return QStringLiteral("Tietolähteen pitää olla tavallinen tiedosto.");
    case SourceError::Unreadable: return QStringLiteral("Tiedostoa ei voi lukea.");
    case SourceError::TooBig:
        return QStringLiteral("Tietolähde on liian suuri: siinä voi olla enintään %1 kenttää ja %2 solua.")
            .arg(kMaxFields)
            .arg(kMaxSourceCells);
    case SourceError::NotText: return QStringLiteral("Tiedosto ei ole RTF-asiakirja eikä tekstitiedosto.");
    case SourceError::NoFields: return QStringLiteral("Tiedoston ensimmäinen rivi ei nimeä kenttiä.");
    }
    return QString();
}

qsizetype MergeSource::recordCount() const { return store_ ? store_->count : 0; }

// Null, not empty, is the mark: pending is null once the records are stored, or when there was
// nothing to put off.
bool MergeSource::recordsRead() const { return !store_ || store_->pending.isNull(); }

QString MergeSource::value(qsizetype record, int field) const {
    if (!store_ || record < 0 || record >= store_->count || field < 0) return QString();
    Store& s = *store_;
    // The first call on any copy of the source fills the Store for all of them, although the
    // method is const. No lock is taken, so copies must not be read from several threads at once.
    if (!s.pending.isNull()) {
        StoreSink sink{s};
        // The product is within kMaxSourceCells, as parseDelimited has already turned down
        // anything larger.
        s.cellEnd.reserve(static_cast<std::size_t>(s.count) * static_cast<std::size_t>(s.fieldCount));
        s.recordEnd.reserve(static_cast<std::size_t>(s.count));
        scanDelimited(s.pending, s.bodyFrom, s.separator, sink);
        // Frees the text and marks the records as read.
        s.pending = QString();
        s.values.squeeze();
    }
    const std::size_t r = static_cast<std::size_t>(record);
    if (r >= s.recordEnd.size()) return QString();
    // With recordEnd 2, 4 and cellEnd 2, 3, 3, 4, record 1 begins at cell 2. Its field 1 is cell
    // 3, which runs from cellEnd[2] = 3 to cellEnd[3] = 4: one character. Field 2 would be cell 4,
    // not below recordEnd[1], so it is "".
    const quint32 first = r == 0 ? 0 : s.recordEnd[r - 1];
    const quint32 cell = first + static_cast<quint32>(field);
    if (cell >= s.recordEnd[r]) return QString();
    const quint32 start = cell == 0 ? 0 : s.cellEnd[cell - 1];
    return s.values.mid(start, s.cellEnd[cell] - start);
}

QStringList MergeSource::record(qsizetype index) const {
    QStringList out;
    // The result has an entry for each field; a short record is filled up with "".
    for (int f = 0; f < fields.size(); ++f) out << value(index, f);
    return out;
}

MergeSource MergeSource::fromRows(const QStringList& names, const std::vector<QStringList>& records) {
    MergeSource src;
    src.fields = usableFieldNames(names);
    src.store_ = std::make_shared<Store>();
    Store& s = *src.store_;
    s.fieldCount = static_cast<int>(src.fields.size());
    for (const QStringList& rec : records) {
        // Surplus values are dropped, and a short record just ends earlier.
        for (int f = 0; f < rec.size() && f < s.fieldCount; ++f) {
            s.values += rec[f];
            s.cellEnd.push_back(static_cast<quint32>(s.values.size()));
        }
        s.recordEnd.push_back(static_cast<quint32>(s.cellEnd.size()));
    }
    s.count = static_cast<qsizetype>(s.recordEnd.size());
    return src;
}

// Gives one name for each one passed in, in the same order, so a name's index remains its column.
QStringList usableFieldNames(const QStringList& names) {
    QStringList out;
    QSet<QString> taken;
    for (int i = 0; i < names.size(); ++i) {
        QString name = names[i];
        // Done before the loop below, which would turn a CR LF into two blanks.
        name.replace(QStringLiteral("\r\n"), QStringLiteral(" "));
        for (QChar& c : name) {
            if (c.unicode() < 0x20 || c.unicode() == 0x7F || c == QChar(rtf::kLineBreak)) c = u' ';
            if (c == u'\u00AB') c = u'<';
            if (c == u'\u00BB') c = u'>';
        }
        name = name.trimmed();
        if (name.size() > kMaxFieldNameLength) {
            // A surrogate pair is not cut in half.
            name.truncate(name.at(kMaxFieldNameLength - 1).isHighSurrogate() ? kMaxFieldNameLength - 1 : kMaxFieldNameLength);
            // The cut may have left a blank at the end.
            name = name.trimmed();
        }
        if (name.isEmpty()) name = QString::number(i + 1);
        QString unique = name;
        // City, city, City_2 become City, city_2, City_2_2: the third meets the city_2 just made,
        // so generated names are checked like given ones.
        for (int n = 2; taken.contains(unique.toCaseFolded()); ++n) unique = name + QStringLiteral("_%1").arg(n);
        taken.insert(unique.toCaseFolded());
        out << unique;
    }
    return out;
}

QString decodeText(const QByteArray& bytes) {
    if (bytes.startsWith("\xEF\xBB\xBF")) return QString::fromUtf8(bytes.mid(3));
    if (bytes.startsWith("\xFF\xFE") || bytes.startsWith("\xFE\xFF")) {
        QStringDecoder decoder(bytes.startsWith("\xFF\xFE") ? QStringConverter::Utf16LE : QStringConverter::Utf16BE);
        return decoder(bytes.mid(2));
    }
    // UTF-8 is tried first, because its errors show. A lone byte E4 before a plain letter is not
    // valid UTF-8, so the text is read again as Windows-1252, where that byte is ä.
    QStringDecoder utf8(QStringConverter::Utf8);
    QString text = utf8(bytes);
    if (!utf8.hasError()) return text;
    text.clear();
    text.reserve(bytes.size());
    for (const char b : bytes) text += QChar(rtf::fromCp1252(static_cast<unsigned char>(b)));
    return text;
}

bool isRtfBytes(const QByteArray& bytes) {
    qsizetype i = 0;
    while (i < bytes.size() && (bytes[i] == ' ' || bytes[i] == '\t' || bytes[i] == '\r' || bytes[i] == '\n')) ++i;
    return QByteArrayView(bytes).sliced(i).startsWith("{\\rtf");
}

bool looksLikeText(const QByteArray& bytes) {
    // UTF-16 holds zero bytes for plain letters, so its mark must be looked for before the loop,
    // which refuses them.
    if (bytes.startsWith("\xFF\xFE") || bytes.startsWith("\xFE\xFF")) return true;
    for (const char b : bytes) {
        // char may be signed; without the cast, bytes from 0x80 up would be negative and count as
        // control characters.
        const auto c = static_cast<unsigned char>(b);
        if (c < 0x20 && c != '\t' && c != '\n' && c != '\r' && c != '\f' && c != 0x1A) return false;
    }
    return true;
}

std::optional<MergeSource> parseDelimited(const QString& text, SourceError* error) {
    // Leading line ends are skipped because chooseSeparator stops at the first one and would see
    // an empty row.
    qsizetype start = 0;
    while (start < text.size() && (text[start] == u'\r' || text[start] == u'\n')) ++start;
    const QChar sep = chooseSeparator(text, start);
    HeaderSink header;
    const qsizetype body = scanDelimited(text, start, sep, header);
    // One name is enough, as usableFieldNames gives the others their position. Empty text, or a
    // row of separators alone, ends here.
    bool anyName = false;
    for (const QString& n : header.names) anyName = anyName || !n.trimmed().isEmpty();
    if (!anyName) {
        fail(error, SourceError::NoFields);
        return std::nullopt;
    }
    if (header.names.size() > kMaxFields) {
        fail(error, SourceError::TooBig);
        return std::nullopt;
    }
    MergeSource src;
    src.fields = usableFieldNames(header.names);
    CountSink count{static_cast<int>(src.fields.size())};
    // Walks the records without storing them, so a source that is too big is refused before memory
    // is taken for its cells.
    scanDelimited(text, body, sep, count);
    if (count.tooMany) {
        fail(error, SourceError::TooBig);
        return std::nullopt;
    }
    src.store_ = std::make_shared<MergeSource::Store>();
    MergeSource::Store& s = *src.store_;
    s.fieldCount = static_cast<int>(src.fields.size());
    s.count = count.count;
    // Without records pending stays null, so recordsRead() is true from the start. The assignment
    // shares the text's data and copies no characters.
    if (s.count > 0) {
        s.pending = text;
        s.bodyFrom = body;
        s.separator = sep;
    }
    return src;
}

std::optional<MergeSource> tableSource(const rtf::Document& doc, SourceError* error) {
    for (const rtf::Block& b : doc.blocks) {
        const auto* table = std::get_if<rtf::Table>(&b);
        if (!table || table->rows.empty()) continue;
        QStringList names;
        for (const rtf::Cell& c : table->rows.front().cells) names << cellText(c);
        const qsizetype records = static_cast<qsizetype>(table->rows.size()) - 1;
        // Checked before any record's text is gathered.
        if (names.size() > kMaxFields || tooManyCells(records, static_cast<int>(names.size()))) {
            fail(error, SourceError::TooBig);
            return std::nullopt;
        }
        bool anyName = false;
        for (const QString& n : names) anyName = anyName || !n.trimmed().isEmpty();
        // The first table with rows decides: if its header is blank, later tables are not tried.
        if (!anyName) break;
        MergeSource src;
        src.fields = usableFieldNames(names);
        src.store_ = std::make_shared<MergeSource::Store>();
        MergeSource::Store& s = *src.store_;
        s.fieldCount = static_cast<int>(src.fields.size());
        for (std::size_t r = 1; r < table->rows.size(); ++r) {
            const auto& cells = table->rows[r].cells;
            for (std::size_t c = 0; c < cells.size() && c < static_cast<std::size_t>(s.fieldCount); ++c) {
                s.values += cellText(cells[c]);
                s.cellEnd.push_back(static_cast<quint32>(s.values.size()));
            }
            // An empty row is a record here, unlike in delimited text, so recordEnd has exactly
            // one entry for each row after the header.
            s.recordEnd.push_back(static_cast<quint32>(s.cellEnd.size()));
        }
        s.count = records;
        return src;
    }
    fail(error, SourceError::NoFields);
    return std::nullopt;
}

QByteArray readRegularFile(const QString& file, qint64 maxBytes, SourceError* error) {
    platform::ReadError why = platform::ReadError::None;
    QByteArray bytes = platform::readRegularFile(file, maxBytes, &why);
    switch (why) {
    // Success is written too, replacing whatever the caller's variable held.
    case platform::ReadError::None: fail(error, SourceError::None); break;
    case platform::ReadError::Missing: fail(error, SourceError::Missing); break;
    case platform::ReadError::NotRegular: fail(error, SourceError::NotRegular); break;
    case platform::ReadError::Unreadable: fail(error, SourceError::Unreadable); break;
    case platform::ReadError::TooBig: fail(error, SourceError::TooBig); break;
    }
    return bytes;
}

std::optional<rtf::Document> readRtfWithinBounds(const QByteArray& bytes, SourceError* error) {
    auto doc = rtf::readWithinBounds(std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())));
    fail(error, doc ? SourceError::None : SourceError::TooBig);
    return doc;
}

std::optional<MergeSource> readMergeSource(const QString& file, SourceError* error) {
    SourceError e = SourceError::None;
    QByteArray bytes = readRegularFile(file, kMaxDataFileBytes, &e);
    std::optional<MergeSource> src;
    // The RTF test comes before the text test, since RTF is normally text as well and would be
    // taken for delimited data.
    if (e != SourceError::None) {
        // nothing read
    } else if (isRtfBytes(bytes)) {
        std::optional<rtf::Document> doc = readRtfWithinBounds(bytes, &e);
        bytes = QByteArray();  // the text goes before the records are gathered from the document
        if (doc) src = tableSource(*doc, &e);
    } else if (!looksLikeText(bytes)) {
        e = SourceError::NotText;
    } else {
        src = parseDelimited(decodeText(bytes), &e);
    }
    if (!src) {
        // On success *error is left as it was, so callers must go by the optional and not by the
        // error.
        fail(error, e == SourceError::None ? SourceError::NoFields : e);
        return std::nullopt;
    }
    src->file = file;
    return src;
}

}  // namespace word
