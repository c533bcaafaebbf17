/*
 * Builds a sheet of labels in a word processor session purely by numbered commands, the way a
 * macro would. A label set-up document is created and emptied, the label text is stored as an
 * AutoText entry, and a table with separate rows and columns for the gaps is laid over the page. A
 * walk through the table then fills the label cells, and with a data file the result is merged.
 * Order matters throughout, since the commands act on the current selection, the active document
 * and one shared clipboard.
 */
#include "tests/word/label_build.h"

#include "platform/clipboard.h"
#include "platform/desktop.h"

namespace wordtest {

namespace {

// Links pasteAsAutoText(), which stores the label text under this name, with fill(), which inserts
// it in every label.
const QString kEntry = QStringLiteral("Orlix Wizard Text");

// Keeps references to the session and the request, so both must outlive it. Once failed_ is set,
// the walk through the cells stops.
class Build {
public:
    Build(WordSession& word, const BuildRequest& r) : w_(word), r_(r), p_(r.product) {}

    bool run() {
        if (!ok(33041)) return false;
        const platform::DispatchResult name = w_.invoke(32805, P({0}), true);
        if (name.failed()) return false;
        if (name.value.toString().isEmpty() && !ok(301)) return false;
        if (!ok(489, N({{5, p_.across}, {6, p_.down}, {15, 1}, {28, inches(p_.topMargin)}, {29, inches(p_.leftMargin)},
                        {30, inches(p_.vertPitch)}, {31, inches(p_.horzPitch)}, {32, inches(p_.labelHeight)},
                        {33, inches(p_.labelWidth)}})) ||
            !ok(237) || !ok(49170) || !ok(224, N({{5, 0}})))
            return false;
        const bool data = !r_.dataFile.isEmpty();
        if (data && !ok(81, N({{0, r_.dataFile}}))) return false;
        if (!r_.mainRtf.empty() && !pasteAsAutoText()) return false;
        // Comes after pasteAsAutoText(), which uses the clipboard too. The upper text has to stay
        // there until fill() has pasted it.
        if (!r_.topRtf.empty()) {
            platform::Clipboard& clip = platform::Desktop::get().clipboard();
            clip.clear();
            clip.setRtf(QString::fromStdString(r_.topRtf));
        }
        int labelRows = 0;
        if (data) {
            if (!ok(481)) return false;
            const platform::DispatchResult count = w_.invoke(33081, {}, true);
            if (count.failed() || !ok(480)) return false;
            // Rounds up: 7 records at 3 across give (7 + 2) / 3 = 3 rows of labels.
            labelRows = (count.value.toInt() + p_.across - 1) / p_.across;
        }
        if (labelRows == 0 || labelRows > p_.down) labelRows = p_.down;

        const bool two = p_.twoPart;
        // The sizes add up to one pitch per label. In a two-part label 2 inches high, with insets
        // of 1.1 at the top and 0.1 at the bottom, both text rows are 0.8 and the middle row is
        // 0.2; with 0.1 left at either end that makes 2.
        const double textRow = p_.labelHeight - p_.insetTop - p_.insetBottom;
        const double middleRow = p_.insetTop - (p_.labelHeight - p_.insetTop);
        const double gapRow = (p_.vertPitch - p_.labelHeight) + p_.insetBottom + (two ? p_.insetBottom : p_.insetTop);
        const double labelColumn = p_.labelWidth - p_.insetLeft - p_.insetRight;
        const double gapColumn = (p_.horzPitch - p_.labelWidth) + p_.insetRight + p_.insetLeft;
        const int columns = 2 * p_.across - 1;
        // No gap follows the last label, so 10 rows of labels take 19 table rows, or 39 in two
        // parts. The last row is therefore always a text row.
        const int rows = two ? 4 * labelRows - 1 : 2 * labelRows - 1;
        if (!ok(178, N({{2, inches(p_.topMargin + (two ? p_.insetBottom : p_.insetTop))}, {3, inches(0)},
                        {4, inches(p_.leftMargin + p_.insetLeft)}, {5, inches(0)}, {6, inches(0)},
                        {7, inches(p_.sheetWidth)}, {8, inches(p_.sheetHeight)}, {13, 4}})) ||
            !ok(129, P({QString(), columns, rows})))
            return false;
        for (int c = 1; c <= columns; ++c)
            if (!ok(143, P({inches(c % 2 ? labelColumn : gapColumn), inches(0), 0, 1, 0, QStringLiteral("0")}))) return false;
        if (!ok(49168) || !ok(140)) return false;
        for (int i = 1; i <= rows; ++i) {
            const double h = i % 2 ? textRow : two && (i - 2) % 4 == 0 ? middleRow : gapRow;
            if (!ok(142, P({0, 2, inches(h), 0, 0, 0, 0, 1}))) return false;
        }
        if (!ok(32887, P({0})) || !ok(33041, P({1})) || !ok(49168)) return false;

        if (!fill(1, 1)) return false;
        int next = function(32975);
        while (next != 0 && !failed_) {
            const int row = function(32950, P({13})), column = function(32950, P({16}));
            if (row % 2) {
                if (column % 2 && !fill(row, column)) return false;
                next = function(32975);
            } else if (!ok(49161)) {
                // A middle or gap row is crossed in one step down, which cannot leave the table
                // because a text row always follows.
                return false;
            }
        }
        if (failed_) return false;

        if (data && !r_.stopBeforeMerge) {
            if (!ok(33041)) return false;
            // The name is taken before the merge, so that the label document can be activated and
            // closed afterwards.
            const platform::DispatchResult label = w_.invoke(32827, {}, true);
            if (label.failed() || !ok(676, P({1, 0, 0, QString(), QString(), 0, kTrue}))) return false;
            const QString labelName = label.value.toString();
            if (!labelName.isEmpty() && (!ok(32866, P({labelName})) || !ok(32928, P({2})))) return false;
            if (!ok(33100, P({QStringLiteral("bMerged"), QStringLiteral("1")}))) return false;
        }
        return ok(224, N({{5, 1}})) && ok(49168) && ok(33041, P({1}));
    }

private:
    bool ok(int id, const platform::DispatchArgs& args = {}) {
        const platform::DispatchResult res = w_.invoke(id, args, false);
        if (res.failed()) failed_ = true;
        return !res.failed();
    }
    // The number alone does not show a failure, so callers must look at failed_ as well.
    int function(int id, const platform::DispatchArgs& args = {}) {
        const platform::DispatchResult res = w_.invoke(id, args, true);
        if (res.failed()) failed_ = true;
        return res.value.toInt();
    }

