// libFuzzer target for the data-source readers: any bytes must read without crashing or
// growing beyond the bounds and give usable field names, none longer than the bound; for
// delimited text the records read later must be as many as the header look counted, and a
// list read as RTF within its bounds holds no more cells than a source may.
#include <QSet>

#include <cstddef>
#include <cstdint>

#include "word/datasource.h"

namespace {

// Usable names: none empty, untrimmed, repeated, holding a control character or a guillemet,
// or longer than the bound (and the suffix that makes a cut name unique).
void checkNames(const QStringList& fields) {
    if (fields.isEmpty() || fields.size() > word::kMaxFields) __builtin_trap();
    QSet<QString> seen;
    for (const QString& name : fields) {
        if (name.isEmpty() || name != name.trimmed() || seen.contains(name.toCaseFolded())) __builtin_trap();
        if (name.size() > word::kMaxFieldNameLength + 4) __builtin_trap();
        for (const QChar c : name)
            if (c.unicode() < 0x20 || c == u'\u00AB' || c == u'\u00BB') __builtin_trap();
        seen.insert(name.toCaseFolded());
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    if (word::isRtfBytes(bytes)) {
        word::SourceError why = word::SourceError::None;
        const auto doc = word::readRtfWithinBounds(bytes, &why);
        if (!doc) {
            if (why != word::SourceError::TooBig) __builtin_trap();
            return 0;
        }
        const auto src = word::tableSource(*doc, &why);
        if (!src) return 0;
        checkNames(src->fields);
        if (src->recordCount() * src->fields.size() > word::kMaxSourceCells) __builtin_trap();
        return 0;
    }
    if (!word::looksLikeText(bytes)) return 0;
    word::SourceError why = word::SourceError::None;
    const auto src = word::parseDelimited(word::decodeText(bytes), &why);
    if (!src) {
        if (why == word::SourceError::None) __builtin_trap();
        return 0;
    }
    checkNames(src->fields);
    const qsizetype count = src->recordCount();
    if (count * src->fields.size() > word::kMaxSourceCells) __builtin_trap();
    qsizetype chars = 0;
    for (qsizetype r = 0; r < count; ++r)
        for (int f = 0; f < src->fields.size(); ++f) chars += src->value(r, f).size();
    if (!src->recordsRead() || chars > bytes.size() || !src->value(count, 0).isEmpty()) __builtin_trap();
    return 0;
}
