#pragma once
// What the field-token engine needs of a text box: its plain text and its selection, counted
// in characters with a line break as CR LF. The rich text box offers it; tests offer their own.
#include <QString>

class TokenBox {
public:
    virtual ~TokenBox() = default;
    virtual QString Text() const = 0;
    virtual int SelStart() const = 0;
    // Leaves a caret at the position.
    virtual void setSelStart(int start) = 0;
    virtual int SelLength() const = 0;
    virtual void setSelLength(int length) = 0;
    virtual QString SelText() const = 0;
    // Replaces the selection; the caret goes after the new text.
    virtual void setSelText(const QString& text) = 0;
    virtual QString SelRTF() const = 0;
    // Replaces the selection with the RTF's content; "" removes the selection.
    virtual void setSelRTF(const QString& rtf) = 0;
    virtual void SetFocus() = 0;
};
