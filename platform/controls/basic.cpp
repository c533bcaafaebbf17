#include "platform/controls/basic.h"

#include "platform/controls/listrows.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QShortcutEvent>
#include <QStyledItemDelegate>
#include <utility>

namespace vb {

namespace {

// A caption whose "&" marks an access key: the letter shows underlined and the key runs
// onAccessKey (true when another control of the window shares the letter). Qt reads the "&"
// only for a label with a buddy; the label is its own and acts on the key itself.
class CaptionLabel : public QLabel {
public:
    // Plain text keeps Qt from reading a caption with angle brackets in it as markup.
    CaptionLabel() { setTextFormat(Qt::PlainText); }
    void setCaption(const QString& caption, bool mnemonic) {
        // Qt forgets that a text had an access key only when a text without one is set.
        setBuddy(this);
        setText(QString());
        if (!mnemonic) setBuddy(nullptr);
        setText(caption);
    }
    std::function<void(bool ambiguous)> onAccessKey;

protected:
    // The event is answered here and not passed on, because QLabel would react to it by trying to
    // focus the buddy, which is this label itself.
    bool event(QEvent* e) override {
        if (e->type() == QEvent::Shortcut && buddy() == this) {
            if (onAccessKey) onAccessKey(static_cast<QShortcutEvent*>(e)->isAmbiguous());
            return true;
        }
        return QLabel::event(e);
    }
};

// A list row's text stands this far in from either side of the row.
constexpr int kRowMargin = 2;

// Where each Tab-separated part of a row starts, from the row's left: each part after a Tab at
// the next stop right of the text so far; past the given stops, every 8 characters.
std::vector<int> TabbedPartStarts(const QFontMetrics& fm, const QStringList& parts, const std::vector<int>& stops) {
    const double avg = fm.averageCharWidth();
    std::vector<int> starts;
    int x = 0;
    std::size_t nextStop = 0;
    for (int i = 0; i < parts.size(); ++i) {
        if (i > 0) {
            int target = -1;
            while (nextStop < stops.size()) {
                const int stopPx = static_cast<int>(stops[nextStop++] * avg / 4.0);
                if (stopPx > x) {
                    target = stopPx;
                    break;
                }
            }
            if (target < 0) {
                const int every = std::max(1, static_cast<int>(8 * avg));
                target = (x / every + 1) * every;
            }
            x = target;
        }
        starts.push_back(x);
        x += fm.horizontalAdvance(parts[i]);
    }
    return starts;
}

// Draws list rows with their Tabs expanded to the list's tab stops.
class TabStopDelegate : public QStyledItemDelegate {
public:
    TabStopDelegate(const ListBox* owner, QObject* parent) : QStyledItemDelegate(parent), owner_(owner) {}

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        QStyleOptionViewItem opt = option;
        initStyleOption(&opt, index);
        const QString text = opt.text;
        opt.text.clear();
        const QWidget* w = opt.widget;
        QStyle* style = w ? w->style() : nullptr;
        if (style) style->drawControl(QStyle::CE_ItemViewItem, &opt, painter, w);
        const QRect r = opt.rect.adjusted(kRowMargin, 0, -kRowMargin, 0);
        painter->save();
        painter->setClipRect(opt.rect);
        painter->setFont(opt.font);
        painter->setPen(opt.state & QStyle::State_Selected ? opt.palette.color(QPalette::HighlightedText)
                                                           : opt.palette.color(QPalette::Text));
        const QStringList parts = text.split(QLatin1Char('\t'));
        const std::vector<int> starts = TabbedPartStarts(QFontMetrics(opt.font), parts, owner_->tabStops());
        for (int i = 0; i < parts.size(); ++i) {
            const int x = r.left() + starts[static_cast<std::size_t>(i)];
            painter->drawText(QRect(x, r.top(), std::max(0, r.right() - x), r.height()),
                              Qt::AlignVCenter | Qt::AlignLeft | Qt::TextSingleLine, parts[i]);
        }
        painter->restore();
    }

private:
    const ListBox* owner_;
};

}  // namespace

