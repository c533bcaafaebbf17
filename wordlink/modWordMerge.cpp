/*
 * Builds a sheet of labels in Word through WordBasic, then handles that document's print preview
 * and closing. BuildDocument lays out a table whose odd rows and columns hold label text and whose
 * even ones are gaps, then walks the cells while InsertWizardAutoText fills them; a data source,
 * when given, is attached first and merged into a new document at the end. Label text travels by
 * the clipboard, directly or through one AutoText entry. Calls use the shared goWordBasic, created
 * before and released after, except in ShowPrintPreview, which holds its own object.
 * gsBuiltDocWindow carries the window name to the later functions.
 */
#include "wordlink/modWordMerge.h"

#include <cmath>

#include "catalogue/labelgrid.h"
#include "catalogue/modBinFile.h"
#include "frame/globals.h"
#include "frame/modString.h"
#include "frame/modWizard.h"
#include "frame/texts.h"
#include "frame/page.h"
#include "platform/clipboard.h"
#include "platform/controls/form.h"
#include "platform/desktop.h"
#include "platform/measure.h"
#include "platform/windows.h"
#include "platform/wordbasic_ids.h"
#include "wordlink/modWord.h"
#include "wordlink/wordbasic.h"

// Set once the cells are filled and replaced after a merge. Empty means the name could not be
// read: CloseWordDocument then does nothing and DocumentOpen accepts whatever document is active.
QString gsBuiltDocWindow;

namespace {

// Emptied at the start of each build, so that LastBuildError does not report a failure of an
// earlier one.
BuildError gBuildError;

// One entry name serves every build: storing the label text redefines the entry, and the cells
// then insert it by this name.
const QString kAutoText = QStringLiteral("Orlix Wizard Text");
// Word's error for an AutoText entry asked of an empty selection.
constexpr long kWordEmptySelection = 4198;
// The label text of the build is empty: there is no entry to store or insert, and the sheet's
// labels are built empty.
bool gbEmptyLabel = false;

// A Word call of the build that failed: the build leaves through its failure exit.
struct BuildFailed {};

// Hands a successful result through, so a call can be checked and its value read in one
// expression. The exception is caught in BuildDocument, so code using this has to run inside that
// function's try block.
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
    // Argument 0 asks for the active window's name; an empty one means no document is open.
    if (gsBuiltDocWindow.isEmpty()) {
        const platform::DispatchResult active = call(wb::WindowName, Args({0}), true);
        return !active.failed() && !active.value.toString().isEmpty();
    }
    // Windows are numbered from 1, and the first number Word refuses marks the end of the list.
    // The upper limit just keeps the loop finite.
    for (int n = 1; n < 10000; ++n) {
        const platform::DispatchResult name = call(wb::WindowName, Args({n}), true);
        if (name.failed()) return false;
        if (name.value.toString().compare(gsBuiltDocWindow, Qt::CaseInsensitive) == 0) return true;
    }
    return false;
}

platform::DispatchResult SetSmartCutPaste(int on) {
    return WordCall(wb::ToolsOptionsEdit, {Named(wb::OptionsEditArg::SmartCutPaste, on)});
}

// A length in inches as Word takes it.
QString Measure(double inches) { return measure::WordText(inches); }

}  // namespace

const BuildError& LastBuildError() { return gBuildError; }

bool AttachDataSource(const QString& dataFile, QString& details) {
    // Three characters or fewer count as no details, so a string of bare tabs is not taken for a
    // connection. The pops must keep this order: connection, then query, and what remains in
    // details is the continuation.
    if (details.size() > 3) {
        const QString connection = PopItem(details, gsTab);
        const QString sql = PopItem(details, gsTab);
        namespace D = wb::OpenDataSourceArg;
        return !WordCall(wb::MailMergeOpenDataSource,
                         {Named(D::Name, dataFile), Named(D::ConfirmConversions, 0), Named(D::ReadOnly, 0),
                          Named(D::LinkToSource, 1), Named(D::AddToMru, 0), Named(D::Connection, connection),
                          Named(D::SQLStatement, sql), Named(D::SQLStatement1, details)})
                    .failed();
    }
    return !WordCall(wb::MailMergeOpenDataSource, {Named(wb::OpenDataSourceArg::Name, dataFile)}).failed();
}

