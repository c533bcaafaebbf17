// The driver types as a person does: each character with the key and text a keyboard gives
// it, the first key to the named control and the others where the focus is then.
#include <gtest/gtest.h>

#include "harness/harness.h"
#include "tests/gtest_qt.h"

namespace {

TEST(Typing, EachCharacterHasTheKeyAKeyboardGivesIt) {
    struct Case {
        const char* typed;
        int key;
        bool shift;
    };
    for (Case c : {Case{"a", Qt::Key_A, false}, Case{"A", Qt::Key_A, true}, Case{"5", Qt::Key_5, false},
                   Case{" ", Qt::Key_Space, false}, Case{"ä", Qt::Key_Adiaeresis, false}, Case{"Ö", Qt::Key_Odiaeresis, true},
                   Case{"«", Qt::Key_guillemotleft, false}, Case{"»", Qt::Key_guillemotright, false},
                   Case{"€", 0x20AC, false}}) {
        SCOPED_TRACE(c.typed);
        const harness::TypedKey k = harness::KeyOfCharacter(QString::fromUtf8(c.typed));
        EXPECT_EQ(k.key, c.key);
        EXPECT_EQ(k.modifiers, c.shift ? Qt::ShiftModifier : Qt::NoModifier);
    }
}

TEST(Typing, LettersBeyondAsciiReachTheBoxes) {
    harness::Harness h;
    // The design box takes every letter; the font combo's text part, which no token repair
    // watches, keeps the guillemets too.
    EXPECT_EQ(h.run("install\nstart\nclick frm01.cmdNext\nselect frm02.List1 0\nclick frm02.cmdNext\n"
                    "click frm03.opt(3)\nclick frm03.cmdNext\n"
                    "type frm06.rtf(1) \"Mäkelä Öljy €5, Åke\\r\\nÄÖÅ äöå\"\n"
                    "expect frm06.rtf(1).Text \"Mäkelä Öljy €5, Åke\\r\\nÄÖÅ äöå\"\n"
                    "type frm06.cboFont \" «Nimi» ja «Kaupunki»\"\nexpect frm06.cboFont.Text \"Arial «Nimi» ja «Kaupunki»\"\n"),
              0)
        << h.logText().toStdString();
}

}  // namespace
