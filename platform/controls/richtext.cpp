/*
 * Wraps a QTextEdit as a rich text box whose positions count a paragraph break as two characters
 * (CR LF), where Qt counts one; toBox and fromBox convert between the two. Rich text passes
 * through rtf::Document: toRtf builds one from a range of the editor, and insertRtf plays one back
 * at a cursor. Setters that alter text, format or selection run their edit inside programChange,
 * which silences the editor and then raises Change and SelChange itself. Typing, mouse selection
 * and userCaret are reported by the signal connections made in the constructor instead.
 */
#include "platform/controls/richtext.h"

#include <QKeyEvent>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>

#include "platform/controls/form.h"
#include "rtf/document.h"

namespace vb {

namespace {

// The box's editor: the ribbon owns Ctrl+B, I, U, L, E, R and Ctrl+Shift+F and P, so none
// of them may act natively here; Ctrl+Shift with the arrows still selects words.
class RichEdit : public QTextEdit {
protected:
    // With Shift held, F and P are the only keys taken, so Ctrl+Shift+Left returns false here and
    // reaches QTextEdit as a word selection.
    static bool owned(const QKeyEvent* e) {
        if (!(e->modifiers() & Qt::ControlModifier)) return false;
        if (e->modifiers() & Qt::ShiftModifier) return e->key() == Qt::Key_F || e->key() == Qt::Key_P;
        switch (e->key()) {
        case Qt::Key_B: case Qt::Key_I: case Qt::Key_U: case Qt::Key_L: case Qt::Key_E: case Qt::Key_R: return true;
        }
        return false;
    }
    // Qt sends ShortcutOverride before it looks for a matching shortcut. Accepting it makes the
    // key arrive as an ordinary key press, which keyPressEvent then swallows before QTextEdit can
    // act on it.
    bool event(QEvent* e) override {
        if (e->type() == QEvent::ShortcutOverride && owned(static_cast<QKeyEvent*>(e))) {
            e->accept();
            return true;
        }
        return QTextEdit::event(e);
    }
    void keyPressEvent(QKeyEvent* e) override {
        if (owned(e)) {
            e->accept();
            return;
        }
        QTextEdit::keyPressEvent(e);
    }
};

// QTextCursor::selectedText marks paragraph and line breaks with Unicode separators rather than
// LF, so both kinds are turned into CR LF here.
QString toBoxText(QString s) {
    s.replace(QChar(QChar::ParagraphSeparator), QStringLiteral("\r\n"));
    s.replace(QChar(QChar::LineSeparator), QStringLiteral("\r\n"));
    return s;
}

// The alignment is a set of flags that may carry other bits too, so it is tested bit by bit
// instead of compared. With none of the three bits set the result is Left.
rtf::Align toRtfAlign(Qt::Alignment a) {
    if (a & Qt::AlignHCenter) return rtf::Align::Center;
    if (a & Qt::AlignRight) return rtf::Align::Right;
    if (a & Qt::AlignJustify) return rtf::Align::Justify;
    return rtf::Align::Left;
}

Qt::Alignment toQtAlign(rtf::Align a) {
    switch (a) {
    case rtf::Align::Center: return Qt::AlignHCenter;
    case rtf::Align::Right: return Qt::AlignRight;
    case rtf::Align::Justify: return Qt::AlignJustify;
    default: return Qt::AlignLeft;
    }
}

// A format may leave family or size unset, in which case its resolved font supplies them. Sizes
// are held in half points: 10.5 points becomes 21. A font sized in pixels reports -1 points, which
// the lower bound lifts to 1. Weights below QFont::Bold, such as DemiBold, count as not bold.
rtf::Run runOf(const QTextCharFormat& f, const QString& text) {
    rtf::Run r;
    r.text = text.toStdU16String();
    const QStringList families = f.fontFamilies().toStringList();
    r.font = (families.isEmpty() ? f.font().family() : families.first()).toStdU16String();
    const double points = f.fontPointSize() > 0 ? f.fontPointSize() : f.font().pointSizeF();
    r.halfPoints = std::max(1, static_cast<int>(std::lround(points * 2)));
    r.bold = f.fontWeight() >= QFont::Bold;
    r.italic = f.fontItalic();
    r.underline = f.fontUnderline();
    return r;
}

// The reverse of runOf: 21 half points become 10.5 points. Each property is set explicitly, the
// "off" values included, so that inserted text takes nothing over from its surroundings.
QTextCharFormat formatOf(const rtf::Run& r) {
    QTextCharFormat f;
    f.setFontFamilies({QString::fromStdU16String(r.font)});
    f.setFontPointSize(r.halfPoints / 2.0);
    f.setFontWeight(r.bold ? QFont::Bold : QFont::Normal);
    f.setFontItalic(r.italic);
    f.setFontUnderline(r.underline);
    return f;
}

// The document's characters from..to (Qt positions) as rich text.
rtf::Document toRtf(const QTextDocument& doc, int from, int to) {
    rtf::Document out;
    // The test is <= so that the paragraph in which the range ends counts even when none of its
    // text does. With "ab" and "cd" as paragraphs, the range 0 to 3 ends right after the break and
    // gives "ab" plus an empty paragraph, which keeps the break; the range 0 to 2 stops after
    // "ab".
    for (QTextBlock b = doc.findBlock(from); b.isValid() && b.position() <= to; b = b.next()) {
        rtf::Paragraph p;
        p.align = toRtfAlign(b.blockFormat().alignment());
        for (auto it = b.begin(); !it.atEnd(); ++it) {
            const QTextFragment frag = it.fragment();
            // Cuts the fragment to the range: one at position 4 with length 5, asked for 6 to 8,
            // gives start 6, end 8 and the text mid(2, 2).
            const int start = std::max(from, frag.position());
            const int end = std::min(to, frag.position() + frag.length());
            if (start >= end) continue;
            QString text = frag.text().mid(start - frag.position(), end - start);
            text.replace(QChar(QChar::LineSeparator), QChar(rtf::kLineBreak));
            rtf::Run r = runOf(frag.charFormat(), text);
            // Neighbouring fragments can differ in something a Run does not hold; those that come
            // out alike are joined into one run.
            if (!p.runs.empty() && p.runs.back().sameFormat(r))
                p.runs.back().text += r.text;
            else
                p.runs.push_back(r);
        }
        // An empty paragraph still gets one run without text, which carries its font. insertRtf
        // takes the format back from such a run.
        if (p.runs.empty()) p.runs.push_back(runOf(b.charFormat(), QString()));
        out.blocks.emplace_back(p);
        if (b.position() + b.length() > to) break;
    }
    return out;
}

// Inserts rich text at the cursor: paragraphs become blocks, line breaks too (label text
// has its lines as paragraphs).
void insertRtf(QTextCursor& c, const rtf::Document& doc) {
    bool first = true;
    auto insertParagraph = [&](const rtf::Paragraph& p) {
        // The cursor already stands in a block, so the first paragraph flows into that one and
        // gives it its alignment. A new block here would leave an empty line in front of the
        // inserted text.
        if (!first) c.insertBlock();
        first = false;
        // Starting from the block's present format changes the alignment and leaves its other
        // settings alone.
        QTextBlockFormat bf = c.blockFormat();
        bf.setAlignment(toQtAlign(p.align));
        c.setBlockFormat(bf);
        for (const rtf::Run& r : p.runs) {
            const QString text = QString::fromStdU16String(r.text);
            const QStringList lines = text.split(QChar(rtf::kLineBreak));
            for (int i = 0; i < lines.size(); ++i) {
                // insertBlock copies the current block format, so the lines of one paragraph share
                // its alignment. An empty piece inserts no text, yet its block is opened, which
                // keeps blank lines.
                if (i > 0) c.insertBlock();
                if (!lines[i].isEmpty()) c.insertText(lines[i], formatOf(r));
            }
            if (r.text.empty()) c.setCharFormat(formatOf(r));
        }
    };
    for (const rtf::Block& b : doc.blocks) {
        if (const auto* p = std::get_if<rtf::Paragraph>(&b)) {
            insertParagraph(*p);
        } else if (const auto* t = std::get_if<rtf::Table>(&b)) {
            // The box gets no table: cell paragraphs are inserted row by row and cell by cell, so
            // two rows of two one-paragraph cells become four paragraphs.
            for (const rtf::Row& row : t->rows)
                for (const rtf::Cell& cell : row.cells)
                    for (const rtf::Paragraph& p : cell.paragraphs) insertParagraph(p);
        }
    }
}

// Gives one format for each fragment the selection overlaps, or the cursor's own when nothing is
// selected. A fragment that merely touches either end is left out.
std::vector<QTextCharFormat> selectionFormats(const QTextCursor& c) {
    std::vector<QTextCharFormat> formats;
    if (!c.hasSelection()) {
        formats.push_back(c.charFormat());
        return formats;
    }
    const QTextDocument* doc = c.document();
    const int from = c.selectionStart(), to = c.selectionEnd();
    for (QTextBlock b = doc->findBlock(from); b.isValid() && b.position() < to; b = b.next())
        for (auto it = b.begin(); !it.atEnd(); ++it) {
            const QTextFragment f = it.fragment();
            if (f.position() + f.length() > from && f.position() < to) formats.push_back(f.charFormat());
        }
    // A selection may cover nothing but paragraph breaks and so meet no fragment. The fallback
    // keeps the result from being empty, which setSelText relies on when it calls front().
    if (formats.empty()) formats.push_back(c.charFormat());
    return formats;
}

// Returns the value shared by the whole selection, or nullopt at the first difference: sizes 10
// and 10 give 10, sizes 10 and 12 give nullopt.
template <class T, class Get>
std::optional<T> uniformOf(const QTextCursor& c, Get get) {
    std::optional<T> value;
    for (const QTextCharFormat& f : selectionFormats(c)) {
        T v = get(f);
        if (value && *value != v) return std::nullopt;
        value = v;
    }
    return value;
}

}  // namespace

RichTextBox::RichTextBox(Form& form, QString name, int index) : Control(form, std::move(name), index, new RichEdit) {
    // Its runs take the box's face as their own: the face the layout names, never a stand-in.
    faceAsNamed_ = true;
    // The base constructor ran before faceAsNamed_ was set, so the font is applied again under the
    // flag.
    setFont(Font());
    // Pasted and dropped content comes in as plain text. The next line lets Tab type a tab
    // character instead of moving the focus.
    edit()->setAcceptRichText(false);
    edit()->setTabChangesFocus(false);
    // contentsChanged comes from the document, not from the editor, and also reports formatting.
    // That is why programChange has to block both objects.
    QObject::connect(edit()->document(), &QTextDocument::contentsChanged, edit(), [this] { Fire(Change); });
    QObject::connect(edit(), &QTextEdit::cursorPositionChanged, edit(), [this] { Fire(SelChange); });
    QObject::connect(edit(), &QTextEdit::selectionChanged, edit(), [this] {
        // A selection that grows or shrinks from a fixed caret moves no cursor position.
        if (edit()->textCursor().hasSelection()) Fire(SelChange);
    });
}

QTextEdit* RichTextBox::edit() const { return static_cast<QTextEdit*>(widget()); }
QTextCursor RichTextBox::cursor() const { return edit()->textCursor(); }

// Runs a change made by the program and raises its events afterwards, Change before SelChange. The
// selection is compared in box positions: making 4 characters from position 3 bold raises Change
// alone. Selection::Always raises SelChange even when nothing moved.
template <class F>
void RichTextBox::programChange(F&& change, bool textChanges, Selection raise) {
    const int start = SelStart(), length = SelLength();
    {
        // Both blocks end with this scope, before the events fire, so handlers run with the
        // editor's signals working again.
        SignalBlock block(edit());
        SignalBlock blockDoc(edit()->document());
        change();
    }
    if (textChanges) Fire(Change);
    // A change of text or format that leaves the selection where it was is no selection
    // change: the ribbon would show it as if the user had moved there.
    if (raise == Selection::Always || SelStart() != start || SelLength() != length) Fire(SelChange);
}

// Moves the caret without a signal, leaving the report to programChange. userCaret bypasses this
// on purpose, since there the signals are wanted.
void RichTextBox::setCursor(const QTextCursor& c) {
    SignalBlock block(edit());
    edit()->setTextCursor(c);
}

// With the paragraphs "ab" and "cd", Qt position 3 (before "c") lies in block 1 and becomes 4,
// after a, b, CR and LF.
int RichTextBox::toBox(int qtPos) const {
    // Every paragraph break before the position counts two characters instead of one.
    const QTextBlock b = edit()->document()->findBlock(qtPos);
    // A position beyond the last block has all the breaks before it, which is one fewer than there
    // are blocks.
    return qtPos + (b.isValid() ? b.blockNumber() : std::max(0, edit()->document()->blockCount() - 1));
}

// The reverse of toBox, found by walking the blocks from the start. For "ab" and "cd", box
// position 5 falls in the block that starts at 4 (Qt position 3) and gives 4; box position 3,
// between CR and LF, gives 2. Negative input counts as 0, and input past the end gives the last
// position.
int RichTextBox::fromBox(int boxPos) const {
    const QTextDocument* doc = edit()->document();
    boxPos = std::max(0, boxPos);
    for (QTextBlock b = doc->begin(); b.isValid(); b = b.next()) {
        const int start = b.position() + b.blockNumber();  // in box positions
        // A block's length includes its separator, which is not text.
        const int textLength = b.length() - 1;
        if (boxPos <= start + textLength) return b.position() + (boxPos - start);
        // Between CR and LF: the end of the line.
        if (boxPos == start + textLength + 1) return b.position() + textLength;
    }
    return doc->characterCount() - 1;
}

QString RichTextBox::Text() const {
    // The document's plain text has its paragraph breaks as LF.
    return edit()->document()->toPlainText().replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
}

// programChange does not compare texts, so Change is raised even when the new text equals the old
// one. setPlainText also drops the undo history.
void RichTextBox::setText(const QString& text) {
    programChange([&] {
        QString plain = text;
        plain.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
        edit()->setPlainText(plain);
    }, true);
}

// characterCount includes the final paragraph separator, so the last usable position is one less.
QString RichTextBox::TextRTF() const {
    const QTextDocument* doc = edit()->document();
    rtf::Document d = toRtf(*doc, 0, doc->characterCount() - 1);
    if (d.blocks.empty()) d.blocks.emplace_back(rtf::Paragraph{{runOf(cursor().charFormat(), QString())}, rtf::Align::Left});
    return QString::fromStdString(rtf::write(d));
}

void RichTextBox::setTextRTF(const QString& text) {
    programChange([&] {
        const rtf::Document doc = rtf::read(text.toStdString());
        // A text without paragraphs ("") empties the box and keeps its paragraph's format
        // (the alignment it was given) and its character format.
        const QTextCursor first(edit()->document());
        // Both formats have to be copied before clear(), which empties the document they are read
        // from.
        const QTextBlockFormat paragraph = first.blockFormat();
        const QTextCharFormat chars = first.charFormat();
        edit()->clear();
        QTextCursor c(edit()->document());
        if (doc.blocks.empty()) {
            c.setBlockFormat(paragraph);
            // The block keeps this format for the empty paragraph, while the next line sets it on
            // the cursor that is handed to the editor.
            c.setBlockCharFormat(chars);
            c.setCharFormat(chars);
        } else {
            insertRtf(c, doc);
            // Insertion leaves the cursor behind the new text; the caret is to stand at the
            // beginning.
            c.movePosition(QTextCursor::Start);
        }
        setCursor(c);
    }, true);
}

QString RichTextBox::SelRTF() const {
    const QTextCursor c = cursor();
    // For an empty range toRtf would still produce one empty paragraph, so a document without
    // blocks is written instead.
    if (!c.hasSelection()) return QString::fromStdString(rtf::write(rtf::Document{}));
    return QString::fromStdString(rtf::write(toRtf(*edit()->document(), c.selectionStart(), c.selectionEnd())));
}

// Empty text just deletes the selection. Otherwise the caret ends behind the inserted text with
// nothing selected, and the paragraph it stood in takes the alignment of the first one inserted.
void RichTextBox::setSelRTF(const QString& text) {
    programChange([&] {
        QTextCursor c = cursor();
        c.removeSelectedText();
        if (!text.isEmpty()) insertRtf(c, rtf::read(text.toStdString()));
        setCursor(c);
    }, true);
}

int RichTextBox::SelStart() const { return toBox(cursor().selectionStart()); }

// Setting the position without KeepAnchor collapses the selection, so a caller has to set SelStart
// first and SelLength after it.
void RichTextBox::setSelStart(int start) {
    programChange([&] {
        QTextCursor c = cursor();
        c.setPosition(fromBox(start));
        setCursor(c);
    }, false, Selection::Always);
}

// Both ends are converted before subtracting, so breaks inside count double: all of "ab" and "cd"
// measures 6, though Qt counts 5.
int RichTextBox::SelLength() const {
    const QTextCursor c = cursor();
    return toBox(c.selectionEnd()) - toBox(c.selectionStart());
}

// The anchor is put at the start and the caret at the end, whichever way the selection was made. A
// negative length selects nothing, and one that is too long is cut by fromBox at the end of the
// text.
void RichTextBox::setSelLength(int length) {
    programChange([&] {
        QTextCursor c = cursor();
        const int start = toBox(c.selectionStart());
        c.setPosition(fromBox(start));
        c.setPosition(fromBox(start + std::max(0, length)), QTextCursor::KeepAnchor);
        setCursor(c);
    }, false, Selection::Always);
}

QString RichTextBox::SelText() const { return toBoxText(cursor().selectedText()); }

void RichTextBox::setSelText(const QString& text) {
    programChange([&] {
        QTextCursor c = cursor();
        // Read before the removal: the new text takes the format of the first selected fragment,
        // which is gone afterwards.
        const QTextCharFormat format = selectionFormats(c).front();
        c.removeSelectedText();
        const QStringList lines = QString(text).replace(QStringLiteral("\r\n"), QStringLiteral("\n")).split(QLatin1Char('\n'));
        for (int i = 0; i < lines.size(); ++i) {
            if (i > 0) c.insertBlock();
            c.insertText(lines[i], format);
        }
        setCursor(c);
    }, true);
}

// Falls back to the resolved font just as runOf does, so this name agrees with the one written to
// the RTF.
std::optional<QString> RichTextBox::SelFontName() const {
    return uniformOf<QString>(cursor(), [](const QTextCharFormat& f) {
        const QStringList families = f.fontFamilies().toStringList();
        return families.isEmpty() ? f.font().family() : families.first();
    });
}
// The size is given unrounded, while runOf rounds it to half points.
std::optional<double> RichTextBox::SelFontSize() const {
    return uniformOf<double>(cursor(), [](const QTextCharFormat& f) {
        return f.fontPointSize() > 0 ? f.fontPointSize() : f.font().pointSizeF();
    });
}
std::optional<bool> RichTextBox::SelBold() const {
    return uniformOf<bool>(cursor(), [](const QTextCharFormat& f) { return f.fontWeight() >= QFont::Bold; });
}
std::optional<bool> RichTextBox::SelItalic() const {
    return uniformOf<bool>(cursor(), [](const QTextCharFormat& f) { return f.fontItalic(); });
}
std::optional<bool> RichTextBox::SelUnderline() const {
    return uniformOf<bool>(cursor(), [](const QTextCharFormat& f) { return f.fontUnderline(); });
}

namespace {
// Merging touches only the properties set in f, so making a selection of mixed fonts bold keeps
// each font. Without a selection just the format for the next typed text changes; the setters
// below therefore pass hasSelection() as textChanges, and no Change is raised then.
void mergeFormat(QTextEdit* e, const QTextCharFormat& f) {
    QTextCursor c = e->textCursor();
    if (c.hasSelection()) c.mergeCharFormat(f);
    e->mergeCurrentCharFormat(f);
}
}  // namespace

void RichTextBox::setSelFontName(const QString& name) {
    QTextCharFormat f;
    f.setFontFamilies({name});
    programChange([&] { mergeFormat(edit(), f); }, cursor().hasSelection());
}
void RichTextBox::setSelFontSize(double points) {
    QTextCharFormat f;
    f.setFontPointSize(points);
    programChange([&] { mergeFormat(edit(), f); }, cursor().hasSelection());
}
void RichTextBox::setSelBold(bool on) {
    QTextCharFormat f;
    f.setFontWeight(on ? QFont::Bold : QFont::Normal);
    programChange([&] { mergeFormat(edit(), f); }, cursor().hasSelection());
}
void RichTextBox::setSelItalic(bool on) {
    QTextCharFormat f;
    f.setFontItalic(on);
    programChange([&] { mergeFormat(edit(), f); }, cursor().hasSelection());
}
void RichTextBox::setSelUnderline(bool on) {
    QTextCharFormat f;
    f.setFontUnderline(on);
    programChange([&] { mergeFormat(edit(), f); }, cursor().hasSelection());
}

// Gives 0 for left, 1 for right and 2 for centre; justified text reads as 0. The <= lets a bare
// caret report its own paragraph, and it also counts a paragraph at whose very start the selection
// ends.
std::optional<int> RichTextBox::SelAlignment() const {
    const QTextCursor c = cursor();
    std::optional<int> value;
    const QTextDocument* doc = edit()->document();
    for (QTextBlock b = doc->findBlock(c.selectionStart()); b.isValid() && b.position() <= c.selectionEnd(); b = b.next()) {
        const Qt::Alignment a = b.blockFormat().alignment();
        const int v = (a & Qt::AlignHCenter) ? 2 : (a & Qt::AlignRight) ? 1 : 0;
        if (value && *value != v) return std::nullopt;
        value = v;
    }
    return value;
}

// Values other than 1 and 2 align left. The cursor is a copy, but it edits the shared document, so
// it need not be set back. Unlike the character setters, this raises Change without a selection
// too, because the caret's paragraph is altered.
void RichTextBox::setSelAlignment(int alignment) {
    programChange([&] {
        QTextBlockFormat f;
        f.setAlignment(alignment == 2 ? Qt::AlignHCenter : alignment == 1 ? Qt::AlignRight : Qt::AlignLeft);
        QTextCursor c = cursor();
        c.mergeBlockFormat(f);
    }, true);
}

// A positive margin fixes the wrap width, at least 1 pixel even if the conversion gives 0. Zero or
// a negative value wraps at the widget's width.
void RichTextBox::setRightMargin(int twips) {
    rightMargin_ = twips;
    if (twips > 0) {
        edit()->setLineWrapMode(QTextEdit::FixedPixelWidth);
        edit()->setLineWrapColumnOrWidth(std::max(1, TwipsToPixels(twips)));
    } else {
        edit()->setLineWrapMode(QTextEdit::WidgetWidth);
    }
}

// A mixed selection, for which a getter returns nullopt, is reported as an empty string. Names not
// handled here go to Control.
std::optional<QString> RichTextBox::property(const QString& name, int arg) const {
    auto orEmpty = [](auto v, auto text) { return v ? text(*v) : QString(); };
    if (name == QLatin1String("Text")) return Text();
    if (name == QLatin1String("TextRTF")) return TextRTF();
    if (name == QLatin1String("SelRTF")) return SelRTF();
    if (name == QLatin1String("SelStart")) return QString::number(SelStart());
    if (name == QLatin1String("SelLength")) return QString::number(SelLength());
    if (name == QLatin1String("SelText")) return SelText();
    if (name == QLatin1String("SelFontName")) return orEmpty(SelFontName(), [](const QString& s) { return s; });
    if (name == QLatin1String("SelFontSize")) return orEmpty(SelFontSize(), [](double d) { return QString::number(d); });
    if (name == QLatin1String("SelBold")) return orEmpty(SelBold(), BoolText);
    if (name == QLatin1String("SelItalic")) return orEmpty(SelItalic(), BoolText);
    if (name == QLatin1String("SelUnderline")) return orEmpty(SelUnderline(), BoolText);
    if (name == QLatin1String("SelAlignment")) return orEmpty(SelAlignment(), [](int a) { return QString::number(a); });
    if (name == QLatin1String("RightMargin")) return QString::number(rightMargin_);
    return Control::property(name, arg);
}

// Start and length are box positions, limited by fromBox. The cursor is fetched after SetFocus, so
// it reflects whatever taking the focus changed. False means the box is disabled and nothing was
// done.
bool RichTextBox::userCaret(int start, int length) {
    if (!enabled_) return false;
    SetFocus();
    // As a mouse selection: the box's own signals report it.
    QTextCursor c = cursor();
    c.setPosition(fromBox(start));
    c.setPosition(fromBox(start + std::max(0, length)), QTextCursor::KeepAnchor);
    edit()->setTextCursor(c);
    return true;
}

// Asks for the focus and moves no caret itself; a disabled box refuses the click.
bool RichTextBox::userClick() {
    if (!enabled_) return false;
    SetFocus();
    return true;
}

}  // namespace vb
