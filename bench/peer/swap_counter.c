// Counts the buffers a program presents, for the side-by-side benchmark:
// loaded with LD_PRELOAD, it passes every eglSwapBuffers, glXSwapBuffers,
// glXCopySubBufferMESA and SDL window-surface update on to the real one and
// keeps, in the file GLIMMER_SWAP_COUNT_FILE, one line: how many so far,
// when the first came (CLOCK_MONOTONIC seconds), how many of them were GL
// buffers (frames that went straight to the display, with no read-back into
// a window surface), how many of those went through GLX, and how many of
// those showed a part of the buffer (glXCopySubBufferMESA). The first
// present is timed the same way whatever the program presents with, so two
// programs' first frames compare. The line is rewritten in place at every
// present, so a reader sees it while the program runs.
#define _GNU_SOURCE
#include <dlfcn.h>
#include <fcntl.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <time.h>
#include <unistd.h>

static int countFile = -2;
static unsigned long long presented, glPresents, glxPresents, partPresents;
static double firstAt;

static void NotePresent(void) {
  if (countFile == -2) {
    const char* path = getenv("GLIMMER_SWAP_COUNT_FILE");
    countFile = path != NULL ? open(path, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600) : -1;
  }
  struct timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  double at = (double)now.tv_sec + (double)now.tv_nsec * 1e-9;
  if (presented++ == 0) firstAt = at;
  if (countFile < 0) return;
  char line[128];
  int length = snprintf(line, sizeof line, "%20llu %20.6f %20llu %20llu %20llu\n", presented, firstAt, glPresents,
                        glxPresents, partPresents);
  if (pwrite(countFile, line, (size_t)length, 0) < 0) countFile = -1;
}

#define PASS_ON(type, name, params, args)                          \
  type name params {                                               \
    static type(*real) params = NULL;                              \
    if (real == NULL) *(void**)(&real) = dlsym(RTLD_NEXT, #name); \
    NotePresent();                                                 \
    return real args;                                              \
  }

unsigned eglSwapBuffers(void* display, void* surface) {
  static unsigned (*real)(void*, void*) = NULL;
  if (real == NULL) *(void**)(&real) = dlsym(RTLD_NEXT, "eglSwapBuffers");
  ++glPresents;
  NotePresent();
  return real(display, surface);
}

PASS_ON(int, SDL_UpdateWindowSurface, (void* window), (window))
PASS_ON(int, SDL_UpdateWindowSurfaceRects, (void* window, const void* rects, int count), (window, rects, count))

void glXSwapBuffers(void* display, unsigned long drawable) {
  static void (*real)(void*, unsigned long) = NULL;
  if (real == NULL) *(void**)(&real) = dlsym(RTLD_NEXT, "glXSwapBuffers");
  ++glPresents;
  ++glxPresents;
  NotePresent();
  real(display, drawable);
}

void glXCopySubBufferMESA(void* display, unsigned long drawable, int x, int y, int width, int height) {
  static void (*real)(void*, unsigned long, int, int, int, int) = NULL;
  if (real == NULL) *(void**)(&real) = dlsym(RTLD_NEXT, "glXCopySubBufferMESA");
  ++glPresents;
  ++glxPresents;
  ++partPresents;
  NotePresent();
  real(display, drawable, x, y, width, height);
}
