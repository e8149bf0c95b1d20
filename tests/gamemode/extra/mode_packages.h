/*
 * Builds style packages as JSON text, writes them into a harness's game folder and produces the
 * script lines that load them. Each builder function fills a fresh ModePackageWriter, which keeps
 * one list per element kind until Json joins them. The position helpers serve both the builders
 * and the tests that click, so an element and its clicks move together. WriteModePackages edits
 * the set.json already in the folder, so it belongs in the harness's after_write hook, and the
 * lines of LoadModePackages go before the template start.
 */
#pragma once
// Style packages for the extra modes' end-to-end tests, written over the menu
// fixture's image set (sub item "button": three 8 x 6 frames): the menu
// "extra_base", the gallery's two packages, the music room "extra_music" and
// scene replay "extra_scene". Element positions are logical screen pixels.
#include <fstream>
#include <iterator>
#include <vector>
#include <string>

#include "tests/support/gamemode_harness.h"

namespace extra_test {

// Names are inserted unescaped, so they must not contain quotes or backslashes. The same name may
// occur under several parents, as "bt" does in every numbered group.
class ModePackageWriter {
 public:
  // Groups sit at 0,0, so the positions given to their children are already screen positions.
  void Group(const std::string& name, const std::string& parent) {
    Add(m_groups, "{\"base\":" + Base(name, parent, 0, 0, 0, 0, false) + ",\"edit\":true}");
  }
  void Button(const std::string& name, const std::string& parent, int x, int y) {
    Add(m_buttons, "{\"base\":" + Base(name, parent, x, y, 8, 6, true) + "}");
  }
  // A picture of its own (the image set's 4 x 3 "back"), which a thumbnail
  // copy may paint over.
  void Picture(const std::string& name, const std::string& parent, int x, int y) {
    // Starts from the plain form of Base, which has no image reference, and edits that text. Both
    // searches below rely on the exact spelling Base writes.
    std::string base = Base(name, parent, x, y, 4, 3, false);
    base.insert(base.find(",\"x\":"), ",\"direct\":true,\"type\":1,\"sub\":0,\"object\":\"back\"");
    // Replaces the nine characters of "atr":100. With the picture form of Base, which writes 0
    // there, the search would fail and replace would throw.
    base.replace(base.find("\"atr\":100"), 9, "\"atr\":1");
    Add(m_images, "{\"base\":" + base + "}");
  }
  void Text(const std::string& name, const std::string& parent, int x, int y) {
    // The colours are 0xFFFFFFFF and 0xFF000000 written in decimal, as JSON has no hexadecimal
    // numbers.
    Add(m_texts, "{\"base\":" + Base(name, parent, x, y, 64, 16, false) +
                     ",\"face\":\"\",\"cs\":12,\"cx\":0,\"cy\":0,\"rubi\":false,\"rubi_face\":\"\","
                     "\"rubi_cs\":6,\"bold\":false,\"border\":false,\"layout\":0,\"string\":\"\","
                     "\"front_color\":4294967295,\"border_color\":4278190080,\"line_bound\":0,"
                     "\"vertical\":false}");
  }
  void Num(const std::string& name, const std::string& parent, int x, int y) {
    // The 16 pixels hold two digits, each one 8-pixel frame of the button sheet.
    Add(m_nums, "{\"base\":" + Base(name, parent, x, y, 16, 6, true) +
                    ",\"digit\":2,\"type\":1,\"layout\":1,\"num\":0}");
  }
  // A slider whose track (its rectangle, in screen pixels) spans x .. x + width.
  void Slider(const std::string& name, int x, int y, int width) {
    // "start" and "end" are offsets from the slider's own position, while "rect" is in screen
    // pixels. The knob is 8 wide, so a width of 100 gives an end of 92, where its right edge meets
    // the track's. At x 200 the rectangle runs from 200 to 300.
    Add(m_sliders, "{\"base\":" + Base(name, "", x, y, width, 6, true) +
                       ",\"button_name\":\"button\",\"button_no\":0,\"front\":false,"
                       "\"start\":{\"x\":0,\"y\":0},\"end\":{\"x\":" +
                       std::to_string(width - 8) + ",\"y\":0},\"rect\":{\"left\":" + std::to_string(x) +
                       ",\"top\":" + std::to_string(y) + ",\"right\":" + std::to_string(x + width) +
                       ",\"bottom\":" + std::to_string(y + 6) + "}}");
  }
  std::string Json() const {
    return "{\"package\":\"ui/set.json\",\"group\":[" + m_groups + "],\"image\":[" + m_images + "],\"button\":[" +
           m_buttons + "],\"checkbox\":[],\"textarea\":[" + m_texts + "],\"num\":[" + m_nums +
           "],\"input\":[],\"scrollbar\":[],\"slider\":[" + m_sliders + "]}";
  }

