// Writes the demo game's pictures as PNG files: a background (sky, hills and
// a path), a character with soft alpha edges, a translucent message-window
// plate, a speech-balloon frame, and the frames and definition of a small
// change animation, the title menu's plate and buttons with their image set,
// the yes/no dialog's plate, marks and buttons with theirs, and the play
// screens' parts (play_pictures.h). Run by the build: picture_gen OUT_DIR.
// `picture_gen --sheets LIST OUT_DIR` draws instead the pictures a list names
// (one `name width height faces` a line; faces 0: a plain picture): face f of
// the n-th picture is one colour, the one the configuration tests read back
// (red (n * 37) % 200 + 40, green f * 60, blue (n * 11) % 250).
#include <png.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

namespace {

// Colours here use straight alpha: r, g and b are not multiplied by a. The nominal range is 0..1,
// but drawing code may go past it, since nothing is clamped or rounded until save() turns the
// channels into bytes.
struct Rgba {
  double r, g, b, a;
};

// A canvas of double pixels in row order, painted back to front: each shape computes a coverage
// per pixel and hands it to blend(), and save() encodes the result once. Keeping doubles until
// then means that stacked translucent layers do not pile up rounding errors.
class Picture {
 public:
  // The canvas starts fully transparent, so whatever no shape touches stays see-through in the
  // PNG. w is widened before the multiplication so that the pixel count is not computed in int.
  Picture(int w, int h) : m_w(w), m_h(h), m_px(static_cast<size_t>(w) * h, Rgba{0, 0, 0, 0}) {}
  int w() const { return m_w; }
  int h() const { return m_h; }
  // There is no bounds check: x must be in 0..w-1 and y in 0..h-1. Writing through it replaces the
  // pixel, alpha included, whereas blend() composites and ignores positions outside the canvas.
  Rgba& at(int x, int y) { return m_px[static_cast<size_t>(y) * m_w + x]; }
  // Source-over of `c` with coverage `k` (0..1).
  void blend(int x, int y, Rgba c, double k) {
    // Shapes pass raw coverage that can be negative or above 1. Zero and below end here, and
    // values above 1 are capped two lines down, so callers need not clamp.
    if (x < 0 || y < 0 || x >= m_w || y >= m_h || k <= 0) return;
    Rgba& d = at(x, y);
    const double a = c.a * std::min(k, 1.0);
    const double out = a + d.a * (1 - a);
    // A colour with zero alpha over an empty pixel gives out = 0, and the divisions below would be
    // 0/0.
    if (out <= 0) return;
    // Dividing by the new alpha keeps the colour straight. Half coverage of an opaque red on an
    // empty pixel gives a = out = 0.5 and r = 1 * 0.5 / 0.5 = 1, so soft edges keep their full
    // colour instead of darkening.
    d.r = (c.r * a + d.r * d.a * (1 - a)) / out;
    d.g = (c.g * a + d.g * d.a * (1 - a)) / out;
    d.b = (c.b * a + d.b * d.a * (1 - a)) / out;
    d.a = out;
  }
  // A filled ellipse with a soft edge `soft` pixels wide.
  void ellipse(double cx, double cy, double rx, double ry, Rgba c, double soft = 1.5) {
    // Only the bounding box, widened by `soft` and cut to the canvas, is visited, so a shape may
    // lie partly outside the picture.
    for (int y = std::max(0, static_cast<int>(cy - ry - soft)); y < std::min(m_h, static_cast<int>(cy + ry + soft) + 1); ++y) {
      for (int x = std::max(0, static_cast<int>(cx - rx - soft)); x < std::min(m_w, static_cast<int>(cx + rx + soft) + 1); ++x) {
        const double dx = (x + 0.5 - cx) / rx;
        const double dy = (y + 0.5 - cy) / ry;
        // The distance to the outline is the normalised radius minus 1, scaled by the shorter
        // radius. This is exact for a circle and an approximation for a stretched ellipse, whose
        // edge fades more slowly along its long axis. Both radii must be above zero.
        const double dist = (std::sqrt(dx * dx + dy * dy) - 1.0) * std::min(rx, ry);
        // Coverage is 0.5 on the outline and changes over `soft` pixels: with soft = 1.5 it
        // reaches 1 at 0.75 inside and 0 at 0.75 outside.
        blend(x, y, c, 0.5 - dist / soft);
      }
    }
  }
  // A rounded rectangle with a soft edge.
  void rounded(double x0, double y0, double x1, double y1, double radius, Rgba c, double soft = 1.5) {
    for (int y = std::max(0, static_cast<int>(y0 - soft)); y < std::min(m_h, static_cast<int>(y1 + soft) + 1); ++y) {
      for (int x = std::max(0, static_cast<int>(x0 - soft)); x < std::min(m_w, static_cast<int>(x1 + soft) + 1); ++x) {
        const double px = x + 0.5;
        const double py = y + 0.5;
        // qx and qy measure how far the pixel centre lies outside the rectangle shrunk by `radius`
        // on each side, and are 0 within it. Their length minus `radius` is the signed distance to
        // the rounded outline.
        const double qx = std::max({x0 + radius - px, 0.0, px - (x1 - radius)});
        const double qy = std::max({y0 + radius - py, 0.0, py - (y1 - radius)});
        const double dist = std::sqrt(qx * qx + qy * qy) - radius;
        // Deep inside, dist is -radius, so the middle is fully covered only when radius is at
        // least soft / 2: radius 5 with soft 1.5 gives 0.5 + 3.3, capped to 1, while radius 0
        // would stay at 0.5.
        blend(x, y, c, 0.5 - dist / soft);
      }
    }
  }
  bool save(const std::string& path) const {
    FILE* f = std::fopen(path.c_str(), "wb");
    if (f == nullptr) return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    // libpng reports errors by jumping back to this point, so a failure in any png_ call below
    // lands here, where the writer and the file are released and the caller gets false.
    if (setjmp(png_jmpbuf(png))) {
      png_destroy_write_struct(&png, &info);
      std::fclose(f);
      return false;
    }
    png_init_io(png, f);
    png_set_IHDR(png, info, m_w, m_h, 8, PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    std::vector<png_byte> row(static_cast<size_t>(m_w) * 4);
    // Clamping comes before the narrowing cast, because a colour above 1 would otherwise wrap
    // around to a dark byte: 1.2 * 255 = 306 becomes 255, not 50.
    auto byte = [](double v) { return static_cast<png_byte>(std::clamp(std::lround(v * 255), 0L, 255L)); };
    for (int y = 0; y < m_h; ++y) {
      for (int x = 0; x < m_w; ++x) {
        const Rgba& p = m_px[static_cast<size_t>(y) * m_w + x];
        row[4 * x] = byte(p.r);
        row[4 * x + 1] = byte(p.g);
        row[4 * x + 2] = byte(p.b);
        row[4 * x + 3] = byte(p.a);
      }
      png_write_row(png, row.data());
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    // Buffered bytes may reach the disk only at the close, so its result decides whether the
    // picture counts as saved.
    return std::fclose(f) == 0;
  }

 private:
  int m_w;
  int m_h;
  std::vector<Rgba> m_px;
};

// The result is opaque whatever alpha a and b have. t is not limited to 0..1; values outside
// extrapolate past the two colours.
Rgba Mix(Rgba a, Rgba b, double t) {
  return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, 1.0};
}

Picture Background() {
  Picture p(1280, 720);
  const Rgba top{0.20, 0.35, 0.70, 1}, horizon{0.98, 0.78, 0.55, 1};
  for (int y = 0; y < p.h(); ++y) {
    // Rows below 480 give t above 1 and overshoot the horizon colour. This does not show: the
    // first hill's edge lies at row 480 or higher (430 + 50 at the lowest), and that hill is
    // opaque down to the bottom.
    const Rgba sky = Mix(top, horizon, std::pow(y / 480.0, 1.4));
    for (int x = 0; x < p.w(); ++x) p.at(x, y) = sky;
  }
  p.ellipse(980, 300, 70, 70, {1.0, 0.95, 0.80, 1}, 6);  // the sun
  // The hills go from far to near, each lower and darker than the last (base 430, 490, 550), so
  // each one covers the foot of the one behind it. The sun is painted before them for the same
  // reason.
  for (int i = 0; i < 3; ++i) {
    const double base = 430 + i * 60;
    const Rgba hill = Mix({0.35, 0.55, 0.40, 1}, {0.15, 0.35, 0.20, 1}, i / 2.0);
    for (int x = 0; x < p.w(); ++x) {
      const double top_y = base - 50 * std::sin(x / (180.0 + 60 * i) + i * 1.7);
      // Filling everything below the wave needs only the vertical distance to it; the clamp leaves
      // a ramp one pixel high as the soft edge.
      for (int y = 0; y < p.h(); ++y) p.blend(x, y, hill, std::clamp(y - top_y + 0.5, 0.0, 1.0));
    }
  }
  for (int y = 520; y < 720; ++y) {  // a path into the distance
    // The half width grows from 20 at row 520 to about 338 at row 719, while the centre drifts
    // right from 640 to about 720, which gives the perspective.
    const double half = 20 + (y - 520) * 1.6;
    for (int x = 0; x < p.w(); ++x) {
      const double d = std::abs(x + 0.5 - 640 - (y - 520) * 0.4) - half;
      p.blend(x, y, {0.80, 0.70, 0.52, 1}, 0.5 - d);
    }
  }
  return p;
}

Picture Character() {
  Picture p(400, 600);
  const Rgba hair{0.30, 0.18, 0.12, 1}, skin{1.0, 0.86, 0.74, 1}, coat{0.25, 0.30, 0.55, 1};
  // The order of the parts matters: the back hair lies under the face and shows as a border around
  // it, and the fringe goes on last, covering the forehead down to row 140, above the eyes that
  // start at row 155.
  p.rounded(100, 250, 300, 600, 60, coat, 2);     // body
  p.ellipse(200, 260, 70, 40, coat, 2);           // shoulders
  p.rounded(180, 200, 220, 250, 10, skin, 2);     // neck
  p.ellipse(200, 150, 75, 90, hair, 2);           // hair behind
  p.ellipse(200, 165, 62, 75, skin, 2);           // face
  p.ellipse(178, 165, 7, 10, {0.15, 0.15, 0.25, 1}, 1.5);
  p.ellipse(222, 165, 7, 10, {0.15, 0.15, 0.25, 1}, 1.5);
  p.ellipse(200, 205, 14, 5, {0.85, 0.45, 0.45, 1}, 1.5);
  p.ellipse(200, 100, 70, 40, hair, 2);           // fringe
  // A soft glow around the figure: low alpha that fades out.
  for (int y = 0; y < p.h(); ++y) {
    for (int x = 0; x < p.w(); ++x) {
      // The glow fills only pixels the figure left empty, so this pass has to run after all the
      // parts; run earlier, the glow would show through the figure's soft edges. Pixels with even
      // slight coverage are left alone.
      if (p.at(x, y).a > 0) continue;
      const double dx = (x - 200) / 190.0;
      const double dy = (y - 330) / 290.0;
      const double d = std::sqrt(dx * dx + dy * dy);
      if (d < 1) p.at(x, y) = {1.0, 1.0, 0.9, 0.25 * (1 - d)};
    }
  }
  return p;
}

Picture WindowPlate() {
  Picture p(1200, 200);
  // Three nested layers make the rim: the light one is inset by 6 and the dark one by 9, so a band
  // 3 pixels wide stays light. Alpha builds up from 0.72 at the border to 0.35 + 0.72 * 0.65 =
  // 0.818 in the band and 0.75 + 0.818 * 0.25, about 0.95, in the middle.
  p.rounded(0, 0, 1200, 200, 24, {0.05, 0.07, 0.15, 0.72}, 2);
  p.rounded(6, 6, 1194, 194, 20, {0.55, 0.65, 0.90, 0.35}, 2);
  p.rounded(9, 9, 1191, 191, 18, {0.05, 0.07, 0.15, 0.75}, 2);
  return p;
}

// A speech-balloon frame: a light plate with a dark rim and a tail at the
// bottom left.
Picture BalloonFrame() {
  Picture p(320, 140);
  const Rgba rim{0.22, 0.22, 0.28, 1}, plate{0.99, 0.98, 0.94, 1};
  auto tail = [&p](double inset, Rgba c) {
    for (int y = 96; y < 140; ++y) {
      const double t = (y - 96) / 40.0;  // 0 at the plate, 1 at the tip
      // The sides close in on x = 70 at t = 1. With an inset of 4 they already meet at t = 0.84
      // (64 + 8.4 = 106 - 33.6 = 72.4), so the dark tip stays visible below the light tail.
      const double left = 60 + 10 * t + inset;
      const double right = 110 - 40 * t - inset;
      const double cut = t > 1 - inset / 40 ? 1 : 0;  // the inner tail ends before the tip
      for (int x = 0; x < p.w(); ++x) {
        p.blend(x, y, c, std::min(x + 0.5 - left, right - x - 0.5) + 0.5 - cut);
      }
    }
  };
  // Both dark shapes go first, then both light ones. The light tail starts at row 96, inside the
  // light plate that ends at 104, and so paints over the dark rim between them; plate and tail
  // read as one outline.
  p.rounded(2, 2, 318, 108, 28, rim, 1.5);
  tail(0, rim);
  p.rounded(6, 6, 314, 104, 24, plate, 1.5);
  tail(4, plate);
  return p;
}

// One frame of the corner sparkle: a four-pointed star, turned and tinted by
// its frame number.
Picture Spark(int frame) {
  Picture p(48, 48);
  const Rgba tint[] = {{1.0, 0.95, 0.6, 1.0}, {0.7, 0.9, 1.0, 1.0}, {1.0, 0.7, 0.9, 1.0}};
  const double turn = frame * 0.5;
  for (int y = 0; y < 48; ++y) {
    for (int x = 0; x < 48; ++x) {
      const double dx = x + 0.5 - 24, dy = y + 0.5 - 24;
      const double r = std::sqrt(dx * dx + dy * dy);
      const double a = std::atan2(dy, dx) + turn;
      // |cos(2a)| peaks four times a turn, and the 8th power narrows the peaks into points. The
      // star reaches 22 pixels at a point and 6 between them, which stays inside the half size of
      // 24.
      const double reach = 6 + 16 * std::pow(std::fabs(std::cos(2 * a)), 8);
      p.blend(x, y, tint[frame % 3], std::clamp(reach - r, 0.0, 1.0));
    }
  }
  return p;
}

// The corner sparkle's change animation: its three frames in an image table
// (listed for imgtable-pack) and its definition.
bool WriteSpark(const std::string& out) {
  bool ok = true;
  // Once a save fails, the && skips the remaining frames. The two text files below are still
  // opened, and each is closed if it was opened.
  for (int i = 0; i < 3; ++i) ok = ok && Spark(i).save(out + "/spark" + std::to_string(i) + ".png");
  std::FILE* list = std::fopen((out + "/spark.list").c_str(), "w");
  std::FILE* json = std::fopen((out + "/spark.json").c_str(), "w");
  if (list == nullptr || json == nullptr) ok = false;
  if (list != nullptr) {
    // The first column holds the names that spark.json uses under "image" and "obj", so a renamed
    // frame has to change in both files.
    for (int i = 0; i < 3; ++i) std::fprintf(list, "spark%d 0 0 spark%d.png\n", i, i);
    // The close stands to the left of && so that it runs even when ok is already false.
    ok = std::fclose(list) == 0 && ok;
  }
  if (json != nullptr) {
    std::fputs(
        "{\"package\":\"spark.tbl\",\"size\":{\"w\":48,\"h\":48},\n"
        " \"object\":[{\"id\":1,\"size\":{\"w\":48,\"h\":48},\"image\":\"spark0\","
        "\"position\":{\"x\":1216,\"y\":16}}],\n"
        " \"sequence\":[[{\"use\":[1],\"code\":0,\"id\":1,\"time\":{\"start\":0,\"end\":0},"
        "\"state\":true},\n"
        "  {\"code\":5,\"id\":1,\"time\":{\"start\":0,\"end\":3000},"
        "\"obj\":[\"spark0\",\"spark1\",\"spark2\"],\"conf\":{\"time\":150,\"loop\":1}}]]}\n",
        json);
    ok = std::fclose(json) == 0 && ok;
  }
  return ok;
}

// The title menu's pictures: a plate and a sheet of three button frames
// (normal, pointed at, pressed), with the image set and the sheet that name them.
Picture TitlePlate() {
  Picture p(480, 320);
  p.rounded(0, 0, 480, 320, 24, {0.05, 0.07, 0.15, 0.80}, 2);
  p.rounded(6, 6, 474, 314, 20, {0.55, 0.65, 0.90, 0.35}, 2);
  p.rounded(9, 9, 471, 311, 18, {0.05, 0.07, 0.15, 0.85}, 2);
  return p;
}

Picture TitleButtons() {
  Picture p(960, 64);
  const Rgba fills[] = {{0.20, 0.35, 0.70, 1}, {0.30, 0.50, 0.90, 1}, {0.12, 0.22, 0.45, 1}};
  for (int i = 0; i < 3; ++i) {
    // Each frame keeps 2 pixels free on both sides, more than the 0.75 by which the soft edge
    // spreads, so no frame bleeds into its neighbour. The fill is inset by 3 more, leaving the
    // light plate as a rim.
    p.rounded(i * 320 + 2, 2, i * 320 + 318, 62, 14, {0.85, 0.90, 1.0, 1}, 1.5);
    p.rounded(i * 320 + 5, 5, i * 320 + 315, 59, 11, fills[i], 1.5);
  }
  return p;
}

// Replaces a file that is already there. The text ends at its first NUL, as it is passed as a C
// string.
bool WriteText(const std::string& path, const char* text) {
  std::FILE* f = std::fopen(path.c_str(), "w");
  if (f == nullptr) return false;
  std::fputs(text, f);
  return std::fclose(f) == 0;
}

bool WriteTitle(const std::string& out) {
  // The sizes and the count of 3 in these texts repeat what TitlePlate() and TitleButtons() draw,
  // with frames at x = 0, 320 and 640, so pictures and texts change together. The chain stops at
  // the first failure and leaves the files already written.
  return TitlePlate().save(out + "/title_plate.png") &&
         TitleButtons().save(out + "/title_button.png") &&
         WriteText(out + "/title_set.json",
                   "{\"version\":1,\"file\":[\"title_plate.png\",\"title_button.json\"],\n"
                   " \"size\":{\"width\":1280,\"height\":720},\n"
                   " \"base\":{\"title_plate\":{\"x\":0,\"y\":0,\"width\":480,\"height\":320,"
                   "\"fileid\":\"title_plate\"}},\n"
                   " \"sub\":{\"title_button\":{\"x\":0,\"y\":0,\"width\":320,\"height\":64,"
                   "\"atr\":0,\"cnt\":3,\"fileid\":\"title_button\"}}}\n") &&
         WriteText(out + "/title_button.json",
                   "{\"frames\":{\n"
                   "  \"title_button_0\":{\"frame\":{\"x\":0,\"y\":0,\"w\":320,\"h\":64}},\n"
                   "  \"title_button_1\":{\"frame\":{\"x\":320,\"y\":0,\"w\":320,\"h\":64}},\n"
                   "  \"title_button_2\":{\"frame\":{\"x\":640,\"y\":0,\"w\":320,\"h\":64}}},\n"
                   " \"meta\":{\"image\":\"title_button.png\"}}\n");
}

// The yes/no dialog's pictures: a plate, the question marks (a sheet with
// one frame per dialog kind: 4 the question "?", 10 the notice "!"), and
// button sheets of four faces (normal, pointed at, pressed, disabled) marked
// with a circle (yes), a cross (no) and a dot (OK).
void Stroke(Picture& p, double x0, double y0, double x1, double y1, double width, Rgba c) {
  for (int y = 0; y < p.h(); ++y) {
    for (int x = 0; x < p.w(); ++x) {
      const double px = x + 0.5 - x0, py = y + 0.5 - y0;
      const double dx = x1 - x0, dy = y1 - y0;
      // t is the nearest point of the segment to the pixel, 0 at the first end and 1 at the
      // second. The clamp gives the stroke round ends. The two ends must differ, or the division
      // is by zero.
      const double t = std::clamp((px * dx + py * dy) / (dx * dx + dy * dy), 0.0, 1.0);
      const double ex = px - t * dx, ey = py - t * dy;
      p.blend(x, y, c, 0.5 - (std::sqrt(ex * ex + ey * ey) - width / 2) / 1.5);
    }
  }
}

void Ring(Picture& p, double cx, double cy, double r, double width, Rgba c) {
  for (int y = 0; y < p.h(); ++y) {
    for (int x = 0; x < p.w(); ++x) {
      const double d = std::hypot(x + 0.5 - cx, y + 0.5 - cy);
      // The band is centred on r: radius 14 with width 7 covers distances 10.5 to 17.5 from the
      // centre.
      p.blend(x, y, c, 0.5 - (std::abs(d - r) - width / 2) / 1.5);
    }
  }
}

Picture DialogPlate() {
  Picture p(400, 240);
  p.rounded(0, 0, 400, 240, 20, {0.08, 0.06, 0.12, 0.88}, 2);
  p.rounded(5, 5, 395, 235, 16, {0.90, 0.75, 0.45, 0.40}, 2);
  p.rounded(8, 8, 392, 232, 14, {0.08, 0.06, 0.12, 0.92}, 2);
  return p;
}

// Faces 0-15: "?" on the questions (4, and the save screens' 11-15), "!" on
// the notices (10).
constexpr int kDialogMarks = 16;

Picture DialogMarks() {
  // Every face number has a cell, drawn or not, so that a face's number is also its frame index:
  // face 11 starts at x = 880. The cells of unused faces stay transparent.
  Picture p(80 * kDialogMarks, 80);
  const Rgba gold{0.95, 0.80, 0.45, 1};
  for (int face : {4, 11, 12, 13, 14, 15}) {
    const double q = face * 80;
    Ring(p, q + 40, 30, 14, 7, gold);  // "?": the hook, cut open at its lower left
    // The cut erases the ring's lower left quarter with direct writes, since blend() cannot remove
    // paint. The stem must come afterwards: it is 7 wide around q + 40 and reaches into the erased
    // columns.
    for (int y = 30; y < 48; ++y) {
      for (int x = static_cast<int>(q) + 20; x < q + 40; ++x) p.at(x, y) = Rgba{0, 0, 0, 0};
    }
    Stroke(p, q + 40, 44, q + 40, 54, 7, gold);
    p.ellipse(q + 40, 66, 5, 5, gold);
  }
  const double n = 10 * 80;
  Stroke(p, n + 40, 12, n + 40, 50, 8, gold);  // "!"
  p.ellipse(n + 40, 66, 5, 5, gold);
  return p;
}

// `mark` picks the sign: 0 a ring, 1 a cross, 2 a dot; another value leaves the faces blank. Face
// 3 is grey with its rim and sign at alpha 0.4, while its fill stays opaque.
Picture DialogButtons(int mark) {
  Picture p(4 * 120, 48);
  const Rgba fills[] = {{0.25, 0.22, 0.40, 1}, {0.40, 0.35, 0.65, 1}, {0.15, 0.12, 0.28, 1},
                        {0.30, 0.30, 0.30, 1}};
  for (int i = 0; i < 4; ++i) {
    const double x = i * 120;
    p.rounded(x + 2, 2, x + 118, 46, 12, {0.95, 0.85, 0.60, i == 3 ? 0.4 : 1.0}, 1.5);
    p.rounded(x + 5, 5, x + 115, 43, 9, fills[i], 1.5);
    const Rgba ink{1, 1, 1, i == 3 ? 0.4 : 1.0};
    if (mark == 0) Ring(p, x + 60, 24, 12, 5, ink);
    if (mark == 1) {
      Stroke(p, x + 50, 14, x + 70, 34, 5, ink);
      Stroke(p, x + 70, 14, x + 50, 34, 5, ink);
    }
    if (mark == 2) p.ellipse(x + 60, 24, 7, 7, ink);
  }
  return p;
}

// Describes a sheet laid out in one row, frame i at x = i * width under the name name_i: for
// ("dialog_yes", 120, 48, 4) the last is dialog_yes_3 at x = 360. The name goes in unescaped, so
// it must not hold quotes or backslashes.
std::string SheetJson(const char* name, int width, int height, int count) {
  std::string json = "{\"frames\":{";
  for (int i = 0; i < count; ++i) {
    json += std::string(i ? "," : "") + "\n  \"" + name + "_" + std::to_string(i) +
            "\":{\"frame\":{\"x\":" + std::to_string(i * width) + ",\"y\":0,\"w\":" +
            std::to_string(width) + ",\"h\":" + std::to_string(height) + "}}";
  }
  return json + "},\n \"meta\":{\"image\":\"" + name + ".png\"}}\n";
}

// The image set's entry for one sheet. Width, height and count must equal those given to
// SheetJson() for the same name, as both describe the same picture.
std::string SubEntry(const char* name, int width, int height, int count) {
  return std::string("\"") + name + "\":{\"x\":0,\"y\":0,\"width\":" + std::to_string(width) +
         ",\"height\":" + std::to_string(height) + ",\"atr\":0,\"cnt\":" + std::to_string(count) +
         ",\"fileid\":\"" + name + "\"}";
}

bool WriteDialog(const std::string& out) {
  const std::string set =
      "{\"version\":1,\"file\":[\"dialog_plate.png\",\"dialog_mark.json\",\"dialog_yes.json\","
      "\"dialog_no.json\",\"dialog_ok.json\"],\n \"size\":{\"width\":1280,\"height\":720},\n"
      " \"base\":{\"dialog_plate\":{\"x\":0,\"y\":0,\"width\":400,\"height\":240,"
      "\"fileid\":\"dialog_plate\"}},\n \"sub\":{" +
      SubEntry("dialog_mark", 80, 80, kDialogMarks) + ",\n  " + SubEntry("dialog_yes", 120, 48, 4) +
      ",\n  " + SubEntry("dialog_no", 120, 48, 4) + ",\n  " + SubEntry("dialog_ok", 120, 48, 4) + "}}\n";
  return DialogPlate().save(out + "/dialog_plate.png") &&
         DialogMarks().save(out + "/dialog_mark.png") &&
         DialogButtons(0).save(out + "/dialog_yes.png") &&
         DialogButtons(1).save(out + "/dialog_no.png") &&
         DialogButtons(2).save(out + "/dialog_ok.png") &&
         WriteText(out + "/dialog_mark.json", SheetJson("dialog_mark", 80, 80, kDialogMarks).c_str()) &&
         WriteText(out + "/dialog_yes.json", SheetJson("dialog_yes", 120, 48, 4).c_str()) &&
         WriteText(out + "/dialog_no.json", SheetJson("dialog_no", 120, 48, 4).c_str()) &&
         WriteText(out + "/dialog_ok.json", SheetJson("dialog_ok", 120, 48, 4).c_str()) &&
         WriteText(out + "/dialog_set.json", set.c_str());
}

#include "gallery_pictures.h"
#include "play_pictures.h"

bool WriteSheets(const std::string& list_file, const std::string& out) {
  std::ifstream list(list_file);
  if (!list) return false;
  std::string name;
  int w = 0, h = 0, faces = 0;
  // Fields are split at white space, so a name cannot contain any. `sheet` counts entries from 0
  // and feeds the colour, so reordering the list recolours the pictures.
  for (int sheet = 0; list >> name >> w >> h >> faces; ++sheet) {
    if (w <= 0 || h <= 0 || faces < 0 || faces > 64) return false;
    const int count = std::max(faces, 1);
    Picture p(w * count, h);
    for (int f = 0; f < count; ++f) {
      // Entry 6, face 2 gives red 222 % 200 + 40 = 62, green 120 and blue 66. Being opaque and
      // written directly, the bytes come back exactly; from face 5 on, green exceeds 255 and
      // save() holds it there.
      const Rgba c{((sheet * 37) % 200 + 40) / 255.0, (f * 60) / 255.0, ((sheet * 11) % 250) / 255.0, 1};
      for (int y = 0; y < h; ++y) {
        for (int x = f * w; x < (f + 1) * w; ++x) p.at(x, y) = c;
      }
    }
    if (!p.save(out + "/" + name + ".png")) return false;
  }
  // The loop also ends on a field that does not parse. A word where a number belongs leaves text
  // unread, eof() is false and the run fails.
  return list.eof();
}

}  // namespace

int main(int argc, char** argv) {
  // The exit status is 0 on success, 1 when drawing or writing failed and 2 for a wrong number of
  // arguments, so a build step can stop on it.
  if (argc == 4 && std::string(argv[1]) == "--sheets") {
    const bool ok = WriteSheets(argv[2], argv[3]);
    if (!ok) std::fprintf(stderr, "picture_gen: cannot draw %s into %s\n", argv[2], argv[3]);
    return ok ? 0 : 1;
  }
  if (argc != 2) {
    std::fprintf(stderr, "usage: picture_gen OUT_DIR\n");
    return 2;
  }
  const std::string out = argv[1];
  // The output directory must already exist, since files are opened in it directly. The first
  // failure skips everything after it.
  const bool ok = Background().save(out + "/bg.png") && Character().save(out + "/chara.png") &&
                  WindowPlate().save(out + "/window.png") &&
                  BalloonFrame().save(out + "/balloon.png") && WriteSpark(out) &&
                  WriteTitle(out) && WriteDialog(out) && WriteGallery(out) &&
                  WritePlayScreens(out);
  if (!ok) std::fprintf(stderr, "picture_gen: cannot write into %s\n", out.c_str());
  return ok ? 0 : 1;
}
