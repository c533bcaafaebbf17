#pragma once
// Word's process and window, and the macro channel with the wizard's template.
#include <QString>
#include <optional>

#include "platform/types.h"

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

// The open-data exchange with the template's OrlixWizardOpenData on a carrier document, which
// goes again in every case: the data source the user chose (file "" when none was), one the
// step refused (no data source), or nothing when Word failed on the way.
struct OpenDataAnswer {
    enum class Outcome { Failed, Answered, Refused };
    Outcome outcome = Outcome::Failed;
    QString file, connection, sql, sql1;
};
OpenDataAnswer OpenDataExchange();

bool TryWordFileCommand(const QString& file);

// Where Word's program folder is registered for the version (7 or 8): the folder that holds
// its program file.
struct WordFolderSetting {
    platform::HKEY root;
    QString key, name;
};
WordFolderSetting WordProgramFolderSetting(int version);

// Attaches the wizard's template to the active document; on failure shows why and ends.
void WordAttachWizDOTFile();
