#pragma once
// A game for the music room and scene replay run through the vuma-run
// binary: the extra menu and gallery of tests/fixtures/gamemode/extra, and
// the two modes' packages written here over their own image set
// ("room_set.json") whose frames are solid colours coded by element and
// state, with a digit sheet of ten colours so that a capture reads the time
// display back as numbers. A 320x240 screen, real sound channels (music 2,
// effect 2, voice 2, -20 dB at 0 %), the "Global" bank of 1000 flags.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "tests/gamemode/extra/gallery_game.h"
#include "tests/support/png_files.h"
#include "tests/support/run_command.h"
#include "tests/support/template_args.h"
#include "tests/tools/vuma-run/game_folder.h"
#include "tools/sound-gen/sound_gen.h"

namespace extra_binary {

using gallery_test::Rgb;
using gallery_test::Spot;

inline constexpr int kMs = 10;
inline constexpr int kRate = 44100;
inline constexpr int kMinVolume = -2000;  // hundredths of a dB at 0 %

// ---- The coded faces ----
inline constexpr uint32_t TrackColour(int state) { return Rgb(0x10, 0x40 + state * 0x50, 0xC0); }
inline constexpr uint32_t ControlColour(int state) { return Rgb(0xC0, 0x20 + state * 0x30, 0x20); }
inline constexpr uint32_t DigitColour(int digit) { return Rgb(0x20 + digit * 0x14, 0xE0, 0x40); }
inline constexpr uint32_t KnobColour(int state) { return Rgb(0xE0, 0xE0, 0x10 + state * 0x40); }
inline constexpr uint32_t kBar = Rgb(0x30, 0x60, 0x90);
inline constexpr uint32_t kRoomBase = Rgb(0x70, 0x30, 0x70);
inline constexpr uint32_t kSceneLocked = Rgb(0x58, 0x58, 0x58);
inline constexpr uint32_t kSceneThumb[4] = {Rgb(0xD0, 0x10, 0x10), Rgb(0x10, 0xD0, 0x10), Rgb(0x10, 0x10, 0xD0),
                                            Rgb(0xD0, 0xD0, 0x10)};
inline constexpr uint32_t kBlack = 0xFF000000u;

// ---- Where things lie ----
// Track or scene n's button (50 x 20), its name text or thumbnail below.
inline Spot EntryButton(int n) { return {20 + n * 60 + 4, 50 + 4}; }
inline Spot EntryThumb(int n) { return {20 + n * 60 + 4, 72 + 4}; }
inline constexpr int kControlY = 130;
// The control row: prev, play, next, mute (30 x 16 each, 40 apart).
inline constexpr Spot kPrev = {24, 134}, kPlay = {64, 134}, kNext = {104, 134}, kMute = {144, 134};
inline constexpr int kSliderX = 20, kSliderY = 160, kSliderWidth = 100;
// The knob (10 x 10) of a slider at `percent`.
inline Spot Knob(int percent) { return {kSliderX + kSliderWidth * percent / 100 + 5, kSliderY + 5}; }
inline constexpr Spot kTitleArea = {20, 100};  // 160 x 14
// Track n's name text (56 x 14).
inline Spot NameArea(int n) { return {20 + n * 60, 72}; }
// The cells of a two-digit number: "base_time" at y 100, "now_time" at y 120.
inline Spot Digit(bool now, bool seconds, int cell) {
  return {200 + (seconds ? 16 : 0) + cell * 6 + 3, (now ? 120 : 100) + 5};
}
inline constexpr Spot kRoomBaseSpot = {305, 45};
using gallery_test::kTab;  // 0 scene, 1 gallery, 2 music, 3 back

// ---- The packages ----
class PackageWriter {
 public:
  void Group(const std::string& name) {
    Add(m_groups, "{\"base\":" + Base(name, "", "", 0, 0, 0, 0, 100) + ",\"edit\":true}");
  }
  void Button(const std::string& name, const std::string& group, const std::string& sub, int x, int y, int w, int h) {
    Add(m_buttons, "{\"base\":" + Base(name, group, "\"type\":2,\"sub\":0,\"object\":\"" + sub + "\"", x, y, w, h, 0) +
                       "}");
  }
  void Picture(const std::string& name, const std::string& group, const std::string& item, int x, int y, int w,
               int h) {
    // Direct, so that a thumbnail copy may paint over it.
    Add(m_images, "{\"base\":" +
                      Base(name, group, "\"direct\":true,\"type\":1,\"sub\":0,\"object\":\"" + item + "\"", x, y, w, h,
                           1) +
                      "}");
  }
  void Text(const std::string& name, const std::string& group, int x, int y, int w, int h) {
    Add(m_texts, "{\"base\":" + Base(name, group, "", x, y, w, h, 100) +
                     ",\"face\":\"IPAGothic\",\"cs\":12,\"cx\":12,\"cy\":14,\"rubi\":false,\"rubi_face\":\"IPAGothic\",\"rubi_cs\":6,"
                     "\"bold\":false,\"border\":false,\"layout\":0,\"string\":\"\",\"front_color\":4294967295,"
                     "\"border_color\":4278190080,\"line_bound\":0,\"vertical\":false}");
  }
  void Number(const std::string& name, const std::string& group, int x, int y) {
    Add(m_nums, "{\"base\":" + Base(name, group, "\"type\":2,\"sub\":0,\"object\":\"digits\"", x, y, 12, 10, 0) +
                    ",\"digit\":2,\"type\":1,\"layout\":1,\"num\":0}");
  }
  void Slider(const std::string& name, int x, int y, int w) {
    Add(m_sliders, "{\"base\":" + Base(name, "", "\"type\":1,\"sub\":0,\"object\":\"bar\"", x, y, w, 10, 0) +
                       ",\"button_name\":\"knob\",\"button_no\":0,\"front\":false,\"start\":{\"x\":0,\"y\":0},"
                       "\"end\":{\"x\":" + std::to_string(w - 10) + ",\"y\":0},\"rect\":{\"left\":" +
                       std::to_string(x) + ",\"top\":" + std::to_string(y) + ",\"right\":" + std::to_string(x + w) +
                       ",\"bottom\":" + std::to_string(y + 10) + "}}");
  }
  std::string Json() const {
    return "{\"package\":\"room_set.json\",\"group\":[" + m_groups + "],\"image\":[" + m_images + "],\"button\":[" +
           m_buttons + "],\"checkbox\":[],\"textarea\":[" + m_texts + "],\"num\":[" + m_nums +
           "],\"input\":[],\"scrollbar\":[],\"slider\":[" + m_sliders + "]}";
  }

