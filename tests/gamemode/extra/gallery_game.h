#pragma once
// A game for the gallery's screens: the three packages of
// tests/fixtures/gamemode/extra over one image set whose frames are solid
// colours coded by element and state, thumbnails and variation thumbnails
// in their own colours, full-screen pictures for the viewer, a 320x240
// screen and a 100 ms screen fade. A pixel of a capture names the element
// and the face it shows.
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/gamemode_harness.h"
#include "tests/support/template_args.h"
#include "tests/ui/style_test_support.h"

namespace gallery_test {

inline constexpr uint32_t Rgb(uint32_t r, uint32_t g, uint32_t b) {
  return 0xFF000000u | r << 16 | g << 8 | b;
}
// Tabs: 0 scene, 1 gallery, 2 music, 3 back; states 0-2.
inline constexpr uint32_t TabColour(int tab, int state) { return Rgb(0x40 + tab * 0x30, 0x20 + state * 0x60, 0x10); }
inline constexpr uint32_t HelpColour(int text) { return Rgb(0xF0, text * 20, 0xF0); }
inline constexpr uint32_t kHelpBase = Rgb(0x30, 0x30, 0x30);
inline constexpr uint32_t EntryColour(int state) { return Rgb(0x10, 0x40 + state * 0x60, 0xC0); }
inline constexpr uint32_t kLocked = Rgb(0x50, 0x50, 0x50);
inline constexpr uint32_t kThumb[3] = {Rgb(0xC8, 0x10, 0x10), Rgb(0x10, 0xC8, 0x10), Rgb(0x10, 0x10, 0xC8)};
inline constexpr uint32_t kGridBase = Rgb(0x20, 0x20, 0x40);
inline constexpr uint32_t VarColour(int state) { return Rgb(0xA0, 0x30 + state * 0x60, 0x30); }
inline constexpr uint32_t kVarLocked = Rgb(0x60, 0x60, 0x60);
inline constexpr uint32_t kVarThumb[4] = {Rgb(0xE0, 0xE0, 0x00), Rgb(0x00, 0xE0, 0xE0), Rgb(0xE0, 0x00, 0xE0),
                                          Rgb(0x80, 0x80, 0x00)};
inline constexpr uint32_t VarBackColour(int state) { return Rgb(0x30, 0x30 + state * 0x60, 0xA0); }
// The viewer's pictures.
inline constexpr uint32_t kEv01a = Rgb(0x11, 0x22, 0x33);
inline constexpr uint32_t kEv01b = Rgb(0x44, 0x55, 0x66);
inline constexpr uint32_t kEv03a = Rgb(0x77, 0x88, 0x99);
inline constexpr uint32_t kOverlay = Rgb(0xAA, 0xBB, 0xCC);

// Where the elements lie (the fixture packages).
struct Spot {
  int x, y;
};
// Entry n's button (its group at (20 + n % 5 * 60, 40 + n / 5 * 40), 50x34;
// the thumb 40x24 at (5, 5) inside).
inline Spot EntryButton(int n) { return {20 + n % 5 * 60 + 2, 40 + n / 5 * 40 + 2}; }
inline Spot EntryThumb(int n) { return {20 + n % 5 * 60 + 25, 40 + n / 5 * 40 + 17}; }
inline constexpr Spot kTab[4] = {{30, 20}, {80, 20}, {130, 20}, {290, 220}};
inline constexpr Spot kHelp = {158, 212};
inline constexpr Spot kHelpPanel = {152, 232};
inline constexpr Spot kGridBack = {290, 220};

inline std::string ReadExtraFixture(const std::string& name) {
  std::ifstream in(std::string(VUMA_SOURCE_DIR) + "/tests/fixtures/gamemode/extra/" + name, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// Frames of one colour each, side by side.
inline std::string Sheet(int w, int h, const std::vector<uint32_t>& colours) {
  return style_test::SolidBlocksPng(w * static_cast<int>(colours.size()), h, w, colours);
}

inline void WriteGalleryFiles(const std::filesystem::path& dir) {
  auto write = [&dir](const std::string& name, const std::string& bytes) {
    std::ofstream(dir / name, std::ios::binary) << bytes;
  };
  for (const char* name : {"extra_base.style", "extra_gallary.style", "cgmode_sub_thumb.style", "extra_set.json",
                           "extra_music.style", "extra_scene.style",
                           "tab_scene.json", "tab_gallery.json", "tab_music.json", "tab_back.json", "help.json",
                           "entry.json", "var.json", "vback.json", "thumbs.json", "variations.json",
                           "gallery.json"}) {
    write(name, ReadExtraFixture(name));
  }
  const char* tabs[] = {"tab_scene", "tab_gallery", "tab_music", "tab_back"};
  for (int t = 0; t < 4; ++t) {
    write(std::string(tabs[t]) + ".png", Sheet(40, 20, {TabColour(t, 0), TabColour(t, 1), TabColour(t, 2)}));
  }
  std::vector<uint32_t> help;
  for (int t = 0; t < 12; ++t) help.push_back(HelpColour(t));
  write("help.png", Sheet(100, 20, help));
  write("help_base.png", style_test::SolidBlocksPng(110, 30, 110, {kHelpBase}));
  write("entry.png", Sheet(50, 34, {EntryColour(0), EntryColour(1), EntryColour(2)}));
  write("locked.png", style_test::SolidBlocksPng(40, 24, 40, {kLocked}));
  write("grid_base.png", style_test::SolidBlocksPng(320, 240, 320, {kGridBase}));
  write("var.png", Sheet(40, 30, {VarColour(0), VarColour(1), VarColour(2)}));
  write("vlocked.png", style_test::SolidBlocksPng(30, 20, 30, {kVarLocked}));
  write("vback.png", Sheet(40, 20, {VarBackColour(0), VarBackColour(1), VarBackColour(2)}));
  const char* thumbs[] = {"t_ev01.png", "t_ev02.png", "t_ev03.png"};
  for (int i = 0; i < 3; ++i) write(thumbs[i], style_test::SolidBlocksPng(40, 24, 40, {kThumb[i]}));
  for (int i = 0; i < 4; ++i) {
    write("v_" + std::to_string(i) + ".png", style_test::SolidBlocksPng(30, 20, 30, {kVarThumb[i]}));
  }
  write("ev01_a.png", style_test::SolidBlocksPng(320, 240, 320, {kEv01a}));
  write("ev01_b.png", style_test::SolidBlocksPng(320, 240, 320, {kEv01b}));
  write("ev03_a.png", style_test::SolidBlocksPng(320, 240, 320, {kEv03a}));
  write("overlay.png", style_test::SolidBlocksPng(40, 40, 40, {kOverlay}));
}

// The harness set up for the gallery: packages, files, a 320x240 screen.
inline void SetUpGallery(gamemode_test::GameModeHarness& h) {
  h.style_packages = {"meswnd", "select", "sysmenu"};
  h.ms_per_frame = 5;
  h.edit_system_info = [](std::string info) {
    for (const char* from : {"\"width\": 640", "\"height\": 480"}) {
      for (size_t at = info.find(from); at != std::string::npos; at = info.find(from)) {
        info.replace(at, std::string(from).size(), from[1] == 'w' ? "\"width\": 320" : "\"height\": 240");
      }
    }
    return info;
  };
  h.after_write = [&h] { WriteGalleryFiles(h.game.dir()); };
}

// The template start with the extra modes on and the gallery's settings.
inline test_support::TemplateArgs GalleryArgs() {
  test_support::TemplateArgs args;
  args.Set("ExtraButtonEnabled", 1);
  args.Set("ScreenFadeTime", 100);
  args.Set("ImagePriority", 100);
  args.Set("ImageSlotCount", 4);
  args.Set("FadePriority", 1000);
  args.Set("CursorOverSound", "over");
  args.Set("DecideSound", "decide");
  args.Set("CancelSound", "cancel");
  return args;
}

// After the packages: starts the template, sets the Global flags (number,
// value), loads the gallery data, the thumbnails and the variation sets.
inline std::string GalleryStart(const test_support::TemplateArgs& args,
                                const std::vector<std::pair<int, int>>& flags) {
  std::string s = "call 38 0 0 \"extra_base.style\" 0\ncall 38 0 0 \"extra_gallary.style\" 0\n"
                  "call 38 0 0 \"cgmode_sub_thumb.style\" 0\n"
                  "call 38 0 0 \"extra_music.style\" 0\ncall 38 0 0 \"extra_scene.style\" 0\n" + args.AsmCall();
  for (auto [flag, value] : flags) {
    s += "push " + std::to_string(value) + "\npush " + std::to_string(flag) + "\nassign.global\n";
  }
  s += "call 100 0 22 7 \"gallery.json\"\ncall 100 0 22 5 \"thumbs.json\"\n"
       "call 100 0 22 6 \"EV01\" \"variations.json\"\ncall 100 0 22 6 \"ev03\" \"variations.json\"\n";
  return s;
}

// The same in the harness: its packages, its recording channels first.
inline std::string GalleryScript(const gamemode_test::GameModeHarness& h, const test_support::TemplateArgs& args,
                                 const std::vector<std::pair<int, int>>& flags) {
  return h.LoadPackages() + "call 200 0\n" + GalleryStart(args, flags);
}

// The gallery's flags: ev01 has variations 1, 1, 2, 0; ev02 is locked; ev03
// is open.
inline const std::vector<std::pair<int, int>> kFlags = {{10, 1}, {11, 1}, {12, 2}, {13, 0}, {20, 0}, {30, 1}};

// Opens the menu on the gallery, runs it and shows its result in a message
// box ("result N" for -1, 0, 1 or 2), then closes the menu. `id` keeps the
// labels of several runs in one script apart.
inline std::string RunGallery(int id = 0) {
  std::string s = "call 100 0 22 0 1\ncall 100 0 22 1\npush 900\nassign.global\n";
  for (int v : {-1, 0, 1, 2}) {
    const std::string label = "run" + std::to_string(id) + "_not" + std::to_string(v + 1);
    s += "push 0\npush 900\nread.global\npush " + std::to_string(v) + "\neq\njz " + label +
         "\ncall 0 16 \"result " + std::to_string(v) + "\"\n" + label + ":\n";
  }
  return s + "call 100 0 22 2\n";
}

}  // namespace gallery_test
