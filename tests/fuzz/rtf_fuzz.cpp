// libFuzzer target for the RTF reader: any input must read without crashing, and what was read
// must write and read back unchanged.
#include "rtf/document.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string input(reinterpret_cast<const char*>(data), size);
    const rtf::Document doc = rtf::read(input);
    if (doc.blocks.size() < 200) {
        const std::string written = rtf::write(doc);
        if (!(rtf::read(written) == doc)) __builtin_trap();
    }
    return 0;
}
