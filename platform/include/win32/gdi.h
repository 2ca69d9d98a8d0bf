// gdi services of the layer: device contexts, bitmaps, palettes, brushes,
// fonts and text. Struct layouts are the platform's (a BITMAPINFOHEADER is
// 40 bytes, an RGBQUAD and a PALETTEENTRY 4), since packed bitmaps and
// palettes are built byte by byte by the engine.
#pragma once

#include "win32/types.h"

// --- Bitmaps ---------------------------------------------------------------

#pragma pack(push, 1)
struct BITMAPFILEHEADER {
  // Packing to one byte keeps this header at 14 bytes (2 + 4 + 2 + 2 + 4). With natural alignment
  // bfSize would start at offset 4 and the header would be 16 bytes, so the file's bytes could no
  // longer be read straight into it.
  WORD bfType;
  DWORD bfSize;
  WORD bfReserved1;
  WORD bfReserved2;
  // Byte offset from the start of the file to the first pixel, past this header, the info header
  // and any colour table.
  DWORD bfOffBits;
};
#pragma pack(pop)

// Needs no packing: 4+4+4+2+2+4+4+4+4+4+4 is 40 bytes with every field on its natural boundary,
// which the assertion below checks.
struct BITMAPINFOHEADER {
  DWORD biSize;
  LONG biWidth;
  // Its sign gives the row order in the platform's format. StretchDIBits counts ySrc in the
  // image's own row order, so for a bottom-up image source row 0 is the bottom one.
  LONG biHeight;
  WORD biPlanes;
  WORD biBitCount;
  DWORD biCompression;
  DWORD biSizeImage;
  LONG biXPelsPerMeter;
  LONG biYPelsPerMeter;
  DWORD biClrUsed;
  DWORD biClrImportant;
};
typedef BITMAPINFOHEADER* LPBITMAPINFOHEADER;
typedef BITMAPINFOHEADER* PBITMAPINFOHEADER;

// The smaller header form: 12 bytes (4 + 2 + 2 + 2 + 2), with 16-bit width and height where the
// info header has 32-bit ones.
struct BITMAPCOREHEADER {
  DWORD bcSize;
  WORD bcWidth;
  WORD bcHeight;
  WORD bcPlanes;
  WORD bcBitCount;
};

// Blue, green, red is the order in which StretchDIBits' column sums read a pixel's bytes. Red ends
// up in bits 16 to 23 of the packed colour and blue in the low byte, as Combine packs it.
struct RGBQUAD {
  BYTE rgbBlue;
  BYTE rgbGreen;
  BYTE rgbRed;
  BYTE rgbReserved;
};

// One pixel of a 24-bit row. ColumnSums steps three bytes a pixel, so source column 10 starts at
// byte 30 of its row.
struct RGBTRIPLE {
  BYTE rgbtBlue;
  BYTE rgbtGreen;
  BYTE rgbtRed;
};

// Only one colour entry is declared; the table follows the header in memory, so the caller
// allocates the header plus every entry. For 256 entries that is 40 + 1024 = 1064 bytes.
struct BITMAPINFO {
  BITMAPINFOHEADER bmiHeader;
  RGBQUAD bmiColors[1];
};
typedef BITMAPINFO* LPBITMAPINFO;
typedef BITMAPINFO* PBITMAPINFO;

struct BITMAP {
  LONG bmType;
  LONG bmWidth;
  LONG bmHeight;
  LONG bmWidthBytes;
  WORD bmPlanes;
  WORD bmBitsPixel;
  LPVOID bmBits;
};

static_assert(sizeof(BITMAPFILEHEADER) == 14, "file header is 14 bytes");
static_assert(sizeof(BITMAPINFOHEADER) == 40, "info header is 40 bytes");
static_assert(sizeof(BITMAPCOREHEADER) == 12, "core header is 12 bytes");
static_assert(sizeof(RGBQUAD) == 4, "colour entry is 4 bytes");

#define BI_RGB 0
#define BI_RLE8 1
#define BI_RLE4 2
#define BI_BITFIELDS 3

// StretchDIBits draws only with DIB_RGB_COLORS; DIB_PAL_COLORS makes it return 0 before anything
// is drawn.
#define DIB_RGB_COLORS 0
#define DIB_PAL_COLORS 1

