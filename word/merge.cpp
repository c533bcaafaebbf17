/*
 * Makes one document from a main document and a range of records: the main document's blocks are
 * copied over and over, their merge fields replaced by values, until the records run out.
 * mergeDocument clips the range and refuses a result with too many table cells before anything is
 * copied; then a Merger does the run. Its record_ is the position shared by all steps, moved on by
 * next-record fields within a copy and once more between copies. When such a field finds no
 * further record, exhausted_ is set: the rest of that copy keeps its layout without text, and the
 * run ends.
 */
#include "word/merge.h"

#include <QHash>
#include <algorithm>
#include <unordered_map>

#include "word/editing.h"

namespace word {

namespace {

// A value stays within one paragraph, so its line ends become line breaks. CR LF is replaced
// first, as a pair; otherwise "a\r\nb" would get two breaks.
QString lineBreaksAsLineBreaks(QString value) {
    if (!value.contains(QLatin1Char('\r')) && !value.contains(QLatin1Char('\n'))) return value;
    value.replace(QStringLiteral("\r\n"), QString(QChar(rtf::kLineBreak)));
    value.replace(QLatin1Char('\r'), QChar(rtf::kLineBreak));
    value.replace(QLatin1Char('\n'), QChar(rtf::kLineBreak));
    return value;
}

// Serves a single run, as record_ is not set back. The source is held by reference and must
// outlive the merger. Records run from `from`, counted from 0, up to but not including `to`, which
// must not be smaller because the difference becomes unsigned.
class Merger {
public:
    Merger(const MergeSource& source, qsizetype from, qsizetype to, bool suppress)
        : source_(source), first_(from), count_(static_cast<std::size_t>(to - from)), suppress_(suppress) {
        // Names match whatever their case; of two that differ only in case, the later column wins.
        for (int i = 0; i < source.fields.size(); ++i) fields_.insert(source.fields[i].toCaseFolded(), i);
    }

    rtf::Document run(const rtf::Document& main) {
        rtf::Document out;
        out.page = main.page;
        while (record_ < count_) {
            exhausted_ = false;
            for (const rtf::Block& b : main.blocks)
                if (auto c = copy(b)) out.blocks.push_back(std::move(*c));
            // With two next-record fields a copy takes three records. Of 7 records, the copies
            // start at record_ 0, 3 and 6; in the third the first such field finds none left, and
            // exhausted_ ends the run.
            if (exhausted_ || ++record_ >= count_) break;
            // The next copy starts on a page of its own.
            if (out.blocks.empty() || !std::holds_alternative<rtf::Paragraph>(out.blocks.back()))
                out.blocks.emplace_back(rtf::Paragraph{});
            // Only a paragraph can carry the break, hence the empty one added after a table. The
            // last copy gets none here, as the loop has ended by then.
            std::get<rtf::Paragraph>(out.blocks.back()).sectionBreak = true;
        }
        return out;
    }

private:
    // The block with its fields resolved; nullopt for a blank line left out.
    std::optional<rtf::Block> copy(const rtf::Block& b) {
        if (const auto* p = std::get_if<rtf::Paragraph>(&b)) {
            // resolve would drop the paragraph now; an empty one keeps the rest of the copy in
            // place.
            if (exhausted_) return emptyLike(*p);
            if (auto merged = resolve(*p)) return std::move(*merged);
            return std::nullopt;
        }
        // Built cell by cell rather than copied and then resolved: a copy of every run's text
        // and format only to be replaced cost the merge as much as the rest.
        const rtf::Table& from = std::get<rtf::Table>(b);
        rtf::Table t;
        t.rows.reserve(from.rows.size());
        for (const rtf::Row& r : from.rows) {
            rtf::Row& row = t.rows.emplace_back();
            row.height = r.height;
            row.leftOffset = r.leftOffset;
            row.cells.reserve(r.cells.size());
            for (const rtf::Cell& c : r.cells) {
                rtf::Cell& cell = row.cells.emplace_back();
                cell.rightEdge = c.rightEdge;
                cell.paragraphs.reserve(std::max<std::size_t>(1, c.paragraphs.size()));
                for (const rtf::Paragraph& p : c.paragraphs)
                    if (auto merged = resolve(p)) cell.paragraphs.push_back(std::move(*merged));
                // A cell keeps at least one paragraph, even when all of its lines were left out or
                // the records ran out before it.
                if (cell.paragraphs.empty()) cell.paragraphs.push_back(emptyLike(c.paragraphs.empty() ? rtf::Paragraph{} : c.paragraphs.front()));
            }
        }
        return t;
    }

