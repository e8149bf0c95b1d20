#pragma once
// A style-package world for the widget and loader tests: a game folder holding
// the fixtures of tests/fixtures/ui (image set, sheets, menu package) and
// pictures of solid colours written as PNG, the data and image archives over
// it (the image archive decodes through a loader that counts its decodes), an
// image-set registry, a recorder of the loader's messages (answering No), and
// a headless display device to capture frames from.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "core/base/archive_file.h"
#include "platform/headless/headless_render_device.h"
#include "platform/plugin_loader.h"
#include "platform/png_codec.h"
#include "render/dib.h"
#include "render/display_device.h"
#include "render/image_archive.h"
#include "tests/fixtures/images/png_fixture.h"
#include "tests/support/temp_folder.h"
#include "ui/style_package.h"

namespace style_test {

inline constexpr uint32_t kBlack = 0xFF000000u;
inline constexpr uint32_t kGrey = 0xFF808080u;  // the base picture "back"
// Frames 0, 1 and 2 of the sheet "button".
inline constexpr uint32_t kFrames[3] = {0xFFE02020u, 0xFF20C040u, 0xFF3050F0u};
inline constexpr int kW = 64;
inline constexpr int kH = 48;

inline int g_decodes = 0;
inline const char* CountingExec() { return ".png"; }
inline int32_t CountingImage(const void* data, int32_t flag, uint32_t size, VumaImageBlock* header,
                             VumaImageBlock* pixels) {
  ++g_decodes;
  return platform::png::GetImage(data, flag, size, header, pixels);
}

inline std::string ReadFixture(const std::string& name) {
  std::ifstream in(std::string(VUMA_SOURCE_DIR) + "/tests/fixtures/ui/" + name, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// Pixels of (w x h) with one colour per column block of `block` pixels.
inline std::string SolidBlocksPng(int w, int h, int block, const std::vector<uint32_t>& colours) {
  fixture::PngSpec spec;
  spec.width = w;
  spec.height = h;
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      const uint32_t c = colours[static_cast<size_t>(x / block) % colours.size()];
      spec.samples.push_back(static_cast<uint16_t>(c >> 16 & 0xFF));
      spec.samples.push_back(static_cast<uint16_t>(c >> 8 & 0xFF));
      spec.samples.push_back(static_cast<uint16_t>(c & 0xFF));
      spec.samples.push_back(static_cast<uint16_t>(c >> 24 & 0xFF));
    }
  }
  const std::vector<uint8_t> bytes = fixture::WritePng(spec);
  return std::string(bytes.begin(), bytes.end());
}

inline uint32_t Pixel(render::ILayer& layer, int x, int y) {
  const uint8_t* p = layer.GetPixelPtr(x, y);
  return uint32_t{p[0]} | uint32_t{p[1]} << 8 | uint32_t{p[2]} << 16 | uint32_t{p[3]} << 24;
}

class RecordingImageHost final : public render::IImageArchiveHost {
 public:
  CStringUTF8 FormatScriptError(const CStringUTF8& message) override {
    return CStringUTF8(message.str() + "\n[trace]");
  }
  void ShowWarning(const CStringUTF8& text) override { shown.push_back(text.str()); }
  std::vector<std::string> shown;
};

struct LoaderHolder {
  platform::InProcessPluginLoader loader;
};

// The world; members are destroyed in reverse: packages (held by the tests)
// before the registry, the archives and the display.
class StyleWorld : public LoaderHolder {
 public:
  StyleWorld() {
    Write("count.so", "");
    loader.add(std::filesystem::canonical(folder.path() / "count.so"),
               {{"GetExec", reinterpret_cast<void*>(&CountingExec)},
                {"GetImageInfo", reinterpret_cast<void*>(&platform::png::GetImageInfo)},
                {"GetImage", reinterpret_cast<void*>(&CountingImage)}});
    platform::set_plugin_loader(&loader);
    Write("set.json", ReadFixture("set.json"));
    Write("button.json", ReadFixture("button.json"));
    Write("big.json", ReadFixture("big.json"));
    Write("menu.json", ReadFixture("menu.json"));
    Write("back.png", SolidBlocksPng(4, 3, 4, {kGrey}));
    Write("button.png", SolidBlocksPng(24, 6, 8, {kFrames[0], kFrames[1], kFrames[2]}));
    auto images = std::make_unique<CArchiveFile>();
    images->SetLooseFolder(folder.path().string());
    image_archive.Open(std::move(images), {CStringUTF8("count")}, folder.path().string() + "/",
                       (folder.path() / "nosave").string() + "/");
    data.SetLooseFolder(folder.path().string());
    display.Create({{kW, kH}, {kW, kH}, 0},
                   std::make_unique<platform::headless::HeadlessRenderDevice>(16384, kW, kH));
    g_decodes = 0;
    baseline = display.GetDrawList().GetSprites().size();
  }
  ~StyleWorld() { platform::set_plugin_loader(nullptr); }

