// The C runtime's pseudo-random generator, as the platform's runtime has it:
// one process-wide linear congruential generator (state * 214013 + 2531011,
// modulo 2^32), each draw giving bits 16 to 30 of the new state (0 to 32767).
// The engine's scene and songs draw from the same sequence, so it lives here,
// once.
#pragma once

#include <stdio.h>

#define RAND_MAX_RUNTIME 32767

void RuntimeSrand(unsigned int seed);
int RuntimeRand();

// A stdio stream on a Windows-style path, as the platform's runtime opens
// one (the JPEG converter's streams): 0 and the stream in *stream, or the
// errno value and null (a bad path or mode, a directory, an open that failed).
// The stream closes with fclose and never passes to a started program.
typedef int errno_t;
errno_t fopen_s(FILE** stream, const char* windowsPath, const char* mode);
