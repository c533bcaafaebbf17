#include "wordlink/modWordMerge.h"

#include <cmath>

#include "catalogue/modBinFile.h"
#include "frame/globals.h"
#include "frame/modString.h"
#include "frame/modWizard.h"
#include "frame/texts.h"
#include "platform/clipboard.h"
#include "platform/controls/form.h"
#include "platform/desktop.h"
#include "platform/windows.h"
#include "platform/wordbasic_ids.h"
#include "wordlink/modWord.h"
#include "wordlink/wordbasic.h"

QString gsBuiltDocWindow;

namespace {

const QString kAutoText = QStringLiteral("Orlix Wizard Text");

// A Word call of the build that failed: the build leaves through its failure exit.
struct BuildFailed {};

platform::DispatchResult Must(platform::DispatchResult r) {
    if (r.failed()) throw BuildFailed{};
    return r;
}

QString WordTitle() { return ghWordWnd ? platform::Desktop::get().windows().title(ghWordWnd) : QString(); }

void PutOnClipboard(const QString& rtf) {
    platform::Clipboard& clip = platform::Desktop::get().clipboard();
    clip.clear();
    clip.setRtf(rtf);
}

// Whether the built document is still open in the word processor (any document, when the
// build's window is not known).
template <class Call>
bool DocumentOpen(Call& call) {
    if (gsBuiltDocWindow.isEmpty()) {
        const platform::DispatchResult active = call(wb::WindowName, Args({0}), true);
        return !active.failed() && !active.value.toString().isEmpty();
    }
    for (int n = 1; n < 10000; ++n) {
        const platform::DispatchResult name = call(wb::WindowName, Args({n}), true);
        if (name.failed()) return false;
        if (name.value.toString().compare(gsBuiltDocWindow, Qt::CaseInsensitive) == 0) return true;
    }
    return false;
}

}  // namespace

QString Inches(double inches) {
    if (!std::isfinite(inches)) inches = 0;
    return QString::number(inches, 'f', 4) + QLatin1Char('"');
}

void ConvertFieldTokens() {
    // A "«" is taken apart only once its "»" is known to follow, so that a mark without its
    // pair stays the text it was.
    if (WordCall(49168).failed()) return;
    for (int guard = 0; guard < 100000; ++guard) {
        if (WordCall(112, Args({QStringLiteral("«")})).failed()) return;
        platform::DispatchResult found = WordFunc(32983);
        if (found.failed() || found.value.toInt() == 0) return;
        if (WordCall(32920).failed() || WordCall(32920, Args({QStringLiteral("»")})).failed()) return;
        if (WordCall(49152, Args({1})).failed()) return;
        platform::DispatchResult text = WordFunc(32789);
        if (text.failed()) return;
        const QString name = text.value.toString().mid(1);
        if (WordCall(167, Args({name})).failed()) return;
        if (WordCall(32920).failed() || WordCall(32920, Args({QStringLiteral("»")})).failed()) return;
        if (WordCall(49170).failed()) return;
    }
}

bool PasteRtfAsAutoText(const QString& rtf, int convert) {
    PutOnClipboard(rtf);
    Must(WordCall(110));
    if (convert) ConvertFieldTokens();
    Must(WordCall(237));
    auto store = [] {
        return !WordCall(123, Args({kAutoText, 0, 0, 0, true})).failed() && !WordCall(49170).failed();
    };
    if (store()) return true;
    WordCall(32810, Args({kAutoText, QStringLiteral(" "), 0}));
    if (store()) return true;
    WordCall(33041, Args({1}));
    ReleaseWordBasic();
    return false;
}

