// The play screens' pictures for the demo (the system menu, the save and load
// screen, the backlog and the seek bar), included by picture_gen.cpp inside
// its own namespace (it uses Picture, Rgba, WriteText and the gallery's sheet
// writer): every item of the image set "pl_set.json", each in a file named
// "pl_" + its item name, and the seek bar's thumbnail set "pl_tset.json".
// (The backlog knob's parts, ui/pl_scroll.json, lie beside the settings.)

struct PlayItem {
  const char* name;
  int w, h;
  int frames;  // 0: a base item
};

// This table drives both the files written and the entries in pl_set.json. PlayPicture() has to
// return a picture w * frames wide and h high for each row (w wide when frames is 0), because the
// sheet texts are computed from these numbers and not from the picture.
inline constexpr PlayItem kPlayItems[] = {
    {"btn", 40, 20, 4},      {"wnd", 40, 20, 6},      {"help", 120, 20, 16},  {"digits", 8, 12, 10},
    {"boxsel", 820, 100, 4}, {"logknob", 16, 30, 4},  {"button", 8, 12, 4},   {"select", 10, 8, 2},
    {"bar", 1280, 100, 0},   {"mark", 24, 24, 0},     {"panel", 400, 200, 0}, {"thumb", 160, 90, 0},
    {"daytime", 200, 12, 0}, {"track", 16, 300, 0},   {"strack", 200, 10, 0}, {"seekpanel", 600, 200, 0},
    // The game-mode title: its backdrop and one button sheet per button.
    {"tlogo", 1280, 720, 0},  {"tb_mode", 240, 56, 4},  {"tb_start", 240, 56, 4}, {"tb_resume", 240, 56, 4},
    {"tb_load", 240, 56, 4},  {"tb_config", 240, 56, 4}, {"tb_extra", 240, 56, 4}, {"tb_exit", 240, 56, 4}};

// The faces of a button sheet: normal, under the pointer, pressed, disabled.
Rgba PlayFace(Rgba base, int face) {
  // The clamp matters for bright bases: {0.90, 0.80, 0.40} becomes {1.0, 1.0, 0.65} under the
  // pointer and {0.70, 0.60, 0.20} pressed. The disabled face keeps the normal colour and only
  // drops to alpha 0.35; the alpha of `base` is not used.
  const double lift = face == 1 ? 0.25 : face == 2 ? -0.2 : 0.0;
  return {std::clamp(base.r + lift, 0.0, 1.0), std::clamp(base.g + lift, 0.0, 1.0),
          std::clamp(base.b + lift, 0.0, 1.0), face == 3 ? 0.35 : 1.0};
}

Picture PlayButtons(int w, int h, int n, Rgba base, double radius) {
  Picture p(w * n, h);
  for (int i = 0; i < n; ++i) {
    // Faces repeat after four, so in a sheet of six, frames 4 and 5 look like the normal and
    // pointed-at ones again.
    const Rgba fill = PlayFace(base, i % 4);
    // The rim takes the fill's alpha, so a disabled button fades as a whole. Where the two layers
    // overlap its alpha is 0.35 + 0.35 * 0.65, about 0.58.
    p.rounded(i * w + 1, 1, i * w + w - 1, h - 1, radius, {0.95, 0.9, 0.75, fill.a}, 1.2);
    p.rounded(i * w + 3, 3, i * w + w - 3, h - 3, std::max(radius - 2, 0.0), fill, 1.2);
  }
  return p;
}

// Ten digits drawn as seven segments, 8 x 12 each.
Picture PlayDigits() {
  static constexpr uint8_t kSegments[10] = {0x3F, 0x06, 0x5B, 0x4F, 0x66, 0x6D, 0x7D, 0x07, 0x7F, 0x6F};
  Picture p(80, 12);
  const Rgba ink{0.95, 0.95, 0.85, 1};
  for (int d = 0; d < 10; ++d) {
    const int x = d * 8;
    // Fills a box in cell coordinates whose right and bottom limits are exclusive: fill(2, 0, 6,
    // 1) paints columns 2 to 5 of row 0.
    auto fill = [&](int x0, int y0, int x1, int y1) {
      for (int y = y0; y < y1; ++y)
        for (int xx = x0; xx < x1; ++xx) p.blend(x + xx, y, ink, 1);
    };
    const uint8_t s = kSegments[d];
    // Each bit of the digit's mask turns on one bar. The bars keep to columns 1 to 6 of the 8, so
    // neighbouring digits do not touch, and the upright ones skip rows 0, 5 and 11, which belong
    // to the level ones.
    if (s & 0x01) fill(2, 0, 6, 1);
    if (s & 0x02) fill(6, 1, 7, 5);
    if (s & 0x04) fill(6, 6, 7, 11);
    if (s & 0x08) fill(2, 11, 6, 12);
    if (s & 0x10) fill(1, 6, 2, 11);
    if (s & 0x20) fill(1, 1, 2, 5);
    if (s & 0x40) fill(2, 5, 6, 6);
  }
  return p;
}

