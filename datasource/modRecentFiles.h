#pragma once
// The recently used data files: up to 26 entries in the registry, each under a letter "a" to
// "z", with "MRUList" giving the letters newest first. An entry is a path, optionally followed
// by a Tab and the data-source details. The operations keep nothing between calls and need no
// loaded page; the data-file page's members forward to them.
#include <QString>

namespace vb {
class ListBox;
}

// The store's key under HKEY_CURRENT_USER.
inline const QString kMRUKey =
    QStringLiteral("Software\\Orlix\\Orlix Wizard\\CurrentVersion\\Program\\MRU Data Files");

// Empties lst and adds one row per entry whose file exists, newest first; selects the first
// row when there is one (which raises the list's Click).
void MRUFilesLoad(vb::ListBox& lst);
// Stores sFile as the newest entry under the first free letter; with all 26 in use, under
// the oldest entry's letter.
void MRUFilesAdd(const QString& sFile);
// Stores sFile under sLtr and makes sLtr the newest. A letter outside "a" to "z" is ignored.
void MRUFilesUpdate(const QString& sLtr, const QString& sFile);
// The letter of the newest entry whose path equals sFileToFind's path (up to its first Tab),
// letter case ignored; "" when none.
QString MRUFilesGetLtr(const QString& sFileToFind);

// Adds the row: file name, Tab, letter, Tab, folder (with its separator), Tab, details.
void AddFileToList(const QString& letter, const QString& path, const QString& details, vb::ListBox& list);
// Splits the selected row of list back into letter, path (folder and file name) and details;
// with no row selected all three stay as they were.
void GetSelectedFile(const vb::ListBox& list, QString& letter, QString& path, QString& details);