// Gives the letter in upper case, or a null QChar when there is none. A doubled ampersand is a
// literal one and is stepped over as a pair: "A&&B &c" gives C. An ampersand at the very end marks
// nothing, as the loop stops one short.
QChar AccessKeyOf(const QString& caption) {
    for (int i = 0; i + 1 < caption.size(); ++i) {
        if (caption[i] != QLatin1Char('&')) continue;
        if (caption[i + 1] != QLatin1Char('&')) return caption[i + 1].toUpper();
        ++i;
    }
    return {};
}

// --- CommandButton

CommandButton::CommandButton(Form& form, QString name, int index)
    : Control(form, std::move(name), index, new QPushButton) {
    // In a dialog Qt makes push buttons auto-default, so that Enter presses the one with the
    // focus. That is turned off here; the default button is the form's to know.
    button()->setAutoDefault(false);
    QObject::connect(button(), &QPushButton::clicked, button(), [this] { raiseClick(); });
}
QPushButton* CommandButton::button() const { return static_cast<QPushButton*>(widget()); }
QString CommandButton::Caption() const { return caption_; }
void CommandButton::setCaption(const QString& caption) {
    caption_ = caption;
    showCaption();
}
// The line breaks depend on the width, so the caption is laid out again after the move.
void CommandButton::Move(int left, int top, int width, int height) {
    Control::Move(left, top, width, height);
    showCaption();
}
// Breaks a caption too wide for the button into lines at its spaces, as QPushButton does not wrap
// by itself. Ampersands are left out of the measuring because they mark the access key and take no
// room. Only the button's text gets the breaks; caption_ stays as it was set. A caption that fits,
// or has no space to break at, goes in unchanged.
void CommandButton::showCaption() {
    const QFontMetrics fm(button()->font());
    const int room = TwipsToPixels(width_) - 8;
    QString plain = caption_;
    plain.remove(QLatin1Char('&'));
    if (room <= 0 || fm.horizontalAdvance(plain) <= room || !caption_.contains(QLatin1Char(' '))) {
        button()->setText(caption_);
        return;
    }
    QStringList lines;
    QString line;
    for (const QString& word : caption_.split(QLatin1Char(' '))) {
        const QString candidate = line.isEmpty() ? word : line + QLatin1Char(' ') + word;
        QString shown = candidate;
        shown.remove(QLatin1Char('&'));
        // Greedy filling: with room for 60 pixels, a line of 40 takes the next word only if both
        // with the space stay within 60. The test for an empty line lets a single word wider than
        // the button stand on a line of its own and keeps blank lines from being added before it.
        if (!line.isEmpty() && fm.horizontalAdvance(shown) > room) {
            lines << line;
            line = word;
        } else {
            line = candidate;
        }
    }
    lines << line;
    button()->setText(lines.join(QLatin1Char('\n')));
}
std::optional<QString> CommandButton::property(const QString& name, int arg) const {
    if (name == QLatin1String("Caption")) return Caption();
    if (name == QLatin1String("Default")) return BoolText(form().defaultButton() == this);
    if (name == QLatin1String("Cancel")) return BoolText(form().cancelButton() == this);
    return Control::property(name, arg);
}
// isVisibleTo asks whether the button would show if its form did, so a form not on the screen
// doesn't by itself refuse the click. The click takes the same path as a real one, through the
// clicked signal to raiseClick.
bool CommandButton::userClick() {
    if (!button()->isVisibleTo(form().widget()) || !button()->isEnabled()) return false;
    button()->click();
    return true;
}

// --- Label

