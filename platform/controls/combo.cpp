/*
 * Keeps the combo's chosen entry in a field of its own beside Qt's current index, because the two
 * can differ: typed text leaves no entry chosen. Changes made by the program run with the Qt
 * combo's signals blocked and then set that field, so Click is raised by hand and only where it
 * belongs. A user's choice comes the other way, through Qt's activated signal into choose. The
 * text itself is stored nowhere here and is read back from Qt.
 */
#include "platform/controls/combo.h"

#include <QCollator>
#include <QComboBox>
#include <QLineEdit>

#include "platform/controls/form.h"

namespace vb {

ComboBox::ComboBox(Form& form, QString name, int index, ComboStyle style)
    : Control(form, std::move(name), index, new QComboBox), style_(style) {
    QComboBox* c = combo();
    if (style_ == vbComboDropdown) {
        c->setEditable(true);
        // The text part is the user's: nothing is completed into it or added from it.
        c->setCompleter(nullptr);
        c->setInsertPolicy(QComboBox::NoInsert);
        // Qt sends textEdited for typing only, not for text set by the program, so setText and
        // sync cannot raise Change.
        QObject::connect(c->lineEdit(), &QLineEdit::textEdited, c, [this] {
            listIndex_ = -1;
            Fire(Change);
        });
    }
    c->setMaxVisibleItems(12);
    // A choice by mouse or by arrow key; choosing the entry already shown counts as well.
    QObject::connect(c, &QComboBox::activated, c, [this](int row) { choose(row); });
}

QComboBox* ComboBox::combo() const { return static_cast<QComboBox*>(widget()); }

void ComboBox::choose(int index) {
    // Stored before the event, so that a Click handler reading ListIndex sees the new entry.
    listIndex_ = index;
    Fire(Click);
}

namespace {
// Puts the Qt combo's current entry back to the chosen one after a change of the list (Qt
// makes the first entry of an empty list current), keeping the text part as it stood.
void sync(QComboBox* c, int listIndex, const QString& text) {
    SignalBlock block(c);
    // In an editable combo this overwrites the text part with the entry's text (with nothing for
    // -1), hence the text goes back afterwards.
    c->setCurrentIndex(listIndex);
    if (c->isEditable()) c->setEditText(text);
}
}  // namespace

void ComboBox::AddItem(const QString& item, int index) {
    QComboBox* c = combo();
    int row = index < 0 ? c->count() : std::min(index, c->count());
    if (sorted_ && index < 0) {
        static const QCollator collator = [] {
            QCollator col;
            col.setCaseSensitivity(Qt::CaseInsensitive);
            return col;
        }();
        // Finds the first row whose text sorts after the item, so equal texts keep their order of
        // adding. With Arial, Courier, Times and the new item "courier": row 1 compares equal, lo
        // becomes 2; row 2 is greater, hi becomes 2; the item goes in at 2. The search relies on
        // the rows being in order already; an explicit index bypasses it.
        int lo = 0, hi = c->count();
        while (lo < hi) {
            const int mid = lo + (hi - lo) / 2;
            if (collator.compare(c->itemText(mid), item) <= 0)
                lo = mid + 1;
            else
                hi = mid;
        }
        row = lo;
    }
    // Read before the insertion, which may change Qt's current entry and with it the text.
    const QString text = Text();
    {
        SignalBlock block(c);
        c->insertItem(row, item, 0);
    }
    // The chosen entry moves down when the new row lands at or above it: 2 becomes 3 for an
    // insertion at 1. A value of -1 is below every row and stays.
    if (listIndex_ >= row) ++listIndex_;
    newIndex_ = row;
    sync(c, listIndex_, text);
}

void ComboBox::RemoveItem(int index) {
    QComboBox* c = combo();
    if (index < 0 || index >= c->count()) return;
    const QString text = Text();
    {
        SignalBlock block(c);
        c->removeItem(index);
    }
    // Removing the chosen entry leaves none chosen, though an editable combo still shows its text.
    if (listIndex_ == index)
        listIndex_ = -1;
    else if (listIndex_ > index)
        --listIndex_;
    sync(c, listIndex_, text);
}

void ComboBox::Clear() {
    SignalBlock block(combo());
    combo()->clear();
    if (combo()->isEditable()) combo()->setEditText(QString());
    listIndex_ = -1;
    newIndex_ = -1;
}

int ComboBox::ListCount() const { return combo()->count(); }
QString ComboBox::List(int index) const { return index >= 0 && index < combo()->count() ? combo()->itemText(index) : QString(); }
int ComboBox::ItemData(int index) const { return combo()->itemData(index).toInt(); }
void ComboBox::setItemData(int index, int data) {
    if (index >= 0 && index < combo()->count()) combo()->setItemData(index, data);
}

void ComboBox::setListIndex(int index) {
    QComboBox* c = combo();
    // An index outside the list changes nothing and raises nothing. Choosing the entry that is
    // already chosen does raise Click again.
    if (index < -1 || index >= c->count()) return;
    {
        SignalBlock block(c);
        c->setCurrentIndex(index);
        if (index < 0 && c->isEditable()) c->setEditText(QString());
    }
    listIndex_ = index;
    if (index >= 0) Fire(Click);
}

QString ComboBox::Text() const { return combo()->currentText(); }

void ComboBox::setText(const QString& text) {
    QComboBox* c = combo();
    // With no match this is -1, which leaves a drop-down list blank, as it has no text part to
    // hold other text.
    const int match = c->findText(text, Qt::MatchExactly | Qt::MatchCaseSensitive);
    SignalBlock block(c);
    c->setCurrentIndex(match);
    if (c->isEditable()) c->setEditText(text);
    listIndex_ = match;
}

int ComboBox::FindStringExact(int start, const QString& text) const {
    const int n = combo()->count();
    if (n == 0) return -1;
    // The search begins one past start and wraps, so start itself is tested last: for start 2 of 3
    // rows the order is 0, 1, 2. A start beyond the list counts as -1.
    const int first = start < 0 || start >= n ? 0 : start + 1;
    for (int k = 0; k < n; ++k) {
        const int row = (first + k) % n;
        if (combo()->itemText(row).compare(text, Qt::CaseInsensitive) == 0) return row;
    }
    return -1;
}

std::optional<QString> ComboBox::property(const QString& name, int arg) const {
    if (name == QLatin1String("Text")) return Text();
    if (name == QLatin1String("ListIndex")) return QString::number(listIndex_);
    if (name == QLatin1String("ListCount")) return QString::number(ListCount());
    if (name == QLatin1String("List")) return List(arg);
    if (name == QLatin1String("ItemData")) return QString::number(ItemData(arg));
    if (name == QLatin1String("Style")) return QString::number(style_);
    if (name == QLatin1String("Sorted")) return BoolText(sorted_);
    return Control::property(name, arg);
}

bool ComboBox::userClick() {
    if (!widget()->isVisibleTo(form().widget()) || !enabled_) return false;
    SetFocus();
    return true;
}

bool ComboBox::userSelect(int row) {
    // The row is checked first, so a bad one does not move the focus.
    if (row < 0 || row >= combo()->count() || !userClick()) return false;
    // As the popup does it: the entry becomes current, then the choice is reported.
    combo()->setCurrentIndex(row);
    // Runs the slot connected in the constructor, which records the row and raises Click.
    emit combo()->activated(row);
    return true;
}

bool ComboBox::userSelectText(const QString& text) {
    int row = combo()->findText(text, Qt::MatchExactly | Qt::MatchCaseSensitive);
    // An exact match wins over one that differs in letter case; if both fail, row is -1 and
    // userSelect refuses it.
    if (row < 0) row = FindStringExact(-1, text);
    return userSelect(row);
}

}  // namespace vb