 private:
  std::string Base(const std::string& name, const std::string& group, const std::string& picture, int x, int y, int w,
                   int h, int atr) {
    std::string text = "{\"name\":\"" + name + "\",\"no\":" + std::to_string(++m_no) +
                       ",\"atr\":" + std::to_string(atr) + ",\"fbShow\":true,\"fbGroup\":" +
                       (group.empty() ? "false" : "true") + ",\"group\":\"" + group + "\"";
    if (!picture.empty()) text += "," + picture;
    return text + ",\"x\":" + std::to_string(x) + ",\"y\":" + std::to_string(y) + ",\"w\":" + std::to_string(w) +
           ",\"h\":" + std::to_string(h) + "}";
  }
  static void Add(std::string& list, const std::string& item) {
    if (!list.empty()) list += ",";
    list += item;
  }
  std::string m_groups, m_images, m_buttons, m_texts, m_nums, m_sliders;
  int m_no = 0;
};

inline std::string MusicRoomPackage() {
  PackageWriter w;
  for (int n = 0; n < 4; ++n) {
    const std::string group = std::to_string(n);
    w.Group(group);
    w.Button("bt", group, "track", 20 + n * 60, 50, 50, 20);
    w.Text("name", group, 20 + n * 60, 72, 56, 14);
  }
  w.Picture("base", "", "rbase", 300, 40, 10, 10);
  w.Text("title", "", kTitleArea.x, kTitleArea.y, 160, 14);
  const char* controls[] = {"prev", "play", "next", "mute"};
  for (int n = 0; n < 4; ++n) w.Button(controls[n], "", "ctl", 20 + n * 40, kControlY, 30, 16);
  w.Slider("slider", kSliderX, kSliderY, kSliderWidth);
  for (const char* time : {"base_time", "now_time"}) {
    w.Group(time);
    const int y = std::string(time) == "base_time" ? 100 : 120;
    w.Number("min", time, 200, y);
    w.Number("sec", time, 216, y);
  }
  return w.Json();
}

inline std::string SceneReplayPackage() {
  PackageWriter w;
  for (int n = 0; n < 4; ++n) {
    const std::string group = std::to_string(n);
    w.Group(group);
    w.Button("bt", group, "track", 20 + n * 60, 50, 50, 20);
    w.Picture("thumb", group, "slocked", 20 + n * 60, 72, 40, 24);
  }
  return w.Json();
}

// A frames file of `count` frames `w` x `h` side by side, and its sheet.
inline void WriteSheet(const std::filesystem::path& dir, const std::string& name, int w, int h,
                       const std::vector<uint32_t>& colours) {
  std::string frames;
  for (size_t k = 0; k < colours.size(); ++k) {
    if (k) frames += ",";
    frames += "\"" + name + "_" + std::to_string(k) + "\":{\"frame\":{\"x\":" + std::to_string(k * w) +
              ",\"y\":0,\"w\":" + std::to_string(w) + ",\"h\":" + std::to_string(h) + "}}";
  }
  std::ofstream(dir / (name + ".json")) << "{\"frames\":{" + frames + "},\"meta\":{\"image\":\"" + name + ".png\"}}";
  std::ofstream(dir / (name + ".png"), std::ios::binary) << gallery_test::Sheet(w, h, colours);
}

inline void WriteRoomSet(const std::filesystem::path& dir) {
  std::vector<uint32_t> track, control, digits, knob;
  for (int s = 0; s < 3; ++s) track.push_back(TrackColour(s));
  for (int s = 0; s < 5; ++s) control.push_back(ControlColour(s));
  for (int d = 0; d < 10; ++d) digits.push_back(DigitColour(d));
  for (int s = 0; s < 3; ++s) knob.push_back(KnobColour(s));
  WriteSheet(dir, "track", 50, 20, track);
  WriteSheet(dir, "ctl", 30, 16, control);
  WriteSheet(dir, "digits", 6, 10, digits);
  WriteSheet(dir, "knob", 10, 10, knob);
  struct Single {
    const char* name;
    int w, h;
    uint32_t colour;
  };
  const Single singles[] = {{"bar", kSliderWidth, 10, kBar}, {"rbase", 10, 10, kRoomBase},
                            {"slocked", 40, 24, kSceneLocked}};
  std::string base;
  for (const Single& s : singles) {
    std::ofstream(dir / (std::string(s.name) + ".png"), std::ios::binary)
        << style_test::SolidBlocksPng(s.w, s.h, s.w, {s.colour});
    base += std::string(base.empty() ? "" : ",") + "\"" + s.name + "\":{\"x\":0,\"y\":0,\"width\":" +
            std::to_string(s.w) + ",\"height\":" + std::to_string(s.h) + ",\"fileid\":\"" + s.name + "\"}";
  }
  std::string sub;
  for (auto [name, w, h, count] : {std::tuple{"track", 50, 20, 3}, std::tuple{"ctl", 30, 16, 5},
                                   std::tuple{"digits", 6, 10, 10}, std::tuple{"knob", 10, 10, 3}}) {
    sub += std::string(sub.empty() ? "" : ",") + "\"" + name + "\":{\"x\":0,\"y\":0,\"width\":" + std::to_string(w) +
           ",\"height\":" + std::to_string(h) + ",\"atr\":0,\"cnt\":" + std::to_string(count) + ",\"fileid\":\"" +
           name + "\"}";
  }
  std::ofstream(dir / "room_set.json")
      << "{\"version\":1,\"file\":[\"track.json\",\"ctl.json\",\"digits.json\",\"knob.json\",\"bar.png\","
         "\"rbase.png\",\"slocked.png\"],\"size\":{\"width\":320,\"height\":240},\"base\":{" +
             base + "},\"sub\":{" + sub + "}}";
}

// ---- The game ----
// Opens the menu on `mode`, runs it, keeps the result in Global 900 and
// shows it in a box: "result N" for the integers the music room gives.
inline std::string RunMusicRoom() {
  std::string s = "call 100 0 22 0 2\ncall 100 0 22 1\npush 900\nassign.global\n";
  for (int v : {-1, 0, 1}) {
    const std::string label = "room_not" + std::to_string(v + 1);
    s += "push 0\npush 900\nread.global\npush " + std::to_string(v) + "\neq\njz " + label + "\ncall 0 16 \"result " +
         std::to_string(v) + "\"\n" + label + ":\n";
  }
  return s + "call 100 0 22 2\n";
}

// The settings of `game` for these runs: a 320x240 screen, the sound
// channels, the "Global" bank with its flag file's name, the PNG loader.
inline std::string ExtraGameSystemInfo(const test_game::GameFolder& game) {
  std::string info = game.SystemInfo("start.scd", false);
  for (auto [from, to] : {std::pair<std::string, std::string>{"\"width\": 640", "\"width\": 320"},
                          {"\"height\": 480", "\"height\": 240"}}) {
    for (size_t at = info.find(from); at != std::string::npos; at = info.find(from)) info.replace(at, from.size(), to);
  }
  info = test_game::WithSoundChannels(std::move(info), kMinVolume);
  info.replace(info.find("\"SaveFolder\""), 0, "\"Flag\": {\"Global\": 1000, \"Name\": \"%save%flag%03d.dat\"}, ");
  info.insert(info.rfind('}'), ", \"Loader\": [\"png\"]\n");
  return info;
}

class ExtraModeGame {
 public:
  ExtraModeGame() : m_info(ExtraGameSystemInfo(m_game)) {}