bool InsertWizardAutoText(QString& topText, QString& mainText, int row, int column) {
    const bool upper = gWizard.bReturnAddr && (row - 1) % 4 == 0;
    const QString zero(QChar(0));
    switch (gWizard.nCreateType) {
    case 0:
    case 1:
    case 3:
        if (upper) return !WordCall(110).failed();
        if (gWizard.nCreateType != 3) {
            const bool firstLabel = column == 1 && row == (gWizard.bReturnAddr ? 3 : 1);
            if (!firstLabel && WordCall(4052).failed()) return false;
        }
        return !WordCall(123, {Named(0, kAutoText), Named(1, 0), Named(2, 0), Named(3, true)}).failed();
    case 2:
    case 4: {
        const QString item = upper ? PopItem(topText, zero) : PopItem(mainText, zero);
        if (item.isEmpty()) return true;
        PutOnClipboard(item);
        return !WordCall(110).failed();
    }
    }
    return true;
}

int BuildDocument(ProductRecord& p, QString& topText, QString& mainText, QString& dataFile, QString& details) {
    platform::Desktop& desktop = platform::Desktop::get();
    desktop.setPointer(platform::Pointer::Hourglass);
    // The user's clipboard comes back after the build, whatever happens.
    platform::Clipboard& clip = desktop.clipboard();
    const auto usersClipboard = clip.save();
    bool smartWasOn = false, smartSwitchedOff = false;
    int result = 0;
    try {
        if (!NewWordBasic()) throw BuildFailed{};
        Must(WordCall(33041));
        if (Must(WordFunc(32805, Args({0}))).value.toString().isEmpty()) Must(WordCall(301));
        Must(WordCall(489, {Named(5, p.nLabelsAcross), Named(6, p.nLabelsDown), Named(15, 1),
                            Named(28, Inches(p.sngTopMargin)), Named(29, Inches(p.sngLeftMargin)),
                            Named(30, Inches(p.sngVertPitch)), Named(31, Inches(p.sngHorzPitch)),
                            Named(32, Inches(p.sngLabelHeight)), Named(33, Inches(p.sngLabelWidth))}));
        Must(WordCall(237));
        Must(WordCall(49170));
        WordAttachWizDOTFile();

        // Smart cut and paste off for the build, back on at its end only when it was on; an
        // answer that cannot be read leaves the option as it was.
        Must(WordCall(33100, Args({QStringLiteral("sMSWordActionResult$"), QString()})));
        platform::DispatchResult set = Must(WordFunc(33100, Args({QStringLiteral("sMSWordAction$"),
                                                                    QStringLiteral("cMSWordSmartCutPaste")})));
        if (set.value.toInt() != 0) {
            const bool ran = !WordCall(215, {Named(0, QStringLiteral("OrlixWizardApp")), Named(1, true)}).failed();
            platform::DispatchResult answer = WordFunc(33101, Args({QStringLiteral("sMSWordActionResult$")}));
            const QString text = answer.value.toString();
            if (ran && !answer.failed() && !text.trimmed().isEmpty()) {
                smartWasOn = Val(text) != 0;
                Must(WordCall(224, {Named(5, 0)}));
                smartSwitchedOff = true;
            }
        }

        if (!dataFile.isEmpty()) {
            if (details.size() > 3) {
                const QString connection = PopItem(details, gsTab);
                const QString sql = PopItem(details, gsTab);
                Must(WordCall(81, {Named(0, dataFile), Named(1, 0), Named(2, 0), Named(3, 1), Named(4, 0),
                                   Named(10, connection), Named(11, sql), Named(12, details)}));
            } else {
                Must(WordCall(81, {Named(0, dataFile)}));
            }
        }

        const int type = gWizard.nCreateType;
        if (type == 0 || type == 1 || type == 3) {
            if (!mainText.isEmpty() && !PasteRtfAsAutoText(mainText, !dataFile.isEmpty())) throw BuildFailed{};
            if (!topText.isEmpty()) PutOnClipboard(topText);
        }

        const int across = std::max<int>(1, p.nLabelsAcross);
        int labelRows = 0;
        if (!dataFile.isEmpty()) {
            Must(WordCall(481));
            const int count = Must(WordFunc(33081)).value.toInt();
            Must(WordCall(480));
            // A source with fields but no record would give an empty sheet: the user is told.
            if (count <= 0) {
                desktop.setPointer(platform::Pointer::Default);
                MsgBox(LoadResString(601) + dataFile + LoadResString(602), platform::MB_OK | platform::MB_ICONEXCLAMATION);
                throw BuildFailed{};
            }
            labelRows = count / across + (count % across ? 1 : 0);
        }
        if (labelRows == 0 || labelRows > p.nLabelsDown) labelRows = p.nLabelsDown;
        labelRows = std::max(1, labelRows);

        const bool twoPart = gWizard.bReturnAddr;
        const float tM = p.sngTopMargin, lM = p.sngLeftMargin, lW = p.sngLabelWidth, lH = p.sngLabelHeight;
        const float hP = p.sngHorzPitch, vP = p.sngVertPitch;
        const float iL = p.sngInsetLeft, iR = p.sngInsetRight, iT = p.sngInsetTop, iB = p.sngInsetBottom;
        const float pageTop = twoPart ? tM + iB : tM + iT;
        const float pageLeft = lM + iL;
        const float labelColumn = lW - iL - iR;
        const float gapColumn = (hP - lW) + iR + iL;
        const float textRow = lH - iT - iB;
        const float middleRow = iT - (lH - iT);
        const float gapRow = twoPart ? (vP - lH) + iB + iB : (vP - lH) + iB + iT;
        const int columns = 2 * across - 1;
        const int rows = twoPart ? 4 * labelRows - 1 : 2 * labelRows - 1;

        Must(WordCall(178, {Named(2, Inches(pageTop)), Named(3, Inches(0)), Named(4, Inches(pageLeft)),
                            Named(5, Inches(0)), Named(6, Inches(0)), Named(7, Inches(p.sngSheetWidth)),
                            Named(8, Inches(p.sngSheetHeight)), Named(13, 4)}));
        Must(WordCall(129, Args({QString(), columns, rows})));
        for (int c = 1; c <= columns; ++c)
            Must(WordCall(143, Args({Inches(c % 2 ? labelColumn : gapColumn), Inches(0), 0, 1, 0, QStringLiteral("0")})));
        Must(WordCall(49168));
        Must(WordCall(140));
        for (int r = 1; r <= rows; ++r) {
            const float height = r % 2 ? textRow : (twoPart && (r - 2) % 4 == 0 ? middleRow : gapRow);
            Must(WordCall(142, Args({0, 2, Inches(height), 0, 0, 0, 0, 1})));
        }

        Must(WordCall(32887, Args({0})));
        if (vb::Form* finish = vb::Forms::find(QStringLiteral("frm07"))) MoveFormOffScreen(*finish);
        Must(WordCall(33041, Args({1})));
        Must(WordCall(49168));
        LockWord(false);
        ActivateWordWindow(WordWindowClass());

        if (!InsertWizardAutoText(topText, mainText, 1, 1)) throw BuildFailed{};
        int nextCell = Must(WordFunc(32975)).value.toInt();
        int counter = across * p.nLabelsDown - 1;
        const QString zero(QChar(0));
        while (nextCell != 0) {
            const int row = Must(WordFunc(32950, Args({13}))).value.toInt();
            const int column = Must(WordFunc(32950, Args({16}))).value.toInt();
            if (row % 2 == 1) {
                if (column % 2 == 1) {
                    if (type == 4 && mainText.isEmpty()) mainText = gWizard.sTabTitles;
                    if (!InsertWizardAutoText(topText, mainText, row, column)) throw BuildFailed{};
                    if (type == 2) {
                        if (topText.size() <= counter && mainText.size() <= counter) break;
                        --counter;
                    }
                }
                nextCell = Must(WordFunc(32975)).value.toInt();
            } else {
                Must(WordCall(49161));
            }
        }

        platform::DispatchResult window = WordFunc(32827);
        gsBuiltDocWindow = window.failed() ? QString() : window.value.toString();
        if (!dataFile.isEmpty()) {
            Must(WordCall(33041));
            const QString name = gsBuiltDocWindow;
            Must(WordCall(676, Args({1, 0, 0, QString(), QString(), 0, true})));
            if (!name.isEmpty()) {
                Must(WordCall(32866, Args({name})));
                Must(WordCall(32928, Args({2})));
            }
            Must(WordCall(33100, Args({QStringLiteral("bMerged"), QStringLiteral("1")})));
            platform::DispatchResult merged = WordFunc(32827);
            gsBuiltDocWindow = merged.failed() ? QString() : merged.value.toString();
        }
        if (smartSwitchedOff && smartWasOn) WordCall(224, {Named(5, 1)});
        smartSwitchedOff = false;
        WordCall(49168);
        result = 1;
    } catch (const BuildFailed&) {
        result = 0;
    }
    if (smartSwitchedOff && smartWasOn) WordCall(224, {Named(5, 1)});
    desktop.setPointer(platform::Pointer::Default);
    WordCall(33041, Args({1}));
    ReleaseWordBasic();
    clip.restore(usersClipboard);
    return result;
}

