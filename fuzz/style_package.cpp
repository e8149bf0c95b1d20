// Style packages over arbitrary JSON: the input is the package file; the game
// folder holds one small image set ("set.json": a base picture and a sheet of
// three frames). Every question is answered No; the built widgets are shown,
// hit-tested, given priorities and states, and deleted with the package.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/base/archive_file.h"
#include "core/base/exceptions.h"
#include "fuzz/image_fuzz_game.h"
#include "platform/png_write.h"
#include "ui/style_package.h"

namespace {

std::string SmallPng(int w, int h) {
  std::vector<uint8_t> bgra(static_cast<size_t>(w) * h * 4, 0x7F);
  const std::vector<uint8_t> png = platform::encode_png_opaque(bgra.data(), w, h);
  return std::string(png.begin(), png.end());
}

constexpr const char* kSet = R"({"version":1,"file":["back.png","button.json"],
 "size":{"width":64,"height":48},
 "base":{"back":{"x":0,"y":0,"width":4,"height":3,"fileid":"back"}},
 "sub":{"button":{"x":0,"y":0,"width":8,"height":6,"atr":0,"cnt":3,"fileid":"button"}}})";
constexpr const char* kSheet = R"({"frames":{
  "button_0":{"frame":{"x":0,"y":0,"w":8,"h":6}},
  "button_1":{"frame":{"x":8,"y":0,"w":8,"h":6}},
  "button_2":{"frame":{"x":16,"y":0,"w":8,"h":6}}},"meta":{"image":"button.png"}})";

// Parts files the scroll bars ("scroll.json") and sliders ("slider.json") of
// an input may name.
constexpr const char* kScrollParts = R"({"top":{"x":0,"y":0,"w":8,"h":2},
 "loop":{"x":0,"y":2,"w":8,"h":2},"bottom":{"x":0,"y":4,"w":8,"h":2},
 "color":{"base":0,"over":0,"click":0,"disable":0,"corner":false}})";
constexpr const char* kSliderParts = R"({"object":{"name":"back","sub":-1},
 "left":{"x":0,"y":0,"w":1,"h":3},"loop":{"x":1,"y":0,"w":2,"h":3},
 "right":{"x":3,"y":0,"w":1,"h":3},"color":{"base":0,"corner":false}})";

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static fuzz_support::ImageGame game;
  static CArchiveFile* files = [] {
    game.Write("back.png", SmallPng(4, 3));
    game.Write("button.png", SmallPng(24, 6));
    game.Write("set.json", kSet);
    game.Write("button.json", kSheet);
    game.Write("scroll.json", kScrollParts);
    game.Write("slider.json", kSliderParts);
    return new CArchiveFile();
  }();
  static SharedNamedObjectMap<CDocumentObject> image_sets;
  static bool folder_set = false;
  if (!folder_set) {
    files->SetLooseFolder(game.Folder());
    folder_set = true;
  }
  game.Write("package.json", std::string_view(reinterpret_cast<const char*>(data), size));

  StylePackageHost host;
  host.data = files;
  host.images = &game.archive();
  host.image_sets = &image_sets;
  host.report = [](const CStringUTF8&) {};  // No
  CStylePackage package(host);
  try {
    if (package.Load(CStringUTF8("package.json"), false)) {
      package.SetObjectsState(true);
      for (int i = 0; i < 16; ++i) (void)package.HitTestName(i * 5, i * 3);
      for (const auto& widget : package.GetObjects()) {
        widget->SetPriority(widget->GetAtr() + 1);
        try {
          widget->SetState(1);
        } catch (const CString&) {
          // "%s の %d は存在しません": the widget keeps its frame.
        }
      }
      std::vector<CStyleObject*> all;
      for (int32_t kind = 0; kind < 9; ++kind) package.CollectObjectsByKind(kind, all);
      package.NotifyNamedObjects();
    }
  } catch (const CString&) {
    // A state error of a widget's setup passes Load uncaught, as the callers expect.
  }
  return 0;
}
