// Message boxes of the live desktop: their buttons read as the wizard's texts name them.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QMessageBox>
#include <QScreen>
#include <QPushButton>
#include <QTimer>

#include "platform/desktop.h"
#include "platform/live_desktop.h"
#include "platform/windows.h"

namespace {

// The texts of the open box's buttons, left to right; clicks the one that reads answerText.
struct Seen {
    // Kept as the box gives them, with the & that marks the shortcut letter.
    QStringList buttons;
};

int AskAndAnswer(int style, const QString& answerText, Seen& seen) {
    // The timer has to be set before the box opens, since messageBox returns only once the box is
    // answered. It fires inside the box's own event loop, and what it captures by reference is
    // still alive then.
    QTimer::singleShot(0, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box) return;
        QAbstractButton* chosen = nullptr;
        for (QAbstractButton* b : box->buttons()) {
            seen.buttons << b->text();
            // The text is a copy, so removing the & to match "&Ei" with "Ei" leaves the button
            // alone.
            if (b->text().remove(QLatin1Char('&')) == answerText) chosen = b;
        }
        // Without a matching button the box is rejected, so the test fails instead of hanging.
        if (chosen) chosen->click();
        else box->reject();
    });
    return platform::Desktop::get().messageBox(QStringLiteral("Oletko syöttänyt tiedot? Napsauta Ei."), style, QString());
}

TEST(LiveMessageBox, ButtonsReadInTheTextsLanguage) {
    platform::Desktop::install(std::make_unique<platform::LiveDesktop>());
    struct Case {
        int style;
        const char* click;
        int answer;
        QStringList buttons;
    };
    const Case cases[] = {
        {platform::MB_YESNO | platform::MB_ICONQUESTION, "Ei", platform::IDNO, {"&Kyllä", "&Ei"}},
        {platform::MB_YESNO | platform::MB_ICONQUESTION, "Kyllä", platform::IDYES, {"&Kyllä", "&Ei"}},
        {platform::MB_OKCANCEL, "Peruuta", platform::IDCANCEL, {"OK", "Peruuta"}},
        {platform::MB_OK | platform::MB_ICONEXCLAMATION, "OK", platform::IDOK, {"OK"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.click);
        Seen seen;
        EXPECT_EQ(AskAndAnswer(c.style, QString::fromUtf8(c.click), seen), c.answer);
        // Both lists are sorted because the order of the buttons is left to the platform's style;
        // only their texts are compared.
        QStringList sorted = seen.buttons;
        sorted.sort();
        QStringList expected = c.buttons;
        expected.sort();
        EXPECT_EQ(sorted, expected);
    }
    platform::Desktop::uninstall();
}

// A long path in a message is shown whole: the box grows with its text up to the screen's
// width and breaks the path after its separators, never cutting it off.
TEST(LiveMessageBox, ALongPathIsShownWhole) {
    platform::Desktop::install(std::make_unique<platform::LiveDesktop>());
    const QString path = QStringLiteral("/home/kayttaja/Asiakirjat/Osoiteluettelot/") +
                         QStringLiteral("Hyvin_pitka_luettelon_nimi_joka_ei_mahdu_").repeated(4) + QStringLiteral("ääkköset") +
                         QString(120, QLatin1Char('x')) + QStringLiteral(".doc");
    const QString text = QStringLiteral("Tiedostonimi '") + path + QStringLiteral("' ei ole kelvollinen 8.3-tiedostonimi.");
    bool checked = false;
    QTimer::singleShot(0, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        ASSERT_NE(box, nullptr);
        auto* label = box->findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
        ASSERT_NE(label, nullptr);
        // What it shows reads as the text; all of it lies inside the box and the screen.
        QString shown = label->text();
        EXPECT_EQ(shown.remove(QChar(0x200B)), text);
        EXPECT_LE(label->minimumSizeHint().width(), label->width());
        EXPECT_LE(label->heightForWidth(label->width()), label->height());
        EXPECT_LE(label->geometry().right(), box->contentsRect().right());
        EXPECT_LE(box->width(), box->screen()->availableGeometry().width());
        checked = true;
        box->accept();
    });
    platform::Desktop::get().messageBox(text, platform::MB_OK | platform::MB_ICONEXCLAMATION, QStringLiteral("Ohjattu Orlix-toiminto"));
    EXPECT_TRUE(checked);
    // Short words and the text's own breaks are left as they are.
    EXPECT_EQ(platform::wrappableText(QStringLiteral("Sinun on asennettava 8.3-tiedostonimi.")),
              QStringLiteral("Sinun on asennettava 8.3-tiedostonimi."));
    platform::Desktop::uninstall();
}

}  // namespace
