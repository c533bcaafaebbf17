#include "design/modFieldToken.h"

#include <algorithm>

#include "frame/globals.h"
#include "platform/desktop.h"

namespace {

constexpr QChar kOpen(u'\u00AB');
constexpr QChar kClose(u'\u00BB');

QString OpenMark() { return QString(kOpen); }
QString CloseMark() { return QString(kClose); }

// The engine's own changes must not run the engine again through SelChange.
class SuppressSelChange {
public:
    SuppressSelChange() { gbSuppressSelChange = true; }
    ~SuppressSelChange() { gbSuppressSelChange = false; }
    SuppressSelChange(const SuppressSelChange&) = delete;
    SuppressSelChange& operator=(const SuppressSelChange&) = delete;
};

QChar CharAt(const QString& text, int i) {
    return i >= 0 && i < text.size() ? text.at(i) : QChar();
}

// The first mark at or after from; -1 when none.
int FirstAt(const QString& text, QChar mark, int from) {
    if (from < 0) from = 0;
    if (from >= text.size()) return -1;
    return static_cast<int>(text.indexOf(mark, from));
}

// Selects from start to end (end not below start).
void SelectRange(TokenBox& box, int start, int end) {
    box.setSelStart(start);
    box.setSelLength(end - start);
}

}  // namespace

int FindTokenMark(const TokenBox& box, const QString& mark, int position, bool forward) {
    if (mark.isEmpty()) return 0;
    const QString text = box.Text();
    if (forward) {
        if (position < 0) position = 0;
        if (position >= text.size()) return 0;
        const qsizetype at = text.indexOf(mark, position);
        return at < 0 ? 0 : static_cast<int>(at - position);
    }
    if (position <= 0 || text.isEmpty()) return 0;
    // lastIndexOf's from is the last position looked at; -1 there would mean the text's end.
    const int from = std::min(position, static_cast<int>(text.size())) - 1;
    const qsizetype at = text.lastIndexOf(mark, from);
    return at < 0 ? 0 : static_cast<int>(at);
}

void SelectWholeToken(TokenBox& box, int position, bool forward) {
    const QString text = box.Text();
    if (forward) {
        int d = FindTokenMark(box, CloseMark(), position, true);
        if (CharAt(text, position) == kOpen) {
            // A « whose next » comes only after another « opens no token of its own: taking
            // it to that » would swallow the text and the token that follow it.
            const int next = FirstAt(text, kOpen, position + 1);
            if (next >= 0 && next < position + d) d = 0;
        }
        SuppressSelChange guard;
        box.setSelLength(box.SelLength() + d + 1);
        return;
    }
    int b = FindTokenMark(box, OpenMark(), position, false);
    if (CharAt(text, position - 1) == kClose) {
        // Only a « with no » between it and this » opens it; any other (or none, where the
        // search gives the text's start) would take the text before a stray » with it.
        const bool opens = CharAt(text, b) == kOpen && FirstAt(text, kClose, b + 1) == position - 1;
        if (!opens) b = position - 1;
    }
    SuppressSelChange guard;
    SelectRange(box, b, position);
}

void DeleteCharAt(TokenBox& box, int position) {
    SuppressSelChange guard;
    box.setSelStart(position);
    box.setSelLength(1);
    box.setSelText(QString());
}

void InsertFieldToken(const QString& name, TokenBox& box) {
    SuppressSelChange guard;
    box.SetFocus();
    box.setSelText(OpenMark() + name + CloseMark());
}

void MoveSelectionBeforeToken(TokenBox& box) {
    const int n = box.SelLength();
    if (n <= 0) {
        const int b = FindTokenMark(box, OpenMark(), box.SelStart(), false);
        SuppressSelChange guard;
        box.setSelStart(b);
        return;
    }
    const QString moved = box.SelRTF();
    SuppressSelChange guard;
    box.setSelRTF(QString());
    const int b = FindTokenMark(box, OpenMark(), box.SelStart(), false);
    box.setSelStart(b);
    box.setSelRTF(moved);
    SelectRange(box, b, b + n);
}

