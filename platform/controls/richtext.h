#pragma once
// A rich text box over QTextEdit with the old control's interface: plain text and RTF of the
// box and of the selection, the selection's start and length counted with a line break as
// CR LF, the selection's font, size, styles and alignment (none when mixed), the wrap width,
// and the events KeyDown, KeyPress, Change, SelChange and GotFocus.
#include <optional>

#include "platform/controls/control.h"

class QTextEdit;
class QTextCursor;

namespace vb {

class RichTextBox : public Control {
public:
    RichTextBox(Form& form, QString name, int index = -1);

    QString Text() const;
    void setText(const QString& text);
    QString TextRTF() const;
    void setTextRTF(const QString& rtf);
    QString SelRTF() const;
    void setSelRTF(const QString& rtf);

    int SelStart() const;
    void setSelStart(int start);  // leaves a caret there
    int SelLength() const;
    void setSelLength(int length);
    QString SelText() const;
    void setSelText(const QString& text);

    std::optional<QString> SelFontName() const;
    void setSelFontName(const QString& name);
    std::optional<double> SelFontSize() const;
    void setSelFontSize(double points);
    std::optional<bool> SelBold() const;
    void setSelBold(bool on);
    std::optional<bool> SelItalic() const;
    void setSelItalic(bool on);
    std::optional<bool> SelUnderline() const;
    void setSelUnderline(bool on);
    // 0 left, 1 right, 2 centre.
    std::optional<int> SelAlignment() const;
    void setSelAlignment(int alignment);

    int RightMargin() const { return rightMargin_; }
    void setRightMargin(int twips);

    std::function<void()> Change;
    std::function<void()> SelChange;

    std::optional<QString> property(const QString& name, int arg) const override;
    bool userClick() override;
    bool userCaret(int start, int length) override;

    QTextEdit* edit() const;

private:
    int toBox(int qtPos) const;
    int fromBox(int boxPos) const;
    QTextCursor cursor() const;
    void setCursor(const QTextCursor& c);
    // Runs a change the program makes: Qt's signals stay quiet; Change follows, and SelChange
    // when the selection moved (Always: a setting of the selection itself).
    enum class Selection { WhenMoved, Always };
    template <class F>
    void programChange(F&& change, bool textChanges, Selection raise = Selection::WhenMoved);
    int rightMargin_ = 0;
};

}  // namespace vb
