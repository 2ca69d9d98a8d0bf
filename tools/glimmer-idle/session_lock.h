// One watcher per session: a lock file named for the session (its display)
// in the user's runtime folder, held while the watcher runs, and beside it
// the status the running watcher writes for --status.
#pragma once

#include <string>

// The session's key, a file-name-safe form of $DISPLAY (else
// $WAYLAND_DISPLAY); empty when neither is set.
std::string SessionKey();

class SessionLock {
 public:
  ~SessionLock();
  enum class Result { kHeld, kTaken, kFailed };
  // kHeld: this process now holds the session's lock; kTaken: another
  // watcher holds it; kFailed: with `error`.
  Result Acquire(const std::string& session, std::string* error);
  // Removes the status file and lets the lock go.
  void Release();
  // Replaces the status file's text (written whole, then renamed).
  void WriteStatus(const std::string& text);

  // For --status: whether a watcher holds the session's lock, and its status.
  static bool ReadRunning(const std::string& session, std::string* status);

 private:
  int fd_ = -1;
  std::string statusPath_;
};
