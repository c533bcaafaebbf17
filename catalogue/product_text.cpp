// The text form of gProduct's fields, for scripts and tests.
#include <functional>
#include <map>

#include "catalogue/modBinFile.h"

namespace {
QString text(const QString& s) { return s; }
// Seven significant digits hide the noise of single precision: 2.7f reads "2.7", not 2.70000005.
QString text(float f) { return QString::number(static_cast<double>(f), 'g', 7); }
QString text(std::int16_t n) { return QString::number(n); }

// The key is the member's own name, and the entry holds a function instead of a value: the map is
// built once, yet each lookup reads what gProduct holds at that moment.
#define FIELD(name) {QStringLiteral(#name), [] { return text(gProduct.name); }}
const std::map<QString, std::function<QString()>>& fields() {
    static const std::map<QString, std::function<QString()>> f = {
        FIELD(sInternalNo),   FIELD(sSKU),          FIELD(sName),         FIELD(sngSheetWidth),  FIELD(sngSheetHeight),
        FIELD(sngLeftMargin), FIELD(sngTopMargin),  FIELD(sngLabelWidth), FIELD(sngLabelHeight), FIELD(sngHorzPitch),
        FIELD(sngVertPitch),  FIELD(nLabelsAcross), FIELD(nLabelsDown),   FIELD(sngInsetLeft),   FIELD(sngInsetRight),
        FIELD(sngInsetTop),   FIELD(sngInsetBottom), FIELD(nLabelShape),  FIELD(nProductKind),   FIELD(nExtraA),
        FIELD(sFontName),     FIELD(sngFontSize),   FIELD(nExtraB),       FIELD(nTextAlign),     FIELD(bNameList),
        FIELD(sLayoutCode),   FIELD(nRefFlag),      FIELD(sRefInternalNo), FIELD(sExtraC),       FIELD(sExtraD),
    };
    return f;
}
#undef FIELD
}  // namespace

// Names match case-sensitively, and for an unknown one `out` is left untouched. Text fields come
// with their blank padding, as no trimming is done here.
bool ProductFieldText(const QString& field, QString* out) {
    auto it = fields().find(field);
    if (it == fields().end()) return false;
    *out = it->second();
    return true;
}
