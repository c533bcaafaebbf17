/*
 * Implements forms and the registry that creates, finds, activates and unloads them by name. Form
 * handlers run through the platform's RaiseEvent, and since a handler may unload the very form it
 * runs for, the code looks the form up again afterwards instead of trusting an earlier result. An
 * unloaded form moves from the registry to a graveyard and is destroyed later from a timer, once
 * no handler is running. Key presses pass through an application-wide filter before the focused
 * widget sees them; what the widget leaves unhandled reaches the form's Enter, Esc and access-key
 * logic. Activation follows the window manager's foreground window.
 */
#include "platform/controls/form.h"

#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QPushButton>
#include <QTextEdit>
#include <QTimer>
#include <algorithm>
#include <map>

#include "platform/controls/basic.h"
#include "platform/controls/control.h"
#include "platform/desktop.h"
#include "platform/windows.h"

namespace vb {

namespace {

// The top-level Qt window behind a form. It can outlive the form, because deletion is deferred, so
// form_ is set to null by the form's destructor and tested in each event handler.
class FormWidget : public QWidget {
public:
    FormWidget(Form* form, QWidget* parent, Qt::WindowFlags flags) : QWidget(parent, flags), form_(form) {}
    Form* form_;

protected:
    void closeEvent(QCloseEvent* e) override {
        // Whether the window goes is the form's handlers' decision.
        e->ignore();
        if (form_) {
            Form* f = form_;
            platform::RaiseEvent([f] { f->handleCloseButton(); });
        }
    }
    void keyPressEvent(QKeyEvent* e) override {
        bool handled = false;
        if (form_) {
            Form* f = form_;
            int key = e->key();
            auto mods = e->modifiers();
            platform::RaiseEvent([&] { f->handleKey(key, mods, &handled); });
        }
        // Keys the form did not use go on to Qt's default handling.
        if (!handled) QWidget::keyPressEvent(e);
    }
};

// State shared by all forms. The forms map owns at most one live form per name, and graveyard owns
// those unloaded but not yet destroyed; active and taskbarOwner are borrowed pointers that must be
// cleared when their form goes.
struct Registry {
    std::map<QString, Forms::Factory> factories;
    std::map<QString, std::unique_ptr<Form>> forms;
    std::vector<std::unique_ptr<Form>> graveyard;
    Form* active = nullptr;
    Form* taskbarOwner = nullptr;
    platform::Desktop* desktop = nullptr;
    int listener = 0;
};

Registry& reg() {
    static Registry r;
    return r;
}

// Unloaded forms are destroyed only from the outermost event loop, with no handler of the
// program on the stack: a form unloaded inside a wait (start-up's, a modal box's) may still be
// the window that Qt is activating or sending events to further up the stack.
void buryLater() {
    // One timer at a time is enough, since it clears the whole graveyard, including forms added
    // after it was started.
    static bool pending = false;
    if (pending) return;
    pending = true;
    // With a handler running, a zero delay would fire again and again inside that handler's own
    // event loop, so the next try comes after 20 ms.
    const bool waiting = platform::Desktop::exists() && platform::Desktop::get().handlerRunning();
    QTimer::singleShot(waiting ? 20 : 0, [] {
        // Must be cleared before the retry below, or buryLater would return at once and nothing
        // would ever be buried.
        pending = false;
        if (platform::Desktop::exists() && platform::Desktop::get().handlerRunning()) {
            buryLater();
            return;
        }
        reg().graveyard.clear();
    });
}

void onForeground(platform::HWND, platform::HWND now) {
    if (!now || platform::Desktop::get().ended()) return;
    for (auto& [name, form] : reg().forms) {
        if (form->hWnd() != now || !form->isLoaded()) continue;
        // The foreground can return to the form that is already active, and that raises no second
        // Form_Activate.
        if (reg().active == form.get()) return;
        reg().active = form.get();
        // The handler may load or unload forms and so change the map being walked. Hence the plain
        // pointer copied out of the entry, and the return straight after the event instead of
        // another step of the loop.
        Form* f = form.get();
        platform::Desktop::get().log(QStringLiteral("page %1 activate").arg(f->name()));
        platform::RaiseEvent([f] { f->Form_Activate(); });
        return;
    }
}

// Compares top-level windows, so any widget inside a form finds it. Forms in the graveyard are no
// longer in the map and are not found, which is how callers notice that a form was unloaded.
Form* formOfWidget(const QWidget* w) {
    if (!w) return nullptr;
    for (auto& [name, form] : reg().forms)
        if (form->widget() == w->window()) return form.get();
    return nullptr;
}

// Keys reach the form first when it previews them, then the control, as KeyDown and then
// KeyPress; a handler may change the key or drop it.
class KeyRouter : public QObject {
public:
    bool eventFilter(QObject* watched, QEvent* event) override {
        // Returning false lets the event go on to the widget, true swallows it. While a changed
        // character is being replayed, everything passes, so handlers do not see it a second time.
        if (event->type() != QEvent::KeyPress || replaying_ || !watched->isWidgetType()) return false;
        auto* w = static_cast<QWidget*>(watched);
        Form* form = formOfWidget(w);
        if (!form) return false;
        Control* control = form->controlOf(w);
        // With no preview and no key handler on the control there is nobody to ask, and the key
        // goes straight to Qt.
        if (!form->KeyPreview() && !(control && (control->KeyDown || control->KeyPress))) return false;
        auto* ke = static_cast<QKeyEvent*>(event);
        int shift = (ke->modifiers() & Qt::ShiftModifier ? vbShiftMask : 0) |
                    (ke->modifiers() & Qt::ControlModifier ? vbCtrlMask : 0) | (ke->modifiers() & Qt::AltModifier ? vbAltMask : 0);
        int keyCode = VbKeyCode(ke->key(), ke->modifiers());
        // A key without a code of its own (a character only) is dropped only when a handler
        // cleared a code it had.
        const int pressed = keyCode;
        bool drop = false;
        platform::RaiseEvent([&] {
            if (form->KeyPreview()) form->Form_KeyDown(keyCode, shift);
            // Form_KeyDown may have cleared the key or unloaded the form; the control's handler
            // then must not run.
            if (keyCode && control && control->KeyDown && formOfWidget(w) == form) control->KeyDown(keyCode, shift);
            // Pressing A gives pressed = 65, and a handler that sets it to 0 drops the key. A key
            // that started at 0 is never dropped here and can still raise KeyPress.
            drop = pressed != 0 && keyCode == 0;
        });
        if (drop || platform::Desktop::get().ended()) return true;
        const QString text = ke->text();
        // Enter, Esc and Tab belong to the form's buttons and focus order, not to KeyPress;
        // but a rich text box takes Tab as a character, and KeyPress sees it.
        const auto* textEdit = qobject_cast<const QTextEdit*>(w);
        const bool tabIsText = textEdit && !textEdit->tabChangesFocus();
        // KeyPress is for single characters; arrows and function keys, which carry no text, stop
        // here and go on to the widget.
        if (text.size() != 1 || ke->key() == Qt::Key_Return || ke->key() == Qt::Key_Enter ||
            ke->key() == Qt::Key_Escape || (ke->key() == Qt::Key_Tab && !tabIsText))
            return false;
        int ascii = text[0].unicode();
        const int original = ascii;
        platform::RaiseEvent([&] {
            if (formOfWidget(w) != form) return;
            if (form->KeyPreview()) form->Form_KeyPress(ascii);
            if (ascii && control && control->KeyPress && formOfWidget(w) == form) control->KeyPress(ascii);
        });
        if (ascii == 0 || platform::Desktop::get().ended()) return true;
        if (ascii == original) return false;
        // The changed character is what the control receives.
        QKeyEvent changed(QEvent::KeyPress, ke->key(), ke->modifiers(), QString(QChar(ascii)));
        // sendEvent runs the application's event filters again, this one included, so the flag
        // must be up for the duration of the call.
        replaying_ = true;
        QApplication::sendEvent(w, &changed);
        replaying_ = false;
        return true;
    }

private:
    bool replaying_ = false;
};

// Called for every new form, but registers the foreground listener only once per Desktop. The key
// router is created once per process and stays installed even when a later Desktop replaces the
// first.
void attach() {
    platform::Desktop& d = platform::Desktop::get();
    if (reg().desktop == &d) return;
    reg().desktop = &d;
    reg().listener = d.windows().addForegroundListener(onForeground);
    static KeyRouter* router = [] {
        auto* r = new KeyRouter;
        r->setParent(qApp);  // goes with the application
        qApp->installEventFilter(r);
        // The user's own focus changes reach the forms' LostFocus and GotFocus.
        QObject::connect(qApp, &QApplication::focusChanged, r, [](QWidget*, QWidget* now) {
            // When the focus leaves the program's forms, no form is found and nothing is noted, so
            // a form keeps its focused control and raises no LostFocus. A widget of the form that
            // belongs to no control gives null, which raises LostFocus alone.
            if (Form* f = formOfWidget(now)) f->noteFocus(f->controlOf(now));
        });
        return r;
    }();
    (void)router;
}

}  // namespace

Form::Form(QString name, Style style)
    : name_(std::move(name)), style_(std::move(style)), width_(style_.width), height_(style_.height) {
    // Comes before the window is created, so the foreground listener is already in place for it.
    attach();
    QWidget* parent = nullptr;
    Qt::WindowFlags flags = Qt::Window;
    // A form without a taskbar entry becomes a dialog window owned by the form that has one,
    // provided such a form has been set by then.
    if (!style_.taskbar && reg().taskbarOwner && reg().taskbarOwner != this) {
        parent = reg().taskbarOwner->widget();
        flags = Qt::Dialog;
    }
    // CustomizeWindowHint switches off Qt's default decorations; only the title bar and the close
    // button are asked for.
    flags |= Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint;
    auto* w = new FormWidget(this, parent, flags);
    w->setAttribute(Qt::WA_DeleteOnClose, false);
    w->setObjectName(name_);
    w->setAutoFillBackground(true);
    widget_ = w;
    widget_->setFixedSize(TwipsToPixels(width_), TwipsToPixels(height_));
    SetLayoutFont(widget_, MakeFont(QStringLiteral("MS Sans Serif"), 8));
    // The program's application window owns its forms.
    platform::WindowManager& wm = platform::Desktop::get().windows();
    const QString appClass = QStringLiteral("ThunderRTMain");
    hwnd_ = wm.create(style_.className, caption_, widget_, 0, true, wm.findWindow(&appClass, nullptr));
}

// The desktop may be gone before the last forms are, and the widget may already have been deleted
// along with its parent window, so both are checked.
Form::~Form() {
    if (platform::Desktop::exists()) platform::Desktop::get().windows().destroy(hwnd_);
    if (!widget_) return;
    // Events that arrive before deleteLater takes effect must not reach the destroyed form.
    static_cast<FormWidget*>(widget_.data())->form_ = nullptr;
    widget_->hide();
    widget_->deleteLater();
}

void Form::setCaption(const QString& caption) {
    caption_ = caption;
    platform::Desktop::get().windows().setTitle(hwnd_, caption);
}

void Form::Move(int left, int top) {
    left_ = left;
    top_ = top;
    widget_->move(TwipsToPixels(left), TwipsToPixels(top));
    // A page below the screen is out of the user's way; the window with the taskbar entry
    // stays there to carry it.
    platform::Desktop::get().windows().setParked(hwnd_, !style_.taskbar && top >= platform::Desktop::get().screenHeight());
}

bool Form::Enabled() const { return platform::Desktop::get().windows().isEnabled(hwnd_); }

void Form::Show() {
    if (!loaded_) {
        // Loads by name, which runs Form_Load. If this object is still not marked loaded
        // afterwards, nothing is shown.
        Forms::load(name_);
        if (!loaded_) return;
    }
    visible_ = true;
    // Placed before it is made visible, so the window does not appear elsewhere first.
    widget_->move(TwipsToPixels(left_), TwipsToPixels(top_));
    platform::WindowManager& wm = platform::Desktop::get().windows();
    wm.setVisible(hwnd_, true);
    wm.setForeground(hwnd_);
}

void Form::Hide() {
    visible_ = false;
    platform::Desktop::get().windows().setVisible(hwnd_, false);
}

QFont Form::Font() const { return widget_->font(); }

// Measures in whole pixels with the font the widget really shows, then converts: a text 40 pixels
// wide gives 600 twips.
double Form::TextWidth(const QString& text) const {
    return PixelsToTwips(QFontMetrics(widget_->font()).horizontalAdvance(text));
}

// The name ignores letter case but the index must match exactly; a control outside any array has
// index -1.
Control* Form::control(const QString& name, int index) const {
    for (Control* c : controls_)
        if (c->name().compare(name, Qt::CaseInsensitive) == 0 && c->index() == index) return c;
    return nullptr;
}

Control* Form::ActiveControl() const {
    // The control last noted has precedence over Qt's own focus widget, which serves only until a
    // first focus change has been noted or after the noted control was removed.
    if (focused_) return focused_;
    QWidget* focus = widget_->focusWidget();
    for (Control* c : controls_)
        if (focus && (c->widget() == focus || c->widget()->isAncestorOf(focus))) return c;
    return nullptr;
}

Control* Form::nextInTabOrder(const QWidget* after) const {
    if (!after) return nullptr;
    // The focus chain is a ring, so coming back to the start ends the search. Widgets of other
    // windows and those that are hidden, disabled or not reachable by Tab are passed over, as are
    // widgets that belong to no control.
    for (QWidget* w = after->nextInFocusChain(); w && w != after; w = w->nextInFocusChain()) {
        if (w->window() != widget_ || !(w->focusPolicy() & Qt::TabFocus) || !w->isVisibleTo(widget_) ||
            !w->isEnabled())
            continue;
        if (Control* c = controlOf(w)) return c;
    }
    return nullptr;
}

// Only pointers are kept: the form does not own its controls through this list, and each control
// takes itself out in its destructor.
void Form::addControl(Control* c) { controls_.push_back(c); }
void Form::removeControl(Control* c) {
    std::erase(controls_, c);
    if (focused_ == c) focused_ = nullptr;
}

// Climbs from the widget outwards, so the innermost control wins: a button inside a frame is found
// before the frame. The form's own widget ends the climb and gives null.
Control* Form::controlOf(const QWidget* w) const {
    for (; w && w != widget_; w = w->parentWidget())
        for (Control* c : controls_)
            if (c->widget() == w) return c;
    return nullptr;
}

void Form::noteFocus(Control* c) {
    if (c == focused_) return;
    Control* previous = focused_;
    // Set before any event is raised, so handlers already see the new control as the active one
    // and a repeated note of the same control ends at the first line.
    focused_ = c;
    if (previous && previous->LostFocus) Fire(previous->LostFocus);
    // LostFocus may itself move the focus. Going from A to B, if A's handler sends it to C, the
    // nested call raises the events for C, and B, no longer focused_, gets no GotFocus here.
    if (c && c == focused_ && c->GotFocus) Fire(c->GotFocus);
}

std::optional<QString> Form::property(const QString& name, int) const {
    if (name == QLatin1String("Caption")) return caption_;
    if (name == QLatin1String("Left")) return QString::number(left_);
    if (name == QLatin1String("Top")) return QString::number(top_);
    if (name == QLatin1String("Width")) return QString::number(width_);
    if (name == QLatin1String("Height")) return QString::number(height_);
    if (name == QLatin1String("Visible")) return BoolText(visible_);
    if (name == QLatin1String("Enabled")) return BoolText(Enabled());
    if (name == QLatin1String("ActiveControl")) {
        Control* c = ActiveControl();
        // An empty text means that no control has the focus; nullopt is kept for names the form
        // does not know.
        if (!c) return QString();
        return c->index() < 0 ? c->name() : QStringLiteral("%1(%2)").arg(c->name()).arg(c->index());
    }
    return std::nullopt;
}

void Form::handleKey(int key, Qt::KeyboardModifiers mods, bool* handled) {
    // Combinations with Ctrl or Alt are left unhandled.
    if (mods & (Qt::ControlModifier | Qt::AltModifier)) return;
    if (pressOptionAccessKey(key)) {
        *handled = true;
    } else if (key == Qt::Key_Escape && cancel_) {
        *handled = true;
        // A disabled or hidden Cancel button is not clicked, yet Esc still counts as handled; the
        // same holds for Enter and the default button.
        if (cancel_->Enabled() && cancel_->Visible()) cancel_->raiseClick();
    } else if (key == Qt::Key_Return || key == Qt::Key_Enter) {
        // A focused command button takes Enter itself, as the old platform did.
        if (auto* b = dynamic_cast<CommandButton*>(ActiveControl())) {
            *handled = true;
            if (b->Enabled()) b->raiseClick();
        } else if (default_) {
            *handled = true;
            if (default_->Enabled() && default_->Visible()) default_->raiseClick();
        }
    }
}

bool Form::pressOptionAccessKey(int key) {
    // As in a dialog: while the focus is on a button or an option, which take no characters, an
    // option's letter alone acts as its access key. A form that previews keys keeps its letters.
    if (keyPreview_ || !((key >= Qt::Key_A && key <= Qt::Key_Z) || (key >= Qt::Key_0 && key <= Qt::Key_9) ||
                         (key >= 0xC0 && key <= 0xFE)))
        return false;
    Control* focus = ActiveControl();
    // Covers a null focus as well, since dynamic_cast of null gives null.
    if (!dynamic_cast<CommandButton*>(focus) && !dynamic_cast<OptionButton*>(focus)) return false;
    const QChar letter = QChar(key).toUpper();
    std::vector<OptionButton*> matches;
    for (Control* c : controls_)
        if (auto* o = dynamic_cast<OptionButton*>(c);
            o && o->AccessKey() == letter && o->widget()->isVisibleTo(widget_) && o->widget()->isEnabled())
            matches.push_back(o);
    if (matches.empty()) return false;
    // Several options of one letter: the focus goes to the next of them.
    auto at = std::find(matches.begin(), matches.end(), focus);
    // With options A, B and C sharing a letter, focus on A goes to B, and focus on C or outside
    // the group goes to A.
    OptionButton* target = at == matches.end() || std::next(at) == matches.end() ? matches.front() : *std::next(at);
    target->pressAccessKey(matches.size() > 1);
    return true;
}

// The form may have been asked to close before it was loaded; then there is nothing to unload.
// Otherwise the handlers learn from the mode that the user closed the window.
void Form::handleCloseButton() {
    if (!loaded_) return;
    Forms::unload(*this, vbFormControlMenu);
}

namespace Forms {

void registerForm(const QString& name, Factory factory) { reg().factories[name] = std::move(factory); }
bool isAvailable(const QString& name) { return reg().factories.count(name) > 0; }

Form* find(const QString& name) {
    auto it = reg().forms.find(name);
    return it == reg().forms.end() ? nullptr : it->second.get();
}

// Returns the form already loaded under this name, or creates it through its factory; null when no
// factory is registered.
Form* load(const QString& name) {
    if (Form* f = find(name)) return f;
    auto it = reg().factories.find(name);
    if (it == reg().factories.end()) return nullptr;
    std::unique_ptr<Form> form = it->second();
    Form* f = form.get();
    // Registered and marked loaded before Form_Load runs, so a handler that looks the form up or
    // shows it gets this instance instead of starting a second load.
    reg().forms[name] = std::move(form);
    platform::Desktop::get().log(QStringLiteral("page %1 load").arg(name));
    f->markLoaded();
    platform::RaiseEvent([f] { f->Form_Load(); });
    // Looked up afresh because Form_Load may have unloaded the form; the result is then null.
    return find(name);
}

// Returns true when the form is gone, false when a handler refused by setting cancel. A form that
// is no longer the registered one of its name counts as gone.
bool unload(Form& form, int mode) {
    const QString name = form.name();
    if (find(name) != &form) return true;
    int cancel = 0;
    Form* f = &form;
    platform::RaiseEvent([&] { f->Form_QueryUnload(cancel, mode); });
    // Without a refusal, a form that has vanished was unloaded by the handler itself, and the work
    // is already done.
    if (cancel || find(name) != &form) return cancel == 0;
    platform::RaiseEvent([&] { f->Form_Unload(cancel); });
    if (cancel || find(name) != &form) return cancel == 0;
    platform::Desktop::get().log(QStringLiteral("page %1 unload").arg(name));
    auto it = reg().forms.find(name);
    std::unique_ptr<Form> owned = std::move(it->second);
    // Out of the map and no longer active before it is hidden, so a foreground change caused by
    // Hide cannot activate it again.
    reg().forms.erase(it);
    if (reg().active == f) reg().active = nullptr;
    owned->Hide();
    reg().graveyard.push_back(std::move(owned));
    buryLater();
    return true;
}

// Unloads everything without asking: neither Form_QueryUnload nor Form_Unload is raised.
void destroyAll() {
    std::vector<Form*> gone;
    for (auto& [name, form] : reg().forms) {
        gone.push_back(form.get());
        // Leaves a null entry in the map, so the map must be cleared before Hide, whose foreground
        // change could make onForeground walk it. The pointers in gone stay valid, because the
        // graveyard owns the forms until a later timer.
        reg().graveyard.push_back(std::move(form));
    }
    reg().forms.clear();
    reg().active = nullptr;
    for (Form* f : gone) f->Hide();
    reg().taskbarOwner = nullptr;
    buryLater();
}

// A snapshot in name order; a caller may unload forms while going through it, but the pointers are
// borrowed.
std::vector<Form*> loaded() {
    std::vector<Form*> out;
    for (auto& [name, form] : reg().forms) out.push_back(form.get());
    return out;
}

Form* activeForm() { return reg().active; }
void setTaskbarOwner(Form* form) { reg().taskbarOwner = form; }

void reset() {
    // Stop following the foreground first: the forms' windows go as they are destroyed.
    if (reg().desktop && platform::Desktop::exists() && &platform::Desktop::get() == reg().desktop)
        reg().desktop->windows().removeForegroundListener(reg().listener);
    reg().desktop = nullptr;
    reg().active = nullptr;
    reg().taskbarOwner = nullptr;
    // Moved into locals first, so that code reached from the forms' destructors finds an empty
    // registry and not one half torn down.
    std::map<QString, std::unique_ptr<Form>> forms = std::move(reg().forms);
    reg().forms.clear();
    std::vector<std::unique_ptr<Form>> graveyard = std::move(reg().graveyard);
    reg().graveyard.clear();
    // Factories go as well, so forms must be registered again before the next load.
    reg().factories.clear();
    // Transients before the window that owns them.
    for (auto& [name, form] : forms)
        if (form.get() != nullptr && form->widget() && form->widget()->parentWidget()) form.reset();
    forms.clear();
    graveyard.clear();
}

}  // namespace Forms

}  // namespace vb
