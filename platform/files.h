#pragma once
// Files, volumes and temporary files as the program's helpers need them.
#include <QString>
#include <functional>
#include <optional>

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

// Every file the program writes goes to a temporary file beside its target, named
// "~ORL" + four letters or digits + ".TMP": short and of fixed length, so that it fits in any
// folder where the target fits. It is held locked while it is written and takes the target's
// place, renamed, only when whole. A save first removes the temporaries of this kind in that
// folder that a killed save left behind: only the user's own regular files of that name that
// no live save holds.
bool isSaveTemporaryName(const QString& fileName);

// Writes the file whole; false, and the file as it was, when any step fails (a full disk
// included). A save goes only onto a regular file (through a symbolic link too) or a new name:
// a folder, a FIFO or a device is refused and left alone.
bool saveWholeFile(const QString& path, const QByteArray& bytes);

// As saveWholeFile, for writers that open the file by name themselves (QPrinter): write fills
// the temporary file of that name and says whether it is whole.
bool saveThroughTemporary(const QString& path, const std::function<bool(const QString& temporary)>& write);

// Why the latest save failed, in a few words ("No space left on device"); "" after a success.
QString lastSaveError();

// The file layer under a save: each write (at its offset) and the final commit ask this first,
// and fail as the file system would when it says no. Tests set it to play a full disk or a
// kill at a chosen write; unset, every step goes to the file system.
enum class SaveStep { Write, Commit };
using SaveFault = std::function<bool(SaveStep step, qint64 offset)>;
SaveFault& saveFault();

// Reading a file that must be a regular one of at most maxBytes, without blocking on a FIFO
// or a device.
enum class ReadError { None, Missing, NotRegular, Unreadable, TooBig };
// What tells one state of a file from another without reading it. A stamp is settled when the
// file had not changed for some seconds before it was taken: a later change, even one in place
// that keeps the size, then shows in the times, which the file system keeps only coarsely.
struct FileStamp {
    unsigned long long device = 0, inode = 0;
    long long size = 0, modifiedNs = 0, changedNs = 0;
    bool settled = false;
    bool sameFile(const FileStamp& o) const {
        return device == o.device && inode == o.inode && size == o.size && modifiedNs == o.modifiedNs &&
               changedNs == o.changedNs;
    }
    // The stamp of the file at the path now; nothing when it cannot be looked up.
    static std::optional<FileStamp> of(const QString& file);
};
// stamp, when given, receives the stamp of what was read (settled only when the file stayed
// the same while it was read).
QByteArray readRegularFile(const QString& file, qint64 maxBytes, ReadError* error, FileStamp* stamp = nullptr);

// The system's temporary folder, with a trailing separator; "" when there is none.
QString tempFolder();

// GetTempFileName: folder + prefix (at most 3 characters) + hexadecimal number + ".TMP". With
// unique 0 a free number is chosen and the empty file created; otherwise the name is only
// formed. Returns "" when no name could be made.
QString tempFileName(const QString& folder, const QString& prefix, unsigned unique);

}  // namespace platform
