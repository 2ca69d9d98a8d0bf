// glimmerkit pack: writes a content package. Everything that would make a
// package the saver shows wrongly is refused here, with the reason and the
// file it concerns; a refused package is not written at all. Every photo is
// read even when one fails, so that one run names all that cannot be read;
// --skip-damaged packs the others.
#include <getopt.h>
#include <unistd.h>

#include <cerrno>
#include <algorithm>
#include <array>
#include <climits>
#include <cstdio>
#include <cstring>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "package/package_layout.h"
#include "platform/file_limits.h"
#include "tools/glimmerkit/commands.h"
#include "tools/glimmerkit/file_bytes.h"
#include "tools/glimmerkit/jpeg_facts.h"
#include "tools/glimmerkit/pack_output.h"
#include "tools/glimmerkit/package_text.h"
#include "tools/glimmerkit/package_writer.h"
#include "tools/glimmerkit/photo_decoding.h"
#include "tools/glimmerkit/photo_order.h"
#include "tools/glimmerkit/photo_set_files.h"
#include "tools/glimmerkit/photo_shaping.h"
#include "tools/glimmerkit/picture_sources.h"
#include "tools/glimmerkit/progress_bar.h"
#include "tools/glimmerkit/replace_file.h"
#include "tools/glimmerkit/saver_lock.h"
#include "tools/glimmerkit/shown_text.h"
#include "tools/glimmerkit/staging_leftovers.h"

