// The seat's input for the wayland backend, through the same injection calls
// that tests use. The pointer's place is known only over our own surfaces:
// entering one tells where the pointer is (it did not move), motion over it
// is a move. Keyboard focus follows the compositor's enter and leave.
#include <linux/input-event-codes.h>
#include <sys/mman.h>
#include <unistd.h>
#include <wayland-cursor.h>
#include <xkbcommon/xkbcommon.h>

#include <algorithm>
#include <cstdlib>

#include "platform/testing.h"
#include "wayland_parts.h"

namespace platform::wayland {

const wl_seat_listener Seat::kSeatListener = {Capabilities, Name};
const wl_keyboard_listener Seat::kKeyboardListener = {Keymap, KeyboardEnter, KeyboardLeave, Key, Modifiers, RepeatInfo};
// The seat is bound at version 4: the pointer's later events never come.
const wl_pointer_listener Seat::kPointerListener = {PointerEnter, PointerLeave, Motion,  Button,  Axis,
                                                    nullptr,      nullptr,      nullptr, nullptr, nullptr};

Seat::~Seat() {
  if (cursorSurface_ != nullptr) wl_surface_destroy(cursorSurface_);
  if (cursorTheme_ != nullptr) wl_cursor_theme_destroy(cursorTheme_);
  if (state_ != nullptr) xkb_state_unref(state_);
  if (keymap_ != nullptr) xkb_keymap_unref(keymap_);
  if (xkb_ != nullptr) xkb_context_unref(xkb_);
}

void Seat::Bind(wl_seat* seat) {
  seat_ = seat;
  xkb_ = xkb_context_new(XKB_CONTEXT_NO_FLAGS);
  wl_seat_add_listener(seat, &kSeatListener, this);
}

void Seat::UseCursorFrom(wl_compositor* compositor, wl_shm* shm) {
  compositor_ = compositor;
  shm_ = shm;
}

void Seat::SetCursorShown(bool shown) {
  cursorShown_ = shown;
  ApplyCursor();
}

void Seat::ApplyCursor() {
  if (pointer_ == nullptr || pointerSurface_ == nullptr) return;
  // A client names its own cursor over its surfaces: the arrow of the
  // user's cursor theme (XCURSOR_THEME, XCURSOR_SIZE), else libwayland's own.
  if (cursorShown_ && cursorSurface_ == nullptr && compositor_ != nullptr && shm_ != nullptr) {
    const char* size = getenv("XCURSOR_SIZE");
    int pixels = size != nullptr && atoi(size) > 0 ? atoi(size) : 24;
    if (cursorTheme_ == nullptr) cursorTheme_ = wl_cursor_theme_load(getenv("XCURSOR_THEME"), pixels, shm_);
    wl_cursor* arrow = cursorTheme_ != nullptr ? wl_cursor_theme_get_cursor(cursorTheme_, "left_ptr") : nullptr;
    if (arrow != nullptr && arrow->image_count > 0) {
      wl_cursor_image* image = arrow->images[0];
      cursorSurface_ = wl_compositor_create_surface(compositor_);
      wl_surface_attach(cursorSurface_, wl_cursor_image_get_buffer(image), 0, 0);
      wl_surface_damage_buffer(cursorSurface_, 0, 0, static_cast<int32_t>(image->width),
                               static_cast<int32_t>(image->height));
      wl_surface_commit(cursorSurface_);
      hotspotX_ = static_cast<int>(image->hotspot_x);
      hotspotY_ = static_cast<int>(image->hotspot_y);
    }
  }
  if (cursorShown_ && cursorSurface_ != nullptr) {
    wl_pointer_set_cursor(pointer_, enterSerial_, cursorSurface_, hotspotX_, hotspotY_);
  } else if (!cursorShown_) {
    wl_pointer_set_cursor(pointer_, enterSerial_, nullptr, 0, 0);
  }
}

void Seat::FinishDispatch() {
  if (focusLost_) {
    repeatVirtualKey_ = 0;
    InjectFocus(nullptr);
  }
  focusLost_ = false;
  if (repeatVirtualKey_ == 0) return;
  auto now = std::chrono::steady_clock::now();
  if (now < nextRepeat_) return;
  InjectKey(repeatVirtualKey_, true, repeatKey_);
  // One repeat a wake-up: a late loop gets no burst of them.
  nextRepeat_ = now + std::chrono::milliseconds(1000 / repeatRate_);
}

int64_t Seat::MsUntilRepeat() const {
  if (repeatVirtualKey_ == 0) return -1;
  auto left = std::chrono::duration_cast<std::chrono::milliseconds>(nextRepeat_ - std::chrono::steady_clock::now());
  return std::max<int64_t>(0, left.count());
}

void Seat::RepeatInfo(void* data, wl_keyboard*, int32_t rate, int32_t delay) {
  auto* self = static_cast<Seat*>(data);
  // A rate of 0 turns repeating off.
  self->repeatRate_ = rate > 1000 ? 1000 : rate;
  self->repeatDelay_ = delay;
  if (rate <= 0) self->repeatVirtualKey_ = 0;
}

void Seat::Capabilities(void* data, wl_seat* seat, uint32_t caps) {
  auto* self = static_cast<Seat*>(data);
  bool keyboard = (caps & WL_SEAT_CAPABILITY_KEYBOARD) != 0, pointer = (caps & WL_SEAT_CAPABILITY_POINTER) != 0;
  if (keyboard && self->keyboard_ == nullptr) {
    self->keyboard_ = wl_seat_get_keyboard(seat);
    wl_keyboard_add_listener(self->keyboard_, &kKeyboardListener, self);
  } else if (!keyboard && self->keyboard_ != nullptr) {
    wl_keyboard_destroy(self->keyboard_);
    self->keyboard_ = nullptr;
  }
  if (pointer && self->pointer_ == nullptr) {
    self->pointer_ = wl_seat_get_pointer(seat);
    wl_pointer_add_listener(self->pointer_, &kPointerListener, self);
  } else if (!pointer && self->pointer_ != nullptr) {
    wl_pointer_destroy(self->pointer_);
    self->pointer_ = nullptr;
    self->pointerSurface_ = nullptr;
  }
}

void Seat::Keymap(void* data, wl_keyboard*, uint32_t format, int32_t fd, uint32_t size) {
  auto* self = static_cast<Seat*>(data);
  if (format != WL_KEYBOARD_KEYMAP_FORMAT_XKB_V1 || self->xkb_ == nullptr) {
    close(fd);
    return;
  }
  void* text = mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd, 0);
  close(fd);
  if (text == MAP_FAILED) return;
  // The text ends with its terminating zero, within `size`.
  xkb_keymap* keymap = xkb_keymap_new_from_buffer(self->xkb_, static_cast<const char*>(text), size - 1,
                                                  XKB_KEYMAP_FORMAT_TEXT_V1, XKB_KEYMAP_COMPILE_NO_FLAGS);
  munmap(text, size);
  if (keymap == nullptr) return;
  if (self->state_ != nullptr) xkb_state_unref(self->state_);
  if (self->keymap_ != nullptr) xkb_keymap_unref(self->keymap_);
  self->keymap_ = keymap;
  self->state_ = xkb_state_new(keymap);
}

