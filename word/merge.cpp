#include "word/merge.h"

#include <QHash>

#include "word/editing.h"

namespace word {

namespace {

QString lineBreaksAsLineBreaks(QString value) {
    value.replace(QStringLiteral("\r\n"), QString(QChar(rtf::kLineBreak)));
    value.replace(QLatin1Char('\r'), QChar(rtf::kLineBreak));
    value.replace(QLatin1Char('\n'), QChar(rtf::kLineBreak));
    return value;
}

class Merger {
public:
    Merger(const MergeSource& source, qsizetype from, qsizetype to, bool suppress)
        : source_(source), first_(from), count_(static_cast<std::size_t>(to - from)), suppress_(suppress) {
        for (int i = 0; i < source.fields.size(); ++i) fields_.insert(source.fields[i].toCaseFolded(), i);
    }

    rtf::Document run(const rtf::Document& main) {
        rtf::Document out;
        out.page = main.page;
        while (record_ < count_) {
            exhausted_ = false;
            for (const rtf::Block& b : main.blocks)
                if (auto c = copy(b)) out.blocks.push_back(std::move(*c));
            if (exhausted_ || ++record_ >= count_) break;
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
                if (record_ + 1 < count_) {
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
        return source_.value(first_ + static_cast<qsizetype>(record_), it.value());
    }

    const MergeSource& source_;
    qsizetype first_;
    std::size_t count_;
    bool suppress_;
    QHash<QString, int> fields_;
    std::size_t record_ = 0;
    bool exhausted_ = false;
};

}  // namespace

// Table cells of a document, and how many records one copy of it takes.
void measure(const rtf::Document& main, qsizetype* cells, qsizetype* recordsPerCopy) {
    *cells = 0;
    *recordsPerCopy = 1;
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
    const qsizetype from = std::max(1, options.from);
    const qsizetype to = options.to <= 0 ? count : std::min<qsizetype>(options.to, count);
    if (to < from) {
        if (error) *error = MergeError::NoRecords;
        return std::nullopt;
    }
    qsizetype cells = 0, perCopy = 1;
    measure(main, &cells, &perCopy);
    const qsizetype copies = (to - from + perCopy) / perCopy;
    if (copies * cells > kMaxMergeCells) {
        if (error) *error = MergeError::TooBig;
        return std::nullopt;
    }
    return Merger(source, from - 1, to, options.suppressBlankLines).run(main);
}

}  // namespace word