Picture PlayPlain(int w, int h, Rgba c) {
  Picture p(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) p.at(x, y) = c;
  return p;
}

// A title button: the plate in its face's shade and the button's sign (no
// words: the demo draws no text into pictures).
Picture TitleButton(const std::string& sign) {
  Picture p = PlayButtons(240, 56, 4, {0.20, 0.32, 0.55, 1}, 14);
  for (int i = 0; i < 4; ++i) {
    const double cx = i * 240 + 120, cy = 28;
    const Rgba ink{1, 1, 0.92, i == 3 ? 0.4 : 1};
    if (sign == "start") {  // a triangle
      // A triangle is filled by a fan of strokes from its left side to the tip: this loop starts
      // at cy - 13 and steps down to cy - 1.3, and the next one mirrors it from below. Steps of
      // 1.3 under a stroke width of 3 leave no gaps.
      for (int k = 0; k < 10; ++k) Stroke(p, cx - 10, cy - 13 + k * 1.3, cx + 14, cy, 3, ink);
      for (int k = 0; k < 10; ++k) Stroke(p, cx - 10, cy + 13 - k * 1.3, cx + 14, cy, 3, ink);
    } else if (sign == "resume") {  // two triangles
      for (double dx : {-16.0, 8.0}) {
        for (int k = 0; k < 8; ++k) Stroke(p, cx + dx - 6, cy - 11 + k * 1.4, cx + dx + 12, cy, 3, ink);
        for (int k = 0; k < 8; ++k) Stroke(p, cx + dx - 6, cy + 11 - k * 1.4, cx + dx + 12, cy, 3, ink);
      }
    } else if (sign == "load") {  // a box with a lid
      p.rounded(cx - 16, cy - 8, cx + 16, cy + 14, 3, ink, 1.2);
      Stroke(p, cx - 18, cy - 13, cx + 18, cy - 13, 4, ink);
    } else if (sign == "config") {  // a wheel
      Ring(p, cx, cy, 12, 5, ink);
      // Each stroke runs through the centre and out on both sides, so four of them, 45 degrees
      // apart, make eight teeth.
      for (int k = 0; k < 4; ++k) {
        const double a = k * 3.14159265 / 4;
        Stroke(p, cx - 18 * std::cos(a), cy - 18 * std::sin(a), cx + 18 * std::cos(a), cy + 18 * std::sin(a), 4, ink);
      }
      // The hub covers the crossing strokes with the base colour given to PlayButtons() above; the
      // two values belong together.
      p.ellipse(cx, cy, 7, 7, {0.20, 0.32, 0.55, 1}, 1.2);
    } else if (sign == "extra") {  // a star of three strokes
      // Three strokes through the centre, 60 degrees apart and starting upright, give six points.
      for (int k = 0; k < 3; ++k) {
        const double a = k * 3.14159265 / 3 + 3.14159265 / 2;
        Stroke(p, cx - 15 * std::cos(a), cy - 15 * std::sin(a), cx + 15 * std::cos(a), cy + 15 * std::sin(a), 4, ink);
      }
    } else if (sign == "exit") {  // a cross
      Stroke(p, cx - 11, cy - 11, cx + 11, cy + 11, 5, ink);
      Stroke(p, cx + 11, cy - 11, cx - 11, cy + 11, 5, ink);
    } else {  // the mode: two rings
      // This branch also takes any sign not named above, so a new "tb_" item without its own
      // branch shows two rings.
      Ring(p, cx - 10, cy, 8, 4, ink);
      Ring(p, cx + 10, cy, 8, 4, ink);
    }
  }
  return p;
}

