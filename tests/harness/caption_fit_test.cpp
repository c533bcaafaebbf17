// Every caption a user must read fits its control in the face and size the screen shows it in,
// on every page and for every kind of product: nothing is cut at its end or its last line.
#include <QAbstractItemModel>
#include <QGroupBox>
#include <QLabel>
#include <QListView>
#include <QPushButton>
#include <QStyle>
#include <gtest/gtest.h>

#include "harness/harness.h"
#include "platform/controls/basic.h"
#include "platform/controls/form.h"
#include "tests/gtest_qt.h"

namespace {

QString Plain(QString text) {
    // "&&" shows one ampersand; a single "&" marks the access key and shows nothing.
    text.replace(QStringLiteral("&&"), QStringLiteral("\x01"));
    text.remove(QLatin1Char('&'));
    text.replace(QLatin1Char('\x01'), QLatin1Char('&'));
    return text;
}

// What of the form's captions does not fit where it stands, one line each.
QStringList CutCaptions(const QString& page) {
    QStringList cut;
    vb::Form* form = vb::Forms::find(page);
    if (!form) return {page + " is not loaded"};
    QWidget* window = form->widget();
    auto where = [&](const QWidget* w, const QString& text, QSize need) {
        cut << QStringLiteral("%1 %2 \"%3\": needs %4x%5, has %6x%7")
                   .arg(page, w->objectName().isEmpty() ? QString::fromLatin1(w->metaObject()->className()) : w->objectName(), text)
                   .arg(need.width()).arg(need.height()).arg(w->width()).arg(w->height());
    };
    for (QLabel* label : window->findChildren<QLabel*>()) {
        if (!label->isVisibleTo(window) || label->text().isEmpty() || label->width() == 0) continue;
        const QString text = label->text();
        const QFontMetrics fm(label->font());
        if (label->wordWrap()) {
            int widest = 0;
            for (const QString& word : Plain(text).split(QRegularExpression("\\s+"), Qt::SkipEmptyParts))
                widest = std::max(widest, fm.horizontalAdvance(word));
            // As the label draws its lines, to the foot of the last line's letters.
            const int flags = Qt::TextWordWrap | Qt::TextShowMnemonic;
            const int below = fm.boundingRect(QRect(0, 0, 4000, 4000), flags, QStringLiteral("Xg")).height() - fm.ascent() - fm.descent();
            const int high = fm.boundingRect(QRect(0, 0, label->width(), 4000), flags, text).height() - below;
            if (widest > label->width() || high > label->height()) where(label, text, QSize(widest, high));
        } else {
            const QSize need = label->sizeHint();
            if (need.width() > label->width() || need.height() > label->height()) where(label, text, need);
        }
    }
    for (QPushButton* button : window->findChildren<QPushButton*>()) {
        if (!button->isVisibleTo(window) || button->text().isEmpty()) continue;
        const QFontMetrics fm(button->font());
        const QStringList lines = Plain(button->text()).split(QLatin1Char('\n'));
        int widest = 0;
        for (const QString& line : lines) widest = std::max(widest, fm.horizontalAdvance(line));
        // The frame and the style's margin around the text.
        const int margin = button->style()->pixelMetric(QStyle::PM_ButtonMargin, nullptr, button) +
                           2 * button->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, button);
        const QSize need(widest + margin, static_cast<int>(lines.size()) * fm.lineSpacing() + 4);
        if (need.width() > button->width() || need.height() > button->height()) where(button, button->text(), need);
    }
    for (QGroupBox* frame : window->findChildren<QGroupBox*>()) {
        if (!frame->isVisibleTo(window) || frame->title().isEmpty()) continue;
        const int need = QFontMetrics(frame->font()).horizontalAdvance(Plain(frame->title())) + 16;
        if (need > frame->width()) where(frame, frame->title(), QSize(need, 0));
    }
    // The rows of a list, which has no way to the side.
    for (vb::Control* c : form->controls()) {
        auto* list = dynamic_cast<vb::ListBox*>(c);
        if (!list || !c->widget()->isVisibleTo(window)) continue;
        for (int row = 0; row < list->ListCount(); ++row)
            if (list->rowWidth(row) > list->rowRoom())
                cut << QStringLiteral("%1 %2 row %3 \"%4\": needs %5, has %6")
                           .arg(page, c->name()).arg(row).arg(list->List(row)).arg(list->rowWidth(row)).arg(list->rowRoom());
    }
    return cut;
}

class CaptionFit : public ::testing::Test {
protected:
    // Runs the script and checks the captions of the page it ends on.
    void Visit(harness::Harness& h, const QString& script, const QString& page) {
        ASSERT_EQ(h.run(script + "expect page \"" + page + "\"\n"), 0) << h.logText().toStdString();
        cut << CutCaptions(page);
    }
    QStringList cut;
};

const QString kData = QStringLiteral("Nimi;Katu;Kaupunki\\r\\nAino Aalto;Katu 1;Helsinki\\r\\n");

TEST_F(CaptionFit, EveryPageForEveryKindOfProduct) {
    // A product of each kind: address labels, shipping labels, name badges, two-part labels.
    for (int row : {0, 12, 23, 18}) {
        SCOPED_TRACE(row);
        harness::Harness h;
        Visit(h, QStringLiteral("install\nfile \"data/a.txt\" \"%1\"\nstart\n").arg(kData), "frm01");
        Visit(h, "click frm01.cmdNext\n", "frm02");
        Visit(h, QStringLiteral("select frm02.List1 %1\nclick frm02.cmdNext\n").arg(row), "frm03");
        Visit(h, "click frm03.opt(3)\nclick frm03.cmdNext\n", "frm06");
        Visit(h, "type frm06.rtf(1) \"A\"\nclick frm06.cmdNext\n", "frm07");
        Visit(h, "click frm07.cmdBack\nclick frm06.cmdBack\nclick frm03.opt(2)\nclick frm03.cmdNext\n", "frm10");
        Visit(h, "click frm10.cmdBack\nclick frm03.opt(1)\nclick frm03.cmdNext\n", "frm08");
        Visit(h, "click frm08.cmdBack\nclick frm03.opt(0)\nclick frm03.cmdNext\n", "frm04");
        Visit(h, "open-data \"data/a.txt\"\nclick frm04.cmdOpen\nclick frm04.cmdNext\n", "frm05");
    }
    // Tab titles.
    {
        harness::Harness h;
        Visit(h, "install\nstart\nclick frm01.cmdNext\nselect frm02.List1 42\nclick frm02.cmdNext\n", "frm03");
        Visit(h, "click frm03.opt(2)\nclick frm03.cmdNext\n", "frm12");
    }
    EXPECT_TRUE(cut.isEmpty()) << cut.join('\n').toStdString();
}

}  // namespace
