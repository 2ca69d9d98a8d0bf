// The synthesizer that heard MIDI songs play through: one FluidSynth
// synthesizer for the whole process, made at the first MIDI song heard, with
// the mixer's General MIDI sound font loaded into it once and kept. SDL_mixer's
// own MIDI decoder makes a synthesizer and loads the whole sound font for every
// song it opens, a tenth of a second or more on the window thread each time.
//
// A song plays through the mixer's music hook; one plays at a time, and the
// mixer plays no other music while it does. Window thread only (the mixer's
// thread renders under the synthesizer's own lock).
#pragma once

#include <cstdint>
#include <vector>

namespace platform {

// Makes the synthesizer on first use. False when it cannot be made: no sound
// font loads, or the mixer's output is not 16-bit stereo; the devices then
// leave MIDI to SDL_mixer's decoder.
bool MidiSynthReady();

// Plays standard MIDI data from its start, with the synthesizer reset, in
// place of any MIDI song playing. False when the player refuses the data.
bool PlayMidiSong(const std::vector<uint8_t>& smf);

// Stops the MIDI song playing, if any, and cuts its notes.
void StopMidiSong();

// How many times a sound font was loaded into the synthesizer (tests).
uint64_t MidiSoundFontLoads();

}  // namespace platform