  void Write(const std::string& name, const std::string& bytes) const { folder.write(name, bytes); }

  StylePackageHost Host() {
    StylePackageHost host;
    host.data = &data;
    host.images = &image_archive;
    host.image_sets = &image_sets;
    host.report = [this](const CStringUTF8& message) { messages.push_back(message.str()); };
    return host;
  }
  std::unique_ptr<CStylePackage> Load(const std::string& name, bool texture, bool expect = true) {
    auto package = std::make_unique<CStylePackage>(Host());
    EXPECT_EQ(package->Load(CStringUTF8(name), texture), expect) << name;
    return package;
  }
  std::unique_ptr<render::CDIB> Capture() {
    auto picture = std::make_unique<render::CDIB>();
    picture->Create(kW, kH, 0);
    EXPECT_EQ(display.CaptureTo(-1, picture.get()), 0);
    return picture;
  }
  bool Listed(const render::ISpriteLayer* sprite) {
    return display.GetDrawList().Contains(sprite);
  }
  // Sprites in the draw list besides the display's own.
  size_t ListedCount() { return display.GetDrawList().GetSprites().size() - baseline; }

  test_support::TempFolder folder{"vuma-style"};
  RecordingImageHost image_host;
  render::CDisplayDevice display;
  render::CImageArchive image_archive{&image_host};
  CArchiveFile data;
  SharedNamedObjectMap<CDocumentObject> image_sets;
  std::vector<std::string> messages;
  size_t baseline = 0;
};

// Every pixel of `got` inside [x, x + w) x [y, y + h) is `colour`.
inline void ExpectFilled(render::ILayer& got, int x, int y, int w, int h, uint32_t colour) {
  int bad = 0;
  for (int j = y; j < y + h && bad < 3; ++j) {
    for (int i = x; i < x + w && bad < 3; ++i) {
      if (Pixel(got, i, j) != colour) {
        ADD_FAILURE() << "at " << i << "," << j << std::hex << ": " << Pixel(got, i, j) << " want "
                      << colour;
        ++bad;
      }
    }
  }
}

// `got` equals `want` everywhere, within `tolerance` per channel.
inline void ExpectSame(render::ILayer& got, render::ILayer& want, int tolerance = 0) {
  int bad = 0;
  for (int y = 0; y < kH && bad < 5; ++y) {
    for (int x = 0; x < kW && bad < 5; ++x) {
      const uint32_t g = Pixel(got, x, y);
      const uint32_t w = Pixel(want, x, y);
      for (int c = 0; c < 32; c += 8) {
        const int d = static_cast<int>(g >> c & 0xFF) - static_cast<int>(w >> c & 0xFF);
        if (d > tolerance || d < -tolerance) {
          ADD_FAILURE() << "at " << x << "," << y << std::hex << ": " << g << " want " << w;
          ++bad;
          break;
        }
      }
    }
  }
}

// The background a capture starts from, with rectangles of solid colour.
struct Expected {
  Expected() : picture(std::make_unique<render::CDIB>()) {
    picture->Create(kW, kH, 0);
    picture->FillColor(0, 0, kW, kH, kBlack, 1);
  }
  Expected& Fill(int x, int y, int w, int h, uint32_t colour) {
    picture->FillColor(x, y, w, h, colour, 1);
    return *this;
  }
  std::unique_ptr<render::CDIB> picture;
};

}  // namespace style_test
