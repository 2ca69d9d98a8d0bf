#include "tools/glimmerkit/photo_decoding.h"

#include <vips/vips.h>

#include <algorithm>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include "package/picture_limits.h"

namespace {

// The loaders (by class name) pack lets libvips use: the formats cameras
// and phones write. libvips has more (PDF, SVG, ImageMagick's), which are
// refused: they are no photographs, and some are not meant for untrusted
// files.
struct Loader {
  const char* name;
  const char* format;
};
constexpr Loader kLoaders[] = {
    {"VipsForeignLoadPngBuffer", "PNG"},   {"VipsForeignLoadWebpBuffer", "WEBP"},
    {"VipsForeignLoadHeifBuffer", "HEIF"}, {"VipsForeignLoadTiffBuffer", "TIFF"},
    {"VipsForeignLoadNsgifBuffer", "GIF"},
};

// The library's warnings (a colour profile it ignores, and the like) would
// reach the terminal unasked. They are kept instead: for damage its
// decoders find (a bad checksum, data cut short) the warning is the only
// place the reason is said, the error being no more than "read error", or
// nothing at all. The decoders warn from the library's worker threads.
std::mutex warningsLock;
std::vector<std::string> warnings;

void KeepWarning(const gchar*, GLogLevelFlags, const gchar* message, gpointer) {
  std::lock_guard<std::mutex> hold(warningsLock);
  std::string text = message == nullptr ? "" : message;
  // Which tile of the picture failed says nothing to a person.
  if (text.empty() || text.rfind("error in tile", 0) == 0 || warnings.size() >= 4) return;
  if (std::find(warnings.begin(), warnings.end(), text) == warnings.end()) warnings.push_back(text);
}

bool StartVips(std::string* error) {
  static const bool started = [] {
    if (vips_init("glimmerkit") != 0) return false;
    vips_block_untrusted_set(TRUE);
    g_log_set_handler("VIPS", GLogLevelFlags(G_LOG_LEVEL_WARNING | G_LOG_LEVEL_MESSAGE), KeepWarning, nullptr);
    return true;
  }();
  if (!started) *error = "the image library (libvips) could not start";
  return started;
}

// libvips's complaint and the warnings that say why, on one line; the
// library's error list and the warnings kept emptied.
std::string VipsError() {
  std::string text = vips_error_buffer();
  vips_error_clear();
  while (!text.empty() && text.back() == '\n') text.pop_back();
  for (char& c : text)
    if (c == '\n') c = ';';
  std::lock_guard<std::mutex> hold(warningsLock);
  for (const std::string& warning : warnings) text += (text.empty() ? "" : "; ") + warning;
  warnings.clear();
  if (text.empty()) text = "the library gave no reason";
  return text;
}

void ForgetWarnings() {
  std::lock_guard<std::mutex> hold(warningsLock);
  warnings.clear();
}

// Owns one reference to an image of the library.
class Image {
 public:
  Image() = default;
  Image(const Image&) = delete;
  Image& operator=(const Image&) = delete;
  ~Image() { Reset(nullptr); }
  VipsImage* get() const { return image_; }
  VipsImage** out() {
    Reset(nullptr);
    return &image_;
  }
  // Takes the image a step made from this one in its place.
  void Reset(VipsImage* image) {
    if (image_ != nullptr) g_object_unref(image_);
    image_ = image;
  }

 private:
  VipsImage* image_ = nullptr;
};

// One step of the conversion: `step` makes a new image from `image`, which
// then stands in its place.
template <typename Step>
bool Apply(Image* image, Step step) {
  VipsImage* made = nullptr;
  if (step(image->get(), &made) != 0) return false;
  image->Reset(made);
  return true;
}

}  // namespace

bool IsJpegData(const uint8_t* data, size_t size) {
  return size >= 3 && data[0] == 0xFF && data[1] == 0xD8 && data[2] == 0xFF;
}

