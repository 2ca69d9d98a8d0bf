/*
 * Runs the saver as an asynchronous GLib child, and a child watch reports its exit to Ended, which
 * clears pid_ and watch_ and then calls onEnded. Stop removes that watch first and reaps the child
 * itself, so onEnded fires only when the saver ended on its own.
 */
#include "tools/glimmer-idle/saver_process.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <utility>

SaverProcess::SaverProcess(std::string path) : path_(std::move(path)) {}

SaverProcess::~SaverProcess() { Stop(); }

bool SaverProcess::Start() {
  if (Running()) return true;
  char* argv[] = {path_.data(), const_cast<char*>("/s"), nullptr};
  GError* error = nullptr;
  GPid pid = 0;
  // DO_NOT_REAP_CHILD leaves the child for g_child_watch_add to reap and report.
  if (!g_spawn_async(nullptr, argv, nullptr, G_SPAWN_DO_NOT_REAP_CHILD, nullptr, nullptr, &pid, &error)) {
    fprintf(stderr, "glimmer-idle: could not start %s: %s\n", path_.c_str(), error->message);
    g_error_free(error);
    return false;
  }
  pid_ = pid;
  watch_ = g_child_watch_add(pid, &SaverProcess::Ended, this);
  fprintf(stderr, "glimmer-idle: started %s /s\n", path_.c_str());
  return true;
}

void SaverProcess::Ended(GPid pid, gint status, gpointer self) {
  auto* saver = static_cast<SaverProcess*>(self);
  if (WIFSIGNALED(status)) {
    fprintf(stderr, "glimmer-idle: %s ended by signal %d\n", saver->path_.c_str(), WTERMSIG(status));
  } else if (WIFEXITED(status) && WEXITSTATUS(status) != 0) {
    fprintf(stderr, "glimmer-idle: %s ended with status %d\n", saver->path_.c_str(), WEXITSTATUS(status));
  }
  g_spawn_close_pid(pid);
  // Cleared before onEnded runs, so the callback can call Start again.
  saver->pid_ = 0;
  saver->watch_ = 0;
  if (saver->onEnded) saver->onEnded();
}

void SaverProcess::Stop() {
  if (!Running()) return;
  g_source_remove(watch_);
  watch_ = 0;
  kill(pid_, SIGTERM);
  // 50 polls of 100 ms give five seconds before SIGKILL.
  for (int tenths = 0; tenths < 50; ++tenths) {
    pid_t ended = waitpid(pid_, nullptr, WNOHANG);
    if (ended == pid_ || ended < 0) {
      pid_ = 0;
      return;
    }
    usleep(100000);
  }
  kill(pid_, SIGKILL);
  waitpid(pid_, nullptr, 0);
  pid_ = 0;
}
