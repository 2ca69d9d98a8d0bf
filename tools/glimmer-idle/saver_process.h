// The saver the watcher started: NAME.scr /s as a child, its end reported
// once (a failed start or a crash is logged, never retried here), and
// stopped when the watcher ends so that no saver is left behind.
#pragma once

#include <glib.h>
#include <sys/types.h>

#include <functional>
#include <string>

class SaverProcess {
 public:
  explicit SaverProcess(std::string path);
  ~SaverProcess();
  // Starts the saver unless it runs; false (logged) when it could not be.
  bool Start();
  bool Running() const { return pid_ > 0; }
  // Ends a running saver (SIGTERM, then SIGKILL after five seconds) and
  // waits for it.
  void Stop();
  // Called when the saver has ended by itself.
  std::function<void()> onEnded;

 private:
  static void Ended(GPid pid, gint status, gpointer self);

  std::string path_;
  pid_t pid_ = 0;
  guint watch_ = 0;
};
