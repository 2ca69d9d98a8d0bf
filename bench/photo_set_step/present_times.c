// Notes when a program presents, for the photo-set step benchmark: loaded
// with LD_PRELOAD, it passes every glXSwapBuffers, glXCopySubBufferMESA and
// eglSwapBuffers on to the real one and, once that has returned, appends
// the moment (CLOCK_MONOTONIC seconds) as a line to the file
// GLIMMER_PRESENT_TIMES_FILE. The script reads the gaps between them.
#define _GNU_SOURCE
#include <dlfcn.h>
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <time.h>
#include <unistd.h>

static int timesFile = -2;

static void NotePresent(void) {
  if (timesFile == -2) {
    const char* path = getenv("GLIMMER_PRESENT_TIMES_FILE");
    timesFile = path != NULL ? open(path, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600) : -1;
  }
  if (timesFile < 0) return;
  struct timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  char line[64];
  int length = snprintf(line, sizeof line, "%lld.%09ld\n", (long long)now.tv_sec, now.tv_nsec);
  if (write(timesFile, line, (size_t)length) < 0) timesFile = -1;
}

void glXSwapBuffers(void* display, unsigned long drawable) {
  static void (*real)(void*, unsigned long);
  if (real == NULL) real = (void (*)(void*, unsigned long))dlsym(RTLD_NEXT, "glXSwapBuffers");
  real(display, drawable);
  NotePresent();
}

void glXCopySubBufferMESA(void* display, unsigned long drawable, int x, int y, int width, int height) {
  static void (*real)(void*, unsigned long, int, int, int, int);
  if (real == NULL) real = (void (*)(void*, unsigned long, int, int, int, int))dlsym(RTLD_NEXT, "glXCopySubBufferMESA");
  real(display, drawable, x, y, width, height);
  NotePresent();
}

unsigned eglSwapBuffers(void* display, void* surface) {
  static unsigned (*real)(void*, void*);
  if (real == NULL) real = (unsigned (*)(void*, void*))dlsym(RTLD_NEXT, "eglSwapBuffers");
  unsigned result = real(display, surface);
  NotePresent();
  return result;
}
