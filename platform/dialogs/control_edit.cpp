// The "EDIT" class, in the two forms dialogs use:
//
// - multi-line (ES_MULTILINE): the text is split at its line ends (CR LF,
//   or a lone CR or LF) and wrapped at word breaks to the width (a word
//   wider than a line is cut where it must be); blank lines stay. With
//   WS_VSCROLL a classic scroll bar at the right scrolls it (arrows, the
//   track a page at a time, the thumb dragged); the wheel scrolls three
//   lines a notch; Up, Down, Page Up, Page Down, Home and End scroll from the
//   keyboard. A read-only edit (ES_READONLY) sits on the button face and
//   typing changes nothing. Focused, it shows the caret at the start of the
//   first line in view.
// - single-line: typed characters (any byte of the Windows-1252 code page
//   from the space up) are added at the end, Backspace removes the last one,
//   up to the length limit (EM_LIMITTEXT, 30000 at first). With ES_PASSWORD
//   each character shows as a bullet. The focused edit shows its caret at
//   the end of the text, and the text scrolls so that the end stays in view.
//
// WS_BORDER draws the sunken edge. A change by typing tells the parent
// (WM_COMMAND, EN_CHANGE).
#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "dialog_parts.h"
#include "platform/text_codec.h"

namespace platform {
namespace {

constexpr int kBorder = 2;
constexpr int kMargin = 2;
constexpr unsigned char kBullet = 0x95;  // "•" in Windows-1252
constexpr int kWheelLines = 3;

struct Edit {
  HFONT font = nullptr;
  std::string text;
  size_t limit = 30000;
  // Multi-line layout, made again when the text, font or size changes.
  bool laidOut = false;
  std::vector<std::string> lines;
  int lineHeight = 1;
  int top = 0;  // first visible line
  // Thumb dragging: the pointer's distance from the thumb's top.
  bool dragging = false;
  int dragOffset = 0;
};

DWORD StyleOf(HWND edit) { return static_cast<DWORD>(GetWindowLongA(edit, GWL_STYLE)); }
bool IsMultiLine(HWND edit) { return (StyleOf(edit) & ES_MULTILINE) != 0; }
bool IsReadOnly(HWND edit) { return (StyleOf(edit) & ES_READONLY) != 0; }

// The client area inside the border.
RECT Inner(HWND edit) {
  RECT r;
  GetClientRect(edit, &r);
  if ((StyleOf(edit) & WS_BORDER) != 0) InflateRect(&r, -kBorder, -kBorder);
  return r;
}

bool HasScrollBar(HWND edit) { return IsMultiLine(edit) && (StyleOf(edit) & WS_VSCROLL) != 0; }

RECT ScrollBarRect(HWND edit) {
  RECT r = Inner(edit);
  r.left = std::max(r.left, r.right - GetSystemMetrics(SM_CXVSCROLL));
  return r;
}

// Where the text goes.
RECT TextArea(HWND edit) {
  RECT r = Inner(edit);
  if (HasScrollBar(edit)) r.right = ScrollBarRect(edit).left;
  r.left += kMargin;
  r.right -= kMargin;
  if (IsMultiLine(edit)) r.top += 1;
  return r;
}

// Widths of the 256 characters in the edit's font, and of the UTF-8
// sequences met while laying out.
struct Measure {
  int widths[256] = {};
  int height = 1;
  HFONT font = nullptr;
  std::map<std::string, int> sequences;
};

Measure MeasureFont(HFONT font) {
  Measure m;
  m.font = font;
  HDC dc = CreateCompatibleDC(nullptr);
  HGDIOBJ old = SelectObject(dc, font != nullptr ? static_cast<HGDIOBJ>(font) : GetStockObject(SYSTEM_FONT));
  for (int c = 0; c < 256; ++c) {
    char ch = static_cast<char>(c);
    SIZE size{};
    GetTextExtentPoint32A(dc, &ch, 1, &size);
    m.widths[c] = size.cx;
  }
  TEXTMETRICA tm{};
  GetTextMetricsA(dc, &tm);
  m.height = std::max<int>(1, tm.tmHeight);
  SelectObject(dc, old);
  DeleteDC(dc);
  return m;
}

int WidthOf(const Measure& m, const std::string& s, size_t from, size_t to) {
  int w = 0;
  for (size_t i = from; i < to; ++i) w += m.widths[static_cast<unsigned char>(s[i])];
  return w;
}

// The width of the UTF-8 character at text[at] and its length in bytes.
int CharacterWidth(Measure& m, const std::string& text, size_t at, size_t* length) {
  *length = 1;
  if (static_cast<unsigned char>(text[at]) < 0x80) return m.widths[static_cast<unsigned char>(text[at])];
  while (at + *length < text.size() && (static_cast<unsigned char>(text[at + *length]) & 0xC0) == 0x80) ++*length;
  std::string sequence = text.substr(at, *length);
  auto known = m.sequences.find(sequence);
  if (known != m.sequences.end()) return known->second;
  HDC dc = CreateCompatibleDC(nullptr);
  HGDIOBJ old = SelectObject(dc, m.font != nullptr ? static_cast<HGDIOBJ>(m.font) : GetStockObject(SYSTEM_FONT));
  SIZE size{};
  GetTextExtentPoint32A(dc, sequence.data(), static_cast<int>(sequence.size()), &size);
  SelectObject(dc, old);
  DeleteDC(dc);
  return m.sequences[sequence] = size.cx;
}

// Wraps UTF-8 text, never inside a character.
void WrapParagraph(Measure& m, const std::string& text, int width, std::vector<std::string>* out) {
  size_t start = 0;
  while (true) {
    int x = 0;
    size_t i = start, lastSpace = std::string::npos, length = 1;
    for (; i < text.size(); i += length) {
      int w = CharacterWidth(m, text, i, &length);
      if (text[i] == ' ') lastSpace = i;
      if (x + w > width && text[i] != ' ' && i > start) break;
      x += w;
    }
    if (i >= text.size()) {
      out->push_back(text.substr(start));
      return;
    }
    size_t end = lastSpace != std::string::npos && lastSpace > start ? lastSpace : i;
    out->push_back(text.substr(start, end - start));
    start = end;
    while (start < text.size() && text[start] == ' ') ++start;
    if (start >= text.size()) return;
  }
}

void LayOut(HWND edit, Edit* state) {
  if (state->laidOut) return;
  state->laidOut = true;
  Measure m = MeasureFont(state->font);
  state->lineHeight = m.height;
  state->lines.clear();
  RECT area = TextArea(edit);
  int width = std::max<int>(1, area.right - area.left);
  std::string paragraph;
  // Laid out as UTF-8, whatever the bytes were: each line then reads as the
  // whole text does, and a break never splits a character.
  const std::string t = platform::TextToUtf8(state->text);
  for (size_t i = 0; i <= t.size(); ++i) {
    if (i == t.size() || t[i] == '\r' || t[i] == '\n') {
      WrapParagraph(m, paragraph, width, &state->lines);
      paragraph.clear();
      if (i < t.size() && t[i] == '\r' && i + 1 < t.size() && t[i + 1] == '\n') ++i;
      continue;
    }
    paragraph += t[i];
  }
}

int VisibleLines(HWND edit, const Edit* state) {
  RECT area = TextArea(edit);
  return std::max(1, static_cast<int>(area.bottom - area.top) / state->lineHeight);
}

int MaxTop(HWND edit, Edit* state) {
  LayOut(edit, state);
  return std::max(0, static_cast<int>(state->lines.size()) - VisibleLines(edit, state));
}

// Scrolls to `top` (kept in range); the lines actually moved.
int ScrollTo(HWND edit, Edit* state, int top) {
  top = std::clamp(top, 0, MaxTop(edit, state));
  int moved = top - state->top;
  if (moved != 0) {
    state->top = top;
    InvalidateRect(edit, nullptr, FALSE);
  }
  return moved;
}

int ScrollBy(HWND edit, Edit* state, UINT request) {
  int page = std::max(1, VisibleLines(edit, state) - 1);
  switch (request) {
    case SB_LINEUP: return ScrollTo(edit, state, state->top - 1);
    case SB_LINEDOWN: return ScrollTo(edit, state, state->top + 1);
    case SB_PAGEUP: return ScrollTo(edit, state, state->top - page);
    case SB_PAGEDOWN: return ScrollTo(edit, state, state->top + page);
    case SB_TOP: return ScrollTo(edit, state, 0);
    case SB_BOTTOM: return ScrollTo(edit, state, MaxTop(edit, state));
    default: return 0;
  }
}

// The scroll bar's parts: arrows, track and thumb (empty with nothing to scroll).
struct BarParts {
  RECT up, down, track, thumb;
};

BarParts PartsOf(HWND edit, Edit* state) {
  RECT bar = ScrollBarRect(edit);
  int arrow = std::min<int>(bar.right - bar.left, (bar.bottom - bar.top) / 2);
  BarParts p;
  p.up = RECT{bar.left, bar.top, bar.right, bar.top + arrow};
  p.down = RECT{bar.left, bar.bottom - arrow, bar.right, bar.bottom};
  p.track = RECT{bar.left, p.up.bottom, bar.right, p.down.top};
  p.thumb = RECT{};
  int maxTop = MaxTop(edit, state);
  int trackLength = p.track.bottom - p.track.top;
  if (maxTop > 0 && trackLength > 8) {
    int lines = static_cast<int>(state->lines.size());
    int length = std::max(8, trackLength * VisibleLines(edit, state) / lines);
    int at = p.track.top + (trackLength - length) * state->top / maxTop;
    p.thumb = RECT{bar.left, at, bar.right, at + length};
  }
  return p;
}

void PaintScrollBar(HWND edit, HDC dc, Edit* state) {
  BarParts p = PartsOf(edit, state);
  FillWithColor(dc, p.track, COLOR_3DLIGHT);
  for (const RECT& button : {p.up, p.down}) {
    FillWithColor(dc, button, COLOR_BTNFACE);
    DrawRaisedEdge(dc, button);
  }
  bool active = !IsRectEmpty(&p.thumb);
  if (active) {
    DrawArrow(dc, p.up, true);
    DrawArrow(dc, p.down, false);
    FillWithColor(dc, p.thumb, COLOR_BTNFACE);
    DrawRaisedEdge(dc, p.thumb);
  }
}

// The text as shown: bullets for a password.
std::string Shown(HWND edit, const Edit* state) {
  if ((StyleOf(edit) & ES_PASSWORD) != 0 && !IsMultiLine(edit)) return std::string(state->text.size(), static_cast<char>(kBullet));
  return state->text;
}

void Paint(HWND edit, Edit* state) {
  PAINTSTRUCT paint;
  HDC dc = BeginPaint(edit, &paint);
  if (dc == nullptr) return;
  RECT client;
  GetClientRect(edit, &client);
  bool enabled = IsWindowEnabled(edit) != FALSE;
  FillWithColor(dc, client, IsReadOnly(edit) || !enabled ? COLOR_BTNFACE : COLOR_WINDOW);
  if ((StyleOf(edit) & WS_BORDER) != 0) DrawSunkenEdge(dc, client);
  HGDIOBJ oldFont = PrepareControlText(dc, state->font, enabled);
  SetTextColor(dc, GetSysColor(enabled ? COLOR_WINDOWTEXT : COLOR_GRAYTEXT));
  RECT area = TextArea(edit);
  if (IsMultiLine(edit)) {
    LayOut(edit, state);
    DWORD align = StyleOf(edit) & (ES_CENTER | ES_RIGHT);
    UINT format = DT_NOPREFIX | DT_SINGLELINE | (align == ES_CENTER ? DT_CENTER : align == ES_RIGHT ? DT_RIGHT : DT_LEFT);
    int y = area.top;
    for (size_t i = static_cast<size_t>(state->top); i < state->lines.size() && y < area.bottom; ++i) {
      RECT line{area.left, y, area.right, std::min<LONG>(y + state->lineHeight, area.bottom)};
      DrawTextA(dc, state->lines[i].c_str(), -1, &line, format);
      y += state->lineHeight;
    }
    // The focus shows as the caret at the start of the first line in view.
    if (GetFocus() == edit) {
      FillWithColor(dc, RECT{area.left, area.top, area.left + 1, std::min<LONG>(area.top + state->lineHeight, area.bottom)},
                    COLOR_WINDOWTEXT);
    }
    if (HasScrollBar(edit)) PaintScrollBar(edit, dc, state);
  } else {
    std::string shown = Shown(edit, state);
    Measure m = MeasureFont(state->font);
    // The end stays in view: characters that do not fit go off the left.
    int room = area.right - area.left - 1;
    size_t first = 0;
    int width = WidthOf(m, shown, 0, shown.size());
    while (first < shown.size() && width > room) width -= m.widths[static_cast<unsigned char>(shown[first++])];
    int y = area.top + std::max<int>(0, (area.bottom - area.top - m.height) / 2);
    RECT line{area.left, y, area.right, std::min<LONG>(y + m.height, area.bottom)};
    DrawTextA(dc, shown.c_str() + first, -1, &line, DT_NOPREFIX | DT_SINGLELINE | DT_LEFT);
    if (GetFocus() == edit) {
      int caret = std::min<int>(area.left + width, area.right - 1);
      FillWithColor(dc, RECT{caret, y, caret + 1, line.bottom}, COLOR_WINDOWTEXT);
    }
  }
  SelectObject(dc, oldFont);
  EndPaint(edit, &paint);
}

void Changed(HWND edit, Edit* state) {
  state->laidOut = false;
  InvalidateRect(edit, nullptr, FALSE);
  HWND parent = GetParent(edit);
  if (parent != nullptr) {
    SendMessageA(parent, WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(edit), EN_CHANGE), reinterpret_cast<LPARAM>(edit));
  }
}

void Type(HWND edit, Edit* state, unsigned char c) {
  if (IsReadOnly(edit)) return;
  if (c == '\b') {
    if (state->text.empty()) return;
    state->text.pop_back();
    if (IsMultiLine(edit) && !state->text.empty() && state->text.back() == '\r') state->text.pop_back();
    Changed(edit, state);
    return;
  }
  std::string add;
  if (c == '\r' && IsMultiLine(edit)) add = "\r\n";
  else if (c >= ' ' && c != 0x7F) add = std::string(1, static_cast<char>(c));
  if (add.empty()) return;
  if (state->text.size() + add.size() > state->limit) return;
  state->text += add;
  Changed(edit, state);
  if (IsMultiLine(edit)) ScrollTo(edit, state, MaxTop(edit, state));
}

bool Within(const RECT& r, POINT p) { return PtInRect(&r, p) != FALSE; }

void MouseDown(HWND edit, Edit* state, POINT p) {
  if (GetFocus() != edit) SetFocus(edit);
  if (!HasScrollBar(edit) || !Within(ScrollBarRect(edit), p)) return;
  BarParts parts = PartsOf(edit, state);
  if (Within(parts.up, p)) ScrollBy(edit, state, SB_LINEUP);
  else if (Within(parts.down, p)) ScrollBy(edit, state, SB_LINEDOWN);
  else if (!IsRectEmpty(&parts.thumb) && Within(parts.thumb, p)) {
    state->dragging = true;
    state->dragOffset = p.y - parts.thumb.top;
    SetCapture(edit);
  } else if (!IsRectEmpty(&parts.thumb)) {
    ScrollBy(edit, state, p.y < parts.thumb.top ? SB_PAGEUP : SB_PAGEDOWN);
  }
}

void Drag(HWND edit, Edit* state, POINT p) {
  BarParts parts = PartsOf(edit, state);
  int travel = (parts.track.bottom - parts.track.top) - (parts.thumb.bottom - parts.thumb.top);
  if (travel <= 0) return;
  int offset = p.y - state->dragOffset - parts.track.top;
  ScrollTo(edit, state, (offset * MaxTop(edit, state) + travel / 2) / travel);
}

POINT PointOf(LPARAM lParam) { return POINT{static_cast<SHORT>(LOWORD(lParam)), static_cast<SHORT>(HIWORD(lParam))}; }

LRESULT CALLBACK EditProc(HWND edit, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_NCCREATE) {
    Edit* state = AttachControlState<Edit>(edit);
    auto* create = reinterpret_cast<const CREATESTRUCTA*>(lParam);
    if (create != nullptr && create->lpszName != nullptr && !IS_INTRESOURCE(create->lpszName)) {
      state->text = create->lpszName;
    }
    return TRUE;
  }
  Edit* state = ControlState<Edit>(edit);
  if (state == nullptr) return DefWindowProcA(edit, message, wParam, lParam);
  switch (message) {
    case WM_NCDESTROY:
      DetachControlState<Edit>(edit);
      return 0;
    case WM_SETFONT:
      state->font = reinterpret_cast<HFONT>(wParam);
      state->laidOut = false;
      if (LOWORD(lParam) != 0) InvalidateRect(edit, nullptr, FALSE);
      return 0;
    case WM_GETFONT:
      return reinterpret_cast<LRESULT>(state->font);
    case WM_SIZE:
      state->laidOut = false;
      ScrollTo(edit, state, state->top);
      return 0;
    case WM_GETDLGCODE:
      return DLGC_WANTCHARS | DLGC_WANTARROWS | DLGC_HASSETSEL;
    case WM_ERASEBKGND:
      return 1;
    case WM_PAINT:
      Paint(edit, state);
      return 0;
    case WM_SETTEXT:
      state->text = lParam != 0 ? reinterpret_cast<const char*>(lParam) : "";
      state->laidOut = false;
      state->top = 0;
      InvalidateRect(edit, nullptr, FALSE);
      return TRUE;
    case WM_GETTEXT: {
      if (wParam == 0 || lParam == 0) return 0;
      size_t length = std::min<size_t>(wParam - 1, state->text.size());
      char* out = reinterpret_cast<char*>(lParam);
      std::copy(state->text.begin(), state->text.begin() + static_cast<long>(length), out);
      out[length] = '\0';
      return static_cast<LRESULT>(length);
    }
    case WM_GETTEXTLENGTH:
      return static_cast<LRESULT>(state->text.size());
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
    case WM_ENABLE:
      InvalidateRect(edit, nullptr, FALSE);
      return 0;
    case WM_CHAR:
      Type(edit, state, static_cast<unsigned char>(wParam));
      return 0;
    case WM_KEYDOWN:
      if (!IsMultiLine(edit)) return 0;
      switch (wParam) {
        case VK_UP: ScrollBy(edit, state, SB_LINEUP); break;
        case VK_DOWN: ScrollBy(edit, state, SB_LINEDOWN); break;
        case VK_PRIOR: ScrollBy(edit, state, SB_PAGEUP); break;
        case VK_NEXT: ScrollBy(edit, state, SB_PAGEDOWN); break;
        case VK_HOME: ScrollBy(edit, state, SB_TOP); break;
        case VK_END: ScrollBy(edit, state, SB_BOTTOM); break;
        default: break;
      }
      return 0;
    case WM_MOUSEWHEEL: {
      if (!IsMultiLine(edit)) return 0;
      int notches = static_cast<SHORT>(HIWORD(wParam)) / 120;
      ScrollTo(edit, state, state->top - notches * kWheelLines);
      return 0;
    }
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
      MouseDown(edit, state, PointOf(lParam));
      return 0;
    case WM_MOUSEMOVE:
      if (state->dragging) Drag(edit, state, PointOf(lParam));
      return 0;
    case WM_LBUTTONUP:
      if (state->dragging) {
        state->dragging = false;
        ReleaseCapture();
      }
      return 0;
    case WM_VSCROLL:
      ScrollBy(edit, state, LOWORD(wParam));
      return 0;
    case EM_SCROLL:
      return MAKELONG(ScrollBy(edit, state, static_cast<UINT>(wParam)), TRUE);
    case EM_LINESCROLL:
      ScrollTo(edit, state, state->top + static_cast<int>(lParam));
      return TRUE;
    case EM_GETFIRSTVISIBLELINE:
      return state->top;
    case EM_GETLINECOUNT:
      LayOut(edit, state);
      return std::max<LRESULT>(1, static_cast<LRESULT>(state->lines.size()));
    case EM_LIMITTEXT:
      state->limit = wParam == 0 ? 0x7FFFFFFE : wParam;
      return 0;
    case EM_SETREADONLY: {
      DWORD style = StyleOf(edit);
      SetWindowLongA(edit, GWL_STYLE, static_cast<LONG>(wParam != 0 ? style | ES_READONLY : style & ~ES_READONLY));
      InvalidateRect(edit, nullptr, FALSE);
      return TRUE;
    }
    default:
      break;
  }
  return DefWindowProcA(edit, message, wParam, lParam);
}

}  // namespace

bool RegisterEditClass() { return RegisterSystemClass("EDIT", EditProc, CS_DBLCLKS, sizeof(LONG_PTR)); }

}  // namespace platform