// Raster operations.
#define SRCCOPY 0x00CC0020
// StretchDIBits mixes source and destination itself for SRCCOPY, NOTSRCCOPY, SRCINVERT, SRCAND and
// SRCPAINT, and hands PATCOPY, PATINVERT, DSTINVERT, BLACKNESS and WHITENESS to PatBlt; any other
// value returns 0.
#define SRCPAINT 0x00EE0086
#define SRCAND 0x008800C6
#define SRCINVERT 0x00660046
#define NOTSRCCOPY 0x00330008
#define PATCOPY 0x00F00021
#define PATINVERT 0x005A0049
#define DSTINVERT 0x00550009
#define BLACKNESS 0x00000042
#define WHITENESS 0x00FF0062

// Stretch modes.
#define BLACKONWHITE 1
// When a block of source pixels shrinks to one, BLACKONWHITE ANDs them, WHITEONBLACK ORs them and
// COLORONCOLOR keeps the first. HALFTONE, like any other mode value, averages them. For a white
// and a black pixel, AND gives 0x000000 and OR gives 0xFFFFFF.
#define WHITEONBLACK 2
#define COLORONCOLOR 3
#define HALFTONE 4
#define STRETCH_DELETESCANS COLORONCOLOR

// --- Palettes --------------------------------------------------------------

struct PALETTEENTRY {
  // Red comes first here, the reverse of RGBQUAD, so copying entries between a colour table and a
  // palette swaps red and blue.
  BYTE peRed;
  BYTE peGreen;
  BYTE peBlue;
  BYTE peFlags;
};
typedef PALETTEENTRY* LPPALETTEENTRY;

// A palette of n entries takes 4 + 4n bytes, since the entry declared here counts as the first;
// 256 entries need 1028 bytes.
struct LOGPALETTE {
  WORD palVersion;
  WORD palNumEntries;
  PALETTEENTRY palPalEntry[1];
};
typedef LOGPALETTE* LPLOGPALETTE;
typedef LOGPALETTE* PLOGPALETTE;

static_assert(sizeof(PALETTEENTRY) == 4, "palette entry is 4 bytes");
static_assert(sizeof(LOGPALETTE) == 8, "palette header and one entry");

#define PC_RESERVED 0x01
#define PC_EXPLICIT 0x02
#define PC_NOCOLLAPSE 0x04

// --- Objects ---------------------------------------------------------------

#define WHITE_BRUSH 0
#define LTGRAY_BRUSH 1
#define GRAY_BRUSH 2
#define DKGRAY_BRUSH 3
#define BLACK_BRUSH 4
#define NULL_BRUSH 5
#define HOLLOW_BRUSH NULL_BRUSH
#define WHITE_PEN 6
#define BLACK_PEN 7
#define NULL_PEN 8
#define OEM_FIXED_FONT 10
#define ANSI_FIXED_FONT 11
#define ANSI_VAR_FONT 12
#define SYSTEM_FONT 13
#define DEVICE_DEFAULT_FONT 14
#define DEFAULT_PALETTE 15
#define SYSTEM_FIXED_FONT 16
#define DEFAULT_GUI_FONT 17

#define OBJ_PEN 1
// GetSysColorBrush creates its brushes with this type, and BrushColor accepts only handles that
// FindObject finds as this type.
#define OBJ_BRUSH 2
#define OBJ_DC 3
#define OBJ_PAL 5
#define OBJ_FONT 6
#define OBJ_BITMAP 7
#define OBJ_MEMDC 10

#define HGDI_ERROR ((HGDIOBJ)(intptr_t)-1)
// RGB colours use only the low 24 bits, so no colour made with RGB() can equal this value.
#define CLR_INVALID 0xFFFFFFFF

// Region kinds returned by clipping queries.
#define ERROR 0
#define NULLREGION 1
#define SIMPLEREGION 2
#define COMPLEXREGION 3

// Background modes.
#define TRANSPARENT 1
#define OPAQUE 2

// --- Device capabilities -----------------------------------------------------

#define DRIVERVERSION 0
#define TECHNOLOGY 2
#define HORZSIZE 4
#define VERTSIZE 6
#define HORZRES 8
#define VERTRES 10
#define BITSPIXEL 12
#define PLANES 14
#define NUMBRUSHES 16
#define NUMPENS 18
#define NUMFONTS 22
#define NUMCOLORS 24
#define RASTERCAPS 38
#define LOGPIXELSX 88
#define LOGPIXELSY 90
#define SIZEPALETTE 104
#define NUMRESERVED 106
#define COLORRES 108