 private:
  std::string Base(const std::string& name, const std::string& parent, int x, int y, int w, int h,
                   bool picture) {
    // One counter numbers elements of all kinds from 1, so no two in a package share a "no".
    std::string text = "{\"name\":\"" + name + "\",\"no\":" + std::to_string(++m_no) +
                       ",\"atr\":" + (picture ? "0" : "100") + ",\"fbShow\":true,\"fbGroup\":" +
                       (parent.empty() ? "false" : "true") + ",\"group\":\"" + parent + "\"";
    // Refers to the shared button sheet; elements without a picture of their own leave these keys
    // out.
    if (picture) text += ",\"type\":2,\"sub\":0,\"object\":\"button\"";
    return text + ",\"x\":" + std::to_string(x) + ",\"y\":" + std::to_string(y) +
           ",\"w\":" + std::to_string(w) + ",\"h\":" + std::to_string(h) + "}";
  }
  static void Add(std::string& list, const std::string& item) {
    if (!list.empty()) list += ",";
    list += item;
  }
  std::string m_groups, m_images, m_buttons, m_texts, m_nums, m_sliders;
  int m_no = 0;
};

// Where the elements lie.
inline constexpr int kTabY = 0;
inline int TabX(int tab) { return tab * 10; }  // scene, gallery, music, back, help_base, help
// Five entries to a row: entry 7 lies at x 20 + 2 * 20 = 60 and y 100 + 1 * 40 = 140.
inline int EntryX(int n) { return 20 + (n % 5) * 20; }
inline int EntryY(int n) { return 100 + (n / 5) * 40; }
inline constexpr int kControlY = 300;
// Steps of 20 leave 12 free pixels between the 8-pixel buttons, so a click 2 pixels inside one
// cannot hit its neighbour.
inline constexpr int kPrevX = 80, kPlayX = 100, kNextX = 120, kMuteX = 140;
inline constexpr int kSliderX = 200, kSliderWidth = 100;

inline std::string ExtraBase() {
  ModePackageWriter w;
  w.Group("base", "");
  int tab = 0;
  for (const char* name : {"scene", "gallery", "music", "back", "help_base", "help"}) {
    w.Button(name, "base", TabX(tab++), kTabY);
  }
  return w.Json();
}

inline std::string Gallery() {
  ModePackageWriter w;
  for (int i = 0; i < 20; ++i) {
    w.Group(std::to_string(i), "");
    // All twenty entries are stacked at one spot, away from the tabs, tracks and controls that
    // tests click. The gallery's start needs these elements to exist, not to be laid out.
    w.Button("bt", std::to_string(i), 400, 400);
    w.Button("thumb", std::to_string(i), 400, 400);
  }
  return w.Json();
}

inline std::string VariationGrid() {
  ModePackageWriter w;
  w.Group("0", "");
  w.Button("bt", "0", 400, 400);
  w.Button("thumb", "0", 400, 400);
  w.Button("base", "", 400, 400);
  w.Button("back", "", 400, 400);
  return w.Json();
}

// The music room with `groups` track groups.
inline std::string MusicRoom(int groups) {
  ModePackageWriter w;
  for (int n = 0; n < groups; ++n) {
    w.Group(std::to_string(n), "");
    w.Button("bt", std::to_string(n), EntryX(n), EntryY(n));
    // Ten pixels down clears the 6-pixel button, and the 16-pixel text ends at 26, before the next
    // row at 40.
    w.Text("name", std::to_string(n), EntryX(n), EntryY(n) + 10);
  }
  w.Button("base", "", 600, 440);
  w.Text("title", "", 20, 200);
  w.Button("play", "", kPlayX, kControlY);
  w.Button("prev", "", kPrevX, kControlY);
  w.Button("next", "", kNextX, kControlY);
  w.Button("mute", "", kMuteX, kControlY);
  w.Slider("slider", kSliderX, kControlY, kSliderWidth);
  for (const char* time : {"base_time", "now_time"}) {
    w.Group(time, "");
    // The conversion to std::string compares the characters; == on two char pointers would compare
    // addresses.
    const int y = std::string(time) == "base_time" ? 220 : 240;
    w.Num("min", time, 20, y);
    w.Num("sec", time, 40, y);
  }
  return w.Json();
}

inline std::string SceneReplay(int groups) {
  ModePackageWriter w;
  for (int n = 0; n < groups; ++n) {
    w.Group(std::to_string(n), "");
    w.Button("bt", std::to_string(n), EntryX(n), EntryY(n));
    // A Picture, unlike the gallery's "thumb", which is a Button on the shared sheet.
    w.Picture("thumb", std::to_string(n), EntryX(n), EntryY(n) + 10);
  }
  return w.Json();
}

// Writes every package the extra menu's start checks; `music` and `scene`
// replace the modes' own.
// The button sheet gets twelve frames of twelve colours (frame k: kFaceColours[k]),
// so that every state a screen asks for, and every help text, has a face.
inline constexpr uint32_t kFaceColours[12] = {
    0xFF200000u, 0xFF400000u, 0xFF600000u, 0xFF800000u, 0xFFA00000u, 0xFFC00000u,
    0xFF002000u, 0xFF004000u, 0xFF006000u, 0xFF008000u, 0xFF00A000u, 0xFF00C000u};

inline void WriteModePackages(const gamemode_test::GameModeHarness& h, const std::string& music,
                              const std::string& scene) {
  const auto dir = h.game.dir();
  std::string frames;
  for (int k = 0; k < 12; ++k) {
    if (k) frames += ",";
    // Frame k starts at x = k * 8; the last, 11, covers 88 to 96, the full width of the sheet
    // painted below.
    frames += "\"button_" + std::to_string(k) + "\":{\"frame\":{\"x\":" + std::to_string(k * 8) +
              ",\"y\":0,\"w\":8,\"h\":6}}";
  }
  std::ofstream(dir / "button.json") << "{\"frames\":{" + frames + "},\"meta\":{\"image\":\"button.png\"}}";
  std::ofstream(dir / "button.png", std::ios::binary)
      << style_test::SolidBlocksPng(96, 6, 8, std::vector<uint32_t>(std::begin(kFaceColours), std::end(kFaceColours)));
  {
    std::ifstream in(dir / "set.json");
    // Read in full before the same path is opened for writing, which empties the file.
    std::string set((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const size_t at = set.find("\"cnt\":3");
    // Raises the first frame count of 3 to 12 to match the new sheet. The 7 is the length of the
    // text searched for; without a match the file is written back unchanged.
    if (at != std::string::npos) set.replace(at, 7, "\"cnt\":12");
    std::ofstream(dir / "set.json") << set;
  }
  std::ofstream(dir / "ui" / "extra_base.style") << ExtraBase();
  std::ofstream(dir / "ui" / "extra_gallary.style") << Gallery();
  std::ofstream(dir / "ui" / "cgmode_sub_thumb.style") << VariationGrid();
  std::ofstream(dir / "ui" / "extra_music.style") << music;
  std::ofstream(dir / "ui" / "extra_scene.style") << scene;
}

inline std::string LoadModePackages() {
  std::string lines;
  // The names must match the files WriteModePackages creates, including the spelling
  // "extra_gallary".
  for (const char* name :
       {"extra_base", "extra_gallary", "cgmode_sub_thumb", "extra_music", "extra_scene"}) {
    lines += "call 38 0 0 \"ui/" + std::string(name) + ".style\" 0\n";
  }
  return lines;
}

}  // namespace extra_test
