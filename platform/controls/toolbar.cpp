/*
 * Keeps an indexed list of pictures and a row of buttons that show them. The toolbar owns its
 * buttons, and a button calls back into the toolbar for its position, its pictures and a new
 * layout. Adding, removing, moving or resizing leads to relayout, which derives each place from
 * the widths of the buttons before it. A user's click goes from the Qt button to Toolbar::clicked,
 * which settles the value first and then fires ButtonClick.
 */
#include "platform/controls/toolbar.h"

#include <QFrame>
#include <QToolButton>
#include <utility>

#include "platform/controls/form.h"

namespace vb {

namespace {
// Measures of the old toolbar with 16 × 16 pictures, in pixels.
constexpr int kButtonWidth = 23, kButtonHeight = 22, kSeparatorWidth = 8, kMargin = 2;

// The styles backed by a QToolButton; userSelect relies on this for its cast.
bool pushable(ButtonStyle s) { return s == tbrDefault || s == tbrCheck || s == tbrButtonGroup; }
}  // namespace

// --- ImageList

ImageList::ImageList(Form& form, QString name, int index) : Control(form, std::move(name), index, nullptr) {
    visible_ = false;
}

void ImageList::Add(int index, const QString& key, const QPixmap& picture) { insert(index, Item{key, {nullptr, picture}}); }

void ImageList::Add(int index, const QString& key, std::function<QPixmap()> maker) {
    insert(index, Item{key, {std::move(maker), {}}});
}

void ImageList::insert(int index, Item item) {
    // With 3 images, index 2 inserts before the second (offset 1), while 0 or 4 appends. Images
    // after the new one move up by one number.
    const int at = index < 1 || index > Count() ? Count() : index - 1;
    images_.insert(images_.begin() + at, std::move(item));
}

void ImageList::Remove(int index) {
    if (index >= 1 && index <= Count()) images_.erase(images_.begin() + (index - 1));
}

QPixmap ImageList::Picture(int index) const {
    if (index < 1 || index > Count()) return QPixmap();
    return images_[index - 1].picture.get();
}
QPixmap ImageList::Picture(const QString& key) const { return Picture(IndexOf(key)); }
QString ImageList::Key(int index) const { return index >= 1 && index <= Count() ? images_[index - 1].key : QString(); }

int ImageList::IndexOf(const QString& key) const {
    // Images may be stored without a key, and an empty search must not match the first of them.
    // The 0 is below Picture's range, so a failed key lookup ends in a null pixmap.
    if (key.isEmpty()) return 0;
    for (int i = 0; i < Count(); ++i)
        if (images_[i].key.compare(key, Qt::CaseInsensitive) == 0) return i + 1;
    return 0;
}

std::optional<QString> ImageList::property(const QString& name, int arg) const {
    if (name == QLatin1String("Count")) return QString::number(Count());
    if (name == QLatin1String("Key")) return Key(arg);
    if (name == QLatin1String("ImageWidth")) return QString::number(Picture(arg).width());
    if (name == QLatin1String("ImageHeight")) return QString::number(Picture(arg).height());
    return Control::property(name, arg);
}

// --- ToolbarButton

ToolbarButton::ToolbarButton(Toolbar& bar, QString key, ButtonStyle style) : bar_(bar), key_(std::move(key)), style_(style) {
    if (pushable(style_)) {
        auto* b = new QToolButton(bar_.widget());
        // Checkable even for a plain button, so that Value 1 can show it pressed.
        b->setCheckable(true);
        b->setAutoRaise(true);
        b->setFocusPolicy(Qt::NoFocus);
        b->setIconSize(QSize(16, 16));
        QObject::connect(b, &QToolButton::clicked, b, [this] { bar_.clicked(this); });
        widget_ = b;
    } else if (style_ == tbrSeparator) {
        auto* line = new QFrame(bar_.widget());
        line->setFrameShape(QFrame::VLine);
        line->setFrameShadow(QFrame::Sunken);
        widget_ = line;
    }
    if (widget_) widget_->show();
}

ToolbarButton::~ToolbarButton() {
    if (widget_) {
        // A button may be removed from within its own click handler, so the widget is hidden at
        // once but deleted later, from the event loop. The QPointer is null if the widget has
        // already been destroyed with its parent.
        widget_->hide();
        widget_->deleteLater();
    }
}

int ToolbarButton::Index() const { return bar_.indexOf(this) + 1; }

void ToolbarButton::setValue(int value) {
    value_ = value ? 1 : 0;
    if (auto* b = qobject_cast<QToolButton*>(widget_.data())) {
        SignalBlock block(b);
        b->setChecked(value_ == 1);
    }
    if (value_ == 1 && style_ == tbrButtonGroup) {
        // The group: the run of group buttons this one stands in.
        const int at = bar_.indexOf(this);
        // Clears one neighbour and reports whether to go on; another style ends the run. With
        // styles 2, 2, 0, 2, pressing the first releases the second and leaves the fourth alone.
        // The inner setValue(0) starts no scan of its own, as that needs value 1.
        auto release = [&](int i) {
            ToolbarButton* other = bar_.buttons_[static_cast<std::size_t>(i)].get();
            if (other->style_ != tbrButtonGroup) return false;
            other->setValue(0);
            return true;
        };
        for (int i = at - 1; i >= 0 && release(i); --i) {
        }
        for (int i = at + 1; i < bar_.ButtonCount() && release(i); ++i) {
        }
    }
}

void ToolbarButton::setToolTipText(const QString& text) {
    toolTip_ = text;
    if (widget_) widget_->setToolTip(text);
}

void ToolbarButton::setImage(const QString& keyOrIndex) {
    image_ = keyOrIndex;
    auto* b = qobject_cast<QToolButton*>(widget_.data());
    if (!b) return;
    QPixmap picture;
    if (ImageList* list = bar_.imageList()) {
        bool numeric = false;
        // Text that reads as a number is taken as an index before keys are tried: "3" means the
        // third image even if some image has that key.
        const int index = keyOrIndex.toInt(&numeric);
        picture = numeric ? list->Picture(index) : list->Picture(keyOrIndex);
    }
    b->setIcon(picture.isNull() ? QIcon() : QIcon(picture));
}

void ToolbarButton::setWidth(int twips) {
    width_ = std::max(0, twips);
    bar_.relayout();
}

void ToolbarButton::setControl(Control* control) {
    control_ = control;
    bar_.relayout();
}

int ToolbarButton::Left() const {
    // Adds up the widths before this button, starting at the margin: after a plain button and a
    // separator it is 2 + 23 + 8 = 33 pixels, then converted to twips. Placeholders alone count
    // with their own width_.
    int x = kMargin;
    for (const auto& b : bar_.buttons_) {
        if (b.get() == this) break;
        x += b->style_ == tbrSeparator ? kSeparatorWidth
             : b->style_ == tbrPlaceholder ? TwipsToPixels(b->width_)
                                           : kButtonWidth;
    }
    return static_cast<int>(PixelsToTwips(x));
}

int ToolbarButton::Top() const { return static_cast<int>(PixelsToTwips(kMargin)); }

// --- Toolbar

Toolbar::Toolbar(Form& form, QString name, int index) : Control(form, std::move(name), index, new QFrame) {}

Toolbar::~Toolbar() { buttons_.clear(); }

void Toolbar::setImageList(ImageList* list) {
    // Borrowed, not owned. Icons are looked up when setImage runs, so later changes to the list
    // show once this or setImage is called again.
    images_ = list;
    refreshImages();
}

void Toolbar::refreshImages() {
    for (auto& b : buttons_) b->setImage(b->image_);
}

ToolbarButton& Toolbar::Add(int index, const QString& key, ButtonStyle style, const QString& image) {
    const int at = index < 1 || index > ButtonCount() ? ButtonCount() : index - 1;
    auto* b = new ToolbarButton(*this, key, style);
    buttons_.insert(buttons_.begin() + at, std::unique_ptr<ToolbarButton>(b));
    // setImage keeps the text even when there is no image list yet, so refreshImages can find the
    // picture later.
    b->setImage(image);
    relayout();
    return *b;
}

void Toolbar::Remove(int index) {
    if (index < 1 || index > ButtonCount()) return;
    buttons_.erase(buttons_.begin() + (index - 1));
    relayout();
}

ToolbarButton* Toolbar::Button(int index) const {
    return index >= 1 && index <= ButtonCount() ? buttons_[static_cast<std::size_t>(index - 1)].get() : nullptr;
}

ToolbarButton* Toolbar::Button(const QString& key) const {
    if (key.isEmpty()) return nullptr;
    for (const auto& b : buttons_)
        if (b->key_.compare(key, Qt::CaseInsensitive) == 0) return b.get();
    return nullptr;
}

int Toolbar::indexOf(const ToolbarButton* b) const {
    for (std::size_t i = 0; i < buttons_.size(); ++i)
        if (buttons_[i].get() == b) return static_cast<int>(i);
    return -1;
}

void Toolbar::Move(int left, int top, int width, int height) {
    Control::Move(left, top, width, height);
    relayout();
}

void Toolbar::relayout() {
    for (const auto& b : buttons_) {
        const int x = TwipsToPixels(b->Left());
        if (b->style_ == tbrPlaceholder) {
            if (Control* c = b->control_) {
                // The held control shares the toolbar's coordinates rather than standing inside
                // it, hence the added Left and Top. It is centred by height: 420 against 300 gives
                // an offset of 60, and a taller control starts at the top.
                c->Move(Left() + b->Left(), Top() + std::max(0, (Height() - c->Height()) / 2), b->width_, c->Height());
                c->ZOrder(0);
            }
            continue;
        }
        if (!b->widget_) continue;
        // The separator is a 2 pixel line centred in its 8 pixel gap, so it starts 3 pixels in.
        if (b->style_ == tbrSeparator)
            b->widget_->setGeometry(x + kSeparatorWidth / 2 - 1, kMargin, 2, kButtonHeight);
        else
            b->widget_->setGeometry(x, kMargin, kButtonWidth, kButtonHeight);
    }
}

// Qt has already flipped the checked state when this runs, so each branch goes through setValue to
// bring the shown state back in step with value_. A plain button with value 0 therefore springs
// back up.
void Toolbar::clicked(ToolbarButton* b) {
    // A group button stays pressed, a check button changes; a plain one shows what the
    // program sets.
    if (b->style_ == tbrButtonGroup)
        b->setValue(1);
    else if (b->style_ == tbrCheck)
        b->setValue(b->value_ ? 0 : 1);
    else
        b->setValue(b->value_);
    // Remove destroys the button object, so the call carries a number and checks its range rather
    // than hold a pointer that could dangle.
    const int index = indexOf(b);
    Fire([this, index] {
        // The handler may change the buttons; it gets the one clicked if it is still there.
        if (ButtonClick && index >= 0 && index < ButtonCount()) ButtonClick(*buttons_[static_cast<std::size_t>(index)]);
    });
}

std::optional<QString> Toolbar::property(const QString& name, int arg) const {
    if (name == QLatin1String("ButtonCount")) return QString::number(ButtonCount());
    // Null for an index out of range; the button properties then answer with an empty string
    // instead of passing the name on to Control.
    ToolbarButton* b = Button(arg);
    if (name == QLatin1String("Value")) return b ? QString::number(b->Value()) : QString();
    if (name == QLatin1String("Key")) return b ? b->Key() : QString();
    if (name == QLatin1String("Style")) return b ? QString::number(b->Style()) : QString();
    if (name == QLatin1String("ToolTipText")) return b ? b->ToolTipText() : QString();
    if (name == QLatin1String("Image")) return b ? b->Image() : QString();
    if (name == QLatin1String("ButtonLeft")) return b ? QString::number(b->Left()) : QString();
    if (name == QLatin1String("ButtonWidth")) return b ? QString::number(b->Width()) : QString();
    return Control::property(name, arg);
}

bool Toolbar::userSelect(int row) {
    ToolbarButton* b = Button(row);
    if (!b || !pushable(b->Style()) || !enabled_ || !widget()->isVisibleTo(form().widget())) return false;
    // click() raises the same signal as a mouse click, so it ends in Toolbar::clicked. The cast
    // holds because pushable was checked above.
    static_cast<QToolButton*>(b->widget_.data())->click();
    return true;
}

bool Toolbar::userSelectText(const QString& key) {
    ToolbarButton* b = Button(key);
    return b && userSelect(b->Index());
}

}  // namespace vb