namespace {

constexpr const char* kName = "pack";
constexpr int kDistanceIndices = 4;  // the saver's viewing-distance table
constexpr int kMostSatellites = 2;
// A description keeps at most 65535 bytes; UTF-8 text that becomes
// Windows-1252 shrinks to a third at most.
constexpr uint64_t kLargestDescriptionFile = 4 * 65536;

// The scene a package gets for each setting no option gives, chosen by
// looking at real photos on a 1920x1080 screen. A saver must move, and its
// photos must be large enough to see: the cube stands near (a face about 400
// pixels high) and turns slowly enough to look at each face (1 degree a tick
// about X, 2 about Y), and both satellites circle it (a round every 9 s at
// 1 degree a tick), passing in front of it large and behind it small. The
// cube itself stays at the centre: with all three circling, one often came
// so close that it filled the screen. --still gives the settings of a
// package that stands still: no satellite, every step 0, the middle distance.
struct SceneDefault {
  int byte;
  int8_t moving;
  int8_t still;
};
constexpr SceneDefault kSceneDefaults[] = {
    {kSatelliteCountByte, 2, 0}, {kDistanceIndexByte, 0, 1}, {kOrbitEnabledByte, 0, 0},
    {kOrbitStepByte, 1, 0},      {kSpinStepXByte, 1, 0},     {kSpinStepYByte, 2, 0},
    {kSpinStepZByte, 0, 0},      {kSlowTimerByte, 0, 0},
};

void PrintHelp() {
  printf(
      "usage: glimmerkit pack --output FILE --name NAME [OPTIONS] PICTURE|FOLDER ...\n"
      "\n"
      "Writes a content package of pictures, in face order: the files named, the\n"
      "pictures of each folder named, and the pictures each --list names. A folder\n"
      "is searched with the folders below it, its pictures taken in the byte order\n"
      "of their paths relative to it (\"a-b.jpg\" before \"a/b.jpg\"); hidden files\n"
      "and folders (a name starting with '.') are left out and links to folders\n"
      "are not followed. It reads JPEG, PNG, WEBP, HEIC/HEIF, TIFF and GIF (the\n"
      "first frame); the package holds JPEG, so the others are encoded as JPEG.\n"
      "A camera's portrait photo is turned upright by its orientation tag (a JPEG\n"
      "without being encoded again). Giving no picture is an error.\n"
      "\n"
      "A package holds six pictures. More make a photo set: FILE holds the first\n"
      "six and the folder beside it named like FILE with .set for .DAT holds the\n"
      "rest, six a package, in 002.DAT, 003.DAT, ... (each an ordinary package with\n"
      "the same name, banner and settings; the last one filled up with the first\n"
      "pictures, so that it shows six too); the saver shows them in turn. A set\n"
      "folder an earlier pack left there is replaced, or removed when the pictures\n"
      "fit one package.\n"
      "\n"
      "  -o, --output FILE         the package to write (NAME.DAT beside the saver)\n"
      "  -n, --name TEXT           the saver's name, up to %u bytes\n"
      "                            (text is stored in Windows-1252 when every character\n"
      "                            has a byte there, else in UTF-8)\n"
      "  -d, --description TEXT    the description the settings dialog shows\n"
      "      --description-file F  the description, read from a file\n"
      "  -b, --banner TEXT         the line that scrolls along the screen, up to %u bytes\n"
      "      --image-count N       picture slots, 1 to 6 (default: the number of pictures,\n"
      "                            at most 6);\n"
      "                            5 a pyramid, 6 a cube, any other count a panel\n"
      "                            (showing pictures 1 and 2); slots without a\n"
      "                            picture stay empty\n"
      "\n"
      "The scene (a tick is 25 ms). Without these the solid stands near and turns\n"
      "slowly, so that each face can be seen, and two satellites circle it, a round\n"
      "every 9 s: a saver that moves, with photos large on a 1920x1080 screen. An\n"
      "option given changes only its own setting.\n"
      "      --satellites N        extra copies of the solid circling it, 0 to 2 (default 2)\n"
      "      --distance N          viewing distance, 0 (near) to 3 (far) (default 0)\n"
      "      --orbit               the main solid circles the centre too\n"
      "      --orbit-step N        degrees of orbit a tick, -128 to 127 (default 1)\n"
      "      --spin-x N            degrees of spin a tick about each axis,\n"
      "      --spin-y N              -128 to 127 (defaults 1, 2 and 0)\n"
      "      --spin-z N\n"
      "      --slow-timer          a frame every 1200 ms instead of every 25 ms\n"
      "      --still               a scene that stands still: no satellite, no spin,\n"
      "                            no orbit, distance 1; the options above still\n"
      "                            change their own settings\n"
      "\n"
      "The pictures:\n"
      "      --no-recursive        take the pictures of a folder named, not of the\n"
      "                            folders below it\n"
      "  -l, --list FILE           pictures named in FILE, one path a line (\"-\": standard\n"
      "                            input); paths are taken from FILE's folder\n"
      "      --max-edge N          shrink pictures whose longest edge exceeds N pixels\n"
      "                            (16 to 16384; 2048 is plenty for the saver)\n"
      "      --fit crop|pad|stretch  the faces are square: crop each picture's centre\n"
      "                            square (the default: a solid of whole faces), pad it\n"
      "                            with black (the whole photo, with black bars), or\n"
      "                            store it as it is, which the saver stretches\n"
      "      --quality Q           JPEG quality of converted, shrunk or squared\n"
      "                            pictures, 1 to 100\n"
      "                            (default 90)\n"
      "      --force               write FILE even over a picture given or a file that is\n"
      "                            no package (and its set folder over other files)\n"
      "      --order name|date|shuffle  the order of the pictures: as given, folders by\n"
      "                            the relative path (the default); by the date each\n"
      "                            was taken (its EXIF date, else the file's time;\n"
      "                            pictures of the same moment by name); or shuffled,\n"
      "                            a new order each pack\n"
      "      --progress            show the progress line even when standard error is\n"
      "                            no terminal (on a terminal it shows by itself: the\n"
      "                            count, the picture at hand and the time left)\n"
      "      --quiet               no progress line\n"
      "      --skip-damaged        pack the pictures that can be read and leave out\n"
      "                            those that cannot (without it, one that cannot be\n"
      "                            read means nothing is written); either way every\n"
      "                            picture is read and each that fails is named\n"
      "  -h, --help                this text\n"
      "      --version             the version\n",
      kSaverNameMaxLength, kBannerMaxLength);
}

enum LongOnly {
  kDescriptionFile = 256,
  kImageCount,
  kSatellites,
  kDistance,
  kOrbit,
  kOrbitStep,
  kSpinX,
  kSpinY,
  kSpinZ,
  kSlowTimer,
  kMaxEdge,
  kFit,
  kQuality,
  kNoRecursive,
  kStill,
  kForce,
  kSkipDamaged,
  kOrder,
  kProgress,
  kQuiet,
};

const option kOptions[] = {
    {"output", required_argument, nullptr, 'o'},
    {"name", required_argument, nullptr, 'n'},
    {"description", required_argument, nullptr, 'd'},
    {"description-file", required_argument, nullptr, kDescriptionFile},
    {"banner", required_argument, nullptr, 'b'},
    {"image-count", required_argument, nullptr, kImageCount},
    {"satellites", required_argument, nullptr, kSatellites},
    {"distance", required_argument, nullptr, kDistance},
    {"orbit", no_argument, nullptr, kOrbit},
    {"orbit-step", required_argument, nullptr, kOrbitStep},
    {"spin-x", required_argument, nullptr, kSpinX},
    {"spin-y", required_argument, nullptr, kSpinY},
    {"spin-z", required_argument, nullptr, kSpinZ},
    {"slow-timer", no_argument, nullptr, kSlowTimer},
    {"still", no_argument, nullptr, kStill},
    {"list", required_argument, nullptr, 'l'},
    {"no-recursive", no_argument, nullptr, kNoRecursive},
    {"max-edge", required_argument, nullptr, kMaxEdge},
    {"fit", required_argument, nullptr, kFit},
    {"quality", required_argument, nullptr, kQuality},
    {"force", no_argument, nullptr, kForce},
    {"skip-damaged", no_argument, nullptr, kSkipDamaged},
    {"order", required_argument, nullptr, kOrder},
    {"progress", no_argument, nullptr, kProgress},
    {"quiet", no_argument, nullptr, kQuiet},
    {"help", no_argument, nullptr, 'h'},
    {nullptr, 0, nullptr, 0},
};

// Parses a whole decimal number within [low, high].
bool ParseNumber(const char* text, long low, long high, long* value) {
  errno = 0;
  char* end = nullptr;
  long parsed = strtol(text, &end, 10);
  if (errno != 0 || end == text || *end != '\0' || parsed < low || parsed > high) return false;
  *value = parsed;
  return true;
}

// Reads one picture and makes the JPEG the package keeps of it: a JPEG
// through its end-of-image marker, upright, shaped as asked; any other
// format decoded and encoded as JPEG.
bool LoadPicture(const std::string& path, const ShapingRequest& shaping, std::vector<uint8_t>* given,
                 ShapedPicture* shaped, bool* converted, std::string* error) {
  std::error_code ignored;
  if (std::filesystem::is_directory(path, ignored)) return *error = path + ": is a directory", false;
  if (!ReadFileBytes(path, given, error, platform::kMaxPhotoFileBytes, "a photo")) return false;
  *converted = !IsJpegData(given->data(), given->size());
  if (*converted) {
    DecodedPhoto photo;
    if (!DecodePhoto(*given, &photo, error)) {
      *error = path + ": not a picture the saver can show: " + *error;
      return false;
    }
    if (!ShapePixels(std::move(photo.image), shaping, shaped, error)) return *error = path + ": " + *error, false;
    shaped->turned = photo.turned;
    return true;
  }
  JpegFacts facts = ReadJpegFacts(given->data(), given->size());
  if (!facts.usable) {
    *error = path + ": not a picture the saver can show: " + facts.problem;
    return false;
  }
  size_t length = JpegStreamLength(given->data(), given->size());
  if (length == 0) {
    *error = path + ": the JPEG stream has no end-of-image marker (cut short?)";
    return false;
  }
  given->resize(length);
  if (!ShapePicture(*given, shaping, shaped, error)) return *error = path + ": " + *error, false;
  return true;
}

// Bytes for people: "812 KB", "3.4 MB".
std::string Size(uint64_t bytes) {
  char text[32];
  if (bytes < 1000) snprintf(text, sizeof text, "%llu bytes", (unsigned long long)bytes);
  else if (bytes < 1000 * 1000) snprintf(text, sizeof text, "%.0f KB", bytes / 1e3);
  else snprintf(text, sizeof text, "%.1f MB", bytes / 1e6);
  return text;
}

}  // namespace

