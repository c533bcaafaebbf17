/*
 * Adapts a vb::RichTextBox to the TokenBox interface by forwarding each call unchanged, so
 * positions, selection and caret behave exactly as the control itself makes them.
 */
#pragma once
// A rich text box as the field-token engine sees it.
#include "design/tokenbox.h"
#include "platform/controls/richtext.h"

class RichTokenBox : public TokenBox {
public:
    explicit RichTokenBox(vb::RichTextBox& box) : box_(box) {}
    QString Text() const override { return box_.Text(); }
    int SelStart() const override { return box_.SelStart(); }
    void setSelStart(int start) override { box_.setSelStart(start); }
    int SelLength() const override { return box_.SelLength(); }
    void setSelLength(int length) override { box_.setSelLength(length); }
    QString SelText() const override { return box_.SelText(); }
    void setSelText(const QString& text) override { box_.setSelText(text); }
    QString SelRTF() const override { return box_.SelRTF(); }
    void setSelRTF(const QString& rtf) override { box_.setSelRTF(rtf); }
    void SetFocus() override { box_.SetFocus(); }

private:
    // Held by reference and not owned: the control must outlive this adapter, which stays bound to
    // it.
    vb::RichTextBox& box_;
};