#define DT_RASDISPLAY 1
// These are bits of the RASTERCAPS answer and combine with OR; RC_BITBLT | RC_STRETCHDIB is
// 0x2001.
#define RC_BITBLT 0x0001
#define RC_PALETTE 0x0100
#define RC_DIBTODEV 0x0200
#define RC_STRETCHBLT 0x0800
#define RC_STRETCHDIB 0x2000

// --- System colours ----------------------------------------------------------

#define COLOR_SCROLLBAR 0
#define COLOR_BACKGROUND 1
#define COLOR_DESKTOP COLOR_BACKGROUND
#define COLOR_ACTIVECAPTION 2
#define COLOR_INACTIVECAPTION 3
#define COLOR_MENU 4
#define COLOR_WINDOW 5
#define COLOR_WINDOWFRAME 6
#define COLOR_MENUTEXT 7
#define COLOR_WINDOWTEXT 8
#define COLOR_CAPTIONTEXT 9
#define COLOR_ACTIVEBORDER 10
#define COLOR_INACTIVEBORDER 11
#define COLOR_APPWORKSPACE 12
#define COLOR_HIGHLIGHT 13
#define COLOR_HIGHLIGHTTEXT 14
#define COLOR_BTNFACE 15
#define COLOR_3DFACE COLOR_BTNFACE
#define COLOR_BTNSHADOW 16
#define COLOR_3DSHADOW COLOR_BTNSHADOW
#define COLOR_GRAYTEXT 17
#define COLOR_BTNTEXT 18
#define COLOR_INACTIVECAPTIONTEXT 19
#define COLOR_BTNHIGHLIGHT 20
#define COLOR_3DHILIGHT COLOR_BTNHIGHLIGHT
#define COLOR_3DDKSHADOW 21
#define COLOR_3DLIGHT 22
#define COLOR_INFOTEXT 23
#define COLOR_INFOBK 24

// --- Text --------------------------------------------------------------------

#define DT_TOP 0x00000000
#define DT_LEFT 0x00000000
#define DT_CENTER 0x00000001
#define DT_RIGHT 0x00000002
#define DT_VCENTER 0x00000004
#define DT_BOTTOM 0x00000008
#define DT_WORDBREAK 0x00000010
#define DT_SINGLELINE 0x00000020
#define DT_EXPANDTABS 0x00000040
#define DT_TABSTOP 0x00000080
#define DT_NOCLIP 0x00000100
#define DT_EXTERNALLEADING 0x00000200
#define DT_CALCRECT 0x00000400
#define DT_NOPREFIX 0x00000800
#define DT_INTERNAL 0x00001000
#define DT_EDITCONTROL 0x00002000
#define DT_END_ELLIPSIS 0x00008000
#define DT_HIDEPREFIX 0x00100000

// Room for 31 characters and the terminator.
#define LF_FACESIZE 32

#define FW_DONTCARE 0
#define FW_NORMAL 400
#define FW_BOLD 700

#define ANSI_CHARSET 0
#define DEFAULT_CHARSET 1
#define OUT_DEFAULT_PRECIS 0
#define CLIP_DEFAULT_PRECIS 0
#define DEFAULT_QUALITY 0
#define DEFAULT_PITCH 0
#define FF_DONTCARE 0x00
#define FF_SWISS 0x20

struct LOGFONTA {
  LONG lfHeight;  // negative: character height in pixels; positive: cell height
  LONG lfWidth;
  LONG lfEscapement;
  LONG lfOrientation;
  LONG lfWeight;
  BYTE lfItalic;
  BYTE lfUnderline;
  BYTE lfStrikeOut;
  BYTE lfCharSet;
  BYTE lfOutPrecision;
  BYTE lfClipPrecision;
  BYTE lfQuality;
  BYTE lfPitchAndFamily;
  CHAR lfFaceName[LF_FACESIZE];
};
typedef LOGFONTA* LPLOGFONTA;

struct TEXTMETRICA {
  LONG tmHeight;
  LONG tmAscent;
  LONG tmDescent;
  LONG tmInternalLeading;
  LONG tmExternalLeading;
  LONG tmAveCharWidth;
  LONG tmMaxCharWidth;
  LONG tmWeight;
  LONG tmOverhang;
  LONG tmDigitizedAspectX;
  LONG tmDigitizedAspectY;
  BYTE tmFirstChar;
  BYTE tmLastChar;
  BYTE tmDefaultChar;
  BYTE tmBreakChar;
  BYTE tmItalic;
  BYTE tmUnderlined;
  BYTE tmStruckOut;
  BYTE tmPitchAndFamily;
  BYTE tmCharSet;
};
typedef TEXTMETRICA* LPTEXTMETRICA;

