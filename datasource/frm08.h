#pragma once
// The new address list page: the list is named (or placed through Save As), checked, made in
// the word processor from the data template and filled in its data form.
#include <QString>
#include <cstdint>

#include "frame/page.h"

class frm08 : public WizardPage {
public:
    frm08();

    vb::ControlArray<vb::Label> lbl;
    vb::TextBox txtFile;
    vb::CommandButton cmdSave;

    void Form_Load() override;
    void Form_Activate() override;
    void LoadCaptions();
    // True when the list may be made or opened at sFile (a full path); otherwise the user has
    // been told why not.
    bool ValidateFilename(const QString& sFile);

    // The longest file-name part the volume of Word's document folder allows, fixed at load.
    std::int16_t mMaxNameLen = 256;

private:
    void txtFile_Change();
    void txtFile_KeyPress(int& keyAscii);
    void cmdSave_Click();
    void cmdNext_Click();
    void cmdBack_Click();
};

// The key filter of the name box: on a volume of 8.3 names (a longest part of 12 or less) only
// the characters of such names and Backspace pass; elsewhere all but ten characters that no
// name may hold.
bool KeyPassesNameFilter(int keyAscii, int maxNameLen);
// The list's full path from the box's text: a text holding "/" is a path (a relative one is
// taken from Word's document folder), any other a name in that folder; ".doc" is appended
// unless the text ends in it (any case).
QString NewListPath(const QString& text, const QString& docFolder);
// A name part longer, in the bytes the file system stores, than the volume allows.
bool NameTooLong(const QString& fileName, int maxNameLen);
// A name part no list may have: empty or only an extension (a leading "."), or holding a
// control character or one of * ? | < > ".
bool NameRefused(const QString& fileName);
