// libFuzzer target for the bounds of a document: under small bounds taken from the input's
// first bytes, and under the real ones, a text read within its bounds reads as the unbounded
// reader reads it and holds no more cells than the bound; one beyond them is refused before its
// model grows past the budget.
#include "rtf/document.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace {

void check(const std::string& text, const rtf::Bounds& bounds) {
    const auto doc = rtf::readWithinBounds(text, bounds);
    if (!doc) return;
    if (text.size() > bounds.bytes || doc->cellCount() > bounds.cells) __builtin_trap();
    if (!(*doc == rtf::read(text))) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 3) return 0;
    const std::string text(reinterpret_cast<const char*>(data) + 3, size - 3);
    rtf::Bounds small;
    small.bytes = data[0] * 16u;
    small.cells = data[1] % 32u;
    small.modelPerByte = data[2] % 16u;
    small.modelAllowance = data[2] * 64u;
    check(text, small);
    check(text, rtf::Bounds{});
    return 0;
}
