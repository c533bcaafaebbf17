#pragma once
// Page helpers, the exit routine, and the file, path and volume helpers.
#include <QString>
#include <cstdint>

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

// The program's file name without folder and extension.
QString AppExeName();