Label::Label(Form& form, QString name, int index) : Control(form, std::move(name), index, new CaptionLabel) {
    label()->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // A label takes no focus: its access key passes the focus on to the next control.
    static_cast<CaptionLabel*>(label())->onAccessKey = [this](bool) {
        // The last control may have no successor; the key then does nothing.
        if (Control* next = form_.nextInTabOrder(widget())) next->SetFocus();
    };
}
QLabel* Label::label() const { return static_cast<QLabel*>(widget()); }
void Label::setCaption(const QString& caption) {
    caption_ = caption;
    showCaption();
}
void Label::setUseMnemonic(bool on) {
    useMnemonic_ = on;
    showCaption();
}
void Label::showCaption() {
    // With access keys "&&" shows one ampersand and a single "&" underlines the next letter;
    // without them the caption shows as it stands.
    static_cast<CaptionLabel*>(label())->setCaption(caption_, useMnemonic_);
    // Comes after the text is set, since the size hint is worked out from it.
    fit();
}
void Label::setAutoSize(bool a) {
    autoSize_ = a;
    fit();
}
// Takes the label's size from Qt in pixels and hands it to Move in twips, keeping the upper left
// corner. Without AutoSize the size set by the caller stands.
void Label::fit() {
    if (!autoSize_) return;
    QSize s = label()->sizeHint();
    Move(left_, top_, static_cast<int>(PixelsToTwips(s.width())), static_cast<int>(PixelsToTwips(s.height())));
}
void Label::setWordWrap(bool w) { label()->setWordWrap(w); }
void Label::setTransparent(bool t) {
    label()->setAutoFillBackground(!t);
    label()->setAttribute(Qt::WA_TranslucentBackground, t);
}
void Label::setAlignment(int a) {
    Qt::Alignment h = a == 1 ? Qt::AlignRight : a == 2 ? Qt::AlignHCenter : Qt::AlignLeft;
    label()->setAlignment(h | Qt::AlignTop);
}
std::optional<QString> Label::property(const QString& name, int arg) const {
    if (name == QLatin1String("Caption")) return caption_;
    return Control::property(name, arg);
}
// QLabel has no clicked signal to go through, so Click is fired directly.
bool Label::userClick() {
    if (!enabled_) return false;
    Fire(Click);
    return true;
}

// --- Image

namespace {
// Tells when it is shown on the screen: a picture waiting for that is drawn then.
class PictureLabel : public QLabel {
public:
    std::function<void()> onShow;

protected:
    void showEvent(QShowEvent* e) override {
        // Runs before the base class handles the event, so the pixmap is already in place when the
        // label first paints.
        if (onShow) onShow();
        QLabel::showEvent(e);
    }
};
}  // namespace

Image::Image(Form& form, QString name, int index) : Control(form, std::move(name), index, new PictureLabel) {
    static_cast<PictureLabel*>(label())->onShow = [this] { Picture(); };
}
QLabel* Image::label() const { return static_cast<QLabel*>(widget()); }
// Makes a waiting picture on first need, whether that is the label being shown or code asking for
// it. The exchange empties lazy_ before the maker runs, so a call that comes back here meanwhile
// does not start it again. Later calls return the stored pixmap.
QPixmap Image::Picture() const {
    if (lazy_) {
        picture_ = std::exchange(lazy_, nullptr)->get();
        label()->setPixmap(picture_);
    }
    return picture_;
}
void Image::setPicture(std::function<QPixmap()> maker) {
    awaitShow(std::make_shared<LazyPicture>(LazyPicture{std::move(maker), {}}));
}
// While the other image is still waiting, both hold the same pending object and not two makers.
// Once it has its pixmap, that is passed to the other setPicture, which may also resize this
// image.
void Image::sharePicture(const Image& other) {
    if (other.lazy_)
        awaitShow(other.lazy_);
    else
        setPicture(other.picture_);
}
// Drops the old picture and waits for the show event. A label already on the screen will get no
// such event, so its picture is made at once; a hidden one is cleared so that the old picture
// cannot show up later.
void Image::awaitShow(std::shared_ptr<LazyPicture> lazy) {
    picture_ = QPixmap();
    lazy_ = std::move(lazy);
    if (label()->isVisible())
        Picture();
    else
        label()->clear();
}
// Forgets any waiting maker first, or the next show would put its picture over this one. Unless
// Stretch is on, the control takes the size of the pixmap, converted to twips; a null pixmap
// leaves the size alone.
void Image::setPicture(const QPixmap& p) {
    lazy_ = nullptr;
    picture_ = p;
    if (!stretch_ && !p.isNull())
        Move(left_, top_, static_cast<int>(PixelsToTwips(p.width())), static_cast<int>(PixelsToTwips(p.height())));
    render();
}
void Image::setStretch(bool s) {
    stretch_ = s;
    label()->setScaledContents(s);
    render();
}
void Image::render() { label()->setPixmap(picture_); }
bool Image::userClick() {
    if (!enabled_) return false;
    Fire(Click);
    return true;
}

