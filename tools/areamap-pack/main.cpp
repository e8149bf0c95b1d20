// areamap-pack: writes the engine's area map files and lists them.
//
//   areamap-pack SOURCE.txt OUT.map     from a text grid
//   areamap-pack --png IMAGE.png OUT.map from a picture
//   areamap-pack --list MAP             the map as a text grid
//
// Exit status: 0 done, 1 a missing or damaged input or another failure (one
// line on standard error), 2 bad usage.
#include <png.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "platform/files.h"
#include "render/area_map_file.h"

namespace {

using render::AreaMapData;
using render::kAreaMapMaxSide;
using render::kNoArea;

// Hands back the status as well as printing, so main can end with "return usage()" on each path of
// bad usage.
int usage() {
  fputs(
      "usage: areamap-pack SOURCE.txt OUT\n"
      "       areamap-pack --png IMAGE.png OUT\n"
      "       areamap-pack --list MAP\n",
      stderr);
  return 2;
}

// The result is 1 in every case, which lets a caller report and leave in a single "return
// fail(...)".
int fail(const std::string& where, const std::string& why) {
  fprintf(stderr, "areamap-pack: %s: %s\n", where.c_str(), why.c_str());
  return 1;
}

// Replaces whatever `out` held. An empty file counts as success with no bytes, so judging the
// content is left to the caller.
bool read_whole(const std::string& path, std::vector<uint8_t>& out) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  out.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return !in.bad();
}

// A decimal number in 0..65535.
std::optional<uint16_t> parse_number(const std::string& token) {
  // The limit of five characters keeps the sum below from overflowing: 99999 fits easily in 32
  // bits. Leading zeros count towards it, so "00007" gives 7 but "000007" is refused.
  if (token.empty() || token.size() > 5) return std::nullopt;
  uint32_t v = 0;
  for (char c : token) {
    if (c < '0' || c > '9') return std::nullopt;
    v = v * 10 + static_cast<uint32_t>(c - '0');
  }
  // Five digits can still be too large: "70000" gets this far and is refused here.
  if (v > 0xFFFF) return std::nullopt;
  return static_cast<uint16_t>(v);
}

// Splits at runs of white space, so columns may be padded, a carriage return at the end of a line
// vanishes, and a blank line gives no tokens.
std::vector<std::string> tokens_of(const std::string& line) {
  std::istringstream in(line);
  std::vector<std::string> out;
  for (std::string t; in >> t;) out.push_back(t);
  return out;
}

// First line "w h", then h rows of w numbers ("-" for no area).
int read_grid(const std::string& path, AreaMapData& map) {
  std::ifstream in(path);
  if (!in) return fail(path, "cannot open");
  std::string line;
  int line_no = 0;
  // Captures line_no by reference, so each message names the line reached when it is called, not
  // when it was defined.
  auto where = [&] { return path + ":" + std::to_string(line_no); };
  if (!std::getline(in, line)) return fail(path, "empty file");
  ++line_no;
  const std::vector<std::string> size = tokens_of(line);
  long w = 0, h = 0;
  try {
    if (size.size() != 2) throw std::invalid_argument("size");
    size_t used = 0;
    w = std::stol(size[0], &used);
    // stol stops quietly at the first character it can't use. For "12x" it reads 12 and sets
    // `used` to 2, and comparing that with the length 3 refuses the token. Its own exceptions, for
    // no digits or a value out of range, end in the same handler.
    if (used != size[0].size()) throw std::invalid_argument("size");
    h = std::stol(size[1], &used);
    if (used != size[1].size()) throw std::invalid_argument("size");
  } catch (const std::exception&) {
    return fail(where(), "the first line must be \"WIDTH HEIGHT\"");
  }
  // The bounds are checked before the casts and the reserve below, so a huge or negative size
  // never reaches an allocation.
  if (w <= 0 || h <= 0 || w > kAreaMapMaxSide || h > kAreaMapMaxSide) {
    return fail(where(), "width and height must lie in 1.." + std::to_string(kAreaMapMaxSide));
  }
  map.width = static_cast<int32_t>(w);
  map.height = static_cast<int32_t>(h);
  map.cells.clear();
  map.cells.reserve(static_cast<size_t>(w) * static_cast<size_t>(h));
  for (long row = 0; row < h; ++row) {
    if (!std::getline(in, line)) {
      ++line_no;
      return fail(where(), "expected " + std::to_string(h) + " rows, found " + std::to_string(row));
    }
    ++line_no;
    const std::vector<std::string> cells = tokens_of(line);
    if (static_cast<long>(cells.size()) != w) {
      return fail(where(), "expected " + std::to_string(w) + " numbers, found " +
                               std::to_string(cells.size()));
    }
    // Cells are appended row by row, so the cell at column x of row y ends up at index y * width +
    // x, the order that list() reads.
    for (const std::string& t : cells) {
      if (t == "-") {
        map.cells.push_back(kNoArea);
      } else if (std::optional<uint16_t> v = parse_number(t)) {
        map.cells.push_back(*v);
      } else {
        return fail(where(), "\"" + t + "\" is not an area number (0-65535 or -)");
      }
    }
  }
  // Blank lines after the last row are accepted; a line with any token there means that the height
  // in the first line is wrong.
  while (std::getline(in, line)) {
    ++line_no;
    if (!tokens_of(line).empty()) return fail(where(), "more rows than the height");
  }
  return 0;
}

