#pragma once
// Files, volumes and temporary files as the program's helpers need them.
#include <QString>
#include <functional>

namespace platform {

enum class SearchResult { Found, NotFound, Error };

// A directory search for the path: a normal file matches (read-only files too); a folder, a
// hidden file (name beginning with ".") and anything that is not a regular file do not;
// wildcards * and ? in the last part match any file that fits them. A search that cannot be
// made (an unreadable folder, a malformed or over-long name) is an Error, not NotFound.
// firstMatch receives the name (without folder) of the first matching file, in name order.
SearchResult findFile(const QString& path, QString* firstMatch = nullptr);

// The longest file-name component the file system holding the path allows; -1 when it
// cannot be asked. A path that does not exist yet is asked of its nearest existing folder.
int maxComponentLength(const QString& path);

// Scripted machines: the volume holding folder (everything under it) reports maxName as its
// longest name part, as an old 8.3 volume reports 12. Cleared by clearVolumeLimits().
void setVolumeMaxName(const QString& folder, int maxName);
void clearVolumeLimits();

// Writes the file whole through a temporary file in its folder renamed into place; false, and
// the file as it was, when any step fails (a full disk included).
bool saveWholeFile(const QString& path, const QByteArray& bytes);

// The file layer under a save: each write (at its offset) and the final commit ask this first,
// and fail as the file system would when it says no. Tests set it to play a full disk or a
// kill at a chosen write; unset, every step goes to the file system.
enum class SaveStep { Write, Commit };
using SaveFault = std::function<bool(SaveStep step, qint64 offset)>;
SaveFault& saveFault();

// The system's temporary folder, with a trailing separator; "" when there is none.
QString tempFolder();

// GetTempFileName: folder + prefix (at most 3 characters) + hexadecimal number + ".TMP". With
// unique 0 a free number is chosen and the empty file created; otherwise the name is only
// formed. Returns "" when no name could be made.
QString tempFileName(const QString& folder, const QString& prefix, unsigned unique);

}  // namespace platform
