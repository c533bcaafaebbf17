// libFuzzer target for the delimited-text reader: any bytes must read without crashing or
// growing beyond the bounds, give usable field names, and the records read later must be as
// many as the header look counted.
#include <QSet>

#include <cstddef>
#include <cstdint>

#include "word/datasource.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    if (!word::looksLikeText(bytes)) return 0;
    word::SourceError why = word::SourceError::None;
    const auto src = word::parseDelimited(word::decodeText(bytes), &why);
    if (!src) {
        if (why == word::SourceError::None) __builtin_trap();
        return 0;
    }
    if (src->fields.isEmpty() || src->fields.size() > word::kMaxFields) __builtin_trap();
    QSet<QString> seen;
    for (const QString& name : src->fields) {
        if (name.isEmpty() || name != name.trimmed() || seen.contains(name.toCaseFolded())) __builtin_trap();
        for (const QChar c : name)
            if (c.unicode() < 0x20 || c == u'\u00AB' || c == u'\u00BB') __builtin_trap();
        seen.insert(name.toCaseFolded());
    }
    const qsizetype count = src->recordCount();
    if (count * src->fields.size() > word::kMaxSourceCells) __builtin_trap();
    qsizetype chars = 0;
    for (qsizetype r = 0; r < count; ++r)
        for (int f = 0; f < src->fields.size(); ++f) chars += src->value(r, f).size();
    if (!src->recordsRead() || chars > bytes.size() || !src->value(count, 0).isEmpty()) __builtin_trap();
    return 0;
}
