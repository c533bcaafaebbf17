#pragma once
// Word's process and window, and the macro channel with the wizard's template.
#include <QString>
#include <optional>

bool FindOrStartWord();
void ActivateWordWindow(const QString& cls);
void LockWord(bool lock);
void BringWizardToFront();
// The exit routine's Word steps, each ignoring its errors: a running Word gets a WordBasic
// object, is unlocked (the program ends here when Word's window has gone), its screen updating
// goes on, the object is released and Word's window comes in front. Word is not started.
void ReleaseWordAtExit();

// Request and answer through the template's macro OrlixWizardApp.
QString GetWordDefaultDocPath();
QString GetWordUserAddress();
// The answer to one action, "" when the macro gives none or a Word call fails.
QString AskWordTemplate(const QString& action);

// The open-data exchange with OrlixWizardOpenData: the chosen data source, or nullopt.
struct OpenDataAnswer {
    QString file, connection, sql, sql1;
};
std::optional<OpenDataAnswer> OpenDataExchange();

bool TryWordFileCommand(const QString& file);

// Attaches the wizard's template to the active document; on failure shows why and ends.
void WordAttachWizDOTFile();
