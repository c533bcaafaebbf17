#include "word/merge.h"

#include <QFile>
#include <QHash>
#include <QStringDecoder>

#include "word/editing.h"

namespace word {

namespace {

// Data files larger than this are not read.
constexpr qint64 kMaxDataFile = 256LL * 1024 * 1024;

QString cellText(const rtf::Cell& c) {
    QString t;
    for (std::size_t i = 0; i < c.paragraphs.size(); ++i) {
        if (i > 0) t += QLatin1Char('\r');
        t += QString::fromStdU16String(c.paragraphs[i].text());
    }
    return t;
}

std::optional<MergeSource> tableSource(const rtf::Document& doc) {
    for (const rtf::Block& b : doc.blocks) {
        const auto* table = std::get_if<rtf::Table>(&b);
        if (!table || table->rows.empty()) continue;
        MergeSource src;
        for (const rtf::Cell& c : table->rows.front().cells) src.fields << cellText(c).trimmed();
        for (std::size_t r = 1; r < table->rows.size(); ++r) {
            QStringList rec;
            for (const rtf::Cell& c : table->rows[r].cells) rec << cellText(c);
            src.records.push_back(rec);
        }
        return src;
    }
    return std::nullopt;
}

QChar chooseSeparator(const QString& text) {
    int tabs = 0, semicolons = 0, commas = 0;
    bool quoted = false;
    for (const QChar c : text) {
        if (c == QLatin1Char('"')) quoted = !quoted;
        if (quoted) continue;
        if (c == QLatin1Char('\n') || c == QLatin1Char('\r')) break;
        if (c == QLatin1Char('\t')) ++tabs;
        if (c == QLatin1Char(';')) ++semicolons;
        if (c == QLatin1Char(',')) ++commas;
    }
    if (tabs > 0 && tabs >= semicolons && tabs >= commas) return QLatin1Char('\t');
    if (semicolons > 0 && semicolons >= commas) return QLatin1Char(';');
    if (commas > 0) return QLatin1Char(',');
    return QLatin1Char('\t');
}

QString lineBreaksAsLineBreaks(QString value) {
    value.replace(QStringLiteral("\r\n"), QString(QChar(rtf::kLineBreak)));
    value.replace(QLatin1Char('\r'), QChar(rtf::kLineBreak));
    value.replace(QLatin1Char('\n'), QChar(rtf::kLineBreak));
    return value;
}

class Merger {
public:
    Merger(const MergeSource& source, std::vector<const QStringList*> records, bool suppress)
        : records_(std::move(records)), suppress_(suppress) {
        for (int i = 0; i < source.fields.size(); ++i) fields_.insert(source.fields[i].toCaseFolded(), i);
    }

    rtf::Document run(const rtf::Document& main) {
        rtf::Document out;
        out.page = main.page;
        while (record_ < records_.size()) {
            exhausted_ = false;
            for (const rtf::Block& b : main.blocks)
                if (auto c = copy(b)) out.blocks.push_back(std::move(*c));
            if (exhausted_ || ++record_ >= records_.size()) break;
            // The next copy starts on a page of its own.
            if (out.blocks.empty() || !std::holds_alternative<rtf::Paragraph>(out.blocks.back()))
                out.blocks.emplace_back(rtf::Paragraph{});
            std::get<rtf::Paragraph>(out.blocks.back()).sectionBreak = true;
        }
        return out;
    }

private:
    // The block with its fields resolved; nullopt for a blank line left out.
    std::optional<rtf::Block> copy(const rtf::Block& b) {
        if (const auto* p = std::get_if<rtf::Paragraph>(&b)) {
            if (exhausted_) return emptyLike(*p);
            if (auto merged = resolve(*p)) return std::move(*merged);
            return std::nullopt;
        }
        rtf::Table t = std::get<rtf::Table>(b);
        for (rtf::Row& row : t.rows)
            for (rtf::Cell& cell : row.cells) {
                std::vector<rtf::Paragraph> paras;
                for (const rtf::Paragraph& p : cell.paragraphs)
                    if (auto merged = resolve(p)) paras.push_back(std::move(*merged));
                if (paras.empty()) paras.push_back(emptyLike(cell.paragraphs.empty() ? rtf::Paragraph{} : cell.paragraphs.front()));
                cell.paragraphs = std::move(paras);
            }
        return t;
    }

    static rtf::Paragraph emptyLike(const rtf::Paragraph& p) {
        rtf::Paragraph e;
        e.align = p.align;
        e.sectionBreak = p.sectionBreak;
        return e;
    }