// --- Frame

Frame::Frame(Form& form, QString name, int index) : Control(form, std::move(name), index, new QGroupBox) {}
QString Frame::Caption() const { return static_cast<QGroupBox*>(widget())->title(); }
void Frame::setCaption(const QString& caption) { static_cast<QGroupBox*>(widget())->setTitle(caption); }
std::optional<QString> Frame::property(const QString& name, int arg) const {
    if (name == QLatin1String("Caption")) return Caption();
    return Control::property(name, arg);
}

// --- OptionButton

namespace {
// A round button with its caption beside it, wrapped over as many lines as the control's
// height allows; a click on the caption is a click on the button.
class OptionWidget : public QWidget {
public:
    OptionWidget() {
        radio = new QRadioButton(this);
        radio->setAutoExclusive(false);
        label = new CaptionLabel;
        label->setParent(this);
        label->setWordWrap(true);
        label->installEventFilter(this);
        radio->installEventFilter(this);
        auto* row = new QHBoxLayout(this);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(4);
        row->addWidget(radio, 0, Qt::AlignVCenter);
        row->addWidget(label, 1);
        setFocusProxy(radio);
    }
    QRadioButton* radio;
    CaptionLabel* label;
    QString caption;
    std::function<bool(bool forward)> onArrow;

protected:
    bool eventFilter(QObject* watched, QEvent* e) override {
        if (watched == label && e->type() == QEvent::MouseButtonRelease && isEnabled()) {
            radio->click();
            return true;
        }
        if (watched == radio && e->type() == QEvent::KeyPress && onArrow) {
            const auto* key = static_cast<QKeyEvent*>(e);
            if (key->modifiers() & ~Qt::KeypadModifier) return false;
            switch (key->key()) {
            case Qt::Key_Down:
            case Qt::Key_Right:
                return onArrow(true);
            case Qt::Key_Up:
            case Qt::Key_Left:
                return onArrow(false);
            default:
                break;
            }
        }
        return false;
    }
};

OptionWidget* optionWidget(QWidget* w) { return static_cast<OptionWidget*>(w); }
}  // namespace

