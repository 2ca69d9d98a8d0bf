// Counts the buffers a program presents, for the side-by-side benchmark:
// loaded with LD_PRELOAD, it passes every eglSwapBuffers, glXSwapBuffers,
// glXCopySubBufferMESA and SDL window-surface update on to the real one and
// keeps, in the file GLIMMER_SWAP_COUNT_FILE, one line: how many so far,
// when the first came (CLOCK_MONOTONIC seconds), how many of them were GL
// buffers (frames that went straight to the display, with no read-back into
// a window surface), how many of those went through GLX, and how many of
// those showed a part of the buffer (glXCopySubBufferMESA), and how many
// frames were read back (glReadPixels: a GL window's frame copied into its
// window's store, as on Wayland; not a present of its own). The first
// present is timed the same way whatever the program presents with, so two
// programs' first frames compare. The line is rewritten in place once each
// present has been handed on (the real call has returned), so a reader sees
// it while the program runs, and a count it reads has been sent to the
// display.
//
// For tests that must see one given frame whatever the machine's speed,
// GLIMMER_SWAP_STOP_AT lists GL present numbers (blanks or commas between):
// once each of them has been handed on, the program stops itself (SIGSTOP)
// with that frame on the display, until SIGCONT.
#define _GNU_SOURCE
#include <dlfcn.h>
#include <fcntl.h>
#include <signal.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <time.h>
#include <unistd.h>

static int countFile = -2;
static unsigned long long presented, glPresents, glxPresents, partPresents, readBacks;
static double firstAt;

static void WriteCounts(void) {
  if (countFile == -2) {
    const char* path = getenv("GLIMMER_SWAP_COUNT_FILE");
    countFile = path != NULL ? open(path, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600) : -1;
  }
  if (countFile < 0) return;
  char line[160];
  int length = snprintf(line, sizeof line, "%20llu %20.6f %20llu %20llu %20llu %20llu\n", presented, firstAt,
                        glPresents, glxPresents, partPresents, readBacks);
  if (pwrite(countFile, line, (size_t)length, 0) < 0) countFile = -1;
}

static void NotePresent(void) {
  struct timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  double at = (double)now.tv_sec + (double)now.tv_nsec * 1e-9;
  if (presented++ == 0) firstAt = at;
  WriteCounts();
}

// Stops the program when GL present `number` is one GLIMMER_SWAP_STOP_AT
// lists. `flush` sends what the present left in the X connection's buffer.
static void StopAtListed(unsigned long long number, void* xDisplay) {
  const char* list = getenv("GLIMMER_SWAP_STOP_AT");
  if (list == NULL) return;
  for (const char* p = list; *p != '\0';) {
    char* end;
    unsigned long long listed = strtoull(p, &end, 10);
    if (end == p) {
      ++p;
      continue;
    }
    p = end;
    if (listed != number) continue;
    if (xDisplay != NULL) {
      static int (*flush)(void*) = NULL;
      if (flush == NULL) *(void**)(&flush) = dlsym(RTLD_DEFAULT, "XFlush");
      if (flush != NULL) flush(xDisplay);
    }
    raise(SIGSTOP);
    return;
  }
}

#define PASS_ON(type, name, params, args)                          \
  type name params {                                               \
    static type(*real) params = NULL;                              \
    if (real == NULL) *(void**)(&real) = dlsym(RTLD_NEXT, #name); \
    type result = real args;                                       \
    NotePresent();                                                 \
    return result;                                                 \
  }

unsigned eglSwapBuffers(void* display, void* surface) {
  static unsigned (*real)(void*, void*) = NULL;
  if (real == NULL) *(void**)(&real) = dlsym(RTLD_NEXT, "eglSwapBuffers");
  unsigned result = real(display, surface);
  ++glPresents;
  NotePresent();
  StopAtListed(glPresents, NULL);
  return result;
}

PASS_ON(int, SDL_UpdateWindowSurface, (void* window), (window))
PASS_ON(int, SDL_UpdateWindowSurfaceRects, (void* window, const void* rects, int count), (window, rects, count))

void glXSwapBuffers(void* display, unsigned long drawable) {
  static void (*real)(void*, unsigned long) = NULL;
  if (real == NULL) *(void**)(&real) = dlsym(RTLD_NEXT, "glXSwapBuffers");
  real(display, drawable);
  ++glPresents;
  ++glxPresents;
  NotePresent();
  StopAtListed(glPresents, display);
}

void glXCopySubBufferMESA(void* display, unsigned long drawable, int x, int y, int width, int height) {
  static void (*real)(void*, unsigned long, int, int, int, int) = NULL;
  if (real == NULL) *(void**)(&real) = dlsym(RTLD_NEXT, "glXCopySubBufferMESA");
  real(display, drawable, x, y, width, height);
  ++glPresents;
  ++glxPresents;
  ++partPresents;
  NotePresent();
  StopAtListed(glPresents, display);
}

void glReadPixels(int x, int y, int width, int height, unsigned format, unsigned type, void* pixels) {
  static void (*real)(int, int, int, int, unsigned, unsigned, void*) = NULL;
  if (real == NULL) *(void**)(&real) = dlsym(RTLD_NEXT, "glReadPixels");
  real(x, y, width, height, format, type, pixels);
  ++readBacks;
  WriteCounts();
}
