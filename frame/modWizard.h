#pragma once
// Page helpers, the exit routine, and the file, path and volume helpers.
#include <QString>
#include <cstdint>
#include <functional>

namespace vb {
class Form;
class CommandButton;
class Image;
}  // namespace vb

// A message box bearing gsAppTitle; gsPrompt holds its text while it is shown.
int MsgBox(const QString& prompt, int style);

void CenterForm(vb::Form& form);
void FitButtonToCaption(vb::CommandButton& button, vb::Form& form);
void PlaceSideImage(vb::Image& image, vb::Form& page);
int ConfirmCancel();
[[noreturn]] void ExitWizard();

// The exit routine's steps that belong to higher layers; app/ registers them at start-up, and
// a step that is not registered is skipped.
struct ExitSteps {
    // Word unlocked, its screen updating on, the object released, Word's window in front.
    std::function<void()> releaseWord;
    // Every file the program has open is closed.
    std::function<void()> closeAllFiles;
};
void SetExitSteps(ExitSteps steps);
int NoOperation();

void MoveFormOffScreen(vb::Form& form);
void MoveFormOnScreen(vb::Form& form);

// Splits at the last separator: folder keeps it, file is the rest. An empty path changes neither.
void SplitPath(const QString& path, QString& folder, QString& file);
// True when a directory search finds a file; with showMessage, a missing file is reported.
bool FileExists(const QString& path, bool showMessage);
// FileExists's missing-file message for the path, with its beep and the default pointer.
void ShowFileMissing(const QString& path);
// FileExists with its message, where a file name too long for its folder's file system, which
// no file can have, is told as missing too (the plain search gives no message for it).
bool FileExistsOrTold(const QString& path);
std::int16_t GetMaxComponentLength(const QString& path);
QString GetTempFile(std::uint32_t unique);
void DeleteTempFiles();
// Writes the text and CR LF, in Windows-1252, into a new temporary file after clearing the
// old ones; its path, or "" when the file could not be made or written whole.
QString WriteTempFile(const QString& text);

// The program's file name without folder and extension.
QString AppExeName();
