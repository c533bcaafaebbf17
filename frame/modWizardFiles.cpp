// The file, path, volume and temporary-file helpers of modWizard.
#include <QByteArray>
#include <QFile>
#include <algorithm>
#include <limits>

#include "frame/modWizard.h"
#include "frame/texts.h"
#include "platform/desktop.h"
#include "platform/files.h"
#include "rtf/document.h"

namespace {

// One byte a character; a character that Windows-1252 lacks, and a character beyond the
// 16-bit range, is one "?".
QByteArray EncodeWindows1252(const QString& text) {
    QByteArray out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            out += '?';
            ++i;
            continue;
        }
        // Zero from toCp1252 marks a character without a code, and half a surrogate pair is given
        // zero as well. The next line therefore tests for a real NUL character, which must stay a
        // zero byte instead of turning into "?".
        const unsigned char b = c.isSurrogate() ? 0 : rtf::toCp1252(c.unicode());
        out += b != 0 || c.unicode() == 0 ? static_cast<char>(b) : '?';
    }
    return out;
}

}  // namespace

void SplitPath(const QString& path, QString& folder, QString& file) {
    if (path.isEmpty()) return;
    // Without a separator this is -1, so both calls below start from 0 and file gets the whole
    // path. "/tmp/a.txt" gives "/tmp/" and "a.txt".
    const qsizetype slash = path.lastIndexOf(u'/');
    folder = path.left(slash + 1);  // "" when there is no separator
    file = path.mid(slash + 1);
}

bool FileExists(const QString& path, bool showMessage) {
    switch (platform::findFile(path)) {
    case platform::SearchResult::Found:
        return true;
    case platform::SearchResult::Error:
        // A search that could not be made says nothing about the file: no message.
        return false;
    case platform::SearchResult::NotFound:
        break;
    }
    if (showMessage) ShowFileMissing(path);
    return false;
}

void ShowFileMissing(const QString& path) {
    platform::Desktop& desktop = platform::Desktop::get();
    desktop.beep();
    desktop.setPointer(platform::Pointer::Default);
    MsgBox(LoadResString(611) + path + LoadResString(612), platform::MB_OK | platform::MB_ICONEXCLAMATION);
}

bool FileExistsOrTold(const QString& path) {
    if (FileExists(path, true)) return true;
    // FileExists returns false both for a missing file and for a failed search, so the search is
    // repeated to tell them apart. A missing file has already had its message; just the failed
    // search may still need one.
    if (platform::findFile(path) == platform::SearchResult::Error) {
        QString folder, file;
        SplitPath(path, folder, file);
        const int longest = platform::maxComponentLength(folder.isEmpty() ? QStringLiteral(".") : folder);
        // The name is measured in encoded bytes, not characters: 200 letters "ä" take 400 bytes in
        // UTF-8 and exceed a limit of 255. That limit also serves when the file system reports no
        // positive length.
        if (QFile::encodeName(file).size() > (longest > 0 ? longest : 255)) ShowFileMissing(path);
    }
    return false;
}

std::int16_t GetMaxComponentLength(const QString& path) {
    const int length = platform::maxComponentLength(path);
    if (length < 0) return 256;
    // Capped before the cast, since a length above 32767 would not fit the 16-bit result.
    return static_cast<std::int16_t>(std::min(length, int{std::numeric_limits<std::int16_t>::max()}));
}

QString GetTempFile(std::uint32_t unique) {
    const QString folder = platform::tempFolder();
    if (folder.isEmpty()) return QString();
    QString name = platform::tempFileName(folder, QStringLiteral("KPT"), unique);
    const qsizetype nul = name.indexOf(QChar(u'\0'));
    if (nul >= 0) name.truncate(nul);
    return name;
}

void DeleteTempFiles() {
    QString folder;
    QString file;
    // The name from GetTempFile has two uses: it tells which folder to search, and it is the first
    // file to delete. With no temp folder the name is empty, file stays empty and the loop is
    // skipped.
    SplitPath(GetTempFile(0), folder, file);
    while (!file.isEmpty()) {
        // A file that cannot be deleted ends the work; it and the rest stay.
        if (!QFile::remove(folder + file)) break;
        QString next;
        if (platform::findFile(folder + QStringLiteral("KPT*.TMP"), &next) !=
            platform::SearchResult::Found)
            next.clear();
        // The search comes after the deletion, so it cannot return the file just removed. The loop
        // ends when no match is left or a deletion fails.
        file = next;
    }
}

QString WriteTempFile(const QString& text) {
    // This also deletes the file of an earlier call, so a caller must be done with that path
    // before writing again.
    DeleteTempFiles();
    const QString path = GetTempFile(0);
    if (path.isEmpty()) return QString();
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) return QString();
    const QByteArray bytes = EncodeWindows1252(text + QStringLiteral("\r\n"));
    const bool written = file.write(bytes) == bytes.size();
    file.close();
    // QFile buffers its output, so write can accept every byte and the disk still fail when close
    // flushes them. The error is therefore read after close.
    if (!written || file.error() != QFileDevice::NoError) return QString();
    return path;
}