void CloseWordDocument() {
    // Only the document the build made: another one the user has open stays.
    if (gsBuiltDocWindow.isEmpty()) return;
    if (!NewWordBasic()) return;
    if (!WordCall(32866, Args({gsBuiltDocWindow})).failed()) WordCall(32928, Args({2}));
    gsBuiltDocWindow.clear();
    ReleaseWordBasic();
}

void ShowPrintPreview(vb::Form& page) {
    auto word = platform::CreateObject(QStringLiteral("Word.Basic"));
    auto call = [&](int id, const platform::DispatchArgs& args, bool fn) {
        if (!word) return platform::DispatchResult{QVariant(), 91, QStringLiteral("Object variable not set")};
        return word->invoke(id, args, fn);
    };
    const QString t0 = WordTitle();
    LockWord(false);
    // The waits also end when the word processor has closed the document or itself.
    auto wordGone = [] { return !ghWordWnd || !platform::Desktop::get().windows().isWindow(ghWordWnd); };
    for (;;) {
        platform::DispatchResult set = call(33100, Args({QStringLiteral("PrintPreview"), QStringLiteral("0")}), true);
        if (!set.failed() && set.value.toInt() != 0) break;
        if (wordGone() || set.error == 4248 || !word) {
            word.reset();
            if (wordGone()) {
                CloseAllFiles();
                platform::End();
            }
            BringWizardToFront();
            return;
        }
        platform::DoEvents();
    }
    call(32932, Args({1}), false);
    MoveFormOffScreen(page);
    QString tP = WordTitle();
    while (tP == t0 && !wordGone()) {
        platform::DoEvents();
        tP = WordTitle();
    }
    ActivateWordWindow(WordWindowClass());
    QString t, flag;
    bool failed = false;
    for (;;) {
        platform::DoEvents();
        t = wordGone() ? QString() : WordTitle();
        platform::DispatchResult f = call(33101, Args({QStringLiteral("PrintPreview")}), true);
        if (f.failed()) {
            failed = true;
            break;
        }
        flag = f.value.toString();
        if (t == t0 || t.isEmpty() || flag == QLatin1String("1")) break;
    }
    // A failed read while the document is still open ends the program, as Word closing does;
    // a document closed under the preview brings the page back without it.
    const bool documentGone = failed && !wordGone() && !DocumentOpen(call);
    word.reset();
    if (t.isEmpty() || (failed && !documentGone)) {
        CloseAllFiles();
        platform::End();
    }
    if (documentGone) gWizard.nDocState = 0;
    MoveFormOnScreen(page);
    BringWizardToFront();
    if (!failed && flag == QLatin1String("1") && t != t0) {
        int guard = 0;
        while ((t == tP || t.contains(QLatin1Char(':'))) && !wordGone() && ++guard < 1000) {
            platform::DoEvents();
            t = WordTitle();
        }
        if (t != t0) gWizard.nDocState = 0;
    }
}
