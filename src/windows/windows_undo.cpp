/*
 * Keeps the path of one temporary file under a lock, so that a process being ended can delete it;
 * clearing forgets the path without deleting.
 */
#include "windows/windows_undo.h"

#include "windows/windows_api.h"

namespace kestrl::windows {

namespace {

SRWLOCK lock = SRWLOCK_INIT;
std::wstring temporary;

}  // namespace

void setTemporaryUndo(const std::wstring& path) {
  ::AcquireSRWLockExclusive(&lock);
  temporary = path;
  ::ReleaseSRWLockExclusive(&lock);
}

void clearTemporaryUndo() {
  ::AcquireSRWLockExclusive(&lock);
  temporary.clear();
  ::ReleaseSRWLockExclusive(&lock);
}

void undoTemporary() {
  ::AcquireSRWLockExclusive(&lock);
  if (!temporary.empty()) ::DeleteFileW(temporary.c_str());
  // Emptied, so that a second call deletes nothing.
  temporary.clear();
  ::ReleaseSRWLockExclusive(&lock);
}

}  // namespace kestrl::windows
