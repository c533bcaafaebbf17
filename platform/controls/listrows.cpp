#include "platform/controls/listrows.h"

#include <QCollatorSortKey>
#include <algorithm>

namespace vb {

namespace {

// Qt's own case folding of one UTF-16 unit as its case-insensitive comparison does it: a low
// surrogate folds with the high one before it.
char16_t FoldUnit(char16_t unit, char16_t& last) {
    char32_t c = unit;
    if (QChar::isLowSurrogate(c) && QChar::isHighSurrogate(last)) c = QChar::surrogateToUcs4(last, unit);
    last = unit;
    const char32_t folded = QChar::toCaseFolded(c);
    return QChar::requiresSurrogates(folded) ? QChar::lowSurrogate(folded) : static_cast<char16_t>(folded);
}

QString Folded(const QString& text) {
    QString out(text.size(), Qt::Uninitialized);
    char16_t last = 0;
    for (qsizetype i = 0; i < text.size(); ++i) out[i] = QChar(FoldUnit(text[i].unicode(), last));
    return out;
}

char16_t FoldedFirst(QStringView text) {
    char16_t last = 0;
    return text.isEmpty() ? char16_t(0) : FoldUnit(text[0].unicode(), last);
}

}  // namespace

ListOrder::ListOrder() : plain_(collator_.locale().language() == QLocale::C) {
    collator_.setCaseSensitivity(Qt::CaseInsensitive);
}

int ListOrder::compare(QStringView a, QStringView b) const { return collator_.compare(a, b); }

std::vector<int> ListOrder::sorted(const std::vector<const QString*>& texts) const {
    std::vector<int> order(texts.size());
    for (std::size_t i = 0; i < order.size(); ++i) order[i] = static_cast<int>(i);
    if (plain_) {
        // Qt's collator has no case-insensitive sort keys in the C locale; folded texts
        // compared unit by unit order as its comparison does.
        std::vector<QString> keys;
        keys.reserve(texts.size());
        for (const QString* t : texts) keys.push_back(Folded(*t));
        std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
            return QStringView(keys[static_cast<std::size_t>(a)]).compare(keys[static_cast<std::size_t>(b)]) < 0;
        });
    } else {
        std::vector<QCollatorSortKey> keys;
        keys.reserve(texts.size());
        for (const QString* t : texts) keys.push_back(collator_.sortKey(*t));
        std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
            return keys[static_cast<std::size_t>(a)].compare(keys[static_cast<std::size_t>(b)]) < 0;
        });
    }
    return order;
}

int ListRows::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : count(); }

QVariant ListRows::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= count()) return {};
    if (role == Qt::DisplayRole || role == Qt::EditRole) return at(index.row()).text;
    if (role == Qt::UserRole) return at(index.row()).data;
    return {};
}

Qt::ItemFlags ListRows::flags(const QModelIndex& index) const {
    return index.isValid() ? Qt::ItemIsSelectable | Qt::ItemIsEnabled : Qt::NoItemFlags;
}

void ListRows::insert(int row, ListRow r) {
    beginInsertRows(QModelIndex(), row, row);
    folded_.insert(folded_.begin() + row, FoldedFirst(r.text));
    rows_.insert(rows_.begin() + row, std::move(r));
    endInsertRows();
}

void ListRows::assign(std::vector<ListRow> rows) {
    beginResetModel();
    rows_ = std::move(rows);
    folded_.resize(rows_.size());
    for (std::size_t i = 0; i < rows_.size(); ++i) folded_[i] = FoldedFirst(rows_[i].text);
    endResetModel();
}

void ListRows::remove(int row) {
    beginRemoveRows(QModelIndex(), row, row);
    rows_.erase(rows_.begin() + row);
    folded_.erase(folded_.begin() + row);
    endRemoveRows();
}

void ListRows::setText(int row, const QString& text) {
    rows_[static_cast<std::size_t>(row)].text = text;
    folded_[static_cast<std::size_t>(row)] = FoldedFirst(text);
    emit dataChanged(index(row), index(row));
}

void ListRows::setData(int row, int data) {
    rows_[static_cast<std::size_t>(row)].data = data;
    emit dataChanged(index(row), index(row), {Qt::UserRole});
}

int ListRows::find(int first, QStringView prefix) const {
    const int n = count();
    if (n == 0) return -1;
    if (prefix.isEmpty()) return first;
    const char16_t lead = FoldedFirst(prefix);
    for (int k = 0; k < n; ++k) {
        const int row = first + k < n ? first + k : first + k - n;
        if (folded_[static_cast<std::size_t>(row)] == lead &&
            rows_[static_cast<std::size_t>(row)].text.startsWith(prefix, Qt::CaseInsensitive))
            return row;
    }
    return -1;
}

}  // namespace vb
