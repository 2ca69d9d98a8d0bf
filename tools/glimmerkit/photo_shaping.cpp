#include "tools/glimmerkit/photo_shaping.h"

#include <turbojpeg.h>

#include <algorithm>
#include <memory>

#include "package/picture_limits.h"
#include "tools/glimmerkit/exif_orientation.h"

namespace {

// The edge of the largest square picture the saver shows: 8192 x 8192 is
// the most pixels a picture may have.
constexpr int kLargestSquareEdge = 8192;
static_assert(uint64_t(kLargestSquareEdge) * kLargestSquareEdge <= kMaxPicturePixels);

struct HandleCloser {
  void operator()(void* handle) const { tjDestroy(handle); }
};
using Handle = std::unique_ptr<void, HandleCloser>;

struct BufferFreer {
  void operator()(unsigned char* buffer) const { tjFree(buffer); }
};
using TjBuffer = std::unique_ptr<unsigned char, BufferFreer>;

// Decoding stops at the first warning: a warning means corrupt data (the
// saver would show grey blocks or a cut-off picture). Scans are limited so
// that a hostile progressive file cannot keep the decoder busy for minutes.
constexpr int kDecodeFlags = TJFLAG_STOPONWARNING | TJFLAG_LIMITSCANS | TJFLAG_ACCURATEDCT;

std::string Damaged(tjhandle handle) { return std::string("damaged JPEG data: ") + tjGetErrorStr2(handle); }

// The lossless turn for each EXIF orientation (index = orientation).
const int kTurns[9] = {TJXOP_NONE,      TJXOP_NONE,  TJXOP_HFLIP,  TJXOP_ROT180, TJXOP_VFLIP,
                       TJXOP_TRANSPOSE, TJXOP_ROT90, TJXOP_TRANSVERSE, TJXOP_ROT270};

// Turns the picture upright without decoding it. A turn that would move a
// partial block at the right or bottom edge into the picture drops that
// block instead (at most 15 pixel rows or columns), which keeps every other
// pixel exactly as it was; the EXIF tag then says "upright", so that other
// programs showing the stored picture do not turn it a second time.
bool TurnUpright(std::vector<uint8_t>* jpeg, bool* turned, bool* trimmed, std::string* error) {
  ExifOrientation orientation = FindExifOrientation(jpeg->data(), jpeg->size());
  if (orientation.value == 1) return true;
  std::vector<uint8_t> source = *jpeg;
  SetExifOrientation(source.data(), orientation, 1);
  Handle handle(tjInitTransform());
  if (!handle) return *error = "the JPEG library could not start", false;
  tjtransform transform{};
  transform.op = kTurns[orientation.value];
  for (int options : {TJXOPT_PERFECT, TJXOPT_TRIM}) {
    transform.options = options;
    unsigned char* out = nullptr;
    unsigned long outSize = 0;
    if (tjTransform(handle.get(), source.data(), source.size(), 1, &out, &outSize, &transform, kDecodeFlags) == 0) {
      TjBuffer owned(out);
      jpeg->assign(out, out + outSize);
      *turned = true;
      *trimmed = options == TJXOPT_TRIM;
      return true;
    }
    tjFree(out);
  }
  *error = Damaged(handle.get());
  return false;
}

// The smallest scale the decoder offers at which `measure` (the edge that
// becomes the picture's longest) still reaches `target`; 1/1 when none is
// smaller.
tjscalingfactor ScaleFor(int measure, unsigned target) {
  tjscalingfactor best{1, 1};
  if (target == 0) return best;
  int count = 0;
  tjscalingfactor* factors = tjGetScalingFactors(&count);
  for (int i = 0; i < count; ++i) {
    const tjscalingfactor& f = factors[i];
    if (f.num * best.denom >= best.num * f.denom) continue;  // not smaller than the best so far
    if (TJSCALED(measure, f) >= int(target)) best = f;
  }
  return best;
}

// Decodes the picture into RGB at the given scale. CMYK pictures come out as
// inks and are turned into colour here, as the saver does.
bool Decode(tjhandle handle, const std::vector<uint8_t>& jpeg, int width, int height, int colourspace,
            tjscalingfactor scale, RgbImage* image, std::string* error) {
  image->width = TJSCALED(width, scale);
  image->height = TJSCALED(height, scale);
  bool inks = colourspace == TJCS_CMYK || colourspace == TJCS_YCCK;
  std::vector<uint8_t> decoded(size_t(image->width) * image->height * (inks ? 4 : 3));
  if (tjDecompress2(handle, jpeg.data(), jpeg.size(), decoded.data(), image->width, 0, image->height,
                    inks ? TJPF_CMYK : TJPF_RGB, kDecodeFlags) != 0)
    return *error = Damaged(handle), false;
  if (!inks) {
    image->pixels = std::move(decoded);
    return true;
  }
  bool inverted = HasAdobeMarker(jpeg.data(), jpeg.size());
  image->pixels.resize(size_t(image->width) * image->height * 3);
  for (size_t i = 0, n = size_t(image->width) * image->height; i < n; ++i) {
    const uint8_t* ink = &decoded[4 * i];
    unsigned k = inverted ? ink[3] : 255 - ink[3];
    for (int c = 0; c < 3; ++c) {
      unsigned amount = inverted ? ink[c] : 255 - ink[c];
      image->pixels[3 * i + c] = uint8_t((amount * k + 127) / 255);
    }
  }
  return true;
}

// The centre square of the picture.
RgbImage CropSquare(const RgbImage& image) {
  int edge = std::min(image.width, image.height);
  RgbImage square{edge, edge, std::vector<uint8_t>(size_t(edge) * edge * 3)};
  int fromX = (image.width - edge) / 2, fromY = (image.height - edge) / 2;
  for (int y = 0; y < edge; ++y)
    std::copy_n(&image.pixels[(size_t(fromY + y) * image.width + fromX) * 3], size_t(edge) * 3,
                &square.pixels[size_t(y) * edge * 3]);
  return square;
}

// The picture in the middle of a black square `edge` pixels wide.
RgbImage PadSquare(const RgbImage& image, int edge) {
  RgbImage square{edge, edge, std::vector<uint8_t>(size_t(edge) * edge * 3, 0)};
  int toX = (edge - image.width) / 2, toY = (edge - image.height) / 2;
  for (int y = 0; y < image.height; ++y)
    std::copy_n(&image.pixels[size_t(y) * image.width * 3], size_t(image.width) * 3,
                &square.pixels[(size_t(toY + y) * edge + toX) * 3]);
  return square;
}

// Shrinks to `width` x `height` by averaging the source pixels that each
// target pixel covers.
RgbImage Shrink(const RgbImage& image, int width, int height) {
  RgbImage out{width, height, std::vector<uint8_t>(size_t(width) * height * 3)};
  for (int y = 0; y < height; ++y) {
    int y0 = int(int64_t(y) * image.height / height);
    int y1 = std::max(y0 + 1, int(int64_t(y + 1) * image.height / height));
    for (int x = 0; x < width; ++x) {
      int x0 = int(int64_t(x) * image.width / width);
      int x1 = std::max(x0 + 1, int(int64_t(x + 1) * image.width / width));
      uint64_t sum[3] = {};
      for (int sy = y0; sy < y1; ++sy)
        for (int sx = x0; sx < x1; ++sx)
          for (int c = 0; c < 3; ++c) sum[c] += image.pixels[(size_t(sy) * image.width + sx) * 3 + c];
      uint64_t count = uint64_t(y1 - y0) * (x1 - x0);
      for (int c = 0; c < 3; ++c) out.pixels[(size_t(y) * width + x) * 3 + c] = uint8_t((sum[c] + count / 2) / count);
    }
  }
  return out;
}

bool Encode(const RgbImage& image, int quality, std::vector<uint8_t>* jpeg, std::string* error) {
  Handle handle(tjInitCompress());
  if (!handle) return *error = "the JPEG library could not start", false;
  unsigned char* out = nullptr;
  unsigned long outSize = 0;
  int result = tjCompress2(handle.get(), image.pixels.data(), image.width, 0, image.height, TJPF_RGB, &out, &outSize,
                           TJSAMP_420, quality, TJFLAG_ACCURATEDCT);
  TjBuffer owned(out);
  if (result != 0) return *error = std::string("could not be encoded: ") + tjGetErrorStr2(handle.get()), false;
  jpeg->assign(out, out + outSize);
  return true;
}

// The longest edge of what is stored, for a picture whose edge that
// becomes the longest is `measure`: --max-edge when it is shorter, and a
// square never more than the pixels a picture may have (8192 x 8192), so
// that a tall photo padded to a square is one the saver shows.
int StoredEdge(int measure, const ShapingRequest& request) {
  int edge = measure;
  if (request.maxEdge != 0) edge = std::min(edge, int(request.maxEdge));
  if (request.fit != PictureFit::kAsGiven) edge = std::min(edge, kLargestSquareEdge);
  return edge;
}

// `length` of `measure` scaled to `edge`, at least a pixel.
int Scaled(int length, int edge, int measure) {
  return std::max(1, int((int64_t(length) * edge + measure / 2) / measure));
}

// Makes square and shrinks as asked, then encodes. `image` may have been
// decoded at a reduced scale: the stored size comes from the picture's own
// size, `width` x `height`, not from the decoder's rounded-up scaled size.
// The picture is cropped first and padded last, each after shrinking where
// that makes less: no step holds more than the picture given or the one
// stored, whatever its shape.
bool FitShrinkEncode(RgbImage image, int width, int height, const ShapingRequest& request, ShapedPicture* shaped,
                     std::string* error) {
  int measure = request.fit == PictureFit::kCrop ? std::min(width, height) : std::max(width, height);
  int edge = StoredEdge(measure, request);
  switch (request.fit) {
    case PictureFit::kAsGiven:
      if (edge != measure || image.width != width || image.height != height)
        image = Shrink(image, Scaled(width, edge, measure), Scaled(height, edge, measure));
      break;
    case PictureFit::kCrop:
      if (image.width != image.height) image = CropSquare(image);
      if (image.width != edge) image = Shrink(image, edge, edge);
      break;
    case PictureFit::kPad: {
      int shownWidth = Scaled(width, edge, measure), shownHeight = Scaled(height, edge, measure);
      if (image.width != shownWidth || image.height != shownHeight) image = Shrink(image, shownWidth, shownHeight);
      if (image.width != image.height) image = PadSquare(image, edge);
      break;
    }
  }
  shaped->shrunk = edge < measure;
  shaped->limited = edge < measure && (request.maxEdge == 0 || edge < int(request.maxEdge));
  if (!Encode(image, request.quality, &shaped->jpeg, error)) return false;
  shaped->width = unsigned(image.width);
  shaped->height = unsigned(image.height);
  shaped->reencoded = true;
  return true;
}

}  // namespace

