// The wayland backend's keys: evdev codes, read through a compositor's
// keymap, to the virtual keys the window system takes.
#include <gtest/gtest.h>
#include <linux/input-event-codes.h>
#include <xkbcommon/xkbcommon.h>

#include <vector>

#include "../platform/backends/wayland/wayland_parts.h"
#include "win32.h"

namespace {

// The fixture owns one xkb context, made when the fixture is built, and every keymap made through
// Keymap. TearDown frees the keymaps first and the context last, so tests need not free them.
class WaylandKeys : public testing::Test {
 protected:
  // The keymap a compositor would send for `layout`.
  xkb_keymap* Keymap(const char* layout) {
    // The fields are rules, model, layout, variant and options. Only the layout changes between
    // tests; variant and options stay empty.
    xkb_rule_names names{"evdev", "pc105", layout, "", ""};
    xkb_keymap* keymap = xkb_keymap_new_from_names(context_, &names, XKB_KEYMAP_COMPILE_NO_FLAGS);
    // The keymap is kept whatever the result, so TearDown releases each one a test asked for.
    keymaps_.push_back(keymap);
    return keymap;
  }
  void TearDown() override {
    for (xkb_keymap* keymap : keymaps_) xkb_keymap_unref(keymap);
    xkb_context_unref(context_);
  }

  xkb_context* context_ = xkb_context_new(XKB_CONTEXT_NO_FLAGS);
  std::vector<xkb_keymap*> keymaps_;
};

// With a null state and the us layout, letters and digits map to their uppercase ASCII values.
// Both Enter keys give VK_RETURN. Left and right modifier keys give the generic VK_SHIFT,
// VK_CONTROL and VK_MENU.
TEST_F(WaylandKeys, NamesEachKeyByItsUnshiftedSymbol) {
  xkb_keymap* us = Keymap("us");
  ASSERT_NE(us, nullptr);
  struct Case {
    uint32_t evdev;
    UINT virtualKey;
  } cases[] = {
      {KEY_A, 'A'},
      {KEY_Z, 'Z'},
      {KEY_1, '1'},
      {KEY_0, '0'},
      {KEY_ESC, VK_ESCAPE},
      {KEY_ENTER, VK_RETURN},
      {KEY_KPENTER, VK_RETURN},
      {KEY_SPACE, VK_SPACE},
      {KEY_LEFTSHIFT, VK_SHIFT},
      {KEY_RIGHTCTRL, VK_CONTROL},
      {KEY_LEFTALT, VK_MENU},
      {KEY_F1, VK_F1},
      {KEY_F12, VK_F12},
      {KEY_SEMICOLON, VK_OEM_1},
      {KEY_GRAVE, VK_OEM_3},
      {KEY_LEFT, VK_LEFT},
      {KEY_PAGEDOWN, VK_NEXT},
      {KEY_BACKSPACE, VK_BACK},
      {KEY_TAB, VK_TAB},
      {KEY_KPASTERISK, VK_MULTIPLY},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(platform::wayland::VirtualKeyFor(us, nullptr, c.evdev), c.virtualKey) << "evdev key " << c.evdev;
  }
}

TEST_F(WaylandKeys, FollowsTheLayoutAndGivesNothingForKeysTheEngineLacks) {
  // On a German keyboard the key right of T types Z, and is Z.
  xkb_keymap* de = Keymap("de");
  ASSERT_NE(de, nullptr);
  // On the German layout, evdev's Y key carries Z and its Z key carries Y, so the layout decides
  // the virtual key and the key's position does not.
  EXPECT_EQ(platform::wayland::VirtualKeyFor(de, nullptr, KEY_Y), static_cast<UINT>('Z'));
  EXPECT_EQ(platform::wayland::VirtualKeyFor(de, nullptr, KEY_Z), static_cast<UINT>('Y'));
  // A key with no virtual key of its own gives 0, as does a null keymap.
  EXPECT_EQ(platform::wayland::VirtualKeyFor(de, nullptr, KEY_MUTE), 0u);
  EXPECT_EQ(platform::wayland::VirtualKeyFor(nullptr, nullptr, KEY_A), 0u);
}

TEST_F(WaylandKeys, TheKeypadTypesDigitsUnderNumLockAndMovesWithout) {
  xkb_keymap* us = Keymap("us");
  ASSERT_NE(us, nullptr);
  // Num Lock lives in the state, so this test passes one where the others pass null.
  xkb_state* state = xkb_state_new(us);
  EXPECT_EQ(platform::wayland::VirtualKeyFor(us, state, KEY_KP1), static_cast<UINT>(VK_END));
  EXPECT_EQ(platform::wayland::VirtualKeyFor(us, state, KEY_KP8), static_cast<UINT>(VK_UP));
  // The mask has one bit for each modifier, at the index the keymap gives Num Lock.
  xkb_mod_mask_t numLock = 1u << xkb_keymap_mod_get_index(us, XKB_MOD_NAME_NUM);
  // The arguments are depressed, latched and locked modifiers, then three layout groups. Num Lock
  // goes in the locked slot, as pressing the lock key would set it.
  xkb_state_update_mask(state, 0, 0, numLock, 0, 0, 0);
  // The keypad virtual keys run in order, so VK_NUMPAD0 + 1 is VK_NUMPAD1.
  EXPECT_EQ(platform::wayland::VirtualKeyFor(us, state, KEY_KP1), static_cast<UINT>(VK_NUMPAD0 + 1));
  EXPECT_EQ(platform::wayland::VirtualKeyFor(us, state, KEY_KP0), static_cast<UINT>(VK_NUMPAD0));
  // Num Lock names the keypad's keys only: the letters stay letters.
  EXPECT_EQ(platform::wayland::VirtualKeyFor(us, state, KEY_A), static_cast<UINT>('A'));
  xkb_state_unref(state);
}

}  // namespace
