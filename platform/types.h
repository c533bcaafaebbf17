#pragma once
// Basic types and constants of the platform layer that stands where Windows stood.
#include <cstdint>

namespace platform {

using HWND = std::uint32_t;
using HKEY = std::uint32_t;

constexpr int kTwipsPerPixel = 15;

// Message box styles: buttons + icon + modality, as the old API numbers them.
enum MsgBoxStyle : int {
    MB_OK = 0,
    MB_OKCANCEL = 1,
    MB_ABORTRETRYIGNORE = 2,
    MB_YESNOCANCEL = 3,
    MB_YESNO = 4,
    MB_RETRYCANCEL = 5,
    MB_ICONSTOP = 16,
    MB_ICONQUESTION = 32,
    MB_ICONEXCLAMATION = 48,
    MB_ICONINFORMATION = 64,
    MB_SYSTEMMODAL = 4096,
};

// Message box answers.
enum MsgBoxAnswer : int {
    IDOK = 1,
    IDCANCEL = 2,
    IDABORT = 3,
    IDRETRY = 4,
    IDIGNORE = 5,
    IDYES = 6,
    IDNO = 7,
};

// GetWindow relations.
enum GetWindowCmd : int {
    GW_HWNDFIRST = 0,
    GW_HWNDLAST = 1,
    GW_HWNDNEXT = 2,
    GW_HWNDPREV = 3,
    GW_OWNER = 4,
    GW_CHILD = 5,
};

// ShowWindow commands the program uses.
enum ShowCmd : int {
    SW_HIDE = 0,
    SW_SHOWNORMAL = 1,
    SW_SHOWMINIMIZED = 2,
    SW_SHOW = 5,
    SW_MINIMIZE = 6,
    SW_RESTORE = 9,
};

enum class Pointer { Default, Hourglass };

}  // namespace platform
