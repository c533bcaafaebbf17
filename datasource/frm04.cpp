/*
 * Lists the recently used data files, lets the user pick one, bring in another through Word's
 * open-data dialog, or edit a listed .doc in Word, and routes on by the kind of file. The selected
 * row of List1 drives the page: selecting enables Next and perhaps View, and after a rebuild the
 * buttons are checked against the selection again. Leaving by Next or Back puts the chosen path
 * and its details into gWizard for the other pages, and moves through GoToPage.
 */
#include "datasource/frm04.h"

#include "datasource/modRecentFiles.h"
#include "frame/globals.h"
#include "frame/modHelp.h"
#include "frame/modString.h"
#include "frame/modTabStops.h"
#include "frame/modWizard.h"
#include "frame/texts.h"
#include "platform/desktop.h"
#include "platform/windows.h"
#include "platform/wordbasic_ids.h"
#include "wordlink/modWord.h"
#include "wordlink/modWordMerge.h"
#include "wordlink/wordbasic.h"

namespace {

// Tests the last four characters whatever their case: "LIST.DOC" passes, while "list.docx" ends in
// "docx" and fails.
bool EndsInDoc(const QString& name) { return name.right(4).toLower() == QStringLiteral(".doc"); }

}  // namespace

frm04::frm04()
    : WizardPage(QStringLiteral("frm04"), 1040),
      lbl(*this, QStringLiteral("lbl")),
      List1(*this, QStringLiteral("List1")),
      cmdOpen(*this, QStringLiteral("cmdOpen")),
      cmdView(*this, QStringLiteral("cmdView")) {
    vb::Label& heading = lbl.add(0);
    heading.Move(240, 60, 6840, 375);
    StyleHeading(heading);
    lbl.add(1).Move(4680, 720, 2115, 255);
    lbl(1).setTransparent(true);
    List1.Move(4680, 960, 3270, 2700);
    List1.setFont(vb::MakeFont(QStringLiteral("MS Sans Serif"), 9.75));
    lbl(1).setTabOrderBefore(List1);
    cmdOpen.Move(4680, 3840, 3255, 375);
    cmdView.Move(4680, 4440, 3255, 375);
    SetOwnSidePicture(0, 690, 4080, 4995);
    List1.Click = [this] { List1_Click(); };
    cmdOpen.Click = [this] { cmdOpen_Click(); };
    cmdView.Click = [this] { cmdView_Click(); };
    cmdNext.Click = [this] { cmdNext_Click(); };
    cmdBack.Click = [this] { cmdBack_Click(); };
}

void frm04::Form_Load() {
    StandardLoad(&cmdOpen);
    // No row has been clicked yet, so both buttons wait for List1_Click to enable them.
    cmdNext.setEnabled(false);
    cmdView.setEnabled(false);
    SetListTabStops2(List1, 80, 85);
    MRUFilesLoad(List1);
    // The captions must be in place before the widths are compared, because TextWidth measures the
    // caption text.
    LoadCaptions();
    // Both buttons as wide as the wider caption needs.
    if (TextWidth(cmdOpen.Caption()) >= TextWidth(cmdView.Caption())) {
        FitButtonToCaption(cmdOpen, *this);
        cmdView.Move(cmdOpen.Left(), cmdView.Top(), cmdOpen.Width(), cmdView.Height());
    } else {
        FitButtonToCaption(cmdView, *this);
        cmdOpen.Move(cmdView.Left(), cmdOpen.Top(), cmdView.Width(), cmdOpen.Height());
    }
}

void frm04::Form_Activate() { StandardActivate(&List1); }

void frm04::LoadCaptions() {
    setCaption(LoadResString(150));
    lbl(0).setCaption(LoadResString(151));
    lbl(1).setCaption(LoadResString(152));
    cmdOpen.setCaption(LoadResString(153));
    cmdView.setCaption(LoadResString(154));
}

// The leading :: picks the free function of the same name; without it each of these members would
// call itself without end.
void frm04::MRUFilesLoad(vb::ListBox& lst) { ::MRUFilesLoad(lst); }
void frm04::MRUFilesAdd(const QString& sFile) { ::MRUFilesAdd(sFile); }
void frm04::MRUFilesUpdate(const QString& sLtr, const QString& sFile) { ::MRUFilesUpdate(sLtr, sFile); }
QString frm04::MRUFilesGetLtr(const QString& sFileToFind) { return ::MRUFilesGetLtr(sFileToFind); }
void frm04::GetSelectedFile(QString& letter, QString& path, QString& details) {
    ::GetSelectedFile(List1, letter, path, details);
}

void frm04::List1_Click() {
    if (List1.ListIndex() < 0) return;
    cmdNext.setEnabled(true);
    setDefaultButton(&cmdNext);
    QString row = List1.Text();
    // The item popped off the row at its Tab decides View: "names.txt" leaves it disabled although
    // Next is now enabled.
    cmdView.setEnabled(EndsInDoc(PopItem(row, gsTab)));
}

