#include "datasource/frm08.h"

#include <QFile>
#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

#include "catalogue/modBinFile.h"
#include "datasource/frm09.h"
#include "datasource/modRecentFiles.h"
#include "frame/globals.h"
#include "frame/modWizard.h"
#include "frame/texts.h"
#include "wordlink/modWordMerge.h"

namespace {

const QString kShortNameChars = QStringLiteral(".ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789_^$~!#%&-{}()@'`");
const QString kNeverInName = QStringLiteral("*:;<>?/|\\\"");

void Warn(const QString& text) { MsgBox(text, platform::MB_OK | platform::MB_ICONEXCLAMATION); }

// What a look-up of a path in the file system found.
enum class Lookup { File, Other, Missing, BadName, Failed };

Lookup LookUp(const QString& path, int* error) {
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) == 0) return S_ISREG(st.st_mode) ? Lookup::File : Lookup::Other;
    *error = errno;
    switch (*error) {
    case ENOENT:
    case ENOTDIR: return Lookup::Missing;
    case ENAMETOOLONG:
    case EINVAL:
    case EILSEQ: return Lookup::BadName;
    default: return Lookup::Failed;
    }
}

}  // namespace

bool KeyPassesNameFilter(int keyAscii, int maxNameLen) {
    if (maxNameLen <= 12) {
        if (keyAscii == 8) return true;
        // The character itself: "ı" and "ſ" upper-case to I and S, and are no letters of a short name.
        if (keyAscii >= 'a' && keyAscii <= 'z') return true;
        return keyAscii > 0 && keyAscii < 0x80 && kShortNameChars.contains(QChar(keyAscii));
    }
    return keyAscii < 0 || keyAscii > 0xFFFF || !kNeverInName.contains(QChar(keyAscii));
}

QString NewListPath(const QString& text, const QString& docFolder) {
    // A relative path counts from Word's document folder, never from the program's own folder.
    QString path = text.startsWith(u'/') ? text : docFolder + text;
    if (path.right(4).toLower() != QLatin1String(".doc")) path += QStringLiteral(".doc");
    return path;
}

bool NameTooLong(const QString& fileName, int maxNameLen) {
    return QFile::encodeName(fileName).size() > maxNameLen;
}

bool NameRefused(const QString& fileName) {
    // A leading "." would make the list hidden, and a hidden list is one the directory search
    // never finds: it would be taken for new and replaced.
    if (fileName.isEmpty() || fileName.startsWith(u'.')) return true;
    for (const QChar c : fileName)
        if (c.unicode() < 32 || c.unicode() == 127 || QStringLiteral("*?|<>\"").contains(c)) return true;
    return false;
}

frm08::frm08()
    : WizardPage(QStringLiteral("frm08"), 1080),
      lbl(*this, QStringLiteral("lbl")),
      txtFile(*this, QStringLiteral("txtFile")),
      cmdSave(*this, QStringLiteral("cmdSave")) {
    SetOwnSidePicture(0, 1230, 3780, 4440);
    vb::Label& question = lbl.add(0);
    question.Move(240, 60, 7455, 270);
    StyleHeading(question);
    lbl.add(1).Move(4560, 960, 2415, 255);
    lbl.add(2).Move(4560, 1740, 3795, 495);
    lbl.add(3).Move(4560, 2880, 3855, 375);
    for (int i = 1; i <= 3; ++i) {
        lbl(i).setWordWrap(true);
        lbl(i).setTransparent(true);
    }
    txtFile.Move(4560, 1200, 3855, 285);
    lbl(1).setTabOrderBefore(txtFile);
    cmdSave.Move(4560, 3480, 3855, 375);
    txtFile.Change = [this] { txtFile_Change(); };
    txtFile.KeyPress = [this](int& keyAscii) { txtFile_KeyPress(keyAscii); };
    cmdSave.Click = [this] { cmdSave_Click(); };
    cmdNext.Click = [this] { cmdNext_Click(); };
    cmdBack.Click = [this] { cmdBack_Click(); };
}

void frm08::Form_Load() {
    StandardLoad(&cmdNext);
    txtFile.setText(gWizard.sNewListFile);
    txtFile_Change();  // the same text raises no Change, and an empty box must still disable Next
    LoadCaptions();
    FitButtonToCaption(cmdSave, *this);
    mMaxNameLen = GetMaxComponentLength(gWizard.sDocFolder);
}

