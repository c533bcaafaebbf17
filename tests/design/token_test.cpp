// The field-token engine against a plain-text box. Texts are written with the selection marked
// in them: "|" a caret, "[" and "]" the ends of a selection.
#include "design/modFieldToken.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <vector>

#include "frame/globals.h"
#include "platform/scripted_desktop.h"
#include "tests/gtest_qt.h"

namespace {

constexpr int kNone = 0;
constexpr int kShift = 1;
constexpr int kCtrl = 2;
constexpr int kAlt = 4;

// A box over a QString. Its SelChange runs synchronously on every change, as the rich text
// box's does; each change made through TokenBox is logged with the flag's state at the time.
class FakeBox : public TokenBox {
public:
    QString text;
    int start = 0;
    int length = 0;
    int focusCount = 0;
    std::vector<bool> changeSuppressed;
    std::function<void()> SelChange;

    QString Text() const override { return text; }
    int SelStart() const override { return start; }
    void setSelStart(int s) override {
        start = std::clamp(s, 0, static_cast<int>(text.size()));
        length = 0;
        changed();
    }
    int SelLength() const override { return length; }
    void setSelLength(int l) override {
        length = std::clamp(l, 0, static_cast<int>(text.size()) - start);
        changed();
    }
    QString SelText() const override { return text.mid(start, length); }
    void setSelText(const QString& t) override {
        replace(t);
        changed();
    }
    // The fake's RTF is the plain text itself.
    QString SelRTF() const override { return SelText(); }
    void setSelRTF(const QString& rtf) override { setSelText(rtf); }
    void SetFocus() override { ++focusCount; }

    // Sets text and selection from the marked form, as loading a box does: no SelChange.
    void load(const QString& marked) {
        text.clear();
        start = length = 0;
        int selEnd = -1;
        for (QChar c : marked) {
            if (c == u'|') {
                start = static_cast<int>(text.size());
            } else if (c == u'[') {
                start = static_cast<int>(text.size());
            } else if (c == u']') {
                selEnd = static_cast<int>(text.size());
            } else {
                text += c;
            }
        }
        length = selEnd < 0 ? 0 : selEnd - start;
    }
    QString marked() const {
        if (length == 0) return text.left(start) + u'|' + text.mid(start);
        return text.left(start) + u'[' + SelText() + u']' + text.mid(start + length);
    }

