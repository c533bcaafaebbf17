#pragma once
// A combo box over QComboBox: an editable text part over a drop-down list (style 0) or a
// drop-down list alone (style 2). Choosing an entry raises Click, from the user (mouse or
// arrow keys) and from code (setting ListIndex) alike; setting the text raises nothing.
#include <QStringList>
#include <vector>

#include "platform/controls/control.h"

class QComboBox;

namespace vb {

enum ComboStyle { vbComboDropdown = 0, vbComboDropdownList = 2 };

class ComboBox : public Control {
public:
    ComboBox(Form& form, QString name, int index = -1, ComboStyle style = vbComboDropdown);

    ComboStyle Style() const { return style_; }
    // A sorted list places each added entry by its text, letter case ignored.
    bool Sorted() const { return sorted_; }
    void setSorted(bool s) { sorted_ = s; }

    // Adds at index (-1: at the end, or at its place in a sorted list).
    void AddItem(const QString& item, int index = -1);
    void RemoveItem(int index);
    void Clear();
    int ListCount() const;
    QString List(int index) const;
    int NewIndex() const { return newIndex_; }
    int ItemData(int index) const;
    void setItemData(int index, int data);

    // The chosen entry, -1 for none. Typing in the text part leaves no entry chosen.
    int ListIndex() const { return listIndex_; }
    // Chooses the entry (its text becomes the combo's) and raises Click; -1 chooses none and
    // empties the text, without Click.
    void setListIndex(int index);

    QString Text() const;
    // An entry of exactly this text becomes the chosen one, else none; no event.
    void setText(const QString& text);

    // CB_FINDSTRINGEXACT: the first entry after start (wrapping round; -1 searches from the
    // top) whose whole text equals text, letter case ignored; -1 when there is none.
    int FindStringExact(int start, const QString& text) const;

    std::function<void()> Click;
    // The user changed the text part.
    std::function<void()> Change;

    std::optional<QString> property(const QString& name, int arg) const override;
    bool userClick() override;
    bool userSelect(int row) override;
    bool userSelectText(const QString& text) override;

    QComboBox* combo() const;

private:
    void choose(int index);
    ComboStyle style_;
    bool sorted_ = false;
    int listIndex_ = -1;
    int newIndex_ = -1;
};

}  // namespace vb