void Seat::KeyboardEnter(void* data, wl_keyboard*, uint32_t, wl_surface* surface, wl_array*) {
  auto* self = static_cast<Seat*>(data);
  Pane* pane = PaneOfSurface(surface);
  if (pane == nullptr) return;
  // Focus moving between two of ours is a leave and an enter together.
  self->focusLost_ = false;
  InjectFocus(pane->owner->root);
}

void Seat::KeyboardLeave(void* data, wl_keyboard*, uint32_t, wl_surface*) {
  auto* self = static_cast<Seat*>(data);
  self->focusLost_ = true;
  self->repeatVirtualKey_ = 0;
}

void Seat::Key(void* data, wl_keyboard*, uint32_t, uint32_t, uint32_t key, uint32_t state) {
  auto* self = static_cast<Seat*>(data);
  bool down = state == WL_KEYBOARD_KEY_STATE_PRESSED;
  UINT virtualKey = VirtualKeyFor(self->keymap_, self->state_, key);
  if (!down && key == self->repeatKey_) self->repeatVirtualKey_ = 0;
  if (virtualKey == 0) return;
  InjectKey(virtualKey, down, key);
  // The key last pressed repeats while held, where the keymap says it does
  // (not the modifiers).
  if (down && self->repeatRate_ > 0 && xkb_keymap_key_repeats(self->keymap_, key + 8)) {
    self->repeatKey_ = key;
    self->repeatVirtualKey_ = virtualKey;
    self->nextRepeat_ = std::chrono::steady_clock::now() + std::chrono::milliseconds(self->repeatDelay_);
  }
}