OptionButton::OptionButton(Form& form, QString name, int index)
    : Control(form, std::move(name), index, new OptionWidget) {
    QObject::connect(radio(), &QRadioButton::clicked, radio(), [this] {
        // A click always leaves the button pressed, and the others of its container not.
        {
            SignalBlock block(radio());
            radio()->setChecked(true);
        }
        clearSiblings();
        Fire(Click);
    });
    optionWidget(widget())->label->onAccessKey = [this](bool ambiguous) { pressAccessKey(ambiguous); };
    optionWidget(widget())->onArrow = [this](bool forward) { return chooseNextInGroup(forward); };
}
QRadioButton* OptionButton::radio() const { return optionWidget(widget())->radio; }
QString OptionButton::Caption() const { return optionWidget(widget())->caption; }
void OptionButton::setCaption(const QString& caption) {
    optionWidget(widget())->caption = caption;
    optionWidget(widget())->label->setCaption(caption, true);
}
QChar OptionButton::AccessKey() const { return AccessKeyOf(Caption()); }
void OptionButton::pressAccessKey(bool ambiguous) {
    // The key of a letter that several controls share only moves the focus among them.
    if (!widget()->isVisibleTo(form().widget()) || !widget()->isEnabled()) return;
    SetFocus();
    if (!ambiguous) radio()->click();
}
bool OptionButton::Value() const { return radio()->isChecked(); }
bool OptionButton::inGroupWith(const OptionButton& other) const {
    return other.widget()->parentWidget() == widget()->parentWidget();
}
void OptionButton::clearSiblings() {
    for (Control* c : form().controls())
        if (auto* other = dynamic_cast<OptionButton*>(c); other && other != this && inGroupWith(*other)) {
            SignalBlock block(other->radio());
            other->radio()->setChecked(false);
        }
}
bool OptionButton::chooseNextInGroup(bool forward) {
    // The options of this container that can take the focus, in the form's tab order from here.
    std::vector<OptionButton*> group{this};
    for (QWidget* w = radio()->nextInFocusChain(); w && w != radio(); w = w->nextInFocusChain())
        if (auto* other = dynamic_cast<OptionButton*>(form().controlOf(w));
            other && other->radio() == w && inGroupWith(*other) && other->widget()->isVisibleTo(form().widget()) &&
            other->widget()->isEnabled())
            group.push_back(other);
    if (group.size() < 2) return false;
    OptionButton* next = forward ? group[1] : group.back();
    next->SetFocus();
    next->radio()->click();
    return true;
}
void OptionButton::setValue(bool v) {
    if (v == Value()) return;
    {
        SignalBlock block(radio());
        radio()->setChecked(v);
    }
    if (v) {
        clearSiblings();
        Fire(Click);
    }
}
std::optional<QString> OptionButton::property(const QString& name, int arg) const {
    if (name == QLatin1String("Caption")) return Caption();
    if (name == QLatin1String("Value")) return BoolText(Value());
    return Control::property(name, arg);
}
bool OptionButton::userClick() {
    if (!widget()->isVisibleTo(form().widget()) || !widget()->isEnabled()) return false;
    radio()->click();
    return true;
}

// --- TextBox

TextBox::TextBox(Form& form, QString name, int index) : Control(form, std::move(name), index, new QLineEdit) {
    // textEdited comes from the user's typing and not from QLineEdit's setText, so the setters
    // below fire Change themselves.
    QObject::connect(edit(), &QLineEdit::textEdited, edit(), [this] { Fire(Change); });
}
QLineEdit* TextBox::edit() const { return static_cast<QLineEdit*>(widget()); }
QString TextBox::Text() const { return edit()->text(); }
// Equal text fires no Change, so a Change handler that writes back the same text does not call
// itself forever.
void TextBox::setText(const QString& text) {
    if (text == Text()) return;
    {
        SignalBlock block(edit());
        edit()->setText(text);
    }
    Fire(Change);
}
// After a selection made from left to right the cursor stands at its end, so the start has to be
// asked for separately: with characters 1 to 3 of "abcdef" selected the cursor is at 4 and the
// result is 1.
int TextBox::SelStart() const { return edit()->hasSelectedText() ? edit()->selectionStart() : edit()->cursorPosition(); }
// Moving the cursor drops the selection, so a caller sets SelStart first and SelLength after it.
void TextBox::setSelStart(int s) { edit()->setCursorPosition(std::clamp(s, 0, static_cast<int>(Text().size()))); }
int TextBox::SelLength() const { return static_cast<int>(edit()->selectedText().size()); }
// The length is cut to what follows the start: in a text of 10 characters with the start at 7, a
// length of 9 selects 3.
void TextBox::setSelLength(int n) {
    int start = SelStart();
    edit()->setSelection(start, std::clamp(n, 0, static_cast<int>(Text().size()) - start));
}
QString TextBox::SelText() const { return edit()->selectedText(); }
// insert replaces the selection, or puts the text at the cursor when nothing is selected. The
// block keeps the edit's own signals out, so Change is fired once, from here.
void TextBox::setSelText(const QString& text) {
    {
        SignalBlock block(edit());
        edit()->insert(text);
    }
    Fire(Change);
}
// 32767 is QLineEdit's own default limit and stands for 0, no limit, in both directions. A limit
// set to exactly 32767 therefore reads back as 0.
int TextBox::MaxLength() const { return edit()->maxLength() == 32767 ? 0 : edit()->maxLength(); }
void TextBox::setMaxLength(int n) { edit()->setMaxLength(n <= 0 ? 32767 : n); }
void TextBox::setTabStops(const std::vector<int>&) {
    // A one-line box shows no Tabs; the stops matter only to multi-line boxes, which the
    // program does not use.
}
std::optional<QString> TextBox::property(const QString& name, int arg) const {
    if (name == QLatin1String("Text")) return Text();
    if (name == QLatin1String("SelStart")) return QString::number(SelStart());
    if (name == QLatin1String("SelLength")) return QString::number(SelLength());
    if (name == QLatin1String("SelText")) return SelText();
    return Control::property(name, arg);
}

