/*
 * Turns the bytes of a product table into catalogue records, or into a list of problems with their
 * line numbers. CompileCatalogue goes through the source line by line: the first line that is
 * neither blank nor a # comment is the header, from which ReadHeader finds the column of each
 * field. A later row with the right number of cells passes through SetField, CheckTexts,
 * CheckGeometry and EncodeProductRecord in that order, and the first step that fails gives the
 * row's one reason. The records gather in a local buffer and are handed out only if the whole
 * table gave no problem.
 */
#include "tools/catalogue-compiler/compile.h"

#include <QRegularExpression>
#include <QStringDecoder>
#include <QStringList>
#include <cmath>
#include <limits>

#include "catalogue/modBinFile.h"
#include "catalogue/productFields.h"
#include "platform/label_limits.h"

namespace catalogue {

namespace {

// Both the size of the column map and the bound of the loops over kProductFields, so a field added
// there is at once demanded of the header.
constexpr int kFieldCount = static_cast<int>(kProductFields.size());

QString FieldName(const ProductField& f) { return QLatin1String(f.name); }

// Integer fields: a decimal whole number that 16 bits hold.
bool ParseInteger(const QString& cell, std::int16_t* value, QString* why) {
    static const QRegularExpression kInteger(QStringLiteral("^[+-]?[0-9]+$"));
    const QString t = cell.trimmed();
    if (!kInteger.match(t).hasMatch()) {
        *why = QStringLiteral("\"%1\" is not a whole number").arg(cell);
        return false;
    }
    // The pattern admits any number of digits, so the conversion itself can overflow, which ok
    // reports. 40000 converts well and is stopped by the range test instead.
    bool ok = false;
    const qlonglong v = t.toLongLong(&ok);
    if (!ok || v < std::numeric_limits<std::int16_t>::min() || v > std::numeric_limits<std::int16_t>::max()) {
        *why = QStringLiteral("%1 is outside -32768 to 32767").arg(t);
        return false;
    }
    *value = static_cast<std::int16_t>(v);
    return true;
}

// Single fields: a finite decimal number that single precision holds (no "inf" or "nan").
bool ParseSingle(const QString& cell, float* value, QString* why) {
    static const QRegularExpression kDecimal(
        QStringLiteral("^[+-]?([0-9]+\\.?[0-9]*|\\.[0-9]+)([eE][+-]?[0-9]+)?$"));
    const QString t = cell.trimmed();
    if (!kDecimal.match(t).hasMatch()) {
        *why = QStringLiteral("\"%1\" is not a decimal number").arg(cell);
        return false;
    }
    bool ok = false;
    const double v = t.toDouble(&ok);
    // Tested as a double, before the narrowing: 1e39 is a finite double but lies above the float
    // maximum of about 3.4e38. Tiny values are not refused, so 1e-60 is stored as 0.
    if (!ok || !std::isfinite(v) || std::fabs(v) > std::numeric_limits<float>::max()) {
        *why = QStringLiteral("%1 is beyond single precision").arg(t);
        return false;
    }
    *value = static_cast<float>(v);
    return true;
}

bool SetField(ProductRecord& r, const ProductField& f, const QString& cell, QString* why) {
    // The kind of member pointer in the field's entry decides how the cell is read. Text is taken
    // with its blanks, while both number parsers trim the cell first.
    if (auto m = std::get_if<QString ProductRecord::*>(&f.member)) {
        r.*(*m) = cell;  // the encoder checks its width and characters
        return true;
    }
    bool ok = false;
    if (auto m = std::get_if<float ProductRecord::*>(&f.member))
        ok = ParseSingle(cell, &(r.*(*m)), why);
    else
        ok = ParseInteger(cell, &(r.*std::get<std::int16_t ProductRecord::*>(f.member)), why);
    // The parsers know only the cell, so the field's name is put in front of their reason here.
    if (!ok) *why = FieldName(f) + QStringLiteral(": ") + *why;
    return ok;
}

// Control characters have no place in a product's texts (the fields are blank-padded text).
bool CheckTexts(const ProductRecord& r, QString* why) {
    for (const ProductField& f : kProductFields) {
        const auto m = std::get_if<QString ProductRecord::*>(&f.member);
        if (!m) continue;
        // The category covers U+0000 to U+001F and U+007F to U+009F. A Tab from the table never
        // gets this far, as it separates the cells.
        for (QChar c : r.*(*m))
            if (c.category() == QChar::Other_Control) {
                *why = QStringLiteral("%1 holds the control character U+%2")
                           .arg(FieldName(f))
                           .arg(c.unicode(), 4, 16, QLatin1Char('0'));
                return false;
            }
    }
    return true;
}

// Sizes in inches are measured in single precision: a label that meets the sheet's edge may
// overshoot it by a rounding.
constexpr double kTolerance = 1e-3;

// The product as a sheet: lengths that are lengths, counts that the word processor can lay out,
// and labels that fit the sheet. A product that borrows its layout has its own geometry unused
// (usually all zero), so only its signs and counts are checked.
bool CheckGeometry(const ProductRecord& r, QString* why) {
    for (const ProductField& f : kProductFields) {
        const auto m = std::get_if<float ProductRecord::*>(&f.member);
        // Written as "not at least 0" so that a NaN would fail too, which a plain "less than 0"
        // would let through.
        if (m && !(r.*(*m) >= 0)) {
            *why = QStringLiteral("%1 is %2; a measure cannot be negative").arg(FieldName(f)).arg(r.*(*m));
            return false;
        }
    }
    // With nRefFlag 1 the lower bound of both counts drops to 0, so an all-zero geometry passes;
    // the upper bounds hold for every product.
    const bool own = r.nRefFlag != 1;
    const int minCount = own ? 1 : 0;
    if (r.nLabelsAcross < minCount || r.nLabelsAcross > platform::kMaxLabelsAcross) {
        *why = QStringLiteral("nLabelsAcross is %1; a sheet takes %2 to %3 labels across")
                   .arg(r.nLabelsAcross).arg(minCount).arg(platform::kMaxLabelsAcross);
        return false;
    }
    if (r.nLabelsDown < minCount || r.nLabelsDown > platform::kMaxLabelsDown) {
        *why = QStringLiteral("nLabelsDown is %1; a sheet takes %2 to %3 rows of labels")
                   .arg(r.nLabelsDown).arg(minCount).arg(platform::kMaxLabelsDown);
        return false;
    }
    if (!own) return true;
    // Both directions obey the same rules, so each axis brings its numbers and the field names for
    // its messages, and one loop checks the two.
    struct Axis {
        const char* name;
        double sheet, margin, label, pitch, insetA, insetB;
        int count;
        const char *pitchName, *labelName, *insets;
    } const axes[] = {
        {"across", r.sngSheetWidth, r.sngLeftMargin, r.sngLabelWidth, r.sngHorzPitch, r.sngInsetLeft,
         r.sngInsetRight, r.nLabelsAcross, "sngHorzPitch", "sngLabelWidth", "sngInsetLeft and sngInsetRight"},
        {"down", r.sngSheetHeight, r.sngTopMargin, r.sngLabelHeight, r.sngVertPitch, r.sngInsetTop,
         r.sngInsetBottom, r.nLabelsDown, "sngVertPitch", "sngLabelHeight", "sngInsetTop and sngInsetBottom"},
    };
    for (const Axis& a : axes) {
        // The sign check above let zero through; a product with its own layout needs a real size.
        if (a.label <= 0 || a.sheet <= 0) {
            *why = QStringLiteral("the sheet and its labels need a size %1").arg(QLatin1String(a.name));
            return false;
        }
        // The tolerance favours the product: for a label of 2.63 a pitch of 2.6299 passes and 2.62
        // does not. The rule holds for a single label as well, although the pitch then adds
        // nothing to the end computed below.
        if (a.pitch + kTolerance < a.label) {
            *why = QStringLiteral("%1 %2 is less than %3 %4: the labels would overlap")
                       .arg(QLatin1String(a.pitchName)).arg(a.pitch).arg(QLatin1String(a.labelName)).arg(a.label);
            return false;
        }
        // The last label begins count - 1 pitches after the margin. With a margin of 0.5, ten
        // labels, and pitch and label both 1, the end is 0.5 + 9 + 1 = 10.5, which fits a sheet of
        // 11.
        const double end = a.margin + (a.count - 1) * a.pitch + a.label;
        if (end > a.sheet + kTolerance) {
            *why = QStringLiteral("%1 labels %2 end at %3 in, beyond the sheet's %4 in")
                       .arg(a.count).arg(QLatin1String(a.name)).arg(end).arg(a.sheet);
            return false;
        }
        if (a.insetA + a.insetB > a.label + kTolerance) {
            *why = QStringLiteral("%1 together exceed %2 %3")
                       .arg(QLatin1String(a.insets), QLatin1String(a.labelName)).arg(a.label);
            return false;
        }
    }
    return true;
}

// The header: the column of each field. Problems when a name is unknown, repeated or missing.
bool ReadHeader(const QStringList& cells, int line, std::array<int, kFieldCount>& column,
                QList<CompileProblem>& problems) {
    // -1 marks a field not seen yet, which tells a first mention from a repeated one and shows at
    // the end what is missing.
    column.fill(-1);
    // The list belongs to the caller, so success is judged by whether this call added to it.
    const int before = static_cast<int>(problems.size());
    for (int c = 0; c < cells.size(); ++c) {
        const QString name = cells[c].trimmed();
        int index = -1;
        // Names must match exactly, upper and lower case included, but the columns may stand in
        // any order.
        for (int i = 0; i < kFieldCount; ++i)
            if (name == FieldName(kProductFields[i])) index = i;
        if (index < 0)
            problems.push_back({line, QStringLiteral("the header names an unknown field \"%1\"").arg(name)});
        else if (column[index] >= 0)
            problems.push_back({line, QStringLiteral("the header names %1 twice").arg(name)});
        else
            column[index] = c;
    }
    // A misspelt name thus gives two problems: the unknown name, and the field left without a
    // column.
    for (int i = 0; i < kFieldCount; ++i)
        if (column[i] < 0)
            problems.push_back({line, QStringLiteral("the header does not name %1").arg(FieldName(kProductFields[i]))});
    return problems.size() == before;
}

}  // namespace

CompileResult CompileCatalogue(const QByteArray& source) {
    CompileResult result;
    QByteArray out;
    std::array<int, kFieldCount> column{};
    bool haveHeader = false;
    int headerLine = 0;
    int columns = 0;
    const QList<QByteArray> lines = source.split('\n');
    for (int i = 0; i < lines.size(); ++i) {
        const int lineNo = i + 1;
        QByteArray raw = lines[i];
        // Splitting at the line feed leaves the carriage return of a CR LF ending, which would
        // otherwise become part of the last cell.
        if (raw.endsWith('\r')) raw.chop(1);
        // A byte order mark would stick to the first header name and make it unknown.
        if (i == 0 && raw.startsWith("\xEF\xBB\xBF")) raw.remove(0, 3);
        // A fresh decoder for each line keeps an error from carrying over to the next. Splitting
        // the bytes before decoding is sound, because in UTF-8 a line feed byte never lies inside
        // a longer sequence.
        QStringDecoder utf8(QStringDecoder::Utf8);
        const QString line = utf8.decode(raw);
        if (utf8.hasError()) {
            result.problems.push_back({lineNo, QStringLiteral("the line is not valid UTF-8")});
            // The unreadable line may have been the header, and without one no row can be read.
            // Once the header is known, only this row is lost.
            if (!haveHeader) break;
            continue;
        }
        // This applies below the header too, so the first cell of a product row cannot begin with
        // #.
        if (line.startsWith(u'#')) continue;
        // A row of nothing but Tabs is blank as well. A source that ends in a newline yields one
        // empty last item, which is let pass.
        if (line.trimmed().isEmpty()) {
            // A blank row among the products may be one that was lost; the end of the file is not.
            const bool atEnd = i == lines.size() - 1 && raw.isEmpty();
            if (haveHeader && !atEnd) result.problems.push_back({lineNo, QStringLiteral("the row is blank")});
            continue;
        }
        const QStringList cells = line.split(u'\t');
        if (!haveHeader) {
            haveHeader = true;
            headerLine = lineNo;
            columns = static_cast<int>(cells.size());
            // Rows cannot be read against a faulty header.
            if (!ReadHeader(cells, lineNo, column, result.problems)) break;
            continue;
        }
        // This check keeps the cell lookup below in range, as each column index is less than the
        // header's number of cells.
        if (cells.size() != columns) {
            result.problems.push_back(
                {lineNo, QStringLiteral("the row has %1 fields; the header names %2").arg(cells.size()).arg(columns)});
            continue;
        }
        ProductRecord record;
        QString why;
        bool ok = true;
        // The loop stops at the first bad cell, so why still holds that cell's reason when it is
        // reported.
        for (int f = 0; f < kFieldCount && ok; ++f) ok = SetField(record, kProductFields[f], cells[column[f]], &why);
        ok = ok && CheckTexts(record, &why) && CheckGeometry(record, &why);
        std::optional<QByteArray> bytes;
        // bytes stays empty if an earlier step failed, so one branch reports the checks and the
        // encoder alike.
        if (ok) bytes = EncodeProductRecord(record, &why);
        if (!bytes) {
            result.problems.push_back({lineNo, why});
            continue;
        }
        // Tested before the append, so the count never passes 32767; the next good row ends the
        // run.
        if (result.records == std::numeric_limits<std::int16_t>::max()) {
            result.problems.push_back({lineNo, QStringLiteral("a catalogue holds at most 32767 products")});
            break;
        }
        out += *bytes;
        ++result.records;
    }
    // These two faults of the table as a whole are reported only when no line has a problem that
    // already explains the empty result.
    if (!haveHeader && result.problems.isEmpty())
        result.problems.push_back({1, QStringLiteral("there is no header row naming the fields")});
    else if (haveHeader && result.problems.isEmpty() && result.records == 0)
        result.problems.push_back({headerLine, QStringLiteral("the table holds no products")});
    // One bad row withholds the good ones too, and the count returns to 0 to agree with the empty
    // bytes.
    if (result.problems.isEmpty())
        result.bytes = out;
    else
        result.records = 0;
    return result;
}

}  // namespace catalogue