// --- Calls -------------------------------------------------------------------

// Device contexts. GetDC(NULL) is the whole screen.
HDC GetDC(HWND window);
// Returns 1 when the context is removed, and 0 for an unknown handle or a memory context, which
// must go through DeleteDC. GetDC of the desktop window also gives the screen's context, and GetDC
// of a handle that is not a window gives null.
int ReleaseDC(HWND window, HDC dc);
HDC CreateCompatibleDC(HDC dc);
BOOL DeleteDC(HDC dc);
HGDIOBJ SelectObject(HDC dc, HGDIOBJ object);
BOOL DeleteObject(HGDIOBJ object);
HGDIOBJ GetStockObject(int which);
DWORD GetObjectType(HGDIOBJ object);
int GetObjectA(HGDIOBJ object, int size, LPVOID buffer);
int GetClipBox(HDC dc, LPRECT rect);
// Narrows the context's clipping to its part within the rectangle (context
// coordinates); it lasts until the context is released or deleted.
int IntersectClipRect(HDC dc, int left, int top, int right, int bottom);
int GetDeviceCaps(HDC dc, int index);
COLORREF SetBkColor(HDC dc, COLORREF color);
COLORREF SetTextColor(HDC dc, COLORREF color);
int SetBkMode(HDC dc, int mode);
int GetBkMode(HDC dc);
// StretchDIBits reads the context's stretch mode at each call. HALFTONE with SRCCOPY and a 24-bit
// source goes through the per-column sums, which write the mean without mixing in the destination.
int SetStretchBltMode(HDC dc, int mode);
BOOL GdiFlush();

// System colours (the classic grey scheme).
DWORD GetSysColor(int index);
// Each index's brush is made once, on first request, marked as a stock object and returned again
// on later calls.
HBRUSH GetSysColorBrush(int index);

// Bitmaps and drawing.
HBITMAP CreateDIBSection(HDC dc, const BITMAPINFO* info, UINT usage, void** bits, HANDLE section,
                         DWORD offset);
HBITMAP CreateCompatibleBitmap(HDC dc, int width, int height);
// Returns the number of source rows (the absolute srcHeight) on success. It returns 0 for an
// unknown context, an unhandled rop, a non-RGB usage, a bitmap that does not open, any zero
// extent, or any coordinate or extent beyond ±2^24. A negative extent on one side only mirrors
// that axis.
int StretchDIBits(HDC dc, int xDest, int yDest, int destWidth, int destHeight, int xSrc, int ySrc,
                  int srcWidth, int srcHeight, const void* bits, const BITMAPINFO* info, UINT usage,
                  DWORD rop);
// StretchDIBits forwards its pattern-only raster operations here, with its own destination
// rectangle.
BOOL PatBlt(HDC dc, int x, int y, int width, int height, DWORD rop);
HBRUSH CreateSolidBrush(COLORREF color);
int FillRect(HDC dc, const RECT* rect, HBRUSH brush);
COLORREF SetPixel(HDC dc, int x, int y, COLORREF color);
COLORREF GetPixel(HDC dc, int x, int y);

// Palettes.
HPALETTE CreatePalette(const LOGPALETTE* palette);
HPALETTE SelectPalette(HDC dc, HPALETTE palette, BOOL forceBackground);
UINT RealizePalette(HDC dc);
UINT GetPaletteEntries(HPALETTE palette, UINT start, UINT count, LPPALETTEENTRY entries);
UINT GetSystemPaletteEntries(HDC dc, UINT start, UINT count, LPPALETTEENTRY entries);

// Fonts and text. The default font of a device context stands in for the
// system font (a bold sans, 16 pixels a line); "MS Sans Serif" maps to the
// machine's sans font.
HFONT CreateFontIndirectA(const LOGFONTA* font);
HFONT CreateFontA(int height, int width, int escapement, int orientation, int weight,
                  DWORD italic, DWORD underline, DWORD strikeOut, DWORD charSet,
                  DWORD outPrecision, DWORD clipPrecision, DWORD quality, DWORD pitchAndFamily,
                  LPCSTR faceName);
BOOL GetTextMetricsA(HDC dc, LPTEXTMETRICA metrics);
BOOL GetTextExtentPoint32A(HDC dc, LPCSTR text, int length, SIZE* size);
int DrawTextA(HDC dc, LPCSTR text, int length, LPRECT rect, UINT format);
