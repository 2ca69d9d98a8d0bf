#include "midi_synth.h"

#include <SDL.h>
#include <SDL_mixer.h>
#include <fluidsynth.h>

#include <cstring>
#include <mutex>

#include "mixer.h"

namespace platform {
namespace {

// Taken by the mixer's thread for every buffer it renders, and by the window
// thread while it changes the song.
std::mutex renderLock;
fluid_settings_t* settings = nullptr;
fluid_synth_t* synth = nullptr;
fluid_player_t* player = nullptr;  // the song playing, null for none

bool tried = false;
bool ready = false;
uint64_t fontLoads = 0;

void SDLCALL Render(void*, Uint8* stream, int length) {
  std::lock_guard<std::mutex> hold(renderLock);
  if (player == nullptr) {
    std::memset(stream, 0, static_cast<size_t>(length));
    return;
  }
  // 16-bit stereo, interleaved.
  fluid_synth_write_s16(synth, length / 4, stream, 0, 2, stream, 1, 2);
}

int SDLCALL LoadFont(const char* path, void*) {
  ++fontLoads;
  return fluid_synth_sfload(synth, path, 1) != FLUID_FAILED ? 1 : 0;
}

void Make() {
  int rate = 0, channels = 0;
  Uint16 format = 0;
  if (!MixerHeard() || Mix_QuerySpec(&rate, &format, &channels) == 0 || format != AUDIO_S16SYS ||
      channels != 2) {
    return;
  }
  // The synthesizer says what goes wrong only through the return values.
  for (int level : {FLUID_PANIC, FLUID_ERR, FLUID_WARN, FLUID_INFO, FLUID_DBG}) {
    fluid_set_log_function(level, nullptr, nullptr);
  }
  settings = new_fluid_settings();
  if (settings == nullptr) return;
  fluid_settings_setnum(settings, "synth.sample-rate", rate);
  synth = new_fluid_synth(settings);
  // Every font the mixer was given must load, as SDL_mixer's decoder would
  // have them.
  if (synth != nullptr && Mix_GetSoundFonts() != nullptr && Mix_EachSoundFont(LoadFont, nullptr)) {
    fluid_synth_set_gain(synth, 1.0f);  // SDL_mixer's at full volume
    ready = true;
    return;
  }
  if (synth != nullptr) delete_fluid_synth(synth);
  delete_fluid_settings(settings);
  synth = nullptr;
  settings = nullptr;
}

// Ends the song in `player` (renderLock held).
void EndPlayer() {
  if (player == nullptr) return;
  fluid_player_stop(player);
  delete_fluid_player(player);
  player = nullptr;
  fluid_synth_system_reset(synth);
}

}  // namespace

bool MidiSynthReady() {
  if (!tried) {
    tried = true;
    Make();
  }
  return ready;
}

bool PlayMidiSong(const std::vector<uint8_t>& smf) {
  if (!MidiSynthReady()) return false;
  {
    std::lock_guard<std::mutex> hold(renderLock);
    EndPlayer();
    player = new_fluid_player(synth);
    if (player == nullptr || fluid_player_add_mem(player, smf.data(), smf.size()) != FLUID_OK ||
        fluid_player_play(player) != FLUID_OK) {
      if (player != nullptr) delete_fluid_player(player);
      player = nullptr;
      return false;
    }
  }
  Mix_HookMusic(Render, nullptr);
  return true;
}

void StopMidiSong() {
  if (!ready) return;
  Mix_HookMusic(nullptr, nullptr);
  std::lock_guard<std::mutex> hold(renderLock);
  EndPlayer();
}

uint64_t MidiSoundFontLoads() { return fontLoads; }

}  // namespace platform