    // The user's own actions: they change the box and raise SelChange with the flag clear.
    void userSelect(int s, int l) {
        start = s;
        length = l;
        raise();
    }
    void userType(const QString& t) {
        replace(t);
        raise();
    }
    // KeyDown, then the box's own handling of a key that is left to it (a character step;
    // Ctrl's word step is not modelled). Returns whether the key went on to the box.
    bool userPress(int key, int shift) {
        HandleTokenKeys(*this, key, shift);
        if (key == 0) return false;
        const bool shifted = shift & kShift;
        switch (key) {
        case kTokenKeyDelete:
            if (length == 0 && start < text.size()) length = 1;
            userType(QString());
            break;
        case kTokenKeyBack:
            if (length == 0 && start > 0) {
                --start;
                length = 1;
            }
            userType(QString());
            break;
        case kTokenKeyRight:
            if (shifted)
                userSelect(start, std::min(length + 1, static_cast<int>(text.size()) - start));
            else
                userSelect(std::min(start + (length ? length : 1), static_cast<int>(text.size())), 0);
            break;
        case kTokenKeyLeft:
            if (shifted)
                userSelect(start, length - 1);
            else
                userSelect(length ? start : std::max(0, start - 1), 0);
            break;
        default:
            break;
        }
        return true;
    }

private:
    void replace(const QString& t) {
        text.replace(start, length, t);
        start += static_cast<int>(t.size());
        length = 0;
    }
    void changed() {
        changeSuppressed.push_back(gbSuppressSelChange);
        raise();
    }
    void raise() {
        if (SelChange) SelChange();
    }
};

// A box wired as the pages wire theirs: SelChange runs expansion, then repair.
class TokenEngine : public ::testing::Test {
protected:
    void SetUp() override {
        gbSuppressSelChange = false;
        box.SelChange = [this] {
            if (gbSuppressSelChange) return;
            ++engineRuns;
            ExpandSelectionToTokens(box);
            RepairTokens(box);
        };
    }
    void TearDown() override {
        // Whatever the engine did, it did with the flag set, and left it clear.
        for (std::size_t i = 0; i < box.changeSuppressed.size(); ++i)
            EXPECT_TRUE(box.changeSuppressed[i]) << "engine change " << i << " ran with the flag clear";
        EXPECT_FALSE(gbSuppressSelChange);
    }
    FakeBox box;
    int engineRuns = 0;
};

struct Case {
    const char* before;
    const char* after;
};

void PrintTo(const Case& c, std::ostream* os) { *os << c.before << " -> " << c.after; }

// --- Widening a caret or a selection to whole tokens ---------------------------------------

class TokenExpand : public TokenEngine, public ::testing::WithParamInterface<Case> {};

TEST_P(TokenExpand, WidensToWholeTokens) {
    box.load(QString::fromUtf8(GetParam().before));
    ExpandSelectionToTokens(box);
    EXPECT_EQ(box.marked(), QString::fromUtf8(GetParam().after));
    EXPECT_EQ(engineRuns, 0);
}

INSTANTIATE_TEST_SUITE_P(Selections, TokenExpand, ::testing::Values(
    // A caret between the letters of a token, or just before its », is inside it.
    Case{"ab «Na|me» cd", "ab [«Name»] cd"},
    Case{"«Name|»", "[«Name»]"},
    Case{"«|Name»", "[«Name»]"},
    // Just before the « or just after the » it is outside.
    Case{"ab |«Name» cd", "ab |«Name» cd"},
    Case{"ab «Name»| cd", "ab «Name»| cd"},
    Case{"|«Name»", "|«Name»"},
    Case{"«Name»|", "«Name»|"},
    Case{"a|b «Name»", "a|b «Name»"},
    // Adjacent tokens.
    Case{"«a»|«b»", "«a»|«b»"},
    Case{"«a»«|b»", "«a»[«b»]"},
    Case{"«a|»«b»", "[«a»]«b»"},
    // The second line begins two positions after the first line's end.
    Case{"Line\r\n«Na|me»", "Line\r\n[«Name»]"},
    Case{"Line\r\n|«Name»", "Line\r\n|«Name»"},
    Case{"«A»\r\n«B|»\r\n«C»", "«A»\r\n[«B»]\r\n«C»"},
    // A selection without marks acts as a caret at its start.
    Case{"«N[am]e»", "[«Name»]"},
    Case{"a[b]c «N»", "a[b]c «N»"},
    // A selection that begins inside a token, ends inside one, or both.
    Case{"«Na[me» and «Ci]ty»", "[«Name» and «City»]"},
    Case{"«Na[me» x]", "[«Name» x]"},
    Case{"x[y «Ci]ty»", "x[y «City»]"},
    Case{"«a»[«b]»", "«a»[«b»]"},
    Case{"[«Name»]", "[«Name»]"},
    Case{"[«a» «b»]", "[«a» «b»]"},
    // A token cut at the selection's end with no » after it: nothing to reach.
    Case{"a[b «N]", "a[b «N]"},
    // Before a » that no « precedes, the search takes the text's start.
    Case{"ab|c»", "[abc»]"}));

TEST_F(TokenEngine, WideningWorksBeyondSixteenBitPositions) {
    const QString lead(40000, u'x');
    box.load(lead + QString::fromUtf8("«Na|me» tail"));
    ExpandSelectionToTokens(box);
    EXPECT_EQ(box.SelStart(), 40000);
    EXPECT_EQ(box.SelLength(), 6);
    EXPECT_EQ(FindTokenMark(box, QString::fromUtf8("»"), 0, true), 40005);
    EXPECT_EQ(FindTokenMark(box, QString::fromUtf8("«"), 40003, false), 40000);
}

// --- Repair: one fault per call, the first fault first -------------------------------------

class TokenRepair : public TokenEngine, public ::testing::WithParamInterface<Case> {};

TEST_P(TokenRepair, RepairsTheFirstFaultOnly) {
    box.load(QString::fromUtf8(GetParam().before));
    RepairTokens(box);
    EXPECT_EQ(box.marked(), QString::fromUtf8(GetParam().after));
}

INSTANTIATE_TEST_SUITE_P(Texts, TokenRepair, ::testing::Values(
    // Whole tokens are left alone, selection and all.
    Case{"«a» [«b»]\r\n«c»", "«a» [«b»]\r\n«c»"},
    Case{"no marks|", "no marks|"},
    // A lone mark goes; the caret stands where it was.
    Case{"Name»|", "Name|"},
    Case{"«Name|", "|Name"},
    Case{"a»", "a|"},
    Case{"«a", "|a"},
    Case{"«a» b»|", "«a» b|"},
    Case{"«a»\r\n»b|", "«a»\r\n|b"},
    // Two faults: only the first goes in one call.
    Case{"»»|", "|»"},
    Case{"x»y»|", "x|y»"},
    // A token inside a token with more « than »: the outer « goes.
    Case{"««a»", "|«a»"},
    Case{"«a«b»", "|a«b»"},
    // With the marks balanced the inner token moves out, still selected.
    Case{"«Na[«City»]me»", "[«City»]«Name»"},
    Case{"«Na|«City»me»", "|«Na«City»me»"}));

TEST_F(TokenEngine, RepairReachesAFaultBehindMoreThanSixteenBitsOfTokens) {
    QString text;
    for (int i = 0; i < 33000; ++i) text += QString::fromUtf8("«a»");
    box.load(text + QString::fromUtf8("x»|"));
    RepairTokens(box);
    EXPECT_EQ(box.text, text + u'x');
}

// --- Keys ----------------------------------------------------------------------------------

struct KeyCase {
    const char* before;
    int key;
    int shift;
    const char* after;  // the box as the engine leaves it, before the box acts on the key
    bool goesOn;
    bool beeps = false;
};

void PrintTo(const KeyCase& c, std::ostream* os) {
    *os << c.before << " key " << c.key << " shift " << c.shift << " -> " << c.after;
}

class TokenKeys : public TokenEngine, public ::testing::WithParamInterface<KeyCase> {
protected:
    void SetUp() override {
        TokenEngine::SetUp();
        platform::Desktop::install(std::make_unique<platform::ScriptedDesktop>());
        platform::Desktop::get().setLogSink([this](const QString& line) {
            if (line == u"beep") ++beeps;
        });
    }
    void TearDown() override {
        platform::Desktop::uninstall();
        TokenEngine::TearDown();
    }
    int beeps = 0;
};

TEST_P(TokenKeys, TreatATokenAsOneCharacter) {
    const KeyCase& c = GetParam();
    box.load(QString::fromUtf8(c.before));
    int key = c.key;
    HandleTokenKeys(box, key, c.shift);
    EXPECT_EQ(box.marked(), QString::fromUtf8(c.after));
    EXPECT_EQ(key, c.goesOn ? c.key : 0);
    EXPECT_EQ(beeps, c.beeps ? 1 : 0);
    EXPECT_EQ(engineRuns, 0);
}

constexpr int kDel = kTokenKeyDelete;
constexpr int kBack = kTokenKeyBack;
constexpr int kLeft = kTokenKeyLeft;
constexpr int kRight = kTokenKeyRight;

INSTANTIATE_TEST_SUITE_P(DeleteAndBackspace, TokenKeys, ::testing::Values(
    // Delete before a « selects the token for the box to delete; Shift, Ctrl, Alt alike.
    KeyCase{"ab|«Name» c", kDel, kNone, "ab[«Name»] c", true},
    KeyCase{"ab|«Name» c", kDel, kShift, "ab[«Name»] c", true},
    KeyCase{"ab|«Name» c", kDel, kCtrl | kAlt, "ab[«Name»] c", true},
    KeyCase{"|«Name»", kDel, kNone, "[«Name»]", true},
    KeyCase{"a\r\n|«N»", kDel, kNone, "a\r\n[«N»]", true},
    KeyCase{"«a»|«b»", kDel, kNone, "«a»[«b»]", true},
    KeyCase{"a|b«N»", kDel, kNone, "a|b«N»", true},
    KeyCase{"«N»|", kDel, kNone, "«N»|", true},
    KeyCase{"a[b]«N»", kDel, kNone, "a[b]«N»", true},
    KeyCase{"[a]«N»", kDel, kNone, "[a]«N»", true},
    // A « that opens no token is taken alone, never with the text and token after it.
    KeyCase{"|«keep «N»", kDel, kNone, "[«]keep «N»", true},
    KeyCase{"|«keep", kDel, kNone, "[«]keep", true},
    // Backspace after a » selects the token for the box to delete.
    KeyCase{"«Name»| c", kBack, kNone, "[«Name»] c", true},
    KeyCase{"«Name»| c", kBack, kCtrl, "[«Name»] c", true},
    KeyCase{"«a»«b»|", kBack, kNone, "«a»[«b»]", true},
    KeyCase{"a\r\n«N»|", kBack, kNone, "a\r\n[«N»]", true},
    KeyCase{"««a»|", kBack, kNone, "«[«a»]", true},
    KeyCase{"|«N»", kBack, kNone, "|«N»", true},
    KeyCase{"«N»a|", kBack, kNone, "«N»a|", true},
    KeyCase{"a[«N»]", kBack, kNone, "a[«N»]", true},
    // A » that closes no token is taken alone, never with the text before it.
    KeyCase{"keep»|", kBack, kNone, "keep[»]", true},
    KeyCase{"«a» keep»|", kBack, kNone, "«a» keep[»]", true},
    KeyCase{"»»|", kBack, kNone, "»[»]", true}));

INSTANTIATE_TEST_SUITE_P(Arrows, TokenKeys, ::testing::Values(
    // Shift+Right onto a « takes the whole token and consumes the key.
    KeyCase{"[ab]«City» x", kRight, kShift, "[ab«City»] x", false},
    KeyCase{"a|«City»", kRight, kShift, "a[«City»]", false},
    KeyCase{"[ab]«C»", kRight, kShift | kCtrl, "[ab«C»]", false},
    KeyCase{"[a]\r\n«C»", kRight, kShift, "[a]\r\n«C»", true},
    KeyCase{"[ab]c", kRight, kShift, "[ab]c", true},
    KeyCase{"[ab]«C", kRight, kShift, "[ab«]C", false},
    KeyCase{"[ab]«C «D»", kRight, kShift, "[ab«]C «D»", false},
    // Right onto a « puts the caret before the », for the box's step to pass it.
    KeyCase{"a|«City» x", kRight, kNone, "a«City|» x", true},
    KeyCase{"a|«City» x", kRight, kCtrl, "a«City|» x", true},
    KeyCase{"|«a»«b»", kRight, kNone, "«a|»«b»", true},
    KeyCase{"«a»|«b»", kRight, kNone, "«a»«b|»", true},
    KeyCase{"x\r\n|«N»", kRight, kNone, "x\r\n«N|»", true},
    KeyCase{"[«b»]c", kRight, kNone, "«b|»c", true},
    KeyCase{"a|bc", kRight, kNone, "a|bc", true},
    KeyCase{"«N»|", kRight, kNone, "«N»|", true},
    // Shift+Left off a » drops the whole token from the selection's end.
    KeyCase{"[ab «City»]", kLeft, kShift, "[ab ]«City»", false},
    KeyCase{"x [«City»] y", kLeft, kShift, "x |«City» y", false},
    KeyCase{"[a«C»]", kLeft, kShift | kCtrl, "[a]«C»", false},
    KeyCase{"[a\r\n«C»]", kLeft, kShift, "[a\r\n]«C»", false},
    KeyCase{"«a[b»]", kLeft, kShift, "«a|b»", false},
    KeyCase{"[ab]c", kLeft, kShift, "[ab]c", true},
    // A selection cannot be started leftwards from a caret.
    KeyCase{"ab|", kLeft, kShift, "ab|", false, true},
    KeyCase{"|", kLeft, kShift, "|", false, true},
    // Left off a » puts the caret after the «, for the box's step to pass it.
    KeyCase{"x «City»| y", kLeft, kNone, "x «|City» y", true},
    KeyCase{"x «City»| y", kLeft, kCtrl, "x «|City» y", true},
    KeyCase{"«a»«b»|", kLeft, kNone, "«a»«|b»", true},
    KeyCase{"x\r\n«N»|", kLeft, kNone, "x\r\n«|N»", true},
    KeyCase{"«a»[bc]", kLeft, kNone, "«|a»bc", true},
    KeyCase{"|«a»", kLeft, kNone, "|«a»", true},
    KeyCase{"ab|", kLeft, kNone, "ab|", true},
    // Other keys pass untouched.
    KeyCase{"a|«N»", 65, kNone, "a|«N»", true},
    KeyCase{"«N»|", 36, kShift, "«N»|", true}));

// --- As the user sees it: key, the box's own step, and the selection change it brings -------

class TokenTyping : public TokenEngine {
protected:
    void load(const char* marked) { box.load(QString::fromUtf8(marked)); }
    QString marked() const { return box.marked(); }
    static QString Q(const char* s) { return QString::fromUtf8(s); }
};

TEST_F(TokenTyping, ClickInsideATokenSelectsItAndTypingReplacesIt) {
    load("Dear |«Name», hi");
    box.userSelect(7, 0);
    EXPECT_EQ(marked(), Q("Dear [«Name»], hi"));
    box.userType("Sir");
    EXPECT_EQ(marked(), Q("Dear Sir|, hi"));
}

TEST_F(TokenTyping, DragFromTokenToTokenTakesBothWhole) {
    load("«Name» lives in «City»|");
    box.userSelect(3, 15);
    EXPECT_EQ(marked(), Q("[«Name» lives in «City»]"));
}

TEST_F(TokenTyping, DeleteAndBackspaceRemoveWholeTokens) {
    load("a|«Name»b");
    EXPECT_TRUE(box.userPress(kDel, kNone));
    EXPECT_EQ(marked(), Q("a|b"));
    load("a«Name»|b");
    EXPECT_TRUE(box.userPress(kBack, kNone));
    EXPECT_EQ(marked(), Q("a|b"));
}

TEST_F(TokenTyping, StrayMarksGoAloneUnderDeleteAndBackspace) {
    load("«a» keep»|");
    box.userPress(kBack, kNone);
    EXPECT_EQ(marked(), Q("«a» keep|"));
    load("|«keep «N»");
    box.userPress(kDel, kNone);
    EXPECT_EQ(marked(), Q("|keep «N»"));
}

TEST_F(TokenTyping, ArrowsJumpTokens) {
    load("a|«City»b");
    box.userPress(kRight, kNone);
    EXPECT_EQ(marked(), Q("a«City»|b"));
    box.userPress(kLeft, kNone);
    EXPECT_EQ(marked(), Q("a|«City»b"));
}

TEST_F(TokenTyping, ShiftArrowsGrowAndShrinkByWholeTokens) {
    load("[ab] «City»");
    box.userPress(kRight, kShift);
    EXPECT_EQ(marked(), Q("[ab ]«City»"));
    EXPECT_FALSE(box.userPress(kRight, kShift));
    EXPECT_EQ(marked(), Q("[ab «City»]"));
    EXPECT_FALSE(box.userPress(kLeft, kShift));
    EXPECT_EQ(marked(), Q("[ab ]«City»"));
}

TEST_F(TokenTyping, CaretBeforeAStrayCloseEndsWhereTheMarkWas) {
    load("abc»");
    box.userSelect(1, 0);
    EXPECT_EQ(marked(), Q("abc|"));
    EXPECT_EQ(engineRuns, 1);
}

TEST_F(TokenTyping, EachSelectionChangeRepairsOneFault) {
    load("«a x» y»«b");
    box.userSelect(0, 0);
    EXPECT_EQ(box.text, Q("«a x» y«b"));
    box.userSelect(0, 0);
    EXPECT_EQ(box.text, Q("«a x» yb"));
    box.userSelect(0, 0);
    EXPECT_EQ(box.text, Q("«a x» yb"));
    EXPECT_EQ(engineRuns, 3);
}

TEST_F(TokenTyping, NestedTokenWithBalancedMarksMovesOutSelected) {
    load("«Na«City»me»");
    box.userSelect(3, 6);
    EXPECT_EQ(marked(), Q("[«City»]«Name»"));
    EXPECT_EQ(engineRuns, 1);
}

// --- Inserting a field ---------------------------------------------------------------------

TEST_F(TokenTyping, InsertAtCaretPutsTheTokenThereWithTheCaretAfterIt) {
    load("ab|cd");
    InsertFieldToken("City", box);
    EXPECT_EQ(marked(), Q("ab«City»|cd"));
    EXPECT_EQ(box.focusCount, 1);
    EXPECT_EQ(engineRuns, 0);
}

TEST_F(TokenTyping, InsertOverASelectedTokenReplacesIt) {
    load("x [«Old»]\r\ny");
    InsertFieldToken("New", box);
    EXPECT_EQ(marked(), Q("x «New»|\r\ny"));
    // The flag is clear again: the next selection change runs the engine.
    box.userSelect(4, 0);
    EXPECT_EQ(marked(), Q("x [«New»]\r\ny"));
    EXPECT_EQ(engineRuns, 1);
}

}  // namespace