  const std::filesystem::path& dir() const { return m_game.dir(); }
  std::filesystem::path save() const { return dir() / "S"; }

  // The template's arguments: the gallery's, with no system sounds unless a
  // test names them.
  static test_support::TemplateArgs Args() {
    test_support::TemplateArgs args = gallery_test::GalleryArgs();
    args.Set("CursorOverSound", "").Set("DecideSound", "").Set("CancelSound", "");
    return args;
  }

  // The scripts up to the template start and the Global flags, then `body`.
  void Write(const test_support::TemplateArgs& args, const std::vector<std::pair<int, int>>& flags,
             const std::string& body) {
    std::string script;
    for (const char* name : {"meswnd", "select", "sysmenu"}) {
      script += "call 38 0 0 \"ui/" + std::string(name) + ".style\" 0\n";
    }
    script += "call 27 0\n";
    for (const char* name : {"extra_base", "extra_gallary", "cgmode_sub_thumb", "extra_music", "extra_scene"}) {
      script += "call 38 0 0 \"" + std::string(name) + ".style\" 0\n";
    }
    script += args.AsmCall();
    for (auto [flag, value] : flags) {
      script += "push " + std::to_string(value) + "\npush " + std::to_string(flag) + "\nassign.global\n";
    }
    m_game.AddScript("start.scd", script + body);
    m_game.Write();
    std::ofstream(dir() / "SystemInfo.json") << m_info;
    style_test::WriteMenuPackages(dir(), {"meswnd", "select", "sysmenu"});
    std::filesystem::copy_file(std::filesystem::path(VUMA_SOURCE_DIR) / "tests/fixtures/gamemode/meswnd_min.style",
                               dir() / "ui/meswnd.style", std::filesystem::copy_options::overwrite_existing);
    gallery_test::WriteGalleryFiles(dir());
    WriteRoomSet(dir());
    std::ofstream(dir() / "extra_music.style") << MusicRoomPackage();
    std::ofstream(dir() / "extra_scene.style") << SceneReplayPackage();
  }

