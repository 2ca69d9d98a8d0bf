/*
 * Maps a LOGFONTA to a FreeType face through fontconfig and renders its glyphs. CreateFontA and
 * CreateFontIndirectA only store the logical font in the GDI object table. FontFace::ForFont looks
 * the handle up, and LoadFace matches it with PatternFor and MatchFile, opens and sizes the face,
 * derives whole-pixel metrics and caches the FontFace by name, height, bold and italic. GlyphOf
 * renders and caches each character; when the face lacks one, it uses FallbackFor, which uses
 * MatchFileWith, and fallback faces are sized at the face's own charSize_.
 */
#include "font_face.h"

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <strings.h>
#include <tuple>

#include "gdi_objects.h"

namespace platform::gdi {
namespace {

// The FreeType library is created once, on first use; if init fails it stays null, and LoadFace
// then returns null for every font.
FT_Library Library() {
  static FT_Library library = [] {
    FT_Library lib = nullptr;
    if (FT_Init_FreeType(&lib) != 0) lib = nullptr;
    return lib;
  }();
  return library;
}

// The family fontconfig is asked for.
std::string FamilyFor(const char* name) {
  // The platform's system and dialog font names, compared without case, are asked for as
  // fontconfig's generic sans-serif; any other name passes through unchanged.
  static const char* kSans[] = {"", "System", "MS Sans Serif", "MS Shell Dlg", "MS Shell Dlg 2"};
  for (const char* sans : kSans)
    if (strcasecmp(name, sans) == 0) return "sans-serif";
  return name;
}

// The pattern fontconfig is asked with for a logical font; `character`, when
// not 0, asks for a face that has that character.
FcPattern* PatternFor(const LOGFONTA& font, uint32_t character) {
  // lfFaceName need not be terminated, so at most LF_FACESIZE bytes are read.
  std::string family = FamilyFor(std::string(font.lfFaceName, strnlen(font.lfFaceName, LF_FACESIZE)).c_str());
  FcPattern* pattern = FcPatternCreate();
  FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
  // Weight is reduced to two steps: 600 and above asks for bold, anything lower for regular.
  FcPatternAddInteger(pattern, FC_WEIGHT, font.lfWeight >= 600 ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
  FcPatternAddInteger(pattern, FC_SLANT, font.lfItalic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
  FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
  if (character != 0) {
    FcCharSet* wanted = FcCharSetCreate();
    FcCharSetAddChar(wanted, character);
    FcPatternAddCharSet(pattern, FC_CHARSET, wanted);
    FcCharSetDestroy(wanted);
  }
  // Fontconfig's configured rules and defaults are applied to the pattern here, before the caller
  // matches or sorts with it.
  FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
  FcDefaultSubstitute(pattern);
  return pattern;
}

bool FileOf(FcPattern* match, std::string* file, int* index) {
  FcChar8* path = nullptr;
  if (FcPatternGetString(match, FC_FILE, 0, &path) != FcResultMatch) return false;
  *file = reinterpret_cast<const char*>(path);
  // A match without FC_INDEX uses face 0 of its file.
  if (FcPatternGetInteger(match, FC_INDEX, 0, index) != FcResultMatch) *index = 0;
  return true;
}

bool MatchFile(const LOGFONTA& font, std::string* file, int* index) {
  if (!FcInit()) return false;
  FcPattern* pattern = PatternFor(font, 0);
  FcResult result = FcResultNoMatch;
  // The single best match is taken whether or not it has the asked family; it is destroyed here
  // once its file is read.
  FcPattern* match = FcFontMatch(nullptr, pattern, &result);
  FcPatternDestroy(pattern);
  if (match == nullptr) return false;
  bool found = FileOf(match, file, index);
  FcPatternDestroy(match);
  return found;
}

// The face file nearest to the logical font that has `character`, in
// fontconfig's order of preference.
bool MatchFileWith(const LOGFONTA& font, uint32_t character, std::string* file, int* index) {
  if (!FcInit()) return false;
  FcPattern* pattern = PatternFor(font, character);
  FcResult result = FcResultNoMatch;
  // With trim off, FcFontSort ranks fonts by closeness but still includes faces lacking the
  // character, so the loop checks each one's charset and stops at the first that has it.
  FcFontSet* sorted = FcFontSort(nullptr, pattern, FcFalse, nullptr, &result);
  FcPatternDestroy(pattern);
  if (sorted == nullptr) return false;
  bool found = false;
  for (int i = 0; i < sorted->nfont && !found; ++i) {
    FcCharSet* has = nullptr;
    if (FcPatternGetCharSet(sorted->fonts[i], FC_CHARSET, 0, &has) == FcResultMatch && FcCharSetHasChar(has, character))
      found = FileOf(sorted->fonts[i], file, index);
  }
  FcFontSetDestroy(sorted);
  return found;
}

// The cache key for LoadFace; other LOGFONTA fields such as width, underline or charset are not in
// it, so fonts differing only in those share one FontFace.
struct FaceKey {
  std::string name;
  LONG height;
  bool bold;
  bool italic;
  bool operator<(const FaceKey& o) const {
    return std::tie(name, height, bold, italic) < std::tie(o.name, o.height, o.bold, o.italic);
  }
};

}  // namespace

FontFace* LoadFace(const LOGFONTA& font) {
  // The map owns each FontFace through a unique_ptr and nothing erases from it, so returned
  // pointers stay valid.
  static std::map<FaceKey, std::unique_ptr<FontFace>> faces;
  FaceKey key{std::string(font.lfFaceName, strnlen(font.lfFaceName, LF_FACESIZE)), font.lfHeight,
              font.lfWeight >= 600, font.lfItalic != 0};
  auto found = faces.find(key);
  if (found != faces.end()) return found->second.get();

  std::string file;
  int index = 0;
  FT_Face face = nullptr;
  // Any failure (no library, no match, or a file FreeType cannot open) returns null and caches
  // nothing, so a later call tries again.
  if (Library() == nullptr || !MatchFile(font, &file, &index) ||
      FT_New_Face(Library(), file.c_str(), index, &face) != 0)
    return nullptr;

  // A negative height is the character height (the em), a positive one the
  // cell height (ascent plus descent); 0 asks for the default of 16 pixels.
  double units = face->units_per_EM;
  double cellUnits = face->ascender - face->descender;
  if (cellUnits <= 0) cellUnits = units;
  // Example: lfHeight 16 on a face with units_per_EM 2048, ascender 1854 and descender -434 gives
  // cellUnits 2288 and em = 16 × 2048 / 2288 ≈ 14.32 pixels; lfHeight -11 gives em 11 directly.
  double em = font.lfHeight < 0 ? -font.lfHeight : (font.lfHeight == 0 ? 16 : font.lfHeight) * units / cellUnits;
  if (em > 2048) em = 2048;
  // 26.6 fixed point: the example's 14.32 pixels become lround(916.6) = 917.
  long charSize = std::lround(em * 64);
  // At 72 dpi a point is a pixel, so the size set is the em in pixels.
  FT_Set_Char_Size(face, 0, static_cast<FT_F26Dot6>(charSize), 72, 72);

  auto result = std::make_unique<FontFace>();
  result->face_ = face;
  result->font_ = font;
  result->charSize_ = charSize;
  result->weight = font.lfWeight >= 600 ? FW_BOLD : FW_NORMAL;
  result->ascent = static_cast<int>(std::lround(face->ascender * em / units));
  // A positive lfHeight is kept as the cell exactly; otherwise the cell is scaled from the face.
  // In the example, ascent is lround(12.96) = 13, cell 16, descent 3 and internalLeading 16 − 14 =
  // 2.
  int cell = font.lfHeight > 0 ? font.lfHeight : static_cast<int>(std::lround(cellUnits * em / units));
  result->descent = cell - result->ascent;
  result->internalLeading = cell - static_cast<int>(std::lround(em));
  if (result->internalLeading < 0) result->internalLeading = 0;
  // Whatever the face's line spacing exceeds the cell by becomes externalLeading; a smaller
  // spacing gives 0.
  int lineGap = static_cast<int>(std::lround(face->height * em / units)) - cell;
  result->externalLeading = lineGap > 0 ? lineGap : 0;
  // The average width is that of a lower-case x, as the platform measures it.
  result->averageWidth = result->GlyphOf('x').advance;
  // GlyphOf reads face_ and charSize_, so both are set before these calls; maxWidth is W's advance
  // alone, not a measure over the face.
  result->maxWidth = result->GlyphOf('W').advance;
  FontFace* raw = result.get();
  // Stored under the key built before loading, so a later call with the same name, height, weight
  // step and italic is answered by the lookup above.
  faces.emplace(key, std::move(result));
  return raw;
}

// A character the face lacks is drawn from the face fontconfig finds for
// it (Cyrillic, Greek, CJK in a Latin face), at the same size and on the
// same baseline; the line's metrics stay the font's own.
void* FontFace::FallbackFor(uint32_t character) {
  // A face already taken for another character usually has this one too
  // (one CJK face for a whole line): no fontconfig sort for each.
  for (const auto& known : fallbacks_)
    if (known.second != nullptr && FT_Get_Char_Index(static_cast<FT_Face>(known.second), character) != 0)
      return known.second;
  // No open fallback has the character, so fontconfig ranks faces for the logical font asking for
  // it.
  std::string file;
  int index = 0;
  if (!MatchFileWith(font_, character, &file, &index)) return nullptr;
  auto key = std::make_pair(file, index);
  auto known = fallbacks_.find(key);
  // The match may be a file already opened, or stored as null after FreeType failed on it; that
  // result is returned without reopening.
  if (known != fallbacks_.end()) return known->second;
  FT_Face face = nullptr;
  if (FT_New_Face(Library(), file.c_str(), index, &face) != 0) face = nullptr;
  else FT_Set_Char_Size(face, 0, static_cast<FT_F26Dot6>(charSize_), 72, 72);
  // Stored even when null, so a file FreeType cannot open is not retried for later characters.
  fallbacks_.emplace(key, face);
  return face;
}

const Glyph& FontFace::GlyphOf(uint32_t character) {
  auto found = glyphs_.find(character);
  if (found != glyphs_.end()) return found->second;
  Glyph glyph;
  auto face = static_cast<FT_Face>(face_);
  // Characters below 0x20 never trigger a fallback search; they, and any character no face has,
  // are rendered from the font's own face, which gives its missing glyph.
  if (character >= 0x20 && FT_Get_Char_Index(face, character) == 0)
    if (auto other = static_cast<FT_Face>(FallbackFor(character))) face = other;
  if (FT_Load_Char(face, character, FT_LOAD_RENDER | FT_LOAD_TARGET_NORMAL) == 0) {
    FT_GlyphSlot slot = face->glyph;
    // advance is in 26.6; adding 32 before the shift rounds to the nearest pixel, so 450 becomes
    // 482 >> 6 = 7.
    glyph.advance = static_cast<int>((slot->advance.x + 32) >> 6);
    glyph.left = slot->bitmap_left;
    glyph.top = slot->bitmap_top;
    glyph.width = static_cast<int>(slot->bitmap.width);
    glyph.rows = static_cast<int>(slot->bitmap.rows);
    glyph.coverage.resize(static_cast<size_t>(glyph.width) * glyph.rows);
    // Rows are copied one at a time because the bitmap's pitch may differ from its width.
    for (int y = 0; y < glyph.rows; ++y)
      std::memcpy(glyph.coverage.data() + static_cast<size_t>(y) * glyph.width,
                  slot->bitmap.buffer + static_cast<ptrdiff_t>(y) * slot->bitmap.pitch, glyph.width);
  }
  // A glyph that failed to load is cached with all fields zero and not retried; std::map never
  // moves its elements, so returned references stay valid.
  return glyphs_.emplace(character, std::move(glyph)).first->second;
}

FontFace* FontFace::ForFont(HGDIOBJ font) {
  auto object = FindObject(font, OBJ_FONT);
  // A stale or non-font handle falls back to the stock SYSTEM_FONT.
  if (object == nullptr) object = FindObject(GetStockObject(SYSTEM_FONT), OBJ_FONT);
  return LoadFace(object->font);
}

}  // namespace platform::gdi

using platform::gdi::Object;

HFONT CreateFontIndirectA(const LOGFONTA* font) {
  if (font == nullptr) return nullptr;
  Object o;
  o.type = OBJ_FONT;
  o.font = *font;
  // The last face-name byte is forced to zero, so the stored name is always terminated.
  o.font.lfFaceName[LF_FACESIZE - 1] = '\0';
  return reinterpret_cast<HFONT>(platform::gdi::AddObject(std::move(o)));
}

HFONT CreateFontA(int height, int width, int escapement, int orientation, int weight, DWORD italic,
                  DWORD underline, DWORD strikeOut, DWORD charSet, DWORD outPrecision,
                  DWORD clipPrecision, DWORD quality, DWORD pitchAndFamily, LPCSTR faceName) {
  LOGFONTA font{};
  font.lfHeight = height;
  font.lfWidth = width;
  font.lfEscapement = escapement;
  font.lfOrientation = orientation;
  font.lfWeight = weight;
  font.lfItalic = static_cast<BYTE>(italic != 0);
  font.lfUnderline = static_cast<BYTE>(underline != 0);
  font.lfStrikeOut = static_cast<BYTE>(strikeOut != 0);
  font.lfCharSet = static_cast<BYTE>(charSet);
  font.lfOutPrecision = static_cast<BYTE>(outPrecision);
  font.lfClipPrecision = static_cast<BYTE>(clipPrecision);
  font.lfQuality = static_cast<BYTE>(quality);
  font.lfPitchAndFamily = static_cast<BYTE>(pitchAndFamily);
  // The font was zero-initialised and at most LF_FACESIZE − 1 bytes are copied, so the name stays
  // terminated; a null faceName leaves it unset.
  if (faceName != nullptr) std::strncpy(font.lfFaceName, faceName, LF_FACESIZE - 1);
  return CreateFontIndirectA(&font);
}
