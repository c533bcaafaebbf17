#include "platform/controls/listrows.h"

#include <QCollatorSortKey>
#include <algorithm>
#include <cstdint>

namespace vb {

namespace {

// Qt's own case folding of one UTF-16 unit as its case-insensitive comparison does it: a low
// surrogate folds with the high one before it.
char16_t FoldUnit(char16_t unit, char16_t& last) {
    if (unit < 0x80) {
        last = unit;
        return unit >= u'A' && unit <= u'Z' ? static_cast<char16_t>(unit + 0x20) : unit;
    }
    char32_t c = unit;
    if (QChar::isLowSurrogate(c) && QChar::isHighSurrogate(last)) c = QChar::surrogateToUcs4(last, unit);
    last = unit;
    const char32_t folded = QChar::toCaseFolded(c);
    return QChar::requiresSurrogates(folded) ? QChar::lowSurrogate(folded) : static_cast<char16_t>(folded);
}

char16_t FoldedFirst(QStringView text) {
    char16_t last = 0;
    return text.isEmpty() ? char16_t(0) : FoldUnit(text[0].unicode(), last);
}

// The positions of `texts` ordered by their case-folded forms compared unit by unit, as Qt's
// C-locale collator compares them; equal ones keep their given order.
std::vector<int> SortedFolded(const std::vector<const QString*>& texts) {
    const std::size_t n = texts.size();
    // The folded texts end to end in one buffer: no string a row.
    std::vector<std::size_t> start(n + 1);
    for (std::size_t i = 0; i < n; ++i) start[i + 1] = start[i] + static_cast<std::size_t>(texts[i]->size());
    std::vector<char16_t> folded(start[n]);
    for (std::size_t i = 0; i < n; ++i) {
        const char16_t* from = reinterpret_cast<const char16_t*>(texts[i]->constData());
        char16_t last = 0;
        for (std::size_t k = 0; k < start[i + 1] - start[i]; ++k) folded[start[i] + k] = FoldUnit(from[k], last);
    }
    auto key = [&](std::size_t i) {
        return QStringView(folded.data() + start[i], static_cast<qsizetype>(start[i + 1] - start[i]));
    };
    // Past the units every text begins with, the next four, packed into one number, decide
    // most comparisons; a text that has ended there counts as lower than any unit.
    std::size_t common = n ? static_cast<std::size_t>(key(0).size()) : 0;
    for (std::size_t i = 1; i < n && common > 0; ++i) {
        const QStringView a = key(0), b = key(i);
        std::size_t k = 0;
        const std::size_t limit = std::min<std::size_t>(common, static_cast<std::size_t>(b.size()));
        while (k < limit && a[k] == b[k]) ++k;
        common = k;
    }
    struct Entry {
        std::uint64_t head;
        int index;
    };
    std::vector<Entry> entries(n);
    for (std::size_t i = 0; i < n; ++i) {
        std::uint64_t head = 0;
        const QStringView t = key(i);
        for (std::size_t k = common; k < common + 4; ++k)
            head = head << 16 | (k < static_cast<std::size_t>(t.size()) ? t[k].unicode() : 0u);
        entries[i] = {head, static_cast<int>(i)};
    }
    std::sort(entries.begin(), entries.end(), [&](const Entry& a, const Entry& b) {
        if (a.head != b.head) return a.head < b.head;
        const int c = key(static_cast<std::size_t>(a.index)).compare(key(static_cast<std::size_t>(b.index)));
        return c != 0 ? c < 0 : a.index < b.index;
    });
    std::vector<int> order(n);
    for (std::size_t i = 0; i < n; ++i) order[i] = entries[i].index;
    return order;
}

}  // namespace

ListOrder::ListOrder() : plain_(collator_.locale().language() == QLocale::C) {
    collator_.setCaseSensitivity(Qt::CaseInsensitive);
}

int ListOrder::compare(QStringView a, QStringView b) const { return collator_.compare(a, b); }

std::vector<int> ListOrder::sorted(const std::vector<const QString*>& texts) const {
    // Qt's collator has no case-insensitive sort keys in the C locale; folded texts compared
    // unit by unit order as its comparison does.
    if (plain_) return SortedFolded(texts);
    std::vector<int> order(texts.size());
    for (std::size_t i = 0; i < order.size(); ++i) order[i] = static_cast<int>(i);
    std::vector<QCollatorSortKey> keys;
    keys.reserve(texts.size());
    for (const QString* t : texts) keys.push_back(collator_.sortKey(*t));
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
        return keys[static_cast<std::size_t>(a)].compare(keys[static_cast<std::size_t>(b)]) < 0;
    });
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
    if (foldedMade_) folded_.insert(folded_.begin() + row, FoldedFirst(r.text));
    rows_.insert(rows_.begin() + row, std::move(r));
    endInsertRows();
}

void ListRows::assign(std::vector<ListRow> rows) {
    beginResetModel();
    rows_ = std::move(rows);
    folded_ = {};
    foldedMade_ = false;
    endResetModel();
}

void ListRows::remove(int row) {
    beginRemoveRows(QModelIndex(), row, row);
    rows_.erase(rows_.begin() + row);
    if (foldedMade_) folded_.erase(folded_.begin() + row);
    endRemoveRows();
}

void ListRows::setText(int row, const QString& text) {
    rows_[static_cast<std::size_t>(row)].text = text;
    if (foldedMade_) folded_[static_cast<std::size_t>(row)] = FoldedFirst(text);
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
    if (!foldedMade_) {
        folded_.resize(rows_.size());
        for (std::size_t i = 0; i < rows_.size(); ++i) folded_[i] = FoldedFirst(rows_[i].text);
        foldedMade_ = true;
    }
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
