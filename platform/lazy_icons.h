#pragma once
// The style's standard icons are read from their files when first drawn or measured. A menu
// bar asks for its overflow button's icon when made, and reading that file would start Qt's
// look-up of every image-format plug-in on the way to the first page.

namespace platform {
// Puts the application's style behind one that hands out such icons; call once after the
// QApplication is made.
void InstallLazyStandardIcons();
}  // namespace platform
