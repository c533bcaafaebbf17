#pragma once
// The fields of a catalogue record in file order, with their place in the 264 bytes. Shared by
// the record's decoder and encoder and by the catalogue compiler, which names fields by these
// names.
#include <array>
#include <cstdint>
#include <variant>

#include "catalogue/modBinFile.h"

namespace catalogue {

using FieldMember = std::variant<QString ProductRecord::*, float ProductRecord::*, std::int16_t ProductRecord::*>;

struct ProductField {
    const char* name;
    int offset;
    int width;  // bytes: the text's width, 4 for a Single, 2 for an Integer
    FieldMember member;
};

inline constexpr std::array<ProductField, 30> kProductFields{{
    {"sInternalNo", 0, 12, &ProductRecord::sInternalNo},
    {"sSKU", 12, 10, &ProductRecord::sSKU},
    {"sName", 22, 50, &ProductRecord::sName},
    {"sngSheetWidth", 72, 4, &ProductRecord::sngSheetWidth},
    {"sngSheetHeight", 76, 4, &ProductRecord::sngSheetHeight},
    {"sngLeftMargin", 80, 4, &ProductRecord::sngLeftMargin},
    {"sngTopMargin", 84, 4, &ProductRecord::sngTopMargin},
    {"sngLabelWidth", 88, 4, &ProductRecord::sngLabelWidth},
    {"sngLabelHeight", 92, 4, &ProductRecord::sngLabelHeight},
    {"sngHorzPitch", 96, 4, &ProductRecord::sngHorzPitch},
    {"sngVertPitch", 100, 4, &ProductRecord::sngVertPitch},
    {"nLabelsAcross", 104, 2, &ProductRecord::nLabelsAcross},
    {"nLabelsDown", 106, 2, &ProductRecord::nLabelsDown},
    {"sngInsetLeft", 108, 4, &ProductRecord::sngInsetLeft},
    {"sngInsetRight", 112, 4, &ProductRecord::sngInsetRight},
    {"sngInsetTop", 116, 4, &ProductRecord::sngInsetTop},
    {"sngInsetBottom", 120, 4, &ProductRecord::sngInsetBottom},
    {"nLabelShape", 124, 2, &ProductRecord::nLabelShape},
    {"nProductKind", 126, 2, &ProductRecord::nProductKind},
    {"nExtraA", 128, 2, &ProductRecord::nExtraA},
    {"sFontName", 130, 25, &ProductRecord::sFontName},
    {"sngFontSize", 155, 4, &ProductRecord::sngFontSize},
    {"nExtraB", 159, 2, &ProductRecord::nExtraB},
    {"nTextAlign", 161, 2, &ProductRecord::nTextAlign},
    {"bNameList", 163, 2, &ProductRecord::bNameList},
    {"sLayoutCode", 165, 30, &ProductRecord::sLayoutCode},
    {"nRefFlag", 195, 2, &ProductRecord::nRefFlag},
    {"sRefInternalNo", 197, 30, &ProductRecord::sRefInternalNo},
    {"sExtraC", 227, 12, &ProductRecord::sExtraC},
    {"sExtraD", 239, 25, &ProductRecord::sExtraD},
}};

// The fields tile the record: each starts where the one before ends, numbers have their
// type's width, and the last ends at the record's end.
constexpr bool FieldsTileTheRecord() {
    int next = 0;
    for (const ProductField& f : kProductFields) {
        if (f.offset != next) return false;
        if (std::holds_alternative<float ProductRecord::*>(f.member) && f.width != 4) return false;
        if (std::holds_alternative<std::int16_t ProductRecord::*>(f.member) && f.width != 2) return false;
        next += f.width;
    }
    return next == kProductRecordSize;
}
static_assert(FieldsTileTheRecord());

}  // namespace catalogue