void frm08::Form_Activate() { StandardActivate(&txtFile); }

void frm08::LoadCaptions() {
    // The four frame buttons have their captions from the standard load.
    setCaption(LoadResString(350));
    for (int i = 0; i <= 3; ++i) lbl(i).setCaption(LoadResString(351 + i));
    cmdSave.setCaption(LoadResString(355));
}

void frm08::txtFile_Change() { cmdNext.setEnabled(!txtFile.Text().isEmpty()); }

void frm08::txtFile_KeyPress(int& keyAscii) {
    if (KeyPassesNameFilter(keyAscii, mMaxNameLen)) return;
    platform::Desktop::get().beep();
    keyAscii = 0;
}

void frm08::cmdSave_Click() {
    // The dialog does not ask before an existing file: Next asks whether to open that list,
    // which is never replaced.
    const QString chosen = platform::Desktop::get().saveAsDialog(
        {txtFile.Text(), LoadResString(356), gWizard.sDocFolder, hWnd()});
    if (!chosen.isEmpty()) txtFile.setText(chosen);
}

void frm08::cmdNext_Click() {
    platform::Desktop& desktop = platform::Desktop::get();
    desktop.setPointer(platform::Pointer::Hourglass);
    const QString path = NewListPath(txtFile.Text(), gWizard.sDocFolder);
    gWizard.sNewListFile = path;
    if (!ValidateFilename(path)) {
        desktop.setPointer(platform::Pointer::Default);
        return;
    }
    // The entry is written before Word is asked, and stays if Word fails.
    const QString letter = MRUFilesGetLtr(path);
    if (!letter.isEmpty())
        MRUFilesUpdate(letter, path);
    else
        MRUFilesAdd(path);
    QString templatePath = GetDataTemplatePath();
    const bool makesNewList = !FileExists(path, false);
    MoveFormOffScreen(*this);
    QString dataFile = path;
    if (EditDataFileInWord(templatePath, dataFile) != 0) {
        if (makesNewList) NoteFieldFormatSource(templatePath);
        GoToPage(QStringLiteral("frm09"));
        return;
    }
    MoveFormOnScreen(*this);
    desktop.setPointer(platform::Pointer::Default);
}

void frm08::cmdBack_Click() {
    GoToPage(QStringLiteral("frm03"), [this] { gWizard.sNewListFile = txtFile.Text(); });
}

bool frm08::ValidateFilename(const QString& sFile) {
    QString folder;
    QString file;
    SplitPath(sFile, folder, file);
    if (NameTooLong(file, GetMaxComponentLength(folder))) {
        Warn(LoadResString(609) + sFile + LoadResString(610));
        return false;
    }
    // A Tab in the name itself is refused below; one in a folder's name would make an entry of
    // the recent files that is never listed.
    if (folder.contains(gsTab)) {
        Warn(LoadResString(631) + sFile + LoadResString(632));
        return false;
    }
    int error = 0;
    const Lookup found = LookUp(sFile, &error);
    // Something that is not a list (a folder, a device) under the name refuses it as well.
    if (NameRefused(file) || found == Lookup::BadName || found == Lookup::Other) {
        Warn(LoadResString(607) + sFile + LoadResString(608));
        return false;
    }
    if (found == Lookup::File) {
        if (MsgBox(LoadResString(621) + sFile + LoadResString(622), platform::MB_OKCANCEL) == platform::IDCANCEL)
            return false;
    }
    if (found != Lookup::Failed) {
        const Lookup place = LookUp(folder, &error);  // with its trailing "/": only a folder is found
        if (place == Lookup::Missing) {
            Warn(LoadResString(616) + folder);
            return false;
        }
        if (place == Lookup::Other) {
            // A new list must be creatable there; better told now than after the data form.
            if (found == Lookup::Missing && ::access(QFile::encodeName(folder).constData(), W_OK) != 0) {
                Warn(LoadResString(605) + sFile + LoadResString(606));
                return false;
            }
            return true;
        }
    }
    const int number = ErrorNumberFromErrno(error);
    Warn(QStringLiteral("Error #") + QString::number(number) + LoadAbsString(13) + u'(' + ErrorDescription(number) +
         u')');
    return false;
}