    // resolve starts from this too, so a paragraph property not copied here is lost in the merge.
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
                // The field itself leaves no text. The new record holds for everything after it,
                // later paragraphs and cells included.
                if (record_ + 1 < count_) {
                    ++record_;
                    continue;
                }
                // No record left: the labels from here on stay empty.
                exhausted_ = true;
                break;
            }
            const bool field = r.field == rtf::FieldKind::MergeField;
            QString value;
            if (field) {
                mergeFields = true;
                value = lineBreaksAsLineBreaks(valueOf(r.fieldName));
                if (value.isEmpty()) continue;
                allEmpty = false;
            } else {
                if (std::any_of(r.text.begin(), r.text.end(), [](char16_t c) { return !QChar::isSpace(c); })) otherText = true;
                if (r.text.empty()) continue;
            }
            // Joining runs of equal format makes "Dear {Name}" one run when both parts look alike.
            if (!out.runs.empty() && out.runs.back().sameFormat(r)) {
                if (field)
                    out.runs.back().text.append(reinterpret_cast<const char16_t*>(value.utf16()), static_cast<std::size_t>(value.size()));
                else
                    out.runs.back().text += r.text;
            } else if (field) {
                out.runs.push_back(r.withText(value.toStdU16String()));
            } else {
                out.runs.push_back(r);
            }
        }
        // With both values empty, "{Title} {Name}" is left out, since spaces do not count as text,
        // while "Tel. {Phone}" stays for its label. A blank line without merge fields stays too.
        if (suppress_ && mergeFields && allEmpty && !otherText && !exhausted_) return std::nullopt;
        return out;
    }

    QString valueOf(const std::u16string& name) {
        // The field a name stands for, looked up once a name: the main document has a few.
        auto known = names_.find(name);
        if (known == names_.end()) {
            const auto it = fields_.constFind(QString::fromStdU16String(name).toCaseFolded());
            // An unknown name is remembered as -1 and gives an empty value, so its line can be
            // left out like any other blank one.
            known = names_.emplace(name, it == fields_.cend() ? -1 : it.value()).first;
        }
        if (known->second < 0) return QString();
        return source_.value(first_ + static_cast<qsizetype>(record_), known->second);
    }

    const MergeSource& source_;
    qsizetype first_;
    std::size_t count_;
    bool suppress_;
    QHash<QString, int> fields_;
    std::unordered_map<std::u16string, int> names_;
    std::size_t record_ = 0;
    bool exhausted_ = false;
};

}  // namespace

// Table cells of a document, and how many records one copy of it takes.
void measure(const rtf::Document& main, qsizetype* cells, qsizetype* recordsPerCopy) {
    *cells = 0;
    *recordsPerCopy = 1;
    // The count starts at 1 for the record a copy begins with: 7 next-record fields make 8 records
    // a copy.
    auto countNext = [&](const rtf::Paragraph& p) {
        for (const rtf::Run& r : p.runs)
            if (r.field == rtf::FieldKind::NextRecord) ++*recordsPerCopy;
    };
    for (const rtf::Block& b : main.blocks) {
        if (const auto* p = std::get_if<rtf::Paragraph>(&b)) {
            countNext(*p);
            continue;
        }
        for (const rtf::Row& row : std::get<rtf::Table>(b).rows)
            for (const rtf::Cell& cell : row.cells) {
                ++*cells;
                for (const rtf::Paragraph& p : cell.paragraphs) countNext(p);
            }
    }
}

std::optional<rtf::Document> mergeDocument(const rtf::Document& main, const MergeSource& source, const MergeOptions& options,
                                           MergeError* error) {
    if (error) *error = MergeError::None;
    const qsizetype count = source.recordCount();
    // Options count records from 1. A `to` of 0 or less means the last record, and a larger one is
    // cut to the count. An empty source gives `to` 0, below `from`, and so ends in NoRecords.
    const qsizetype from = std::max(1, options.from);
    const qsizetype to = options.to <= 0 ? count : std::min<qsizetype>(options.to, count);
    if (to < from) {
        if (error) *error = MergeError::NoRecords;
        return std::nullopt;
    }
    qsizetype cells = 0, perCopy = 1;
    measure(main, &cells, &perCopy);
    // Rounds up: records 1 to 10 at 4 a copy give (9 + 4) / 4 = 3 copies.
    const qsizetype copies = (to - from + perCopy) / perCopy;
    if (copies * cells > kMaxMergeCells) {
        if (error) *error = MergeError::TooBig;
        return std::nullopt;
    }
    // Records 3 to 5 are passed as 2 and 5, a start counted from 0 and an end not included, which
    // makes 3 records.
    return Merger(source, from - 1, to, options.suppressBlankLines).run(main);
}

}  // namespace word
