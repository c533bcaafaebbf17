/*
 * Gives numbered access to catalogue files and turns system failures into numbered messages.
 * OpenProductFile takes the lowest free slot of one static table, opens the file and notes its
 * length; the readers find it again through FileAt, and closing empties the slot, which destroys
 * the QFile and its descriptor. Opening reports its failures to the user, while the readers just
 * return false or a smaller count.
 */
#include "catalogue/modBinFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <array>
#include <cerrno>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "frame/modWizard.h"
#include "frame/texts.h"
#include "platform/desktop.h"

ProductRecord gProduct;

// The results are numbers that ErrorDescription knows. EMFILE and ENFILE share 67, as both mean
// that no further file can be opened, by this process or by the whole system.
int ErrorNumberFromErrno(int err) {
    switch (err) {
    case ENOENT: return 53;
    case ENOTDIR: return 76;
    case EACCES:
    case EPERM: return 70;
    case EMFILE:
    case ENFILE: return 67;
    case EIO: return 57;
    case ENOSPC: return 61;
    default: return 75;
    }
}

namespace {

constexpr int kMaxFileNo = 255;

// An open catalogue with its length, taken once at the open: the file is open only for one
// operation, and asking the file system at every record cost more than reading it.
struct OpenFile {
    QFile file;
    qint64 length = 0;
};

// Slot n holds file number n; slot 0 stays empty, as 0 means no file.
std::array<std::unique_ptr<OpenFile>, kMaxFileNo + 1>& Files() {
    static std::array<std::unique_ptr<OpenFile>, kMaxFileNo + 1> files;
    return files;
}

// The range is checked before the table is indexed, so 0, a negative number and an empty slot all
// give null and callers need a single test.
OpenFile* FileAt(std::int16_t fileNo) {
    if (fileNo < 1 || fileNo > kMaxFileNo) return nullptr;
    return Files()[fileNo].get();
}

// A closed file's number is handed out again, so a number kept after CloseFile may come to name
// another file. 0 means that all slots are taken.
std::int16_t FreeFileNumber() {
    for (int n = 1; n <= kMaxFileNo; ++n)
        if (!Files()[n]) return static_cast<std::int16_t>(n);
    return 0;
}

// Opens the file read-only on `file`: 0, or the error number of the failure. The system's own
// open gives the reason (Qt's reports every failure alike); only a regular file is opened, so
// a folder or a pipe neither opens nor blocks.
int OpenReadOnly(const QString& path, QFile& file) {
    if (path.isEmpty()) return 75;
    const QByteArray native = QFile::encodeName(path);
    struct stat st {};
    if (::stat(native.constData(), &st) != 0) {
        // Copied at once, because the Qt calls below may change errno. A missing folder also gives
        // ENOENT; looking for the parent folder tells 76 (path not found) from 53 (file not
        // found).
        const int err = errno;
        if (err == ENOENT && !QFileInfo(path).absoluteDir().exists()) return 76;
        return ErrorNumberFromErrno(err);
    }
    if (!S_ISREG(st.st_mode)) return 75;
    // O_NONBLOCK keeps the open from waiting should the path have become a pipe since the stat;
    // O_CLOEXEC keeps child processes from inheriting the descriptor.
    const int fd = ::open(native.constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return ErrorNumberFromErrno(errno);
    // The type is checked again on the descriptor, as the path may name something else by now.
    // After a successful open the QFile owns the descriptor and closes it.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) ||
        !file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return 75;
    }
    return 0;
}

}  // namespace

std::int16_t OpenProductFile(const QString& path) {
    const std::int16_t n = FreeFileNumber();
    if (n == 0) {
        binFileErrMsg(67, path);
        return 0;
    }
    auto file = std::make_unique<OpenFile>();
    if (const int err = OpenReadOnly(path, file->file)) {
        binFileErrMsg(static_cast<std::int16_t>(err), path);
        return 0;
    }
    file->length = file->file.size();
    // The slot is filled only once the file is open, so a failed open leaves its number free.
    Files()[n] = std::move(file);
    return n;
}

