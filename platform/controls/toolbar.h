#pragma once
// An image list (pictures by 1-based index or by key) and a toolbar over it: a row of
// buttons, each plain (0), one of a group (2), a separator (3) or a placeholder (4) that
// leaves room for another control. A button's Value 1 shows it pressed; setting it from code
// raises nothing, a user's click raises ButtonClick with the button.
#include <QPixmap>
#include <functional>
#include <vector>

#include "platform/controls/control.h"
#include "platform/controls/lazy_picture.h"

namespace vb {

class ImageList : public Control {
public:
    ImageList(Form& form, QString name, int index = -1);

    // Adds the picture at index (1-based; 0 or beyond the end: at the end).
    void Add(int index, const QString& key, const QPixmap& picture);
    // The maker draws or decodes the picture when it is first asked for.
    void Add(int index, const QString& key, std::function<QPixmap()> maker);
    void Remove(int index);
    void Clear() { images_.clear(); }
    int Count() const { return static_cast<int>(images_.size()); }
    // Null when there is no such image.
    QPixmap Picture(int index) const;
    QPixmap Picture(const QString& key) const;
    QString Key(int index) const;
    // 1-based index of the key (letter case ignored), 0 when none.
    int IndexOf(const QString& key) const;

    std::optional<QString> property(const QString& name, int arg) const override;

private:
    struct Item {
        QString key;
        mutable LazyPicture picture;
    };
    void insert(int index, Item item);
    std::vector<Item> images_;
};

enum ButtonStyle { tbrDefault = 0, tbrCheck = 1, tbrButtonGroup = 2, tbrSeparator = 3, tbrPlaceholder = 4 };

class Toolbar;

class ToolbarButton {
public:
    int Index() const;
    const QString& Key() const { return key_; }
    ButtonStyle Style() const { return style_; }
    int Value() const { return value_; }
    // 1 pressed, 0 not; pressing one button of a group releases the others of its group.
    void setValue(int value);
    QString ToolTipText() const { return toolTip_; }
    void setToolTipText(const QString& text);
    // The image list's entry shown (its key or its index as text); "" for none.
    QString Image() const { return image_; }
    void setImage(const QString& keyOrIndex);
    // Placeholder width in twips.
    int Width() const { return width_; }
    void setWidth(int twips);
    // A placeholder holds a control: it stands over the placeholder, in front of the toolbar.
    void setControl(Control* control);
    // Place in the toolbar, twips from its top left.
    int Left() const;
    int Top() const;

private:
    friend class Toolbar;
    ToolbarButton(Toolbar& bar, QString key, ButtonStyle style);

public:
    ~ToolbarButton();
    ToolbarButton(const ToolbarButton&) = delete;
    ToolbarButton& operator=(const ToolbarButton&) = delete;

private:
    Toolbar& bar_;
    QString key_;
    ButtonStyle style_;
    int value_ = 0;
    QString toolTip_;
    QString image_;
    int width_ = 0;
    Control* control_ = nullptr;
    QPointer<QWidget> widget_;
};

class Toolbar : public Control {
public:
    Toolbar(Form& form, QString name, int index = -1);
    ~Toolbar() override;

    void setImageList(ImageList* list);
    ImageList* imageList() const { return images_; }

    // Buttons are numbered from 1. Add inserts at index (0 or beyond the end: at the end);
    // the image is a key or a 1-based index of the image list, "" for none.
    ToolbarButton& Add(int index = 0, const QString& key = {}, ButtonStyle style = tbrDefault,
                       const QString& image = {});
    // Removing a button that is not there changes nothing.
    void Remove(int index);
    int ButtonCount() const { return static_cast<int>(buttons_.size()); }
    // Null when there is no such button.
    ToolbarButton* Button(int index) const;
    ToolbarButton* Button(const QString& key) const;

    void Move(int left, int top, int width, int height) override;

    std::function<void(ToolbarButton& button)> ButtonClick;

    // "ButtonCount"; with the button's index as arg: "Value", "Key", "Style", "ToolTipText",
    // "Image", "ButtonLeft".
    std::optional<QString> property(const QString& name, int arg) const override;
    // select TOOLBAR N clicks button N; select TOOLBAR "Key" the button of that key.
    bool userSelect(int row) override;
    bool userSelectText(const QString& key) override;

private:
    friend class ToolbarButton;
    int indexOf(const ToolbarButton* b) const;
    void clicked(ToolbarButton* b);
    void relayout();
    void refreshImages();
    ImageList* images_ = nullptr;
    std::vector<std::unique_ptr<ToolbarButton>> buttons_;
};

}  // namespace vb
