// libFuzzer target for the catalogue record decoder: any bytes decode without failing, a code
// or name read straight from the bytes is the decoded one without its blanks, and a decoded
// record that encodes gives back the same record when decoded again.
#include "catalogue/modBinFile.h"

#include <QByteArray>
#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::int16_t count = ProductRecordCount(static_cast<qint64>(size));
    if (static_cast<size_t>(count) * kProductRecordSize > size) __builtin_trap();
    const char* bytes = reinterpret_cast<const char*>(data);
    for (std::int16_t i = 0; i < count; ++i) {
        const char* at = bytes + static_cast<size_t>(i) * kProductRecordSize;
        const ProductRecord record = DecodeProductRecord(at);
        for (QString ProductRecord::*field : {&ProductRecord::sSKU, &ProductRecord::sName})
            if (DecodeTrimmedText(at, field) != TrimBlanks(record.*field)) __builtin_trap();
        const std::optional<QByteArray> encoded = EncodeProductRecord(record);
        if (!encoded) continue;
        if (encoded->size() != kProductRecordSize) __builtin_trap();
        if (EncodeProductRecord(DecodeProductRecord(encoded->constData())) != encoded) __builtin_trap();
    }
    return 0;
}
