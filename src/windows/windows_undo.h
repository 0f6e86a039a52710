#pragma once

#include <string>

namespace kestrl::windows {

// The temporary file of a display screen being written, removed if the
// process is ended from outside (the console closed, the user logged off,
// the system shut down) before it is put in place or dropped.
void setTemporaryUndo(const std::wstring& path);
void clearTemporaryUndo();
// Removes the temporary now, if there is one; safe from the console's
// control thread.
void undoTemporary();

}  // namespace kestrl::windows