// The title's backdrop: a night harbour with a lighthouse and its beam.
Picture TitleBackdrop() {
  Picture p(1280, 720);
  for (int y = 0; y < 720; ++y) {
    const double t = y / 719.0;
    for (int x = 0; x < 1280; ++x) p.at(x, y) = {0.04 + 0.10 * t, 0.06 + 0.12 * t, 0.18 + 0.20 * t, 1};
  }
  // The ellipse's centre lies below the picture, so only its top shows, from row 560 down. The
  // tower comes later and stands in front of it down to row 600.
  p.ellipse(640, 820, 900, 260, {0.05, 0.10, 0.16, 1}, 3);  // the sea
  p.rounded(960, 300, 1000, 600, 6, {0.85, 0.85, 0.90, 1}, 1.5);  // the tower
  for (int band = 0; band < 3; ++band) {
    p.rounded(960, 340 + band * 90, 1000, 370 + band * 90, 2, {0.75, 0.20, 0.20, 1}, 1.5);
  }
  p.ellipse(980, 290, 26, 18, {1.0, 0.92, 0.55, 1}, 2);
  // Sixty faint strokes leave the lamp and end 2 pixels apart on the left. At the lamp they all
  // overlap and add up to 1 - 0.988^60, about 52 percent; farther out fewer overlap, so the beam
  // fades with distance.
  for (int k = 0; k < 60; ++k) Stroke(p, 980, 290, 380, 200 + k * 2.0, 2, {1.0, 0.95, 0.7, 0.012});
  return p;
}

Picture PlayPicture(const PlayItem& item) {
  // A std::string makes the comparisons below compare text and not pointers.
  const std::string name = item.name;
  if (name == "tlogo") return TitleBackdrop();
  // rfind with position 0 can match only at the start, so this is a prefix test; "tb_start" passes
  // "start" on.
  if (name.rfind("tb_", 0) == 0) return TitleButton(name.substr(3));
  if (name == "btn") return PlayButtons(40, 20, 4, {0.30, 0.45, 0.75, 1}, 6);
  if (name == "wnd") return PlayButtons(40, 20, 6, {0.55, 0.40, 0.70, 1}, 6);
  if (name == "logknob") return PlayButtons(16, 30, 4, {0.75, 0.70, 0.40, 1}, 5);
  if (name == "button") return PlayButtons(8, 12, 4, {0.90, 0.80, 0.40, 1}, 3);
  if (name == "digits") return PlayDigits();
  if (name == "boxsel") {
    Picture p(820 * 4, 100);
    for (int i = 0; i < 4; ++i) {
      // Only the rim tells the faces apart: brightest under the pointer, dimmer when pressed, and
      // the normal shade at alpha 0.3 when disabled. The inner box is the same on all four.
      const double edge = i == 1 ? 1.0 : i == 2 ? 0.6 : 0.8;
      p.rounded(i * 820 + 2, 2, i * 820 + 818, 98, 12, {edge, edge * 0.9, edge * 0.6, i == 3 ? 0.3 : 0.9}, 1.5);
      p.rounded(i * 820 + 6, 6, i * 820 + 814, 94, 9, {0.10, 0.12, 0.22, 0.92}, 1.5);
    }
    return p;
  }
  if (name == "help") {
    Picture p(120 * 16, 20);
    for (int i = 0; i < 16; ++i) {
      p.rounded(i * 120 + 1, 1, i * 120 + 119, 19, 6, {0.15, 0.18, 0.30, 0.9}, 1.2);
      // The dots count the frame within its group of eight: frame 7 has eight, frame 8 starts
      // again with one. The eighth ends at x = 107, inside the plate.
      for (int k = 0; k <= i % 8; ++k) p.ellipse(i * 120 + 12 + k * 13, 10, 4, 4, {0.9, 0.9, 1, 1}, 1.2);
    }
    return p;
  }
  if (name == "select") {
    Picture p(20, 8);
    p.ellipse(5, 4, 4, 3.5, {0.9, 0.9, 0.9, 1}, 1.2);
    p.ellipse(15, 4, 4, 3.5, {1.0, 0.5, 0.3, 1}, 1.2);
    return p;
  }
  if (name == "bar") {
    Picture p(1280, 100);
    for (int y = 0; y < 100; ++y)
      for (int x = 0; x < 1280; ++x) p.at(x, y) = {0.05, 0.06, 0.12, 0.55 + 0.25 * y / 100.0};
    return p;
  }
  if (name == "mark") {
    Picture p(24, 24);
    p.ellipse(12, 12, 10, 10, {1.0, 0.85, 0.2, 1}, 1.5);
    p.ellipse(12, 12, 5, 5, {1.0, 1.0, 0.8, 1}, 1.5);
    return p;
  }
  if (name == "thumb") return PlayPlain(160, 90, {0.2, 0.2, 0.25, 1});
  if (name == "daytime") {
    Picture p(200, 12);
    p.rounded(0, 0, 200, 12, 5, {0.5, 0.55, 0.65, 0.8}, 1.2);
    return p;
  }
  if (name == "track") {
    Picture p(16, 300);
    p.rounded(3, 0, 13, 300, 5, {0.35, 0.38, 0.50, 0.9}, 1.2);
    return p;
  }
  if (name == "strack") {
    Picture p(200, 10);
    p.rounded(0, 2, 200, 8, 3, {0.35, 0.38, 0.50, 1}, 1.2);
    return p;
  }
  // Names without a branch above end up here and get a single framed panel of the item's size.
  // That suits base items only; a new item with frames needs its own branch to be wide enough.
  Picture p(item.w, item.h);  // the panels
  p.rounded(1, 1, item.w - 1, item.h - 1, 14, {0.85, 0.85, 0.95, 0.9}, 1.5);
  p.rounded(4, 4, item.w - 4, item.h - 4, 11, {0.08, 0.10, 0.20, 0.88}, 1.5);
  return p;
}