bool ShapePicture(const std::vector<uint8_t>& jpeg, const ShapingRequest& request, ShapedPicture* shaped,
                  std::string* error) {
  *shaped = ShapedPicture();
  shaped->jpeg = jpeg;
  if (!TurnUpright(&shaped->jpeg, &shaped->turned, &shaped->trimmed, error)) return false;

  Handle handle(tjInitDecompress());
  if (!handle) return *error = "the JPEG library could not start", false;
  int width = 0, height = 0, subsampling = 0, colourspace = 0;
  if (tjDecompressHeader3(handle.get(), shaped->jpeg.data(), shaped->jpeg.size(), &width, &height, &subsampling,
                          &colourspace) != 0)
    return *error = Damaged(handle.get()), false;
  shaped->width = unsigned(width);
  shaped->height = unsigned(height);

  // The edge that becomes the longest edge of what is stored.
  int measure = request.fit == PictureFit::kCrop ? std::min(width, height) : std::max(width, height);
  bool square = request.fit != PictureFit::kAsGiven && width != height;
  int edge = StoredEdge(measure, request);
  bool shrink = edge < measure;
  RgbImage image;
  if (!square && !shrink) {
    // Stored as it is: decoded at the smallest scale only to find damage.
    tjscalingfactor smallest = ScaleFor(measure, 1);
    return Decode(handle.get(), shaped->jpeg, width, height, colourspace, smallest, &image, error);
  }

  tjscalingfactor scale = ScaleFor(measure, unsigned(edge));
  if (!Decode(handle.get(), shaped->jpeg, width, height, colourspace, scale, &image, error)) return false;
  return FitShrinkEncode(std::move(image), width, height, request, shaped, error);
}

bool ShapePixels(RgbImage image, const ShapingRequest& request, ShapedPicture* shaped, std::string* error) {
  *shaped = ShapedPicture();
  int width = image.width, height = image.height;
  return FitShrinkEncode(std::move(image), width, height, request, shaped, error);
}
