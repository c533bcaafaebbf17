// The rich text box: positions that count a line break as CR LF, RTF in and out, the
// selection's formats, and its events for the program's own changes.
#include <QApplication>
#include <QTest>
#include <QTextEdit>
#include <gtest/gtest.h>

#include "platform/controls/form.h"
#include "platform/controls/richtext.h"
#include "platform/scripted_desktop.h"
#include "rtf/document.h"
#include "tests/gtest_qt.h"

namespace {

// A form holding one rich text box. The box is built from *this, so it has to be a member, set up
// after the form base and destroyed before it.
class BoxForm : public vb::Form {
public:
    BoxForm() : vb::Form("frmBox", Style{false, "ThunderRT5Form", 6000, 4000}), rtf(*this, "rtf") {
        rtf.Move(100, 100, 4000, 2000);
    }
    vb::RichTextBox rtf;
};

class RichTextBoxTest : public ::testing::Test {
protected:
    // The scripted desktop goes in first, before a form is loaded. The two handlers are attached
    // last, so whatever the load itself raises is not counted.
    void SetUp() override {
        platform::Desktop::install(std::make_unique<platform::ScriptedDesktop>());
        vb::Forms::registerForm("frmBox", [] { return std::make_unique<BoxForm>(); });
        form = static_cast<BoxForm*>(vb::Forms::load("frmBox"));
        box = &form->rtf;
        box->SelChange = [this] { ++selChanges; };
        box->Change = [this] { ++changes; };
    }
    // The form goes while its desktop is still installed. No event loop runs in these tests, so
    // objects queued with deleteLater would outlive the test unless their DeferredDelete events
    // are sent here by hand.
    void TearDown() override {
        vb::Forms::reset();
        platform::Desktop::uninstall();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    // Both are borrowed: form comes from vb::Forms::load and box points at a member of it.
    BoxForm* form = nullptr;
    vb::RichTextBox* box = nullptr;
    // Counted since SetUp. A test that has already changed the text or selection saves the count
    // and compares against that.
    int selChanges = 0, changes = 0;
};

TEST_F(RichTextBoxTest, PositionsCountALineBreakAsTwoCharacters) {
    box->setText("Aino\r\n«Nimi»\r\nKatu");
    EXPECT_EQ(box->Text(), "Aino\r\n«Nimi»\r\nKatu");
    // "Aino" takes 0 to 3, CR 4 and LF 5, so the second line starts at 6 and its six characters
    // include both guillemets.
    box->setSelStart(6);
    box->setSelLength(6);
    EXPECT_EQ(box->SelText(), "«Nimi»");
    box->setSelStart(4);
    box->setSelLength(2);  // the line break itself
    EXPECT_EQ(box->SelText(), "\r\n");
    box->setSelStart(5);  // between CR and LF: the line's end
    EXPECT_EQ(box->SelStart(), 4);
    // Past the end the caret stops at the text's length, here 4 + 2 + 6 + 2 + 4 = 18 with both
    // line breaks counted double.
    box->setSelStart(100);
    EXPECT_EQ(box->SelStart(), static_cast<int>(box->Text().size()));
    box->setSelStart(0);
    box->setSelLength(0);
    EXPECT_EQ(box->SelLength(), 0);
}

TEST_F(RichTextBoxTest, ProgramChangesRaiseTheirEventsAtOnce) {
    box->setText("abc");
    EXPECT_EQ(changes, 1);
    // setText may raise SelChange too, so the steps below are measured from here.
    const int before = selChanges;
    box->setSelStart(1);
    EXPECT_EQ(selChanges, before + 1);
    box->setSelLength(1);
    EXPECT_EQ(selChanges, before + 2);
    // The selection is "b" at 1. The four characters X, CR, LF, Y replace it, leaving the caret at
    // 1 + 4 = 5, and the whole replacement counts as one Change although it splits a line.
    box->setSelText("X\r\nY");
    EXPECT_EQ(box->Text(), "aX\r\nYc");
    EXPECT_EQ(box->SelStart(), 5);  // after the new text
    EXPECT_EQ(changes, 2);
}

TEST_F(RichTextBoxTest, RtfInAndOutWithAnExplicitSizeForEveryRun) {
    box->setTextRTF("{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}{\\f1 Times New Roman;}}"
                    "\\pard\\qc\\f0\\fs24 Aino \\b\\fs32 Virtanen\\b0\\par\\pard\\f1\\fs20 Katu 1\\par}");
    EXPECT_EQ(box->Text(), "Aino Virtanen\r\nKatu 1");
    // "Aino " fills 0 to 4, so 5 and 8 select exactly "Virtanen". Its \fs32 is in half-points and
    // comes back as 16 points; \qc comes back as alignment 2.
    box->setSelStart(5);
    box->setSelLength(8);
    EXPECT_EQ(box->SelBold(), true);
    EXPECT_EQ(box->SelFontSize(), 16.0);
    EXPECT_EQ(box->SelAlignment(), 2);
    // Thirteen characters cover the first line, where weight and size differ but the font does
    // not. A mixed format is an empty optional, which is distinct from false or 0.
    box->setSelStart(0);
    box->setSelLength(13);
    EXPECT_FALSE(box->SelBold().has_value());  // mixed
    EXPECT_FALSE(box->SelFontSize().has_value());
    EXPECT_EQ(box->SelFontName(), "Arial");
    // 13 + 2 for the line break + 2 reaches "Ka" on the second line, so now font and alignment are
    // mixed as well.
    box->setSelLength(17);
    EXPECT_FALSE(box->SelFontName().has_value());
    EXPECT_FALSE(box->SelAlignment().has_value());

    // The box's RTF is checked through the reader, so the test depends on its meaning and not on
    // the exact order of the control words.
    const rtf::Document d = rtf::read(box->TextRTF().toStdString());
    ASSERT_EQ(d.blocks.size(), 2u);
    const auto& first = std::get<rtf::Paragraph>(d.blocks[0]);
    ASSERT_EQ(first.runs.size(), 2u);
    EXPECT_EQ(first.runs[0].halfPoints, 24);
    EXPECT_EQ(first.runs[1].halfPoints, 32);
    EXPECT_TRUE(first.runs[1].bold);
    EXPECT_EQ(first.align, rtf::Align::Center);
    // The second line's size must be written out too, or a reader would carry on with 32
    // half-points or its own default.
    EXPECT_TRUE(box->TextRTF().contains("\\fs20"));
    // Get, set, get gives the same text.
    const QString once = box->TextRTF();
    box->setTextRTF(once);
    EXPECT_EQ(box->TextRTF(), once);
}

TEST_F(RichTextBoxTest, AnEmptyBoxStillHasRtf) {
    // With no characters there is no run to take a size from, yet the RTF must still name one.
    box->setText("");
    EXPECT_TRUE(box->TextRTF().startsWith("{\\rtf1"));
    EXPECT_TRUE(box->TextRTF().contains("\\fs"));
}

TEST_F(RichTextBoxTest, SelectionRtfReplacesAndRemoves) {
    box->setText("alku loppu");
    box->setSelStart(0);
    box->setSelLength(4);
    const QString piece = box->SelRTF();
    // Position 10 is the end of "alku loppu" and the selection is empty, so the piece is inserted.
    // It must not bring a paragraph end of its own, or a line break would follow "alku".
    box->setSelStart(10);
    box->setSelRTF(piece);
    EXPECT_EQ(box->Text(), "alku loppualku");
    box->setSelStart(4);
    // Characters 4 to 9 are " loppu". Empty RTF deletes them and leaves the two words joined.
    box->setSelLength(6);
    box->setSelRTF("");
    EXPECT_EQ(box->Text(), "alkualku");
}

TEST_F(RichTextBoxTest, FormatsApplyToTheSelection) {
    box->setText("yksi kaksi");
    // Only "kaksi" is selected; the check at the end shows that "yksi" did not turn bold with it.
    box->setSelStart(5);
    box->setSelLength(5);
    box->setSelBold(true);
    box->setSelItalic(true);
    box->setSelUnderline(true);
    box->setSelFontName("Courier New");
    box->setSelFontSize(9);
    EXPECT_EQ(box->SelBold(), true);
    EXPECT_EQ(box->SelItalic(), true);
    EXPECT_EQ(box->SelUnderline(), true);
    EXPECT_EQ(box->SelFontName(), "Courier New");
    EXPECT_EQ(box->SelFontSize(), 9.0);
    // 1 is right, 2 is centre and 0 is left, unlike the order of rtf::Align.
    box->setSelAlignment(1);
    EXPECT_EQ(box->SelAlignment(), 1);
    box->setSelStart(0);
    box->setSelLength(4);
    EXPECT_EQ(box->SelBold(), false);
}

TEST_F(RichTextBoxTest, TheRibbonsShortcutsDoNothingInTheBox) {
    box->setText("teksti");
    box->setSelStart(0);
    // The whole word is selected, so a shortcut that did format would show, and a key that typed a
    // letter would replace the word.
    box->setSelLength(6);
    for (Qt::Key k : {Qt::Key_B, Qt::Key_I, Qt::Key_U, Qt::Key_L, Qt::Key_E, Qt::Key_R})
        QTest::keyClick(box->edit(), k, Qt::ControlModifier);
    QTest::keyClick(box->edit(), Qt::Key_F, Qt::ControlModifier | Qt::ShiftModifier);
    QTest::keyClick(box->edit(), Qt::Key_P, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(box->Text(), "teksti");
    EXPECT_EQ(box->SelBold(), false);
    EXPECT_EQ(box->SelAlignment(), 0);
}

TEST_F(RichTextBoxTest, FormatChangesAndUnmovedSelectionsRaiseNoSelChange) {
    box->setText("Aino");
    box->setSelStart(0);
    box->setSelLength(4);
    // Selecting has raised its own events by now. The four format calls after this must add none
    // and must leave the selection four characters long.
    const int before = selChanges;
    box->setSelBold(true);
    box->setSelFontName("Arial");
    box->setSelFontSize(14);
    box->setSelAlignment(2);
    EXPECT_EQ(selChanges, before);
    EXPECT_EQ(box->SelLength(), 4);
    // New text with the caret where it was is no selection change either; a moved caret is.
    box->setSelStart(0);
    // The caret is already at 0, where new RTF puts it, so the next call adds nothing. From 3 it
    // does: one event for moving to 3 and one for falling back to 0, hence atStart + 2.
    const int atStart = selChanges;
    box->setTextRTF("{\\rtf1\\ansi\\pard Virtanen\\par}");
    EXPECT_EQ(selChanges, atStart);
    box->setSelStart(3);
    box->setTextRTF("{\\rtf1\\ansi\\pard Katu\\par}");
    EXPECT_EQ(selChanges, atStart + 2);
    EXPECT_EQ(box->SelStart(), 0);
}

TEST_F(RichTextBoxTest, AnEmptyRtfKeepsTheBoxesAlignmentOnScreenAndInItsRtf) {
    // The box is still empty, so the alignment belongs to its one empty paragraph. RTF without a
    // paragraph has nothing to put in its place.
    box->setSelAlignment(2);
    box->setTextRTF("");
    EXPECT_EQ(box->Text(), "");
    EXPECT_EQ(box->SelAlignment(), 2);
    EXPECT_TRUE(box->TextRTF().contains("\\qc")) << box->TextRTF().toStdString();
    // Typed text has to take over the centring of the empty paragraph it goes into.
    QTest::keyClicks(box->edit(), "Otsikko");
    EXPECT_EQ(box->SelAlignment(), 2);
    EXPECT_TRUE(box->TextRTF().contains("\\qc")) << box->TextRTF().toStdString();
    // A text of its own brings its own alignment.
    box->setTextRTF("{\\rtf1\\ansi\\pard\\qr Oikea\\par}");
    EXPECT_EQ(box->SelAlignment(), 1);
}

// Keys reach the box through the form's key router as KeyDown, then KeyPress.
TEST_F(RichTextBoxTest, KeysWithTextTypeWhateverTheirCode) {
    QStringList seen;
    // The code comes by reference, so a handler can change it; 0 means the key is dropped and no
    // KeyPress follows.
    box->KeyDown = [&](int& code, int) {
        seen << QStringLiteral("down %1").arg(code);
        if (code == 'X') code = 0;  // the handler drops it
    };
    box->KeyPress = [&](int& ascii) { seen << QStringLiteral("press %1").arg(QChar(ascii)); };
    // Sends a hand-made event, since key and text must be chosen separately here, even a text with
    // key 0.
    auto press = [&](int key, const QString& text) {
        QKeyEvent e(QEvent::KeyPress, key, Qt::NoModifier, text);
        QApplication::sendEvent(box->edit(), &e);
    };
    press(Qt::Key_Adiaeresis, QStringLiteral("ä"));
    press(0, QStringLiteral("ö"));  // an input method's character, without a key
    press(Qt::Key_guillemotleft, QStringLiteral("«"));
    press(0x20AC, QStringLiteral("€"));  // beyond Latin-1: no key code of the old kind
    press(Qt::Key_X, QStringLiteral("x"));
    EXPECT_EQ(box->Text(), "äö«€");
    // "ö" has key 0 and "€" a key above 255, so both skip KeyDown and still type. "x" shows only
    // its KeyDown of 88, because the handler cleared the code.
    EXPECT_EQ(seen, (QStringList{"down 196", "press ä", "press ö", "down 171", "press «", "press €", "down 88"}));
}

}  // namespace