bool ReadProductRecord(std::int16_t fileNo, std::int32_t n, ProductRecord* record) {
    OpenFile* file = FileAt(fileNo);
    if (!file || !record || n < 1) return false;
    // Widened before the multiplication, which could overflow 32 bits for a large n.
    const qint64 offset = static_cast<qint64>(n - 1) * kProductRecordSize;
    // In a file of 600 bytes the last permitted offset is 336: record 2 at 264 passes, record 3 at
    // 528 does not. A file shorter than one record makes the limit negative and refuses even
    // record 1.
    if (offset > file->length - kProductRecordSize) return false;
    char bytes[kProductRecordSize];
    if (!file->file.seek(offset) || file->file.read(bytes, kProductRecordSize) != kProductRecordSize) return false;
    *record = DecodeProductRecord(bytes);
    return true;
}

std::int16_t ProductFileRecordCount(std::int16_t fileNo) {
    OpenFile* file = FileAt(fileNo);
    return file ? ProductRecordCount(file->length) : 0;
}

int ReadProductRecords(std::int16_t fileNo, std::int16_t count,
                       const std::function<void(int n, const char* bytes)>& each) {
    OpenFile* file = FileAt(fileNo);
    if (!file || count < 1 || !file->file.seek(0)) return 0;
    // Through a buffer that stays in the cache: the whole catalogue copied into fresh memory
    // cost more than decoding it.
    constexpr int kChunk = 256;
    std::vector<char> buffer(static_cast<std::size_t>(kChunk) * kProductRecordSize);
    int done = 0;
    while (done < count) {
        const int want = std::min(kChunk, count - done);
        const qint64 got = file->file.read(buffer.data(), static_cast<qint64>(want) * kProductRecordSize);
        // A cut-short record at the end is dropped, and a read error, reported as -1, counts as no
        // records.
        const int whole = got > 0 ? static_cast<int>(got / kProductRecordSize) : 0;
        // The bytes lie in the shared buffer, which the next chunk overwrites, so the callback
        // must copy what it keeps. Numbering runs on across chunks: the second one starts at 257.
        for (int k = 0; k < whole; ++k)
            each(done + k + 1, buffer.data() + static_cast<std::size_t>(k) * kProductRecordSize);
        done += whole;
        if (whole < want) break;
    }
    return done;
}

void CloseFile(std::int16_t fileNo) {
    if (FileAt(fileNo)) Files()[fileNo].reset();
}

void CloseAllFiles() {
    for (auto& file : Files()) file.reset();
}

void binFileErrMsg(std::int16_t errorNumber, const QString& path) {
    const QString text = QStringLiteral("Error #") + QString::number(errorNumber) + LoadAbsString(15) + u'(' +
                         ErrorDescription(errorNumber) + QStringLiteral(") ") + path;
    platform::Desktop& desktop = platform::Desktop::get();
    desktop.beep();
    // Set before the box opens, as a caller's hourglass would otherwise stay up while the user
    // reads the message.
    desktop.setPointer(platform::Pointer::Default);
    MsgBox(text, platform::MB_OK | platform::MB_ICONEXCLAMATION);
}

QString ErrorDescription(int errorNumber) {
    switch (errorNumber) {
    case 52: return QStringLiteral("Bad file name or number");
    case 53: return QStringLiteral("File not found");
    case 54: return QStringLiteral("Bad file mode");
    case 55: return QStringLiteral("File already open");
    case 57: return QStringLiteral("Device I/O error");
    case 61: return QStringLiteral("Disk full");
    case 62: return QStringLiteral("Input past end of file");
    case 63: return QStringLiteral("Bad record number");
    case 67: return QStringLiteral("Too many files");
    case 68: return QStringLiteral("Device unavailable");
    case 70: return QStringLiteral("Permission denied");
    case 71: return QStringLiteral("Disk not ready");
    case 75: return QStringLiteral("Path/File access error");
    case 76: return QStringLiteral("Path not found");
    default: return QStringLiteral("Application-defined or object-defined error");
    }
}