// --- ListBox

class ListBox::Quiet {
public:
    // A count and not a flag, so that one Quiet inside another does not let Click through when the
    // inner one ends. The destructor lowers it on early returns too.
    explicit Quiet(ListBox& l) : l_(l) { ++l_.quiet_; }
    ~Quiet() { --l_.quiet_; }

private:
    ListBox& l_;
};

ListBox::ListBox(Form& form, QString name, int index) : Control(form, std::move(name), index, new QListView) {
    rows_ = new ListRows(list());
    list()->setModel(rows_);
    list()->setItemDelegate(new TabStopDelegate(this, list()));
    list()->setSelectionMode(QAbstractItemView::SingleSelection);
    list()->setUniformItemSizes(true);
    // Old list boxes scroll only down: columns past the tab stops stay out of sight.
    list()->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    tabStops_ = {};
    // Click follows the selected row, which is what ListIndex reads. A mouse press makes its row
    // current before it selects it, so the current row alone would be read while nothing is
    // selected; the keys select and make current in one step.
    QObject::connect(list()->selectionModel(), &QItemSelectionModel::selectionChanged, list(), [this] {
        if (quiet_) return;
        // Ctrl and a click leave no old list box without its row.
        if (const QModelIndex current = list()->selectionModel()->currentIndex(); ListIndex() < 0 && current.isValid()) {
            Quiet quiet(*this);
            list()->selectionModel()->select(current, QItemSelectionModel::Select);
            return;
        }
        Fire(Click);
    });
    QObject::connect(list(), &QAbstractItemView::doubleClicked, list(), [this] {
        if (!quiet_) Fire(DblClick);
    });
}
ListBox::~ListBox() = default;
QListView* ListBox::list() const { return static_cast<QListView*>(widget()); }

// Waiting rows are placed under the old setting first, as they were given to a sorted list. The
// comparer is made the first time sorting is turned on and kept from then on.
void ListBox::setSorted(bool s) {
    settle();
    sorted_ = s;
    if (s && !order_) order_ = std::make_unique<ListOrder>();
}

void ListBox::setVisible(bool v) {
    // Placed before the list appears, so that it is complete when first painted.
    if (v) settle();
    Control::setVisible(v);
}

// Places rows that AddItems put aside; methods that need real rows call this first. pending_ is
// emptied before place runs because place asks for ListIndex, which comes back here and would
// otherwise recurse without end.
void ListBox::settle() const {
    if (pending_.empty()) return;
    std::vector<ListRow> rows = std::move(pending_);
    pending_.clear();
    // The list itself is not const; only the moment its rows are placed is put off.
    const_cast<ListBox*>(this)->place(std::move(rows));
}

