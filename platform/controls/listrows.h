#pragma once
// The rows behind a list box: texts and item data held as they are, so that filling, sorting
// and searching a long list cost no item objects, variants or per-row signals.
#include <QAbstractListModel>
#include <QCollator>
#include <QString>
#include <vector>

#include "platform/controls/basic.h"

namespace vb {

// A sorted list's order: letter case ignored, in the order of the user's locale.
class ListOrder {
public:
    ListOrder();
    int compare(QStringView a, QStringView b) const;
    // The positions of `texts` in this order; equal texts keep their given order.
    std::vector<int> sorted(const std::vector<const QString*>& texts) const;

private:
    QCollator collator_;
    bool plain_;  // the C locale: Qt compares case-folded UTF-16 units there
};

class ListRows : public QAbstractListModel {
public:
    using QAbstractListModel::QAbstractListModel;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    int count() const { return static_cast<int>(rows_.size()); }
    const ListRow& at(int row) const { return rows_[static_cast<std::size_t>(row)]; }
    void insert(int row, ListRow r);
    // Every row at once (one reset, not one signal a row).
    void assign(std::vector<ListRow> rows);
    void remove(int row);
    void setText(int row, const QString& text);
    void setData(int row, int data);
    // The first row from `first` on (wrapping) whose text begins with prefix, letter case
    // ignored; -1 when none.
    int find(int first, QStringView prefix) const;

private:
    std::vector<ListRow> rows_;
    // Each row's first unit, case-folded: most rows fail on it. Made at the first search, so
    // that filling a list reads no row's text.
    mutable std::vector<char16_t> folded_;
    mutable bool foldedMade_ = false;
};

}  // namespace vb