void ExpandSelectionToTokens(TokenBox& box) {
    const QString text = box.Text();
    const int s = box.SelStart();
    const int length = box.SelLength();

    if (length > 0) {
        const QString selected = box.SelText();
        const qsizetype firstOpen = selected.indexOf(kOpen);
        const qsizetype firstClose = selected.indexOf(kClose);
        if (firstOpen >= 0 || firstClose >= 0) {
            if (firstClose >= 0 && (firstOpen < 0 || firstClose < firstOpen)) {
                // The selection begins inside a token: its start goes back to that token's «.
                const int b = FindTokenMark(box, OpenMark(), s, false);
                SuppressSelChange guard;
                SelectRange(box, b, s + length);
            }
            // The selection ends inside a token when a « in it has no » after it in it.
            const QString now = box.SelText();
            if (now.lastIndexOf(kOpen) > now.lastIndexOf(kClose)) {
                const int start = box.SelStart();
                const int k = FirstAt(box.Text(), kClose, start + box.SelLength());
                if (k >= 0) {
                    SuppressSelChange guard;
                    SelectRange(box, start, k + 1);
                }
            }
            return;
        }
        // A selection without marks is inside one token or outside all: as a caret at s.
    }

    const int k = FirstAt(text, kClose, s);
    if (k < 0) return;
    const int open = FirstAt(text, kOpen, s);
    if (open >= 0 && open < k) return;
    const int b = FindTokenMark(box, OpenMark(), s, false);
    SuppressSelChange guard;
    SelectRange(box, b, k + 1);
}

void RepairTokens(TokenBox& box) {
    const QString text = box.Text();
    const int opens = static_cast<int>(text.count(kOpen));
    const int closes = static_cast<int>(text.count(kClose));
    // Each whole token walked over uses one of each mark, so this bound reaches the first fault.
    const int bound = std::max(opens, closes);
    int r = 0;
    for (int step = 0; step < bound; ++step) {
        const int iOpen = FirstAt(text, kOpen, r);
        const int iClose = FirstAt(text, kClose, r);
        if (iClose >= 0 && (iOpen < 0 || iClose < iOpen)) {
            DeleteCharAt(box, iClose);
            return;
        }
        if (iOpen >= 0 && iClose < 0) {
            DeleteCharAt(box, iOpen);
            return;
        }
        if (iOpen < 0) return;
        const int j = FirstAt(text, kOpen, iOpen + 1);
        if (j >= 0 && j < iClose) {
            // A token inside a token. With the marks balanced, moving the inner one out
            // keeps both; otherwise the outer « is the surplus mark.
            if (opens == closes)
                MoveSelectionBeforeToken(box);
            else
                DeleteCharAt(box, iOpen);
            return;
        }
        r = iClose + 1;
    }
}

void HandleTokenKeys(TokenBox& box, int& keyCode, int shift) {
    const QString text = box.Text();
    const int s = box.SelStart();
    const int length = box.SelLength();
    const bool shifted = (shift & kTokenShiftMask) != 0;

    switch (keyCode) {
    case kTokenKeyDelete:
        if (length == 0 && CharAt(text, s) == kOpen) SelectWholeToken(box, s, true);
        return;
    case kTokenKeyBack:
        if (length == 0 && s > 0 && CharAt(text, s - 1) == kClose) SelectWholeToken(box, s, false);
        return;
    case kTokenKeyRight:
        if (shifted) {
            if (CharAt(text, s + length) == kOpen) {
                SelectWholeToken(box, s + length, true);
                keyCode = 0;
            }
        } else if (CharAt(text, s) == kOpen) {
            // Just before the », so that the box's own step lands after it.
            const int to = s + FindTokenMark(box, CloseMark(), s, true);
            SuppressSelChange guard;
            box.setSelStart(to);
        }
        return;
    case kTokenKeyLeft:
        if (shifted) {
            if (length == 0) {
                // A selection cannot be started leftwards from a caret.
                if (platform::Desktop::exists()) platform::Desktop::get().beep();
                keyCode = 0;
            } else if (CharAt(text, s + length - 1) == kClose) {
                const int b = FindTokenMark(box, OpenMark(), s + length, false);
                SuppressSelChange guard;
                box.setSelLength(std::max(0, b - s));
                keyCode = 0;
            }
        } else if (s > 0 && CharAt(text, s - 1) == kClose) {
            // Just after the «, so that the box's own step lands before it.
            const int b = FindTokenMark(box, OpenMark(), s, false);
            SuppressSelChange guard;
            box.setSelStart(b + 1);
        }
        return;
    default:
        return;
    }
}