void ListBox::AddItem(const QString& item, int index) {
    settle();
    Quiet quiet(*this);
    int row = index < 0 ? rows_->count() : std::min(index, rows_->count());
    if (sorted_ && index < 0) {
        // After the last row that sorts before or with it.
        int lo = 0, hi = rows_->count();
        while (lo < hi) {
            const int mid = lo + (hi - lo) / 2;
            if (order_->compare(rows_->at(mid).text, item) <= 0)
                lo = mid + 1;
            else
                hi = mid;
        }
        row = lo;
    }
    rows_->insert(row, ListRow{item, 0});
    newIndex_ = row;
}
void ListBox::AddItems(std::vector<ListRow> rows) {
    if (rows.empty()) return;
    if (sorted_ && !visible_) {
        // Sorted in one go with the rows given before: equal texts keep the order given, as
        // with one merge after another.
        if (pending_.empty())
            pending_ = std::move(rows);
        else
            std::move(rows.begin(), rows.end(), std::back_inserter(pending_));
        return;
    }
    settle();
    place(std::move(rows));
}
void ListBox::place(std::vector<ListRow> rows) {
    Quiet quiet(*this);
    const int given = static_cast<int>(rows.size());
    // The selected row stays selected where it lands, as with rows added one by one.
    int current = ListIndex();
    std::vector<ListRow> all;
    if (!sorted_) {
        newIndex_ = rows_->count() + given - 1;
        if (rows_->count() == 0) {
            all = std::move(rows);
        } else {
            all.reserve(static_cast<std::size_t>(rows_->count() + given));
            for (int i = 0; i < rows_->count(); ++i) all.push_back(rows_->at(i));
            std::move(rows.begin(), rows.end(), std::back_inserter(all));
        }
    } else {
        // One sort of the new rows, merged after the rows already there that sort with them.
        std::vector<const QString*> texts;
        texts.reserve(rows.size());
        for (const ListRow& r : rows) texts.push_back(&r.text);
        const std::vector<int> order = order_->sorted(texts);
        texts = {};
        all.reserve(static_cast<std::size_t>(rows_->count() + given));
        int a = 0;
        std::size_t b = 0;
        while (a < rows_->count() || b < order.size()) {
            const bool takeNew =
                a == rows_->count() ||
                (b < order.size() && order_->compare(rows_->at(a).text, rows[static_cast<std::size_t>(order[b])].text) > 0);
            if (takeNew) {
                if (order[b] == given - 1) newIndex_ = static_cast<int>(all.size());
                all.push_back(std::move(rows[static_cast<std::size_t>(order[b++])]));
            } else {
                if (a == current) current = static_cast<int>(all.size());
                all.push_back(rows_->at(a++));
            }
        }
    }
    rows_->assign(std::move(all));
    if (current >= 0) list()->selectionModel()->setCurrentIndex(rows_->index(current), QItemSelectionModel::ClearAndSelect);
}
void ListBox::RemoveItem(int index) {
    settle();
    if (index < 0 || index >= rows_->count()) return;
    Quiet quiet(*this);
    rows_->remove(index);
}
void ListBox::Clear() {
    Quiet quiet(*this);
    pending_.clear();
    rows_->assign({});
    newIndex_ = -1;
}
int ListBox::ListCount() const { return rows_->count() + static_cast<int>(pending_.size()); }
QString ListBox::List(int index) const {
    settle();
    return index >= 0 && index < rows_->count() ? rows_->at(index).text : QString();
}
void ListBox::setList(int index, const QString& text) {
    settle();
    if (index >= 0 && index < rows_->count()) rows_->setText(index, text);
}
int ListBox::ListIndex() const {
    settle();
    const QModelIndex current = list()->selectionModel()->currentIndex();
    return current.isValid() && list()->selectionModel()->isSelected(current) ? current.row() : -1;
}
void ListBox::setListIndex(int index) {
    if (index < -1 || index >= ListCount()) return;
    if (index == ListIndex()) return;
    {
        Quiet quiet(*this);
        if (index < 0) {
            list()->clearSelection();
            list()->selectionModel()->setCurrentIndex(QModelIndex(), QItemSelectionModel::ClearAndSelect);
        } else {
            const QModelIndex at = rows_->index(index);
            list()->selectionModel()->setCurrentIndex(at, QItemSelectionModel::ClearAndSelect);
            list()->scrollTo(at);
        }
    }
    Fire(Click);
}
int ListBox::NewIndex() const {
    settle();
    return newIndex_;
}
QString ListBox::Text() const { return ListIndex() < 0 ? QString() : List(ListIndex()); }
int ListBox::ItemData(int index) const {
    settle();
    return index >= 0 && index < rows_->count() ? rows_->at(index).data : 0;
}
void ListBox::setItemData(int index, int data) {
    settle();
    if (index >= 0 && index < rows_->count()) rows_->setData(index, data);
}
int ListBox::TopIndex() const {
    settle();
    QModelIndex top = list()->indexAt(QPoint(1, 1));
    return top.isValid() ? top.row() : 0;
}
void ListBox::setTopIndex(int index) {
    settle();
    if (index >= 0 && index < rows_->count()) list()->scrollTo(rows_->index(index), QAbstractItemView::PositionAtTop);
}
int ListBox::rowWidth(int row) const {
    settle();
    const QString text = List(row);
    const QStringList parts = text.split(QLatin1Char('\t'));
    const QFontMetrics fm(list()->font());
    const std::vector<int> starts = TabbedPartStarts(fm, parts, tabStops_);
    return 2 * kRowMargin + starts.back() + fm.horizontalAdvance(parts.back());
}
int ListBox::rowRoom() const { return list()->viewport()->width(); }
void ListBox::setTabStops(const std::vector<int>& dialogUnits) {
    tabStops_ = dialogUnits;
    list()->viewport()->update();
}
int ListBox::FindString(int start, const QString& prefix) const {
    settle();
    const int n = rows_->count();
    if (n == 0) return -1;
    return rows_->find((start < 0 || start >= n) ? 0 : (start + 1) % n, prefix);
}
std::optional<QString> ListBox::property(const QString& name, int arg) const {
    if (name == QLatin1String("ListIndex")) return QString::number(ListIndex());
    if (name == QLatin1String("ListCount")) return QString::number(ListCount());
    if (name == QLatin1String("List")) return List(arg);
    if (name == QLatin1String("Text")) return Text();
    if (name == QLatin1String("ItemData")) return QString::number(ItemData(arg));
    if (name == QLatin1String("TopIndex")) return QString::number(TopIndex());
    return Control::property(name, arg);
}
bool ListBox::userClick() {
    if (!enabled_) return false;
    SetFocus();
    return true;
}
bool ListBox::userDblClick() {
    if (!enabled_ || ListIndex() < 0) return false;
    Fire(DblClick);
    return true;
}
bool ListBox::userSelect(int row) {
    if (!enabled_ || row < 0 || row >= ListCount()) return false;
    settle();
    SetFocus();
    // As a click on the row: the selection changes and Click follows from the view.
    list()->selectionModel()->setCurrentIndex(rows_->index(row), QItemSelectionModel::ClearAndSelect);
    return true;
}
bool ListBox::userSelectText(const QString& text) {
    for (int i = 0; i < ListCount(); ++i)
        if (List(i) == text) return userSelect(i);
    return false;
}

