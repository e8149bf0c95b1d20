// The extra menu's and the CG gallery's pictures for the demo, included by
// picture_gen.cpp inside its own namespace (it uses Picture, Rgba and
// WriteText): the menu's tabs and help strip, the gallery's entry buttons
// and locked face, the variation grid's buttons, background and back
// button, three CGs' thumbnails, their variations' thumbnails, the
// full-screen pictures with one overlay, and the image sets that name them.

// A sheet of `n` frames side by side, frame i a rounded button in shade i.
Picture GalleryButtons(int w, int h, int n, Rgba base) {
  Picture p(w * n, h);
  for (int i = 0; i < n; ++i) {
    const double lift = n == 3 ? (i == 1 ? 0.25 : i == 2 ? -0.2 : 0.0) : i * 0.05;
    const Rgba fill{std::clamp(base.r + lift, 0.0, 1.0), std::clamp(base.g + lift, 0.0, 1.0),
                    std::clamp(base.b + lift, 0.0, 1.0), 1};
    p.rounded(i * w + 2, 2, i * w + w - 2, h - 2, 10, {0.9, 0.92, 1.0, 1}, 1.5);
    p.rounded(i * w + 5, 5, i * w + w - 5, h - 5, 8, fill, 1.5);
  }
  return p;
}

Picture GalleryPlain(int w, int h, Rgba top, Rgba bottom) {
  Picture p(w, h);
  for (int y = 0; y < h; ++y) {
    const double t = h > 1 ? static_cast<double>(y) / (h - 1) : 0;
    for (int x = 0; x < w; ++x) {
      p.at(x, y) = {top.r + (bottom.r - top.r) * t, top.g + (bottom.g - top.g) * t,
                    top.b + (bottom.b - top.b) * t, 1};
    }
  }
  return p;
}

// A CG: a sky, a hill and a sun in its own colours, at any size.
Picture GalleryScene(int w, int h, Rgba sky, Rgba hill, double sun_x) {
  Picture p = GalleryPlain(w, h, sky, {sky.r * 0.5, sky.g * 0.5, sky.b * 0.7, 1});
  p.ellipse(w * 0.5, h * 1.05, w * 0.8, h * 0.45, hill, 2.0);
  p.ellipse(w * sun_x, h * 0.3, h * 0.1, h * 0.1, {1.0, 0.9, 0.5, 1}, 2.0);
  return p;
}

std::string GallerySheetJson(const std::string& name, int w, int h, int n) {
  std::string s = "{\"frames\":{\n";
  for (int i = 0; i < n; ++i) {
    s += "  \"" + name + "_" + std::to_string(i) + "\":{\"frame\":{\"x\":" + std::to_string(i * w) +
         ",\"y\":0,\"w\":" + std::to_string(w) + ",\"h\":" + std::to_string(h) + "}}" + (i + 1 < n ? ",\n" : "},\n");
  }
  return s + " \"meta\":{\"image\":\"" + name + ".png\"}}\n";
}

struct GalleryItem {
  std::string name;
  int w, h;
  int frames;  // 0: a base item
};

std::string GallerySetJson(const std::vector<GalleryItem>& items, int w, int h) {
  std::string files, base, sub;
  for (const GalleryItem& item : items) {
    files += std::string(files.empty() ? "" : ",") + "\"" + item.name + (item.frames ? ".json\"" : ".png\"");
    std::string& list = item.frames ? sub : base;
    list += std::string(list.empty() ? "" : ",\n  ") + "\"" + item.name + "\":{\"x\":0,\"y\":0,\"width\":" +
            std::to_string(item.w) + ",\"height\":" + std::to_string(item.h) +
            (item.frames ? ",\"atr\":0,\"cnt\":" + std::to_string(item.frames) : std::string()) + ",\"fileid\":\"" +
            item.name + "\"}";
  }
  return "{\"version\":1,\"file\":[" + files + "],\n \"size\":{\"width\":" + std::to_string(w) +
         ",\"height\":" + std::to_string(h) + "},\n \"base\":{" + base + "},\n \"sub\":{" + sub + "}}\n";
}