// Next and View act on a selected row only: a list rebuilt without rows offers neither.
void frm04::ShowSelectionState() {
    if (List1.ListIndex() >= 0) return;
    cmdNext.setEnabled(false);
    cmdView.setEnabled(false);
    setDefaultButton(&cmdOpen);
}

void frm04::cmdOpen_Click() {
    QString sFile;
    // An answer of just two quotes with no details comes back as true with an empty name, so the
    // name is tested as well.
    if (!GetNewDataFile(sFile) || sFile.isEmpty()) return;
    // A letter means the file is already among the recent ones, so its entry is updated instead of
    // a second one being added.
    const QString letter = MRUFilesGetLtr(sFile);
    if (!letter.isEmpty())
        MRUFilesUpdate(letter, sFile);
    else
        MRUFilesAdd(sFile);
    MRUFilesLoad(List1);
    ShowSelectionState();
}

void frm04::cmdView_Click() {
    if (List1.ListIndex() < 0) return;
    QString letter, path, details;
    GetSelectedFile(letter, path, details);
    // A list deleted since the page was loaded is told of as missing (not as a part of the
    // wizard to install again), never made again empty here.
    if (!FileExists(path, false)) {
        MsgBox(LoadResString(633) + path + LoadResString(634), platform::MB_OK | platform::MB_ICONEXCLAMATION);
        MRUFilesLoad(List1);
        ShowSelectionState();
        return;
    }
    QString templatePath = GetDataTemplatePath();
    // The page stays out of Word's way while the file is edited and must come back once the call
    // returns.
    MoveFormOffScreen(*this);
    EditDataFileInWord(templatePath, path);
    MoveFormOnScreen(*this);
    SyncHelpWithPage(*this);
}

void frm04::cmdNext_Click() {
    if (List1.ListIndex() < 0) return;
    platform::Desktop::get().setPointer(platform::Pointer::Hourglass);
    QString letter, path, details;
    GetSelectedFile(letter, path, details);
    // Path and details are joined by a Tab, the same form in which GetNewDataFile hands over a new
    // file.
    MRUFilesUpdate(letter, path + gsTab + details);
    gWizard.sDataFile = path;
    gWizard.sDataSourceInfo = details;
    GoToPage(FileCreatedByWizard(path) ? QStringLiteral("frm09") : QStringLiteral("frm05"));
}

// Unlike Next, Back works without a selected row: the recent files are then left alone, but both
// gWizard fields are still assigned.
void frm04::cmdBack_Click() {
    GoToPage(QStringLiteral("frm03"), [this] {
        QString letter, path, details;
        GetSelectedFile(letter, path, details);
        if (List1.ListIndex() >= 0) MRUFilesUpdate(letter, path + gsTab + details);
        gWizard.sDataFile = path;
        gWizard.sDataSourceInfo = details;
    });
}

// Returns true, and writes sFile, only when Word answered with a name free of Tabs; otherwise the
// caller's string is untouched.
bool frm04::GetNewDataFile(QString& sFile) {
    platform::Desktop& desktop = platform::Desktop::get();
    desktop.setPointer(platform::Pointer::Hourglass);
    if (!NewWordBasic()) {
        desktop.setPointer(platform::Pointer::Default);
        return false;
    }
    MoveFormOffScreen(*this);
    LockWord(false);
    const OpenDataAnswer answer = OpenDataExchange();
    bool chosen = false;
    bool tabInName = false;
    QString file, name;
    if (answer.outcome == OpenDataAnswer::Outcome::Answered) {
        file = answer.file;
        // Quotes go only when they enclose the name.
        if (file.size() >= 2 && file.startsWith(u'"') && file.endsWith(u'"')) file = file.mid(1, file.size() - 2);
        // The recent files join their entries' parts with Tabs: such a name could be stored but
        // never listed again.
        tabInName = file.contains(gsTab);
        name = file;
        const QString details = gsTab + answer.connection + gsTab + answer.sql + gsTab + answer.sql1;
        // Three Tabs alone mean that connection and both SQL parts are empty, so the plain name is
        // kept; with "SELECT" as the only part the length is 9 and the details are appended.
        if (details.size() > 3) file += details;
        chosen = !tabInName;
    }
    const bool refused = answer.outcome == OpenDataAnswer::Outcome::Refused;
    // The page, Word and the pointer are restored before any message box, on every outcome of the
    // exchange.
    MoveFormOnScreen(*this);
    ReleaseWordBasic();
    BringWizardToFront();
    desktop.setPointer(platform::Pointer::Default);
    if (tabInName) MsgBox(LoadResString(631) + name + LoadResString(632), platform::MB_OK | platform::MB_ICONEXCLAMATION);
    if (refused) MsgBox(LoadResString(615), platform::MB_OK | platform::MB_ICONEXCLAMATION);
    if (chosen) sFile = file;
    return chosen;
}

// The field format is looked up only for .doc names, since && stops at the first false.
bool frm04::FileCreatedByWizard(const QString& sFile) { return EndsInDoc(sFile) && !GetDataFileFieldFormat(sFile).isEmpty(); }
