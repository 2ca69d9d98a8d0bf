// A private scratch folder for one fuzzing process, where the layer's data
// root and temporary folder point, removed when the process ends.
#pragma once

#include <string>

// The folder (host path), made on the first call.
const std::string& FuzzFolder();
// Writes `size` bytes to `name` inside it and returns the path the engine
// uses (Windows-style).
std::string WriteFuzzFile(const char* name, const uint8_t* data, size_t size);