int RunPackCommand(int argc, char** argv) {
  PackageContents contents;
  std::array<bool, 9> optionSet{};  // the scene settings an option gave
  bool still = false;
  std::string output;
  bool named = false;
  long imageCount = -1;
  std::string error;
  PictureSources sources;
  ShapingRequest shaping;
  // Each photo's centre square by default: a face is square, so a photo as
  // it is would be stretched (a portrait's face squashed), and a padded one
  // shows black bars that melt into the black around the solid, so that a
  // cube of padded photos looks broken.
  shaping.fit = PictureFit::kCrop;
  bool force = false;
  bool skipDamaged = false;
  PhotoOrder order = PhotoOrder::kName;
  ProgressMode progressMode = ProgressMode::kOnTerminal;

  optind = 1;
  opterr = 0;
  int option;
  // "-": pictures and options in the order given, so pictures keep their places.
  while ((option = getopt_long(argc, argv, "-o:n:d:b:l:h", kOptions, nullptr)) != -1) {
    long value = 0;
    auto number = [&](long low, long high, const char* what) {
      if (ParseNumber(optarg, low, high, &value)) return true;
      CommandError(kName, std::string(what) + " must be a whole number from " + std::to_string(low) + " to " +
                              std::to_string(high) + ", not '" + optarg + "'",
                   2);
      return false;
    };
    auto set = [&](int byte, long to) {
      contents.settings[byte] = static_cast<uint8_t>(static_cast<int8_t>(to));
      optionSet[byte] = true;
    };
    auto step = [&](int byte, const char* what) {
      if (!number(SCHAR_MIN, SCHAR_MAX, what)) return false;
      set(byte, value);
      return true;
    };
    switch (option) {
      case 'o': output = optarg; break;
      case 'n': contents.name = optarg; named = true; break;
      case 'd': contents.description = optarg; break;
      case kDescriptionFile: {
        std::vector<uint8_t> bytes;
        if (!ReadFileBytes(optarg, &bytes, &error, kLargestDescriptionFile, "a description"))
          return CommandError(kName, error);
        contents.description.assign(bytes.begin(), bytes.end());
        break;
      }
      case 'b': contents.banner = optarg; break;
      case kImageCount:
        if (!number(1, kMaxPackagePictures, "--image-count")) return 2;
        imageCount = value;
        break;
      case kSatellites:
        if (!number(0, kMostSatellites, "--satellites")) return 2;
        set(kSatelliteCountByte, value);
        break;
      case kDistance:
        if (!number(0, kDistanceIndices - 1, "--distance")) return 2;
        set(kDistanceIndexByte, value);
        break;
      case kOrbit: set(kOrbitEnabledByte, 1); break;
      case kOrbitStep: if (!step(kOrbitStepByte, "--orbit-step")) return 2; break;
      case kSpinX: if (!step(kSpinStepXByte, "--spin-x")) return 2; break;
      case kSpinY: if (!step(kSpinStepYByte, "--spin-y")) return 2; break;
      case kSpinZ: if (!step(kSpinStepZByte, "--spin-z")) return 2; break;
      case kSlowTimer: set(kSlowTimerByte, 1); break;
      case kStill: still = true; break;
      case 1:
        if (!AddPicturePath(optarg, &sources, &error)) return CommandError(kName, error);
        break;
      case kNoRecursive: sources.recursive = false; break;
      case 'l':
        if (!AddPictureList(optarg, &sources, &error)) return CommandError(kName, error);
        break;
      case kMaxEdge:
        if (!number(16, 16384, "--max-edge")) return 2;
        shaping.maxEdge = unsigned(value);
        break;
      case kFit:
        if (strcmp(optarg, "crop") == 0) shaping.fit = PictureFit::kCrop;
        else if (strcmp(optarg, "pad") == 0) shaping.fit = PictureFit::kPad;
        else if (strcmp(optarg, "stretch") == 0) shaping.fit = PictureFit::kAsGiven;
        else return CommandError(kName, std::string("--fit takes crop, pad or stretch, not '") + optarg + "'", 2);
        break;
      case kQuality:
        if (!number(1, 100, "--quality")) return 2;
        shaping.quality = int(value);
        break;
      case kForce:
        force = true;
        break;
      case kSkipDamaged:
        skipDamaged = true;
        break;
      case kOrder:
        if (!ParsePhotoOrder(optarg, &order))
          return CommandError(kName, std::string("--order takes name, date or shuffle, not '") + optarg + "'", 2);
        break;
      case kProgress: progressMode = ProgressMode::kAlways; break;
      case kQuiet: progressMode = ProgressMode::kNever; break;
      case 'h': PrintHelp(); return 0;
      default:
        return CommandError(kName, std::string("unknown option or missing value: ") + argv[optind - 1] +
                                       " (see glimmerkit pack --help)",
                            2);
    }
  }

  if (output.empty()) return CommandError(kName, "--output FILE is required", 2);
  for (const SceneDefault& d : kSceneDefaults)
    if (!optionSet[d.byte]) contents.settings[d.byte] = static_cast<uint8_t>(still ? d.still : d.moving);
  if (!named) return CommandError(kName, "--name TEXT is required", 2);
  for (int i = optind; i < argc; ++i)  // behind "--"
    if (!AddPicturePath(argv[i], &sources, &error)) return CommandError(kName, error);
  for (const std::string& skipped : sources.skipped)
    fprintf(stderr, "glimmerkit pack: skipped %s: not a picture file by its name (%s)\n", Shown(skipped).c_str(),
            kPhotoFormats);
  for (const auto& passed : sources.passedOver)
    fprintf(stderr, "glimmerkit pack: skipped %s: %s\n", Shown(passed.first).c_str(), passed.second.c_str());
  OrderPhotos(order, &sources.pictures);
  int pictureCount = int(sources.pictures.size());
  // A package without pictures shows a grey solid: nothing anyone wants.
  if (pictureCount == 0)
    return CommandError(kName, sources.skipped.empty()
                                   ? "no pictures given (name pictures, folders of them, or --list FILE)"
                                   : "no pictures among the files given; pack takes " + std::string(kPhotoFormats) +
                                         " files");
  if ((pictureCount + kMaxPackagePictures - 1) / kMaxPackagePictures > kLastPhotoSetMember)
    return CommandError(kName, std::to_string(pictureCount) + " pictures given; a photo set holds at most " +
                                   std::to_string(kLastPhotoSetMember * kMaxPackagePictures), 2);
  // Every package of a set has the same settings: the first one's.
  // (Without --image-count, a first package that damaged photos left
  // short gets its own count at the end.)
  bool imageCountGiven = imageCount >= 0;
  int givenFirst = std::min(pictureCount, kMaxPackagePictures);
  if (!imageCountGiven) imageCount = givenFirst;
  if (imageCount < givenFirst)
    return CommandError(kName, "--image-count " + std::to_string(imageCount) + " leaves out some of the " +
                                   std::to_string(givenFirst) + " pictures of a package", 2);
  // Stored in Windows-1252 where it fits, else UTF-8; the limits are the
  // stored bytes'.
  contents.name = PackageTextBytes(contents.name);
  contents.banner = PackageTextBytes(contents.banner);
  contents.description = PackageTextBytes(contents.description);
  // The saver shows a package without a name as no package at all.
  if (contents.name.empty()) return CommandError(kName, "the name is empty; a saver needs one (--name TEXT)", 2);
  if (contents.name.find_first_not_of(" \t") == std::string::npos)
    return CommandError(kName, "the name is blank; a saver needs one to show (--name TEXT)", 2);
  if (contents.name.size() > kSaverNameMaxLength)
    return CommandError(kName, "the name has " + std::to_string(contents.name.size()) + " bytes; at most " +
                                   std::to_string(kSaverNameMaxLength) + " fit the saver's settings key");
  if (contents.banner.size() > kBannerMaxLength)
    return CommandError(kName, "the banner has " + std::to_string(contents.banner.size()) + " bytes; at most " +
                                   std::to_string(kBannerMaxLength) + " fit");
  if (contents.description.size() > 0xFFFF)
    return CommandError(kName, "the description has " + std::to_string(contents.description.size()) +
                                   " bytes; at most 65535 fit");
  if (contents.description.find('\0') != std::string::npos)
    return CommandError(kName, "the description holds a NUL byte, which would end it early");

  // One pack of an output at a time, so that the package and its set come
  // from one run; under the lock, what a cut-off pack of it left goes.
  std::filesystem::path outputFolder = std::filesystem::path(output).parent_path();
  if (outputFolder.empty()) outputFolder = ".";
  // The lock is named for the set folder, which p.DAT and p.jpg share.
  std::string setName = PhotoSetFolder(output).filename().string();
  SaverLock lock;
  if (!lock.Take(outputFolder, setName, &error)) return CommandError(kName, error);
  RemoveLeftovers(outputFolder, std::filesystem::path(output).filename().string(), "write");
  RemoveLeftovers(outputFolder, setName, "pack");
  RemoveLeftovers(outputFolder, setName, "old");
  if (!CheckPackOutput(output, sources.pictures, force, &error)) return CommandError(kName, error);

  contents.settings[kImageCountByte] = static_cast<uint8_t>(imageCount);
  uint64_t givenBytes = 0, storedBytes = 0, setBytes = 0;
  int turned = 0, trimmed = 0, reencoded = 0, converted = 0, limited = 0;
  // Every picture is read, whatever an earlier one gave, so that one run
  // names every damaged photo; "path: reason" for each.
  std::vector<std::string> damaged;
  // The members go into the set's staging folder as they are made, six
  // pictures read whole each; the first member's pictures are kept, so that
  // nothing is put in place before every picture has been read.
  PhotoSetWriter set(PhotoSetFolder(output));
  std::vector<std::vector<uint8_t>> first, pending;
  int members = 0, packed = 0;
  // A package keeps its pictures below 2 GiB.
  auto fits = [&] {
    uint64_t total = PictureAreaOffset(contents);
    for (const auto& picture : contents.pictures) total += picture.size();
    if (total <= 0x7FFFFFFFu) return true;
    CommandError(kName,
                 "the pictures take " + std::to_string(total) + " bytes; a package keeps its pictures below 2 GiB");
    return false;
  };
  // Writes a member of the six `pictures`, which it leaves as they were;
  // the first member's are taken and kept for the end.
  auto addMember = [&](std::vector<std::vector<uint8_t>>* pictures) {
    if (members++ == 0) {
      first = std::move(*pictures);
      return true;
    }
    contents.pictures.swap(*pictures);
    bool written = fits();
    if (written) {
      std::vector<uint8_t> member = WritePackage(contents);
      setBytes += member.size();
      written = set.Add(member, &error);
      if (!written) CommandError(kName, error);
    }
    contents.pictures.swap(*pictures);
    return written;
  };
  {
    ProgressBar progress(stderr, ProgressShown(progressMode, STDERR_FILENO), pictureCount,
                         TerminalColumns(STDERR_FILENO));
    for (int i = 0; i < pictureCount; ++i) {
      const std::string& path = sources.pictures[i];
      progress.Show(i, Shown(std::filesystem::path(path).filename().string()));
      std::vector<uint8_t> given;
      ShapedPicture shaped;
      bool isConverted = false;
      if (!LoadPicture(path, shaping, &given, &shaped, &isConverted, &error)) {
        damaged.push_back(error);
        continue;
      }
      // Once a photo failed without --skip-damaged nothing is written: the
      // rest are only read, to be named when they fail too.
      if (!damaged.empty() && !skipDamaged) continue;
      ++packed;
      converted += isConverted;
      givenBytes += given.size();
      storedBytes += shaped.jpeg.size();
      turned += shaped.turned;
      trimmed += shaped.trimmed;
      reencoded += shaped.reencoded && !isConverted;
      limited += shaped.limited;
      pending.push_back(std::move(shaped.jpeg));
      if (int(pending.size()) == kMaxPackagePictures) {
        if (!addMember(&pending)) return 1;
        pending.clear();
      }
    }
  }
  if (!damaged.empty()) {
    // One line each, all before the verdict, so that one run names them all.
    for (const std::string& line : damaged) CommandError(kName, "not read: " + line);
    std::string count = std::to_string(damaged.size()) + " of " + std::to_string(pictureCount) +
                        " photos could not be read";
    if (packed == 0 && (skipDamaged || int(damaged.size()) == pictureCount))
      return CommandError(kName, "nothing written: " + count);
    if (!skipDamaged)
      return CommandError(kName, "nothing written: " + count + "; --skip-damaged packs the other " +
                                     std::to_string(pictureCount - int(damaged.size())));
    fprintf(stderr, "glimmerkit pack: %s; left out %zu damaged photo%s\n", count.c_str(), damaged.size(),
            damaged.size() == 1 ? "" : "s");
  }
  int filled = 0;
  if (!pending.empty()) {
    // The last member of a set is filled up with the set's first photos: a
    // solid shows six photos, never one photo on several faces.
    // They are lent, not copied: a photo may be large.
    size_t own = pending.size();
    if (members > 0)
      for (; int(pending.size()) < kMaxPackagePictures; ++filled) pending.push_back(std::move(first[filled]));
    if (!addMember(&pending)) return 1;
    for (int i = 0; i < filled; ++i) first[i] = std::move(pending[own + i]);
  }
  int firstCount = int(first.size());
  int packageCount = members;
  if (!imageCountGiven) imageCount = firstCount;
  contents.settings[kImageCountByte] = static_cast<uint8_t>(imageCount);
  contents.pictures = std::move(first);
  contents.pictures.resize(imageCount);
  if (!fits()) return 1;
  std::vector<uint8_t> package = WritePackage(contents);

  if (!ReplaceFile(output, std::string(package.begin(), package.end()), 0666, &error))
    return CommandError(kName, error);
  if (!set.Commit(&error)) return CommandError(kName, error);

  std::string summary = "wrote " + Shown(output) + ": " + std::to_string(firstCount) +
                        (firstCount == 1 ? " picture, " : " pictures, ") + Size(package.size());
  if (packageCount > 1)
    summary += "; and " + Shown(PhotoSetFolder(output).string()) + ": " + std::to_string(packed - firstCount) +
               " pictures in " + std::to_string(packageCount - 1) + (packageCount == 2 ? " package, " : " packages, ") +
               Size(setBytes) +
               (filled > 0 ? " (the last one filled up with the first " + std::to_string(filled) + ")" : "");
  if (turned > 0)
    summary += "; " + std::to_string(turned) + " turned upright" +
               (trimmed > 0 ? " (" + std::to_string(trimmed) + " lost a partial block at an edge)" : "");
  if (converted > 0) summary += "; " + std::to_string(converted) + " converted to JPEG";
  if (limited > 0)
    summary += "; " + std::to_string(limited) + " square" + (limited == 1 ? "" : "s") +
               " shrunk to 8192 x 8192, the most pixels a picture may have";
  if (reencoded > 0) {
    summary += "; " + std::to_string(reencoded) + (shaping.fit == PictureFit::kAsGiven ? " shrunk" : " made square");
    if (storedBytes < givenBytes)
      summary += ", pictures " + Size(givenBytes) + " -> " + Size(storedBytes) + " (" +
                 std::to_string((givenBytes - storedBytes) * 100 / givenBytes) + "% smaller)";
    else
      summary += ", pictures " + Size(givenBytes) + " -> " + Size(storedBytes);
  }
  printf("glimmerkit pack: %s\n", summary.c_str());
  return 0;
}
