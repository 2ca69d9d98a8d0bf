// Wayland keys to the platform's virtual keys. A virtual key names the key,
// not the character it types: the key's unshifted symbol in the first layout
// of the compositor's keymap is read, and named as a US layout names it (as
// TranslateMessage assumes).
#include <xkbcommon/xkbcommon.h>

#include "wayland_parts.h"
#include "win32.h"

namespace platform::wayland {
namespace {

// Maps a keysym to the virtual key a US layout gives that key, or 0 for any symbol not listed.
UINT VirtualKeyForSymbol(xkb_keysym_t sym) {
  // Lower and upper case share one virtual key, the capital: XKB_KEY_c and XKB_KEY_C both give 'A'
  // + 2 = 'C'.
  if (sym >= XKB_KEY_a && sym <= XKB_KEY_z) return 'A' + (sym - XKB_KEY_a);
  if (sym >= XKB_KEY_A && sym <= XKB_KEY_Z) return 'A' + (sym - XKB_KEY_A);
  if (sym >= XKB_KEY_0 && sym <= XKB_KEY_9) return '0' + (sym - XKB_KEY_0);
  // Only F1 to F12 are mapped; higher function keys fall through to the switch and get 0.
  if (sym >= XKB_KEY_F1 && sym <= XKB_KEY_F12) return VK_F1 + (sym - XKB_KEY_F1);
  // Keypad digits arrive here only as digits, which VirtualKeyFor takes from the state when Num
  // Lock is on.
  if (sym >= XKB_KEY_KP_0 && sym <= XKB_KEY_KP_9) return VK_NUMPAD0 + (sym - XKB_KEY_KP_0);
  switch (sym) {
    // The keypad's Enter and its movement keys share the main keys' virtual keys, so only the
    // keypad's digits and operators tell it apart.
    case XKB_KEY_Return:
    case XKB_KEY_KP_Enter:
      return VK_RETURN;
    case XKB_KEY_Escape:
      return VK_ESCAPE;
    case XKB_KEY_BackSpace:
      return VK_BACK;
    case XKB_KEY_Tab:
    // ISO_Left_Tab is still the Tab key.
    case XKB_KEY_ISO_Left_Tab:
      return VK_TAB;
    case XKB_KEY_space:
      return VK_SPACE;
    case XKB_KEY_Shift_L:
    case XKB_KEY_Shift_R:
      return VK_SHIFT;
    case XKB_KEY_Control_L:
    case XKB_KEY_Control_R:
      return VK_CONTROL;
    case XKB_KEY_Alt_L:
    case XKB_KEY_Alt_R:
    // The third-level shift counts as Alt, as does either Alt key. Shift and Control also merge
    // left and right; only the Super keys keep the two sides apart.
    case XKB_KEY_ISO_Level3_Shift:
      return VK_MENU;
    case XKB_KEY_Super_L:
      return VK_LWIN;
    case XKB_KEY_Super_R:
      return VK_RWIN;
    case XKB_KEY_Caps_Lock:
      return VK_CAPITAL;
    case XKB_KEY_Pause:
      return VK_PAUSE;
    case XKB_KEY_Prior:
    case XKB_KEY_KP_Prior:
      return VK_PRIOR;
    case XKB_KEY_Next:
    case XKB_KEY_KP_Next:
      return VK_NEXT;
    case XKB_KEY_End:
    case XKB_KEY_KP_End:
      return VK_END;
    case XKB_KEY_Home:
    case XKB_KEY_KP_Home:
      return VK_HOME;
    case XKB_KEY_Left:
    case XKB_KEY_KP_Left:
      return VK_LEFT;
    case XKB_KEY_Up:
    case XKB_KEY_KP_Up:
      return VK_UP;
    case XKB_KEY_Right:
    case XKB_KEY_KP_Right:
      return VK_RIGHT;
    case XKB_KEY_Down:
    case XKB_KEY_KP_Down:
      return VK_DOWN;
    case XKB_KEY_Insert:
    case XKB_KEY_KP_Insert:
      return VK_INSERT;
    case XKB_KEY_Delete:
    case XKB_KEY_KP_Delete:
      return VK_DELETE;
    case XKB_KEY_Num_Lock:
      return VK_NUMLOCK;
    case XKB_KEY_Scroll_Lock:
      return VK_SCROLL;
    case XKB_KEY_KP_Multiply:
      return VK_MULTIPLY;
    case XKB_KEY_KP_Add:
      return VK_ADD;
    case XKB_KEY_KP_Subtract:
      return VK_SUBTRACT;
    case XKB_KEY_KP_Decimal:
      return VK_DECIMAL;
    case XKB_KEY_KP_Divide:
      return VK_DIVIDE;
    // Punctuation takes the OEM key of the US key that carries that symbol, whatever layout typed
    // it; for example, semicolon is VK_OEM_1 and slash is VK_OEM_2.
    case XKB_KEY_semicolon:
      return VK_OEM_1;
    case XKB_KEY_equal:
      return VK_OEM_PLUS;
    case XKB_KEY_comma:
      return VK_OEM_COMMA;
    case XKB_KEY_minus:
      return VK_OEM_MINUS;
    case XKB_KEY_period:
      return VK_OEM_PERIOD;
    case XKB_KEY_slash:
      return VK_OEM_2;
    case XKB_KEY_grave:
      return VK_OEM_3;
    case XKB_KEY_bracketleft:
      return VK_OEM_4;
    case XKB_KEY_backslash:
      return VK_OEM_5;
    case XKB_KEY_bracketright:
      return VK_OEM_6;
    case XKB_KEY_apostrophe:
      return VK_OEM_7;
    default:
      return 0;
  }
}

}  // namespace

// Gives 0 while there is no keymap, for example before the compositor has sent one.
UINT VirtualKeyFor(xkb_keymap* keymap, xkb_state* state, uint32_t evdevKey) {
  if (keymap == nullptr) return 0;
  // Wayland sends evdev codes; XKB numbers keys 8 higher.
  const xkb_keysym_t* syms = nullptr;
  // Layout 0 and level 0 name the key by its unshifted symbol in the first layout, so Shift or a
  // switched group never changes which virtual key a press gives.
  int count = xkb_keymap_key_get_syms_by_level(keymap, evdevKey + 8, 0, 0, &syms);
  // A key with no symbols at that level gives 0.
  if (count <= 0) return 0;
  // Only the first symbol counts when a key lists several.
  xkb_keysym_t sym = syms[0];
  // A keypad key is a digit or a movement by Num Lock (and Shift).
  if (state != nullptr && sym >= XKB_KEY_KP_Space && sym <= XKB_KEY_KP_9) {
    // The state's symbol follows the locks and modifiers. With Num Lock the 7 key reads KP_7 and
    // becomes VK_NUMPAD7; without it, the key reads KP_Home and becomes VK_HOME.
    sym = xkb_state_key_get_one_sym(state, evdevKey + 8);
  }
  return VirtualKeyForSymbol(sym);
}

}  // namespace platform::wayland