  // A sound-gen tone list written as a WAV file.
  void Sound(const std::string& name, const std::string& list_text) const {
    sound_gen::ToneList list;
    std::string error;
    ASSERT_TRUE(sound_gen::ParseToneList(list_text, list, &error)) << error;
    const std::vector<uint8_t> bytes = sound_gen::EncodeWav(list);
    std::ofstream(dir() / name, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  }

  // Runs the binary with the events, the captures (frame, name), the save
  // folder S and the recorded mix.
  test_support::CommandOutput Run(const std::string& events, const std::vector<std::pair<int, std::string>>& shots,
                                  int frames) {
    std::ofstream(dir() / "events.txt") << events;
    std::string command = "XDG_RUNTIME_DIR='" + dir().string() + "' " + std::string(VUMA_RUN_EXE) + " '" +
                          dir().string() + "' --ms-per-frame " + std::to_string(kMs) + " --frames " +
                          std::to_string(frames) + " --events '" + (dir() / "events.txt").string() +
                          "' --save-dir '" + save().string() + "' --audio-out '" + (dir() / "mix.wav").string() + "'";
    for (const auto& [frame, name] : shots) {
      command += " --capture " + std::to_string(frame) + ":'" + (dir() / (name + ".png")).string() + "'";
    }
    const test_support::CommandOutput ran = test_support::RunCommand(command + " 2>&1");
    std::ifstream in(dir() / "mix.wav", std::ios::binary);
    m_wav.assign(std::istreambuf_iterator<char>(in), {});
    for (const auto& [frame, name] : shots) m_shots[name] = test_support::ReadPng(dir() / (name + ".png"));
    return ran;
  }

  uint32_t Pixel(const std::string& shot, Spot at) const {
    auto found = m_shots.find(shot);
    if (found == m_shots.end() || !found->second.inside(at.x, at.y)) return 0u;
    return found->second.at(at.x, at.y);
  }
  // The digit a cell shows (by its colour), or -1.
  int DigitAt(const std::string& shot, Spot at) const {
    const uint32_t colour = Pixel(shot, at);
    for (int d = 0; d < 10; ++d) {
      if (colour == DigitColour(d)) return d;
    }
    return -1;
  }
  // A two-digit number, or -1 when a cell shows no digit.
  int NumberAt(const std::string& shot, bool now, bool seconds) const {
    const int tens = DigitAt(shot, Digit(now, seconds, 0));
    const int ones = DigitAt(shot, Digit(now, seconds, 1));
    return tens < 0 || ones < 0 ? -1 : tens * 10 + ones;
  }
  // The shown time in seconds ("base_time" or "now_time"), or -1.
  int SecondsAt(const std::string& shot, bool now) const {
    const int minutes = NumberAt(shot, now, false);
    const int seconds = NumberAt(shot, now, true);
    return minutes < 0 || seconds < 0 ? -1 : minutes * 60 + seconds;
  }

  // ---- The mix ----
  size_t MixFrames() const { return m_wav.size() < 44 ? 0 : (m_wav.size() - 44) / 4; }
  double Sample(uint64_t i) const {
    int16_t v = 0;
    std::memcpy(&v, m_wav.data() + 44 + i * 4, 2);
    return v / 32768.0;
  }
  // The first output sample of engine frame `frame` (the runner's formula).
  static uint64_t OutputAt(uint64_t frame) { return frame * kMs * kRate / 1000; }
  // The RMS over 100 ms from the start of engine frame `frame`.
  double Rms(uint64_t frame) const {
    const uint64_t start = OutputAt(frame);
    const uint64_t n = kRate / 10;
    double sum = 0;
    for (uint64_t i = start; i < start + n && i < MixFrames(); ++i) sum += Sample(i) * Sample(i);
    return std::sqrt(sum / static_cast<double>(n));
  }
  // The Goertzel power of `hz` over 100 ms from engine frame `frame`.
  double Power(uint64_t frame, double hz) const {
    const uint64_t start = OutputAt(frame);
    const double w = 2 * M_PI * hz / kRate;
    double s1 = 0, s2 = 0;
    for (uint64_t i = start; i < start + kRate / 10 && i < MixFrames(); ++i) {
      const double s = Sample(i) + 2 * std::cos(w) * s1 - s2;
      s2 = s1;
      s1 = s;
    }
    return s1 * s1 + s2 * s2 - 2 * std::cos(w) * s1 * s2;
  }
  // Which of `tones` dominates 100 ms from engine frame `frame`; -1 when silent.
  int Tone(uint64_t frame, const std::vector<double>& tones) const {
    if (Rms(frame) < 1e-3) return -1;
    int best = 0;
    for (int t = 1; t < static_cast<int>(tones.size()); ++t) {
      if (Power(frame, tones[t]) > Power(frame, tones[best])) best = t;
    }
    return best;
  }
  // The first output sample at or after engine frame `frame` that is not 0,
  // or the mix's length.
  uint64_t FirstSound(uint64_t frame) const {
    uint64_t i = OutputAt(frame);
    while (i < MixFrames() && Sample(i) == 0) ++i;
    return i;
  }
  // Whether every sample of engine frames [from, to) is 0.
  bool Silent(uint64_t from, uint64_t to) const {
    for (uint64_t i = OutputAt(from); i < OutputAt(to) && i < MixFrames(); ++i) {
      if (Sample(i) != 0) return false;
    }
    return true;
  }

 private:
  test_game::GameFolder m_game;
  std::string m_info;
  std::vector<uint8_t> m_wav;
  std::map<std::string, test_support::raster::Image> m_shots;
};

// Input lines of the event script.
inline std::string Click(int frame, Spot at, const char* button = "left") {
  const std::string xy = " " + std::to_string(at.x) + " " + std::to_string(at.y) + "\n";
  return std::to_string(frame) + " mousemove" + xy + std::to_string(frame + 2) + " mousedown " + button + xy +
         std::to_string(frame + 8) + " mouseup " + button + xy;
}

// The first frame of a message box with `text`, or -1.
inline int64_t BoxFrame(const std::string& out, const std::string& text) {
  std::istringstream lines(out);
  for (std::string line; std::getline(lines, line);) {
    if (line.rfind("messagebox ", 0) == 0 && line.find(text) != std::string::npos) return std::stoll(line.substr(11));
  }
  return -1;
}

}  // namespace extra_binary