// Replaces «name» marks in the active document by merge fields. For «City», the find selects the
// opening mark, extending to the closing one selects the whole token, and one step left leaves
// "«City" selected. Dropping the first character gives the name City; the field takes the place of
// the selection, and the last extension selects the leftover "»" for deletion. Each full pass
// removes both marks, so the next find moves on to another token. Any refused command ends the
// conversion quietly, leaving later tokens as text.
void ConvertFieldTokens() {
    // A "«" is taken apart only once its "»" is known to follow, so that a mark without its
    // pair stays the text it was.
    if (WordCall(wb::StartOfDocument).failed()) return;
    for (int guard = 0; guard < 100000; ++guard) {
        if (WordCall(wb::EditFind, Args({QStringLiteral("«")})).failed()) return;
        platform::DispatchResult found = WordFunc(wb::EditFindFound);
        if (found.failed() || found.value.toInt() == 0) return;
        if (WordCall(wb::ExtendSelection).failed() || WordCall(wb::ExtendSelection, Args({QStringLiteral("»")})).failed()) return;
        if (WordCall(wb::CharLeft, Args({1})).failed()) return;
        platform::DispatchResult text = WordFunc(wb::InsertSelection);
        if (text.failed()) return;
        const QString name = text.value.toString().mid(1);
        // A token naming no field («») stands for no data: it becomes nothing, never a merge
        // field without a name.
        const bool noField = name.trimmed().isEmpty();
        if ((noField ? WordCall(wb::EditClear) : WordCall(wb::InsertMergeField, Args({name}))).failed()) return;
        if (WordCall(wb::ExtendSelection).failed() || WordCall(wb::ExtendSelection, Args({QStringLiteral("»")})).failed()) return;
        if (WordCall(wb::EditClear).failed()) return;
    }
}

// The document serves as a scratch page: the text is pasted, converted if asked, stored as the
// entry and cleared again, so the label table starts on an empty page. A refused paste or
// selection throws BuildFailed instead of returning false.
bool PasteRtfAsAutoText(const QString& rtf, int convert) {
    PutOnClipboard(rtf);
    Must(WordCall(wb::EditPaste));
    if (convert) ConvertFieldTokens();
    Must(WordCall(wb::EditSelectAll));
    auto store = [] {
        return !WordCall(wb::EditAutoText, Args({kAutoText, 0, 0, 0, true})).failed() && !WordCall(wb::EditClear).failed();
    };
    if (store()) return true;
    // Nothing to select: the label was left empty.
    if (LastWordFailure().error == kWordEmptySelection) {
        gbEmptyLabel = true;
        return true;
    }
    // A refusal for another reason gets one more try: an entry holding a single space is created
    // under the name first, and the selection is then stored over it.
    WordCall(wb::AutoTextFromText, Args({kAutoText, QStringLiteral(" "), 0}));
    if (store()) return true;
    WordCall(wb::ScreenUpdating, Args({1}));
    ReleaseWordBasic();
    return false;
}

