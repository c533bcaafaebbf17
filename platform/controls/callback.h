#pragma once
// A procedure provider for enumerations that call the program back: the old control handed
// out an address for EnumFontFamilies; here it holds the procedure itself. EnumFontFamilies
// visits the screen's font families, as the desktop reports them, with the records the old
// API gave: the face name as 32 bytes of ANSI text (Windows-1252), the character set and the
// font type.
#include <array>
#include <cstdint>
#include <functional>

#include "platform/controls/control.h"
#include "rtf/document.h"

namespace vb {

constexpr int RASTER_FONTTYPE = 1;
constexpr int DEVICE_FONTTYPE = 2;
constexpr int TRUETYPE_FONTTYPE = 4;
constexpr std::uint8_t ANSI_CHARSET = 0;
constexpr std::uint8_t SYMBOL_CHARSET = 2;

struct LOGFONT {
    std::int32_t lfHeight = 0, lfWidth = 0, lfEscapement = 0, lfOrientation = 0, lfWeight = 0;
    std::uint8_t lfItalic = 0, lfUnderline = 0, lfStrikeOut = 0, lfCharSet = 0;
    std::uint8_t lfOutPrecision = 0, lfClipPrecision = 0, lfQuality = 0, lfPitchAndFamily = 0;
    std::array<std::uint8_t, 32> lfFaceName{};
};

struct ENUMLOGFONT {
    LOGFONT elfLogFont;
    std::array<std::uint8_t, 64> elfFullName{};
    std::array<std::uint8_t, 32> elfStyle{};
};

// Not filled: no caller reads the metrics.
struct NEWTEXTMETRIC {};

// The enumeration goes on while the procedure returns nonzero.
using FontFamProc = std::function<int(const ENUMLOGFONT& elf, const NEWTEXTMETRIC& ntm, int fontType, std::intptr_t lParam)>;

class Callback : public Control {
public:
    Callback(Form& form, QString name, int index = -1) : Control(form, std::move(name), index, nullptr) { visible_ = false; }
    FontFamProc EnumFontFamProc;
};

// A face name as the old API stored it: Windows-1252 bytes ('?' for a character it lacks),
// at most 31 of them, then NUL.
inline std::array<std::uint8_t, 32> FaceNameBytes(const QString& name) {
    std::array<std::uint8_t, 32> bytes{};
    for (int i = 0; i < name.size() && i < 31; ++i) {
        const unsigned char b = rtf::toCp1252(name[i].unicode());
        bytes[static_cast<std::size_t>(i)] = b ? b : static_cast<unsigned char>('?');
    }
    return bytes;
}

// Calls the callback's procedure once for each font family of the screen, with lParam, until
// it returns 0; the last value it returned (1 when there was no family or no procedure).
inline int EnumFontFamilies(const Callback& callback, std::intptr_t lParam) {
    int result = 1;
    if (!callback.EnumFontFamProc) return result;
    for (const platform::FontFamilyInfo& family : platform::Desktop::get().enumerateFonts()) {
        ENUMLOGFONT elf;
        elf.elfLogFont.lfCharSet = static_cast<std::uint8_t>(std::clamp(family.charset, 0, 255));
        elf.elfLogFont.lfFaceName = FaceNameBytes(family.name);
        result = callback.EnumFontFamProc(elf, NEWTEXTMETRIC{}, family.raster ? RASTER_FONTTYPE : TRUETYPE_FONTTYPE, lParam);
        if (result == 0) break;
    }
    return result;
}

}  // namespace vb