    // The paragraph with its fields resolved; nullopt when it is a blank line to leave out.
    std::optional<rtf::Paragraph> resolve(const rtf::Paragraph& p) {
        if (exhausted_) return std::nullopt;
        rtf::Paragraph out = emptyLike(p);
        bool mergeFields = false, allEmpty = true, otherText = false;
        for (const rtf::Run& r : p.runs) {
            if (r.field == rtf::FieldKind::NextRecord) {
                if (record_ + 1 < records_.size()) {
                    ++record_;
                    continue;
                }
                // No record left: the labels from here on stay empty.
                exhausted_ = true;
                break;
            }
            rtf::Run run = r;
            if (r.field == rtf::FieldKind::MergeField) {
                mergeFields = true;
                const QString value = lineBreaksAsLineBreaks(valueOf(r.fieldName));
                if (!value.isEmpty()) allEmpty = false;
                run.field = rtf::FieldKind::None;
                run.fieldName.clear();
                run.text = value.toStdU16String();
            } else if (!QString::fromStdU16String(r.text).trimmed().isEmpty()) {
                otherText = true;
            }
            if (run.text.empty()) continue;
            if (!out.runs.empty() && out.runs.back().sameFormat(run))
                out.runs.back().text += run.text;
            else
                out.runs.push_back(std::move(run));
        }
        if (suppress_ && mergeFields && allEmpty && !otherText && !exhausted_) return std::nullopt;
        return out;
    }

    QString valueOf(const std::u16string& name) const {
        const auto it = fields_.constFind(QString::fromStdU16String(name).toCaseFolded());
        if (it == fields_.cend()) return QString();
        return records_[record_]->value(it.value());
    }

    std::vector<const QStringList*> records_;
    bool suppress_;
    QHash<QString, int> fields_;
    std::size_t record_ = 0;
    bool exhausted_ = false;
};

}  // namespace

QString decodeText(const QByteArray& bytes) {
    if (bytes.startsWith("\xEF\xBB\xBF")) return QString::fromUtf8(bytes.mid(3));
    if (bytes.startsWith("\xFF\xFE") || bytes.startsWith("\xFE\xFF")) {
        QStringDecoder decoder(bytes.startsWith("\xFF\xFE") ? QStringConverter::Utf16LE : QStringConverter::Utf16BE);
        return decoder(bytes.mid(2));
    }
    QStringDecoder utf8(QStringConverter::Utf8);
    QString text = utf8(bytes);
    if (!utf8.hasError()) return text;
    text.clear();
    text.reserve(bytes.size());
    for (const char b : bytes) text += QChar(rtf::fromCp1252(static_cast<unsigned char>(b)));
    return text;
}

std::optional<MergeSource> parseDelimited(const QString& text) {
    const QChar sep = chooseSeparator(text);
    std::vector<QStringList> rows;
    QStringList row;
    QString field;
    bool quoted = false, fieldStarted = false, rowStarted = false;
    auto endField = [&] {
        row << field;
        field.clear();
        fieldStarted = false;
    };
    auto endRow = [&] {
        endField();
        // A row with nothing in it is no record.
        if (row.size() > 1 || !row.first().isEmpty() || rowStarted) rows.push_back(row);
        row.clear();
        rowStarted = false;
    };
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = text[i];
        if (quoted) {
            if (c != QLatin1Char('"')) {
                field += c;
            } else if (i + 1 < n && text[i + 1] == QLatin1Char('"')) {
                field += c;
                ++i;
            } else {
                quoted = false;
            }
            continue;
        }
        if (c == QLatin1Char('"') && !fieldStarted) {
            quoted = fieldStarted = rowStarted = true;
        } else if (c == sep) {
            endField();
            rowStarted = true;
        } else if (c == QLatin1Char('\r') || c == QLatin1Char('\n')) {
            if (c == QLatin1Char('\r') && i + 1 < n && text[i + 1] == QLatin1Char('\n')) ++i;
            endRow();
        } else {
            field += c;
            fieldStarted = true;
        }
    }
    if (!field.isEmpty() || fieldStarted || !row.isEmpty()) endRow();
    if (rows.empty()) return std::nullopt;

    MergeSource src;
    for (const QString& name : rows.front()) src.fields << name.trimmed();
    if (src.fields.first().isEmpty()) return std::nullopt;
    src.records.assign(rows.begin() + 1, rows.end());
    return src;
}

std::optional<MergeSource> readMergeSource(const QString& file) {
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly) || f.size() > kMaxDataFile) return std::nullopt;
    const QByteArray bytes = f.readAll();
    std::optional<MergeSource> src;
    if (bytes.trimmed().startsWith("{\\rtf"))
        src = tableSource(rtf::read(bytes.toStdString()));
    else
        src = parseDelimited(decodeText(bytes));
    if (!src || src->fields.isEmpty() || src->fields.first().isEmpty()) return std::nullopt;
    src->file = file;
    return src;
}

std::optional<rtf::Document> mergeDocument(const rtf::Document& main, const MergeSource& source, const MergeOptions& options) {
    const int count = static_cast<int>(source.records.size());
    const int from = std::max(1, options.from);
    const int to = options.to <= 0 ? count : std::min(options.to, count);
    std::vector<const QStringList*> records;
    for (int i = from; i <= to; ++i) records.push_back(&source.records[static_cast<std::size_t>(i) - 1]);
    if (records.empty()) return std::nullopt;
    return Merger(source, std::move(records), options.suppressBlankLines).run(main);
}

}  // namespace word