    bool pasteAsAutoText() {
        platform::Clipboard& clip = platform::Desktop::get().clipboard();
        clip.clear();
        clip.setRtf(QString::fromStdString(r_.mainRtf));
        if (!ok(110)) return false;
        if (!r_.dataFile.isEmpty()) convertFieldTokens(w_);
        if (!ok(237)) return false;
        const platform::DispatchArgs store = P({kEntry, 0, 0, 0, kTrue});
        if (!ok(123, store)) {
            if (!ok(32810, P({kEntry, QStringLiteral(" "), 0})) || !ok(123, store)) return false;
            // The first attempt to store set the flag. Left set, it would stop the walk in run()
            // although the second attempt worked.
            failed_ = false;
        }
        return ok(49170);
    }

    bool fill(int row, int column) {
        // Upper parts are rows 1, 5, 9 and so on. They get no 4052, so a two-part label issues it
        // only once, in its lower part.
        const bool upper = p_.twoPart && (row - 1) % 4 == 0;
        if (upper) return ok(110);
        const bool firstLabel = column == 1 && row == (p_.twoPart ? 3 : 1);
        if (!r_.dataFile.isEmpty() && !firstLabel && !ok(4052)) return false;
        return ok(123, N({{0, kEntry}, {1, 0}, {2, 0}, {3, kTrue}}));
    }

    WordSession& w_;
    const BuildRequest& r_;
    const Product& p_;
    bool failed_ = false;
};

}  // namespace

QString inches(double v) { return QString::number(v, 'f', 4) + QLatin1Char('"'); }

bool buildLabels(WordSession& word, const BuildRequest& request) { return Build(word, request).run(); }

void convertFieldTokens(WordSession& word) {
    auto ok = [&](int id, const platform::DispatchArgs& args = {}) { return !word.invoke(id, args, false).failed(); };
    if (!ok(49168)) return;
    for (;;) {
        if (!ok(112, P({QStringLiteral("\u00AB")}))) return;
        const platform::DispatchResult found = word.invoke(32983, {}, true);
        if (found.failed() || found.value.toInt() == 0) return;
        // For «A» this deletes the opening mark, selects up to the closing one and steps back by
        // one, leaving just "A" selected as the field name. The closing mark is deleted after the
        // field is in.
        if (!ok(49170) || !ok(32920) || !ok(32920, P({QStringLiteral("\u00BB")})) || !ok(49152, P({1}))) return;
        const platform::DispatchResult name = word.invoke(32789, {}, true);
        if (name.failed() || !ok(167, P({name.value}))) return;
        if (!ok(32920) || !ok(32920, P({QStringLiteral("\u00BB")})) || !ok(49170)) return;
    }
}

}  // namespace wordtest