bool InsertWizardAutoText(QString& topText, QString& mainText, int row, int column) {
    // With a return address each label spans four table rows, the fourth being the gap to the next
    // label: rows 1, 5, 9 take the top text and rows 3, 7, 11 the main text.
    const bool upper = gWizard.bReturnAddr && (row - 1) % 4 == 0;
    const QString zero(QChar(0));
    switch (gWizard.nCreateType) {
    case CreateType::ExistingDataFile:
    case CreateType::NewAddressList:
    case CreateType::WholeSheet:
        // The paste relies on the top text BuildDocument left on the clipboard, so nothing may use
        // the clipboard between these cells.
        if (upper) return !WordCall(wb::EditPaste).failed();
        if (gWizard.nCreateType != CreateType::WholeSheet) {
            // The sheet opens on the first record, so every main cell except the first steps to
            // the next one before its text. With a return address that first main cell is in row
            // 3, and the top cells never advance the record.
            const bool firstLabel = column == 1 && row == (gWizard.bReturnAddr ? 3 : 1);
            if (!firstLabel && WordCall(wb::InsertNextRecord).failed()) return false;
        }
        if (gbEmptyLabel) return true;
        namespace A = wb::AutoTextArg;
        return !WordCall(wb::EditAutoText, {Named(A::Name, kAutoText), Named(A::Context, 0), Named(A::InsertAs, 0),
                                            Named(A::Insert, true)})
                    .failed();
    case CreateType::DifferentLabels:
    case CreateType::TabTitles: {
        // Each cell uses up one item of its list, so the lists must run in the order the cells are
        // visited, left to right and then down. An empty item still counts: "A", "", "C" leaves
        // the second label blank and puts C in the third.
        const QString item = upper ? PopItem(topText, zero) : PopItem(mainText, zero);
        if (item.isEmpty()) return true;
        PutOnClipboard(item);
        return !WordCall(wb::EditPaste).failed();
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
    gBuildError = BuildError{};
    try {
        if (!NewWordBasic()) {
            // Setting the number here keeps the failure exit from overwriting it with the latest
            // Word error.
            gBuildError = BuildError{429, QStringLiteral("ActiveX component can't create object")};
            throw BuildFailed{};
        }
        Must(WordCall(wb::ScreenUpdating));
        // An empty name for the active window means no document is open, so a default one is
        // created before the label command.
        if (Must(WordFunc(wb::WindowName, Args({0}))).value.toString().isEmpty()) Must(WordCall(wb::FileNewDefault));
        {
            namespace L = wb::CreateLabelsArg;
            Must(WordCall(wb::ToolsCreateLabels,
                          {Named(L::Across, p.nLabelsAcross), Named(L::Down, p.nLabelsDown), Named(L::LabelType, 1),
                           Named(L::TopMargin, Measure(p.sngTopMargin)), Named(L::SideMargin, Measure(p.sngLeftMargin)),
                           Named(L::VertPitch, Measure(p.sngVertPitch)), Named(L::HorzPitch, Measure(p.sngHorzPitch)),
                           Named(L::LabelHeight, Measure(p.sngLabelHeight)), Named(L::LabelWidth, Measure(p.sngLabelWidth))}));
        }
        // What the label command put in the document is removed; the table inserted further down
        // has its own gap rows and columns.
        Must(WordCall(wb::EditSelectAll));
        Must(WordCall(wb::EditClear));
        WordAttachWizDOTFile();

        // Smart cut and paste off for the build, back on at its end only when it was on; an
        // answer that cannot be read leaves the option as it was.
        Must(WordCall(wb::SetDocumentVar, Args({QStringLiteral("sMSWordActionResult$"), QString()})));
        platform::DispatchResult set = Must(WordFunc(wb::SetDocumentVar, Args({QStringLiteral("sMSWordAction$"),
                                                                    QStringLiteral("cMSWordSmartCutPaste")})));
        if (set.value.toInt() != 0) {
            const bool ran = !WordCall(wb::ToolsMacro, {Named(wb::MacroArg::Name, QStringLiteral("OrlixWizardApp")),
                                                  Named(wb::MacroArg::Run, true)}).failed();
            platform::DispatchResult answer = WordFunc(wb::GetDocumentVar, Args({QStringLiteral("sMSWordActionResult$")}));
            const QString text = answer.value.toString();
            if (ran && !answer.failed() && !text.trimmed().isEmpty()) {
                smartWasOn = Val(text) != 0;
                Must(SetSmartCutPaste(0));
                smartSwitchedOff = true;
            }
        }

        // This has to come before the label text is pasted, because merge fields can be inserted
        // only in a document already set up for a merge.
        if (!dataFile.isEmpty() && !AttachDataSource(dataFile, details)) throw BuildFailed{};

        const int type = gWizard.nCreateType;
        gbEmptyLabel = mainText.isEmpty();
        if (type == CreateType::ExistingDataFile || type == CreateType::NewAddressList ||
            type == CreateType::WholeSheet) {
            if (!mainText.isEmpty() && !PasteRtfAsAutoText(mainText, !dataFile.isEmpty())) throw BuildFailed{};
            // The top text goes on the clipboard last, since storing the main text uses the
            // clipboard too and the top cells paste whatever is there.
            if (!topText.isEmpty()) PutOnClipboard(topText);
        }

        const int across = std::max<int>(1, p.nLabelsAcross);
        int labelRows = 0;
        if (!dataFile.isEmpty()) {
            // Word is asked for the number of the last record, which serves as the count, and is
            // then sent back to the first so that the labels begin there.
            Must(WordCall(wb::MailMergeLastRecord));
            const int count = Must(WordFunc(wb::MergeRecordNumber)).value.toInt();
            Must(WordCall(wb::MailMergeFirstRecord));
            // A source with fields but no record would give an empty sheet: the user is told.
            if (count <= 0) {
                desktop.setPointer(platform::Pointer::Default);
                MsgBox(LoadResString(601) + dataFile + LoadResString(602), platform::MB_OK | platform::MB_ICONEXCLAMATION);
                gBuildError.told = true;
                throw BuildFailed{};
            }
            // Rounded up so that a part-filled row still gets its cells: 7 records at 3 across
            // give 2 full rows and 1 more.
            labelRows = count / across + (count % across ? 1 : 0);
        }
        // Without a data file, or with more records than one sheet holds, the whole sheet is laid
        // out. For example, 50 records at 3 across need 17 rows, which become 10 on a sheet of 10
        // down.
        if (labelRows == 0 || labelRows > p.nLabelsDown) labelRows = p.nLabelsDown;
        labelRows = std::max(1, labelRows);

        const bool twoPart = gWizard.bReturnAddr;
        const LabelGrid<float> grid = LabelGrid<float>::of(p);
        const float pageTop = grid.textTop(twoPart);
        const float pageLeft = grid.textLeft();
        const float labelColumn = grid.textWidth();
        const float gapColumn = grid.gapColumn();
        const float textRow = grid.textHeight();
        const float middleRow = grid.middleRow();
        const float gapRow = grid.gapRow(twoPart);
        // There is a gap between labels but none after the last: 3 across gives 5 columns, with
        // labels in 1, 3 and 5. Two label rows give 3 table rows, or 7 with a return address. The
        // last row is therefore always odd, a text row.
        const int columns = 2 * across - 1;
        const int rows = twoPart ? 4 * labelRows - 1 : 2 * labelRows - 1;

        {
            namespace P = wb::PageSetupArg;
            Must(WordCall(wb::FilePageSetup,
                          {Named(P::TopMargin, Measure(pageTop)), Named(P::BottomMargin, Measure(0)),
                           Named(P::LeftMargin, Measure(pageLeft)), Named(P::RightMargin, Measure(0)),
                           Named(P::Gutter, Measure(0)), Named(P::PageWidth, Measure(p.sngSheetWidth)),
                           Named(P::PageHeight, Measure(p.sngSheetHeight)), Named(P::ApplyPropsTo, 4)}));
        }
        Must(WordCall(wb::TableInsertTable, Args({QString(), columns, rows})));
        // The loop never moves the selection itself; it counts on the command stepping to the next
        // column.
        for (int c = 1; c <= columns; ++c)
            Must(WordCall(wb::TableColumnWidth, Args({Measure(c % 2 ? labelColumn : gapColumn), Measure(0), 0, 1, 0,
                                                           QStringLiteral("0")})));
        Must(WordCall(wb::StartOfDocument));
        Must(WordCall(wb::TableSelectTable));
        for (int r = 1; r <= rows; ++r) {
            // With a return address, rows 2, 6 and 10 part the top text from the main text of one
            // label, while rows 4 and 8 part one label from the next. Without it, every even row
            // is a gap between labels.
            const float height = r % 2 ? textRow : (twoPart && (r - 2) % 4 == 0 ? middleRow : gapRow);
            Must(WordCall(wb::TableRowHeight, Args({0, 2, Measure(height), 0, 0, 0, 0, 1})));
        }

        Must(WordCall(wb::TableGridlines, Args({0})));
        // The page on screen, the finish page, goes below it while Word fills the labels.
        if (vb::Form* page = CurrentPage()) MoveFormOffScreen(*page);
        Must(WordCall(wb::ScreenUpdating, Args({1})));
        Must(WordCall(wb::StartOfDocument));
        LockWord(false);
        ActivateWordWindow(WordWindowClass());

        // The first cell is filled ahead of the loop because NextCell moves before anything is
        // inserted. The loop ends when NextCell returns 0, having no further cell to go to.
        if (!InsertWizardAutoText(topText, mainText, 1, 1)) throw BuildFailed{};
        int nextCell = Must(WordFunc(wb::NextCell)).value.toInt();
        int counter = across * p.nLabelsDown - 1;
        const QString zero(QChar(0));
        while (nextCell != 0) {
            const int row = Must(WordFunc(wb::SelInfo, Args({wb::SelInfoType::StartRow}))).value.toInt();
            const int column = Must(WordFunc(wb::SelInfo, Args({wb::SelInfoType::StartColumn}))).value.toInt();
            if (row % 2 == 1) {
                if (column % 2 == 1) {
                    // A used-up list of tab titles is started again, so the titles repeat until
                    // the sheet is full.
                    if (type == CreateType::TabTitles && mainText.isEmpty()) mainText = gWizard.sTabTitles;
                    if (!InsertWizardAutoText(topText, mainText, row, column)) throw BuildFailed{};
                    if (type == CreateType::DifferentLabels) {
                        if (topText.size() <= counter && mainText.size() <= counter) break;
                        --counter;
                    }
                }
                nextCell = Must(WordFunc(wb::NextCell)).value.toInt();
            } else {
                // NextCell enters a gap row at its first column, so one line down lands in the
                // first cell of the text row below. nextCell stays nonzero and the position is
                // read afresh on the next turn.
                Must(WordCall(wb::LineDown));
            }
        }

        platform::DispatchResult window = WordFunc(wb::ActiveWindowName);
        gsBuiltDocWindow = window.failed() ? QString() : window.value.toString();
        if (!dataFile.isEmpty()) {
            // Updating was switched on explicitly before the cells were filled, so this call
            // without an argument switches it off for the merge.
            Must(WordCall(wb::ScreenUpdating));
            // The merge puts its result in a new document, so the filled table is found again by
            // its earlier name and closed. If that name is unknown it stays open.
            const QString name = gsBuiltDocWindow;
            Must(WordCall(wb::MailMergeToDoc, Args({1, 0, 0, QString(), QString(), 0, true})));
            if (!name.isEmpty()) {
                Must(WordCall(wb::WindowActivate, Args({name})));
                Must(WordCall(wb::FileClose, Args({2})));
            }
            Must(WordCall(wb::SetDocumentVar, Args({QStringLiteral("bMerged"), QStringLiteral("1")})));
            platform::DispatchResult merged = WordFunc(wb::ActiveWindowName);
            gsBuiltDocWindow = merged.failed() ? QString() : merged.value.toString();
        }
        if (smartSwitchedOff && smartWasOn) SetSmartCutPaste(1);
        // Clearing the flag keeps the same restore after the catch block from running a second
        // time; that one is for builds that failed with the option off.
        smartSwitchedOff = false;
        WordCall(wb::StartOfDocument);
        result = 1;
    } catch (const BuildFailed&) {
        result = 0;
        // The error is copied before the clean-up calls below, since one of them may fail and
        // become the latest failure. An error already recorded, or one the user has been told of,
        // is kept.
        const platform::DispatchResult& failure = LastWordFailure();
        if (gBuildError.number == 0 && !gBuildError.told) gBuildError = BuildError{failure.error, failure.errorText};
    }
    if (smartSwitchedOff && smartWasOn) SetSmartCutPaste(1);
    desktop.setPointer(platform::Pointer::Default);
    WordCall(wb::ScreenUpdating, Args({1}));
    ReleaseWordBasic();
    clip.restore(usersClipboard);
    return result;
}

void CloseWordDocument() {
    // Only the document the build made: another one the user has open stays.
    if (gsBuiltDocWindow.isEmpty()) return;
    if (!NewWordBasic()) return;
    // FileClose acts on the active document, so it is sent only after the right window came
    // forward. A window that cannot be activated is treated as gone and its name is forgotten.
    if (!WordCall(wb::WindowActivate, Args({gsBuiltDocWindow})).failed()) WordCall(wb::FileClose, Args({2}));
    gsBuiltDocWindow.clear();
    ReleaseWordBasic();
}

// Runs until the preview ends, pumping events while it polls Word's title and the document
// variable "PrintPreview". The title from before the preview, t0, tells when Word is back where it
// started.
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
        platform::DispatchResult set = call(wb::SetDocumentVar, Args({QStringLiteral("PrintPreview"), QStringLiteral("0")}), true);
        if (!set.failed() && set.value.toInt() != 0) break;
        // Any other refusal is tried again after events have been handled. A missing object must
        // end the loop, as its calls would fail with error 91 forever.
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
    // A preview that does not open would never change the title: the page stays, told why.
    const platform::DispatchResult shown = call(wb::FilePrintPreview, Args({1}), false);
    if (shown.failed()) {
        word.reset();
        platform::Desktop::get().setPointer(platform::Pointer::Default);
        MsgBox(QStringLiteral("Error #") + QString::number(shown.error) + LoadAbsString(18) + u'(' + shown.errorText + u')',
               platform::MB_ICONEXCLAMATION);
        MoveFormOnScreen(page);
        BringWizardToFront();
        return;
    }
    MoveFormOffScreen(page);
    QString tP = WordTitle();
    // The preview counts as open once the title differs from t0; tP then keeps the preview's own
    // title, to notice when Word turns to something else.
    while (tP == t0 && !wordGone()) {
        platform::DoEvents();
        tP = WordTitle();
    }
    ActivateWordWindow(WordWindowClass());
    QString t, flag;
    bool failed = false, closed = false;
    for (;;) {
        platform::DoEvents();
        t = wordGone() ? QString() : WordTitle();
        platform::DispatchResult f = call(wb::GetDocumentVar, Args({QStringLiteral("PrintPreview")}), true);
        if (f.failed()) {
            failed = true;
            break;
        }
        flag = f.value.toString();
        // The usual ends: the title is back to what it was, Word is gone, or the variable reads
        // "1".
        if (t == t0 || t.isEmpty() || flag == QLatin1String("1")) break;
        // The title left the preview for another document's: the read answered from that one,
        // and with the built document closed neither the flag nor the title would ever come.
        if (t != tP && !DocumentOpen(call)) {
            closed = true;
            break;
        }
    }
    // A failed read while the document is still open ends the program, as Word closing does;
    // a document closed under the preview brings the page back without it.
    const bool documentGone = closed || (failed && !wordGone() && !DocumentOpen(call));
    // The object is released only now because DocumentOpen above still calls through it; without
    // it, every window would look closed.
    word.reset();
    if (t.isEmpty() || (failed && !documentGone)) {
        CloseAllFiles();
        platform::End();
    }
    if (documentGone) gWizard.nDocState = DocState::None;
    MoveFormOnScreen(page);
    BringWizardToFront();
    if (!failed && flag == QLatin1String("1") && t != t0) {
        int guard = 0;
        // With the flag at "1" the title may still be changing, so it gets up to 999 rounds of
        // events to leave the preview title and lose any colon. If it settles on something other
        // than t0, the built document no longer counts as present.
        while ((t == tP || t.contains(QLatin1Char(':'))) && !wordGone() && ++guard < 1000) {
            platform::DoEvents();
            t = WordTitle();
        }
        if (t != t0) gWizard.nDocState = DocState::None;
    }
}