void Seat::Modifiers(void* data, wl_keyboard*, uint32_t, uint32_t depressed, uint32_t latched, uint32_t locked,
                     uint32_t group) {
  // The window system keeps the modifier keys' state from their own key
  // events; the keymap's state is for the keypad's Num Lock.
  auto* self = static_cast<Seat*>(data);
  if (self->state_ != nullptr) xkb_state_update_mask(self->state_, depressed, latched, locked, 0, 0, group);
}

POINT Seat::ToScreen(wl_fixed_t x, wl_fixed_t y) const {
  Pane* pane = PaneOfSurface(pointerSurface_);
  POINT at{wl_fixed_to_int(x), wl_fixed_to_int(y)};
  if (pane != nullptr) {
    at.x += pane->owner->screen.left + pane->area.left;
    at.y += pane->owner->screen.top + pane->area.top;
  }
  return at;
}

void Seat::PointerEnter(void* data, wl_pointer*, uint32_t serial, wl_surface* surface, wl_fixed_t x, wl_fixed_t y) {
  auto* self = static_cast<Seat*>(data);
  if (PaneOfSurface(surface) == nullptr) return;
  self->pointerSurface_ = surface;
  self->enterSerial_ = serial;
  self->ApplyCursor();
  // The surface came to the pointer, or the pointer from outside: no move
  // over our windows yet, only where it is.
  self->at_ = self->ToScreen(x, y);
  InjectPointerSeen(self->at_.x, self->at_.y);
}

void Seat::PointerLeave(void* data, wl_pointer*, uint32_t, wl_surface*) {
  static_cast<Seat*>(data)->pointerSurface_ = nullptr;
}

void Seat::Motion(void* data, wl_pointer*, uint32_t, wl_fixed_t x, wl_fixed_t y) {
  auto* self = static_cast<Seat*>(data);
  if (self->pointerSurface_ == nullptr) return;
  self->at_ = self->ToScreen(x, y);
  InjectMouseMove(self->at_.x, self->at_.y);
}

void Seat::Button(void* data, wl_pointer*, uint32_t, uint32_t, uint32_t button, uint32_t state) {
  auto* self = static_cast<Seat*>(data);
  MouseButton which;
  switch (button) {
    case BTN_LEFT:
      which = MouseButton::kLeft;
      break;
    case BTN_RIGHT:
      which = MouseButton::kRight;
      break;
    case BTN_MIDDLE:
      which = MouseButton::kMiddle;
      break;
    default:
      return;  // side buttons: none in the engine
  }
  if (self->pointerSurface_ == nullptr) return;
  InjectMouseButton(which, state == WL_POINTER_BUTTON_STATE_PRESSED, self->at_.x, self->at_.y);
}

void Seat::Axis(void*, wl_pointer*, uint32_t, uint32_t axis, wl_fixed_t value) {
  if (axis != WL_POINTER_AXIS_VERTICAL_SCROLL) return;
  // Wayland scrolls 10 units a notch, downward positive; the platform turns
  // 120 a notch, upward positive.
  InjectMouseWheel(-wl_fixed_to_int(value) * 12);
}

}  // namespace platform::wayland