// --- Timer

Timer::Timer(Form& form, QString name, int index) : Control(form, std::move(name), index, nullptr) {
    visible_ = false;
}
// The callback holds a pointer to this control, so a running timer has to be stopped before the
// control goes. The desktop may have gone first, hence the check.
Timer::~Timer() {
    if (id_ && platform::Desktop::exists()) platform::Desktop::get().stopTimer(id_);
}
void Timer::setInterval(int ms) {
    interval_ = std::max(0, ms);
    restart();
}
void Timer::setTimerEnabled(bool e) {
    timerEnabled_ = e;
    restart();
}
// Stops the running timer before starting another, so there is at most one, and a new interval
// counts from now. An id_ of 0 means none is running; an interval of 0 keeps the timer off even
// when enabled.
void Timer::restart() {
    platform::Desktop& d = platform::Desktop::get();
    if (id_) d.stopTimer(id_);
    id_ = 0;
    if (timerEnabled_ && interval_ > 0) id_ = d.startTimer(interval_, [this] { Fire(OnTimer); });
}
std::optional<QString> Timer::property(const QString& name, int arg) const {
    if (name == QLatin1String("Interval")) return QString::number(interval_);
    if (name == QLatin1String("Enabled")) return BoolText(timerEnabled_);
    return Control::property(name, arg);
}

}  // namespace vb
