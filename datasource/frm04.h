#pragma once
// The data-file page: a recently used data file, or one opened through the word processor's
// open-data dialog; View shows a list document in the word processor's data form.
#include "frame/page.h"

class frm04 : public WizardPage {
public:
    frm04();

    vb::ControlArray<vb::Label> lbl;
    vb::ListBox List1;
    vb::CommandButton cmdOpen;
    vb::CommandButton cmdView;

    void Form_Load() override;
    void Form_Activate() override;
    void LoadCaptions();

    // The recently used files (forwarded to the store's functions).
    void MRUFilesLoad(vb::ListBox& lst);
    void MRUFilesAdd(const QString& sFile);
    void MRUFilesUpdate(const QString& sLtr, const QString& sFile);
    QString MRUFilesGetLtr(const QString& sFileToFind);
    // Lets the user choose a data source in the word processor; true when one was chosen,
    // and then sFile holds the path, and a Tab and the details when there are any.
    bool GetNewDataFile(QString& sFile);
    // True when the path ends in ".doc" (any case) and the document carries a field format.
    bool FileCreatedByWizard(const QString& sFile);

    void GetSelectedFile(QString& letter, QString& path, QString& details);

private:
    void List1_Click();
    void cmdOpen_Click();
    void cmdView_Click();
    void cmdNext_Click();
    void cmdBack_Click();
    void ShowSelectionState();
};
