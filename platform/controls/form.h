#pragma once
// A form: a top-level window of the program with VB's life cycle (load, show, activate,
// query-unload, unload) and its controls, addressed by name and index.
#include <QPointer>
#include <QString>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "platform/types.h"

namespace vb {

class Control;
class CommandButton;

enum UnloadMode { vbFormControlMenu = 0, vbFormCode = 1, vbAppWindows = 2, vbAppTaskManager = 3 };

class Form {
public:
    struct Style {
        bool taskbar = false;        // carries a taskbar entry
        QString className = QStringLiteral("ThunderRT5Form");
        int width = 0, height = 0;   // twips
    };

    Form(QString name, Style style);
    virtual ~Form();
    Form(const Form&) = delete;
    Form& operator=(const Form&) = delete;

    const QString& name() const { return name_; }
    QWidget* widget() const { return widget_; }
    platform::HWND hWnd() const { return hwnd_; }

    QString Caption() const { return caption_; }
    void setCaption(const QString& caption);

    int Left() const { return left_; }
    int Top() const { return top_; }
    int Width() const { return width_; }
    int Height() const { return height_; }
    void setLeft(int v) { Move(v, top_); }
    void setTop(int v) { Move(left_, v); }
    void Move(int left, int top);

    bool Visible() const { return visible_; }
    bool Enabled() const;
    // Loads the form if need be, makes it visible and activates it.
    void Show();
    void Hide();
    // Visible = True shows a hidden form (and activates it); a visible one stays as it is.
    void setVisible(bool v) {
        if (v && !visible_) Show();
        if (!v && visible_) Hide();
    }

    QFont Font() const;
    // Width of a text in the form's current font, in twips.
    double TextWidth(const QString& text) const;

    void setDefaultButton(CommandButton* b) { default_ = b; }
    void setCancelButton(CommandButton* b) { cancel_ = b; }
    CommandButton* defaultButton() const { return default_; }
    CommandButton* cancelButton() const { return cancel_; }

    Control* control(const QString& name, int index = -1) const;
    const std::vector<Control*>& controls() const { return controls_; }
    Control* ActiveControl() const;
    // The first control after the widget in tab order that can take the focus now, or null.
    Control* nextInTabOrder(const QWidget* after) const;

    std::optional<QString> property(const QString& name, int arg) const;

    // The form sees every key before its controls do.
    void setKeyPreview(bool on) { keyPreview_ = on; }
    bool KeyPreview() const { return keyPreview_; }

    // Event handlers of the form itself; pages override them.
    virtual void Form_KeyDown(int& /*keyCode*/, int /*shift*/) {}
    virtual void Form_KeyPress(int& /*keyAscii*/) {}
    virtual void Form_Load() {}
    virtual void Form_Activate() {}
    virtual void Form_QueryUnload(int& /*cancel*/, int /*unloadMode*/) {}
    virtual void Form_Unload(int& /*cancel*/) {}

    // For the control classes and the form registry.
    // The focus moved to c (null: to nothing of this form); LostFocus and GotFocus follow.
    void noteFocus(Control* c);
    Control* controlOf(const QWidget* w) const;
    void addControl(Control* c);
    void removeControl(Control* c);
    void handleKey(int key, Qt::KeyboardModifiers mods, bool* handled);
    void handleCloseButton();
    bool isLoaded() const { return loaded_; }
    void markLoaded() { loaded_ = true; }

private:
    bool pressOptionAccessKey(int key);

    QString name_;
    Style style_;
    QPointer<QWidget> widget_;
    platform::HWND hwnd_ = 0;
    QString caption_;
    int left_ = 0, top_ = 0, width_, height_;
    bool visible_ = false;
    bool loaded_ = false;
    bool keyPreview_ = false;
    Control* focused_ = nullptr;
    CommandButton* default_ = nullptr;
    CommandButton* cancel_ = nullptr;
    std::vector<Control*> controls_;
};

// The program's forms: loading on first reference, unloading, activation.
namespace Forms {

using Factory = std::function<std::unique_ptr<Form>()>;

void registerForm(const QString& name, Factory factory);
bool isAvailable(const QString& name);
// The loaded form of that name, or null.
Form* find(const QString& name);
// Loads the form if it is not loaded (its Form_Load runs); null when no such form exists.
Form* load(const QString& name);
template <class T>
T& get(const QString& name) {
    return static_cast<T&>(*load(name));
}
// Unloads through Form_QueryUnload and Form_Unload; false when a handler cancelled it.
bool unload(Form& form, int mode = vbFormCode);
// Removes every form without running a handler (the program has ended).
void destroyAll();
std::vector<Form*> loaded();
Form* activeForm();
// The window that carries the taskbar entry; other forms are its transients.
void setTaskbarOwner(Form* form);
// Forgets every form and factory (a fresh run in the same process).
void reset();

}  // namespace Forms

}  // namespace vb
