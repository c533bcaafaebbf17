#pragma once
// The standard controls: command button, label, image, frame, option button, text box,
// list box and timer, and control arrays.
#include <QPixmap>
#include <QStringList>
#include <functional>
#include <memory>
#include <vector>

#include "platform/controls/control.h"
#include "platform/controls/lazy_picture.h"
#include "platform/controls/form.h"

class QPushButton;
class QLabel;
class QGroupBox;
class QRadioButton;
class QLineEdit;
class QListView;

namespace vb {

// The letter that a caption's single "&" marks (upper case), or a null QChar; "&&" is an ampersand.
QChar AccessKeyOf(const QString& caption);

class CommandButton : public Control {
public:
    CommandButton(Form& form, QString name, int index = -1);
    QString Caption() const;
    void setCaption(const QString& caption);
    // Setting Value to True presses the button.
    void setValue(bool v) {
        if (v) raiseClick();
    }
    void raiseClick() { Fire(Click); }
    std::function<void()> Click;

    std::optional<QString> property(const QString& name, int arg) const override;
    bool userClick() override;
    void Move(int left, int top, int width, int height) override;

private:
    QPushButton* button() const;
    // A caption wider than the button wraps at its blanks, as the old buttons did.
    void showCaption();
    QString caption_;
};

class Label : public Control {
public:
    Label(Form& form, QString name, int index = -1);
    QString Caption() const { return caption_; }
    void setCaption(const QString& caption);
    void setAutoSize(bool a);
    void setWordWrap(bool w);
    void setTransparent(bool t);  // BackStyle 0
    void setAlignment(int a);     // 0 left, 1 right, 2 centre
    // On (the default): "&" marks the access key, which moves the focus to the next control in
    // tab order. Off: the caption shows its "&" as it stands.
    void setUseMnemonic(bool on);
    std::function<void()> Click;
    std::optional<QString> property(const QString& name, int arg) const override;
    bool userClick() override;

private:
    void fit();
    void showCaption();
    QLabel* label() const;
    QString caption_;
    bool autoSize_ = false;
    bool useMnemonic_ = true;
};

class Image : public Control {
public:
    Image(Form& form, QString name, int index = -1);
    // A picture given by its maker is drawn when first asked for or shown on the screen; the
    // control keeps its size (for a stretched image).
    QPixmap Picture() const;
    void setPicture(const QPixmap& p);
    void setPicture(std::function<QPixmap()> maker);
    // The other image's picture, drawn once for both when either first needs it.
    void sharePicture(const Image& other);
    void setStretch(bool s);
    std::function<void()> Click;
    bool userClick() override;

private:
    void render();
    // Takes the picture to come; drawn at once if the image is on the screen already.
    void awaitShow(std::shared_ptr<LazyPicture> lazy);
    QLabel* label() const;
    mutable QPixmap picture_;
    mutable std::shared_ptr<LazyPicture> lazy_;
    bool stretch_ = false;
};

class Frame : public Control {
public:
    Frame(Form& form, QString name, int index = -1);
    QString Caption() const;
    void setCaption(const QString& caption);
    std::optional<QString> property(const QString& name, int arg) const override;
};

class OptionButton : public Control {
public:
    OptionButton(Form& form, QString name, int index = -1);
    QString Caption() const;
    void setCaption(const QString& caption);
    bool Value() const;
    // Setting True clears the other options of the same container and raises Click.
    void setValue(bool v);
    QChar AccessKey() const;
    // The access key pressed: the focus comes here and the option is chosen, as a click does;
    // a letter that another control shares only brings the focus.
    void pressAccessKey(bool ambiguous);
    std::function<void()> Click;
    std::optional<QString> property(const QString& name, int arg) const override;
    bool userClick() override;

private:
    QRadioButton* radio() const;
    // Options of one container are one group: one of them is chosen.
    bool inGroupWith(const OptionButton& other) const;
    void clearSiblings();
    // An arrow key chooses the next option of the same container in the tab order (forward) or
    // the one before, round the group; false when the group has no other.
    bool chooseNextInGroup(bool forward);
};

class TextBox : public Control {
public:
    TextBox(Form& form, QString name, int index = -1);
    QString Text() const;
    void setText(const QString& text);  // raises Change
    int SelStart() const;
    void setSelStart(int s);
    int SelLength() const;
    void setSelLength(int n);
    QString SelText() const;
    void setSelText(const QString& text);
    int MaxLength() const;
    void setMaxLength(int n);
    void setTabStops(const std::vector<int>& stops);  // average character widths
    std::function<void()> Change;
    std::optional<QString> property(const QString& name, int arg) const override;

private:
    QLineEdit* edit() const;
};

struct ListRow {
    QString text;
    int data = 0;
};
class ListRows;
class ListOrder;

class ListBox : public Control {
public:
    ListBox(Form& form, QString name, int index = -1);
    ~ListBox() override;
    void AddItem(const QString& item, int index = -1);
    // Many rows at once, each with its item data, in the order given; a sorted list places
    // them where one AddItem after another would. NewIndex is the last given row's.
    void AddItems(std::vector<ListRow> rows);
    void setVisible(bool v) override;
    void RemoveItem(int index);
    void Clear();
    int ListCount() const;
    QString List(int index) const;
    void setList(int index, const QString& text);
    // -1 for no selection. Setting it selects the row and raises Click.
    int ListIndex() const;
    void setListIndex(int index);
    QString Text() const;  // the selected row's text
    int NewIndex() const;
    int ItemData(int index) const;
    void setItemData(int index, int data);
    bool Sorted() const { return sorted_; }
    void setSorted(bool s);
    int TopIndex() const;
    void setTopIndex(int index);
    // LB_SETTABSTOPS: stops in dialog units (4 to an average character width).
    void setTabStops(const std::vector<int>& dialogUnits);
    const std::vector<int>& tabStops() const { return tabStops_; }
    // How wide the row's text stands, its Tabs at the stops, and how wide a row the box shows.
    int rowWidth(int row) const;
    int rowRoom() const;
    // LB_FINDSTRING: the first row after start (wrapping; -1 searches from the top) whose
    // text begins with prefix, letter case ignored; -1 when none.
    int FindString(int start, const QString& prefix) const;
    std::function<void()> Click;
    std::function<void()> DblClick;
    std::optional<QString> property(const QString& name, int arg) const override;
    bool userClick() override;
    bool userDblClick() override;
    bool userSelect(int row) override;
    bool userSelectText(const QString& text) override;

private:
    QListView* list() const;
    void place(std::vector<ListRow> rows);
    // Places the rows a hidden sorted list was given: before anything reads or shows its rows.
    void settle() const;
    // Selection changes made by the program itself raise Click once, not through the view.
    class Quiet;
    ListRows* rows_;
    // Rows given to a hidden sorted list, not yet sorted in: a list that nobody reads or shows
    // in that order costs no sort.
    mutable std::vector<ListRow> pending_;
    std::unique_ptr<ListOrder> order_;
    int quiet_ = 0;
    int newIndex_ = -1;
    bool sorted_ = false;
    std::vector<int> tabStops_;
};

// A timer on the desktop's clock.
class Timer : public Control {
public:
    Timer(Form& form, QString name, int index = -1);
    ~Timer() override;
    int Interval() const { return interval_; }
    void setInterval(int ms);
    bool TimerEnabled() const { return timerEnabled_; }
    void setTimerEnabled(bool e);
    std::function<void()> OnTimer;
    std::optional<QString> property(const QString& name, int arg) const override;

private:
    void restart();
    int interval_ = 0;
    bool timerEnabled_ = true;
    int id_ = 0;
};

// Controls that share a name and differ by index. Element 0 comes from the layout; further
// elements are loaded at run time and take element 0's properties.
template <class T>
class ControlArray {
public:
    ControlArray(Form& form, QString name) : form_(form), name_(std::move(name)) {}
    T& operator()(int index) { return *at(index); }
    const T& operator()(int index) const { return *at(index); }
    T* at(int index) const {
        for (auto& c : items_)
            if (c->index() == index) return c.get();
        return nullptr;
    }
    // Adds the element of that index as a new control (the layout's own elements).
    T& add(int index) {
        items_.push_back(std::make_unique<T>(form_, name_, index));
        return *items_.back();
    }
    // Run-time Load: a copy of element 0's geometry, font and state, hidden as VB loads it.
    T& Load(int index) {
        T& c = add(index);
        if (T* first = at(0)) {
            c.Move(first->Left(), first->Top(), first->Width(), first->Height());
            c.setFont(first->Font());
            c.setEnabled(first->Enabled());
        }
        c.setVisible(false);
        return c;
    }
    void Unload(int index) {
        std::erase_if(items_, [&](const auto& c) { return c->index() == index; });
    }
    int Count() const { return static_cast<int>(items_.size()); }
    int UBound() const {
        int m = -1;
        for (auto& c : items_) m = std::max(m, c->index());
        return m;
    }

private:
    Form& form_;
    QString name_;
    std::vector<std::unique_ptr<T>> items_;
};

}  // namespace vb
