#pragma once
// Where the running wizard listens for a second start: a socket in a folder that only this
// user can reach, so that no other user can take the name first or answer in its place.
#include <QString>

namespace platform {

// The user's runtime folder (XDG_RUNTIME_DIR) when it is a folder of this user's that no one
// else may enter; otherwise a folder of that kind made under the user's cache folder. "" when
// neither can be had.
QString privateRuntimeFolder();

// The instance socket's full path in that folder; "" when there is no private folder.
QString instanceSocketPath();

// Whether the process at the other end of a connected local socket runs as this user.
bool peerIsSameUser(qintptr socketDescriptor);

}  // namespace platform
