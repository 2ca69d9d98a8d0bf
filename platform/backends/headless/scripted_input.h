// Input scripted through GLIMMER_INPUT for a program on the headless screen.
#pragma once

namespace platform {

// Schedules the events of GLIMMER_INPUT, once per process, from the message
// loop's first look at the backend.
void StartScriptedInput();

}  // namespace platform