bool DecodePhoto(const std::vector<uint8_t>& bytes, DecodedPhoto* photo, std::string* error) {
  *photo = DecodedPhoto();
  if (!StartVips(error)) return false;
  const char* loader = bytes.empty() ? nullptr : vips_foreign_find_load_buffer(bytes.data(), bytes.size());
  vips_error_clear();  // "not a known format" is said below, in our words
  ForgetWarnings();    // those of an earlier photo
  for (const Loader& known : kLoaders)
    if (loader != nullptr && strcmp(loader, known.name) == 0) photo->format = known.format;
  if (*photo->format == '\0') return *error = std::string("not ") + kPhotoFormats + " data", false;

  // Only the header is read here; the pixels are decoded when written out.
  Image image;
  image.Reset(vips_image_new_from_buffer(bytes.data(), bytes.size(), "", "fail_on", VIPS_FAIL_ON_ERROR, nullptr));
  if (image.get() == nullptr) return *error = std::string("damaged ") + photo->format + " data: " + VipsError(), false;
  uint64_t pixels = uint64_t(vips_image_get_width(image.get())) * uint64_t(vips_image_get_height(image.get()));
  if (pixels > kMaxPicturePixels)
    return *error = std::to_string(vips_image_get_width(image.get())) + " x " +
                    std::to_string(vips_image_get_height(image.get())) + " pixels; a picture may have at most " +
                    std::to_string(kMaxPicturePixels / (1024 * 1024)) + " megapixels",
           false;

  int orientation = 1;
  if (vips_image_get_typeof(image.get(), VIPS_META_ORIENTATION) != 0)
    vips_image_get_int(image.get(), VIPS_META_ORIENTATION, &orientation);
  photo->turned = orientation >= 2 && orientation <= 8;
  bool converted =
      Apply(&image, [](VipsImage* in, VipsImage** out) { return vips_autorot(in, out, nullptr); }) &&
      (!vips_image_hasalpha(image.get()) ||
       Apply(&image, [](VipsImage* in, VipsImage** out) { return vips_flatten(in, out, nullptr); })) &&
      Apply(&image, [](VipsImage* in, VipsImage** out) {
        return vips_colourspace(in, out, VIPS_INTERPRETATION_sRGB, nullptr);
      }) &&
      Apply(&image, [](VipsImage* in, VipsImage** out) { return vips_cast_uchar(in, out, nullptr); }) &&
      (vips_image_get_bands(image.get()) == 3 ||
       Apply(&image, [](VipsImage* in, VipsImage** out) { return vips_extract_band(in, out, 0, "n", 3, nullptr); }));
  if (!converted) return *error = std::string("cannot convert the ") + photo->format + " picture: " + VipsError(), false;

  size_t size = 0;
  void* memory = vips_image_write_to_memory(image.get(), &size);
  if (memory == nullptr) return *error = std::string("damaged ") + photo->format + " data: " + VipsError(), false;
  photo->image.width = vips_image_get_width(image.get());
  photo->image.height = vips_image_get_height(image.get());
  const uint8_t* rgb = static_cast<const uint8_t*>(memory);
  photo->image.pixels.assign(rgb, rgb + size);
  g_free(memory);
  return true;
}

std::string ReadDateTaken(const std::string& path) {
  // Only the formats that carry a camera's EXIF block, through their
  // loaders from a file, which read no more than the header for this.
  static const char* const kDateLoaders[] = {"VipsForeignLoadJpegFile", "VipsForeignLoadPngFile",
                                             "VipsForeignLoadWebpFile", "VipsForeignLoadHeifFile",
                                             "VipsForeignLoadTiffFile"};
  std::string error;
  if (!StartVips(&error)) return "";
  const char* loader = vips_foreign_find_load(path.c_str());
  bool known = false;
  for (const char* name : kDateLoaders) known = known || (loader != nullptr && strcmp(loader, name) == 0);
  std::string date;
  if (known) {
    Image image;
    image.Reset(vips_image_new_from_file(path.c_str(), nullptr));
    const char* text = nullptr;
    if (image.get() != nullptr && vips_image_get_typeof(image.get(), "exif-ifd2-DateTimeOriginal") != 0 &&
        vips_image_get_string(image.get(), "exif-ifd2-DateTimeOriginal", &text) == 0 && text != nullptr)
      date = text;
  }
  vips_error_clear();
  ForgetWarnings();
  // libvips adds how it read the field: "2024:07:01 18:30:05 (2024:07:01
  // 18:30:05, ASCII, 20 components, 20 bytes)".
  return date.substr(0, std::min<size_t>(date.size(), 19));
}