// Number = red x 256 + green; a pixel of alpha 0 is no area.
int read_png(const std::string& path, AreaMapData& map) {
  png_image image;
  // libpng's simplified API wants the structure zeroed and its version set before the first call.
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  if (png_image_begin_read_from_file(&image, path.c_str()) == 0) {
    return fail(path, image.message[0] != '\0' ? image.message : "not a PNG file");
  }
  if (image.width == 0 || image.height == 0 || image.width > kAreaMapMaxSide ||
      image.height > kAreaMapMaxSide) {
    // The header has been read and libpng still holds its read state, which must be released when
    // the picture is given up before finish_read.
    png_image_free(&image);
    return fail(path, "width and height must lie in 1.." + std::to_string(kAreaMapMaxSide));
  }
  // The format has to be set before PNG_IMAGE_SIZE, which works out the buffer size from it. RGBA
  // makes libpng convert any kind of PNG to four bytes a pixel, which the loop below counts on.
  image.format = PNG_FORMAT_RGBA;
  std::vector<uint8_t> pixels(PNG_IMAGE_SIZE(image));
  // The row stride of 0 means rows packed without gaps, so pixel i starts at byte 4 * i.
  if (png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr) == 0) {
    const std::string why = image.message;
    png_image_free(&image);
    return fail(path, why);
  }
  map.width = static_cast<int32_t>(image.width);
  map.height = static_cast<int32_t>(image.height);
  map.cells.resize(static_cast<size_t>(image.width) * image.height);
  for (size_t i = 0; i < map.cells.size(); ++i) {
    const uint8_t* p = pixels.data() + 4 * i;
    // Red 1 and green 44 give 1 * 256 + 44 = 300. Blue is ignored, and so is the colour of a pixel
    // whose alpha is 0; any other alpha, however faint, counts as an area.
    map.cells[i] = p[3] == 0 ? kNoArea : static_cast<uint16_t>(p[0] * 256 + p[1]);
  }
  return 0;
}

int list(const std::string& path) {
  std::vector<uint8_t> bytes;
  if (!read_whole(path, bytes)) return fail(path, "cannot open");
  AreaMapData map;
  if (!render::ParseAreaMap(bytes, map))
    return fail(path, "not an area map (damaged or too short)");
  // The text is gathered in full before anything is printed. Its layout is the one read_grid
  // takes: the size line, then one line a row with "-" for no area.
  std::string out = std::to_string(map.width) + " " + std::to_string(map.height) + "\n";
  for (int32_t y = 0; y < map.height; ++y) {
    for (int32_t x = 0; x < map.width; ++x) {
      const uint16_t v = map.cells[static_cast<size_t>(y) * map.width + x];
      if (x > 0) out += ' ';
      out += v == kNoArea ? std::string("-") : std::to_string(v);
    }
    out += '\n';
  }
  fwrite(out.data(), 1, out.size(), stdout);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  bool png = false, listing = false;
  std::vector<std::string> args;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--png") {
      png = true;
    } else if (a == "--list") {
      // Options are only noted in this loop, so they may stand before or after the file names.
      // What they mean together is decided once all arguments are read.
      listing = true;
    } else if (a.size() > 1 && a[0] == '-' && a != "-") {
      fprintf(stderr, "areamap-pack: unknown option %s\n", a.c_str());
      return usage();
    } else {
      args.push_back(a);
    }
  }
  try {
    if (listing) {
      if (png || args.size() != 1) return usage();
      return list(args[0]);
    }
    if (args.size() != 2) return usage();
    AreaMapData map;
    // Both readers return 0 or the exit status of a failure they have already reported, so the
    // status is passed on without a second message.
    if (const int rc = png ? read_png(args[0], map) : read_grid(args[0], map); rc != 0) return rc;
    const std::vector<uint8_t> bytes = render::EncodeAreaMap(map);
    // Written beside the output and renamed over it: a failed run leaves any old map.
    if (const platform::FileResult r = platform::write_file_atomic(args[1], bytes); !r) {
      return fail(args[1], r.error);
    }
    return 0;
  } catch (const std::exception& e) {
    return fail("error", e.what());
  }
}