bool WriteGallery(const std::string& out) {
  const Rgba tab{0.25, 0.40, 0.70, 1};
  bool ok = true;
  // The menu and the gallery's own pictures (one image set).
  const std::vector<GalleryItem> parts = {
      {"g_tab", 240, 60, 3},   {"g_help", 600, 50, 12},   {"g_entry", 200, 110, 3}, {"g_var", 240, 150, 3},
      {"g_vback", 220, 60, 3}, {"g_help_base", 640, 70, 0}, {"g_locked", 176, 90, 0}, {"g_vlocked", 216, 126, 0},
      {"g_grid_base", 1280, 720, 0}, {"g_knob", 10, 60, 3}};
  ok = ok && GalleryButtons(240, 60, 3, tab).save(out + "/g_tab.png");
  Picture help(600 * 12, 50);
  for (int i = 0; i < 12; ++i) {
    help.rounded(i * 600 + 4, 4, i * 600 + 596, 46, 8, {0.3 + 0.05 * i, 0.5, 0.9 - 0.05 * i, 1}, 1.5);
    for (int k = 0; k <= i; ++k) help.ellipse(i * 600 + 30 + k * 40, 25, 12, 12, {1, 1, 1, 0.9}, 1.5);
  }
  ok = ok && help.save(out + "/g_help.png");
  ok = ok && GalleryButtons(200, 110, 3, {0.30, 0.30, 0.45, 1}).save(out + "/g_entry.png");
  ok = ok && GalleryButtons(240, 150, 3, {0.45, 0.30, 0.30, 1}).save(out + "/g_var.png");
  ok = ok && GalleryButtons(220, 60, 3, {0.30, 0.45, 0.35, 1}).save(out + "/g_vback.png");
  // The music room's volume knob.
  ok = ok && GalleryButtons(10, 60, 3, {0.95, 0.80, 0.35, 1}).save(out + "/g_knob.png");
  ok = ok && GalleryPlain(640, 70, {0.1, 0.1, 0.15, 1}, {0.2, 0.2, 0.3, 1}).save(out + "/g_help_base.png");
  Picture locked = GalleryPlain(176, 90, {0.35, 0.35, 0.38, 1}, {0.25, 0.25, 0.28, 1});
  locked.ellipse(88, 45, 20, 20, {0.6, 0.6, 0.65, 1}, 1.5);
  ok = ok && locked.save(out + "/g_locked.png");
  Picture vlocked = GalleryPlain(216, 126, {0.35, 0.35, 0.38, 1}, {0.25, 0.25, 0.28, 1});
  vlocked.ellipse(108, 63, 24, 24, {0.6, 0.6, 0.65, 1}, 1.5);
  ok = ok && vlocked.save(out + "/g_vlocked.png");
  ok = ok && GalleryPlain(1280, 720, {0.08, 0.08, 0.16, 1}, {0.16, 0.10, 0.22, 1}).save(out + "/g_grid_base.png");
  for (const GalleryItem& item : parts) {
    if (item.frames) ok = ok && WriteText(out + "/" + item.name + ".json", GallerySheetJson(item.name, item.w, item.h, item.frames).c_str());
  }
  ok = ok && WriteText(out + "/g_set.json", GallerySetJson(parts, 1280, 720).c_str());
  // The CGs: ev01 with four variations (the second with an overlay), ev02
  // and ev03 with one each.
  struct Cg {
    const char* name;
    Rgba sky, hill;
  };
  const Cg cgs[] = {{"ev01", {0.45, 0.65, 0.95, 1}, {0.25, 0.55, 0.25, 1}},
                    {"ev02", {0.95, 0.55, 0.35, 1}, {0.45, 0.30, 0.20, 1}},
                    {"ev03", {0.15, 0.15, 0.40, 1}, {0.10, 0.25, 0.30, 1}}};
  std::vector<GalleryItem> thumbs;
  for (const Cg& cg : cgs) {
    ok = ok && GalleryScene(176, 90, cg.sky, cg.hill, 0.7).save(out + "/" + std::string(cg.name) + "_t.png");
    thumbs.push_back({std::string(cg.name) + "_t", 176, 90, 0});
  }
  std::string thumb_set = GallerySetJson(thumbs, 176, 90);
  // Thumbnail items are named like the CGs.
  for (const Cg& cg : cgs) {
    const std::string from = "\"" + std::string(cg.name) + "_t\":";
    thumb_set.replace(thumb_set.find(from), from.size(), "\"" + std::string(cg.name) + "\":");
  }
  ok = ok && WriteText(out + "/g_thumbs.json", thumb_set.c_str());
  const double suns[] = {0.2, 0.4, 0.6, 0.8};
  std::vector<GalleryItem> variations;
  for (int v = 0; v < 4; ++v) {
    const std::string name = "ev01_" + std::string(1, static_cast<char>('a' + v));
    ok = ok && GalleryScene(1280, 720, cgs[0].sky, cgs[0].hill, suns[v]).save(out + "/" + name + ".png");
    ok = ok && GalleryScene(216, 126, cgs[0].sky, cgs[0].hill, suns[v]).save(out + "/" + name + "_t.png");
    variations.push_back({name + "_t", 216, 126, 0});
  }
  std::string variation_set = GallerySetJson(variations, 216, 126);
  for (int v = 0; v < 4; ++v) {
    const std::string from = "\"ev01_" + std::string(1, static_cast<char>('a' + v)) + "_t\":";
    variation_set.replace(variation_set.find(from), from.size(), "\"" + std::to_string(v) + "\":");
  }
  ok = ok && WriteText(out + "/g_var_ev01.json", variation_set.c_str());
  ok = ok && GalleryScene(1280, 720, cgs[1].sky, cgs[1].hill, 0.5).save(out + "/ev02_a.png");
  ok = ok && GalleryScene(1280, 720, cgs[2].sky, cgs[2].hill, 0.3).save(out + "/ev03_a.png");
  ok = ok && GalleryScene(216, 126, cgs[2].sky, cgs[2].hill, 0.3).save(out + "/ev03_a_t.png");
  std::string one = GallerySetJson({{"ev03_a_t", 216, 126, 0}}, 216, 126);
  one.replace(one.find("\"ev03_a_t\":"), 11, "\"0\":");
  ok = ok && WriteText(out + "/g_var_ev03.json", one.c_str());
  // The overlay: a flight of birds over the second variation.
  Picture birds(1280, 720);
  for (int i = 0; i < 5; ++i) birds.ellipse(300 + i * 90, 150 + (i % 2) * 30, 28, 8, {0.1, 0.1, 0.1, 0.9}, 1.5);
  ok = ok && birds.save(out + "/ev01_birds.png");
  return ok;
}