// The key of an entry is the bare item name, while "file" and "fileid" carry the "pl_" prefix:
// "btn" points to "pl_btn". GallerySetJson() writes one name for both, so it cannot serve here.
std::string PlaySetJson() {
  std::string files, base, sub;
  for (const PlayItem& item : kPlayItems) {
    const std::string file = std::string("pl_") + item.name;
    // A sheet is listed by its .json, which in turn names the PNG; a base item is listed by its
    // .png directly. The same test on `frames` picks the "sub" or "base" list below.
    files += std::string(files.empty() ? "" : ",") + "\"" + file + (item.frames ? ".json\"" : ".png\"");
    std::string& list = item.frames ? sub : base;
    list += std::string(list.empty() ? "" : ",\n  ") + "\"" + item.name + "\":{\"x\":0,\"y\":0,\"width\":" +
            std::to_string(item.w) + ",\"height\":" + std::to_string(item.h) +
            (item.frames ? ",\"atr\":0,\"cnt\":" + std::to_string(item.frames) : std::string()) +
            ",\"fileid\":\"" + file + "\"}";
  }
  return "{\"version\":1,\"file\":[" + files + "],\n \"size\":{\"width\":1280,\"height\":720},\n \"base\":{" +
         base + "},\n \"sub\":{" + sub + "}}\n";
}

bool WritePlayScreens(const std::string& out) {
  bool ok = true;
  // The file names built here must match those in PlaySetJson(). After a failure the && skips all
  // further drawing and writing, and false is returned.
  for (const PlayItem& item : kPlayItems) {
    const std::string file = std::string("pl_") + item.name;
    ok = ok && PlayPicture(item).save(out + "/" + file + ".png");
    if (item.frames) {
      ok = ok && WriteText(out + "/" + file + ".json", GallerySheetJson(file, item.w, item.h, item.frames).c_str());
    }
  }
  ok = ok && WriteText(out + "/pl_set.json", PlaySetJson().c_str());
  // The seek bar's thumbnail package: one 64 x 36 picture.
  Picture thumbs = PlayPlain(64, 36, {0.3, 0.4, 0.6, 1});
  // The hill's centre is at row 40, below the 36 rows of the picture, so only its top from row 26
  // on is visible.
  thumbs.ellipse(32, 40, 40, 14, {0.25, 0.5, 0.3, 1}, 1.5);
  ok = ok && thumbs.save(out + "/pl_thumbs.png") &&
       WriteText(out + "/pl_thumbs.json", GallerySheetJson("pl_thumbs", 64, 36, 1).c_str()) &&
       WriteText(out + "/pl_tset.json",
                 "{\"version\":1,\"file\":[\"pl_thumbs.json\"],\n \"size\":{\"width\":64,\"height\":36},\n"
                 " \"base\":{},\n \"sub\":{\"thumbs\":{\"x\":0,\"y\":0,\"width\":64,\"height\":36,\"atr\":0,"
                 "\"cnt\":1,\"fileid\":\"pl_thumbs\"}}}\n");
  return ok;
}
