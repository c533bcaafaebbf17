#include "tools/catalogue-compiler/compile.h"

#include <QRegularExpression>
#include <QStringDecoder>
#include <QStringList>
#include <cmath>
#include <limits>

#include "catalogue/modBinFile.h"
#include "catalogue/productFields.h"

namespace catalogue {

namespace {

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
    if (!ok || !std::isfinite(v) || std::fabs(v) > std::numeric_limits<float>::max()) {
        *why = QStringLiteral("%1 is beyond single precision").arg(t);
        return false;
    }
    *value = static_cast<float>(v);
    return true;
}

bool SetField(ProductRecord& r, const ProductField& f, const QString& cell, QString* why) {
    if (auto m = std::get_if<QString ProductRecord::*>(&f.member)) {
        r.*(*m) = cell;  // the encoder checks its width and characters
        return true;
    }
    bool ok = false;
    if (auto m = std::get_if<float ProductRecord::*>(&f.member))
        ok = ParseSingle(cell, &(r.*(*m)), why);
    else
        ok = ParseInteger(cell, &(r.*std::get<std::int16_t ProductRecord::*>(f.member)), why);
    if (!ok) *why = FieldName(f) + QStringLiteral(": ") + *why;
    return ok;
}

// The header: the column of each field. Problems when a name is unknown, repeated or missing.
bool ReadHeader(const QStringList& cells, int line, std::array<int, kFieldCount>& column,
                QList<CompileProblem>& problems) {
    column.fill(-1);
    const int before = static_cast<int>(problems.size());
    for (int c = 0; c < cells.size(); ++c) {
        const QString name = cells[c].trimmed();
        int index = -1;
        for (int i = 0; i < kFieldCount; ++i)
            if (name == FieldName(kProductFields[i])) index = i;
        if (index < 0)
            problems.push_back({line, QStringLiteral("the header names an unknown field \"%1\"").arg(name)});
        else if (column[index] >= 0)
            problems.push_back({line, QStringLiteral("the header names %1 twice").arg(name)});
        else
            column[index] = c;
    }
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
    int columns = 0;
    const QList<QByteArray> lines = source.split('\n');
    for (int i = 0; i < lines.size(); ++i) {
        const int lineNo = i + 1;
        QByteArray raw = lines[i];
        if (raw.endsWith('\r')) raw.chop(1);
        if (i == 0 && raw.startsWith("\xEF\xBB\xBF")) raw.remove(0, 3);
        QStringDecoder utf8(QStringDecoder::Utf8);
        const QString line = utf8.decode(raw);
        if (utf8.hasError()) {
            result.problems.push_back({lineNo, QStringLiteral("the line is not valid UTF-8")});
            if (!haveHeader) break;
            continue;
        }
        if (line.trimmed().isEmpty() || line.startsWith(u'#')) continue;
        const QStringList cells = line.split(u'\t');
        if (!haveHeader) {
            haveHeader = true;
            columns = static_cast<int>(cells.size());
            // Rows cannot be read against a faulty header.
            if (!ReadHeader(cells, lineNo, column, result.problems)) break;
            continue;
        }
        if (cells.size() != columns) {
            result.problems.push_back(
                {lineNo, QStringLiteral("the row has %1 fields; the header names %2").arg(cells.size()).arg(columns)});
            continue;
        }
        ProductRecord record;
        QString why;
        bool ok = true;
        for (int f = 0; f < kFieldCount && ok; ++f) ok = SetField(record, kProductFields[f], cells[column[f]], &why);
        std::optional<QByteArray> bytes;
        if (ok) bytes = EncodeProductRecord(record, &why);
        if (!bytes) {
            result.problems.push_back({lineNo, why});
            continue;
        }
        if (result.records == std::numeric_limits<std::int16_t>::max()) {
            result.problems.push_back({lineNo, QStringLiteral("a catalogue holds at most 32767 products")});
            break;
        }
        out += *bytes;
        ++result.records;
    }
    if (!haveHeader && result.problems.isEmpty())
        result.problems.push_back({1, QStringLiteral("there is no header row naming the fields")});
    if (result.problems.isEmpty())
        result.bytes = out;
    else
        result.records = 0;
    return result;
}

}  // namespace catalogue
