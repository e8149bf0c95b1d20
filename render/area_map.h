#pragma once
// CArea: an area map. A map file gives one 16-bit area number per cell; the map
// is kept in a pixel layer (a CDIBDC: byte 0 of a cell's pixel is the number's
// high byte, byte 1 its low byte), placed with a position and a centre, scaled,
// and asked which area lies under a point.
//
// The scale is nearest-neighbour over the numbers themselves (a screen pixel
// reads the map cell nearest its centre), never a pixel stretch that would mix
// the bytes of neighbouring numbers. It is a sprite only so that scripts can
// treat it like the other screen objects: never drawn, never listed, and its
// destruction never touches the draw list.
//
// Main thread only.
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "core/base/string_utf8.h"
#include "render/area_map_file.h"
#include "render/dib.h"
#include "render/sprite.h"

namespace script {
class ScriptHost;
}

namespace render {

class CArea : public ISpriteLayer {
 public:
  CArea() = default;
  ~CArea() override;
  using ILayer::Create;

  // Reads the name from the document's data archive. A missing file is reported
  // by the document ("%s が見つかりません。" and the script trace); a damaged one
  // as "%s のエリアマップが壊れています。" with the trace. Either answers false
  // and leaves the area map as it was. On success: position and centre (0, 0),
  // scale (1, 1). `host` must outlive the area map (it reports scale failures).
  bool LoadAreaMap(const CStringUTF8& name, script::ScriptHost& host);
  // The same from the file's bytes; false, and nothing changes, for a damaged one.
  bool LoadAreaMapBytes(std::span<const uint8_t> bytes);

  // The area number under a logical-screen point; 0xFFFF outside the map, with no
  // map and for an empty scaled map.
  uint16_t GetAreaAt(int x, int y) const;
  // The scaled size is (trunc(width x sx), trunc(height x sy)); 0 on an axis
  // gives an empty map. A side above 32768 (or not a number) keeps the previous
  // scale and shows a message.
  void SetScale(float sx, float sy) override;
  SpritePointF GetScale() const override { return m_scale; }
  void SetCenter(float x, float y) override;
  SpritePointF GetCenter() const override;
  void SetPosition(int x, int y) override { m_position = {x, y}; }
  SpritePoint GetPosition() const override { return m_position; }

  int32_t GetMapWidth() const { return m_width; }
  int32_t GetMapHeight() const { return m_height; }
  int32_t GetScaledWidth() const { return m_scaled_width; }
  int32_t GetScaledHeight() const { return m_scaled_height; }
  bool HasMap() const { return m_map != nullptr; }

  // ---- Never drawn, never listed ----
  bool Create(int, int, int, int, int) override { return true; }
  void Release() override;
  void Draw(const SpriteDrawTarget&, int, int, float) override {}
  void DrawWith(ILayer*, int, int, float, const SpriteRect*) override {}
  int GetPriority() const override { return -1; }
  void SetPriority(int) override {}
  void AttachLayer(std::unique_ptr<ILayer>, int, int, int) override {}
  void AttachBorrowedLayer(ILayer*, int, int, int) override {}
  std::unique_ptr<ILayer> DetachLayer() override { return nullptr; }
  // The map layer.
  ILayer* GetPixelLayer() const override { return m_map.get(); }
  int GetLayerKind() const override { return 1; }

 private:
  void Report(const CStringUTF8& message) const;

  script::ScriptHost* m_host = nullptr;
  CStringUTF8 m_name;
  SpritePoint m_position;
  SpritePoint m_center;
  SpritePointF m_scale{1.0f, 1.0f};
  int32_t m_width = 0;
  int32_t m_height = 0;
  std::unique_ptr<CDIBDC> m_map;
  std::vector<uint16_t> m_cells;  // the numbers, top row first (the hit tests read these)
  int32_t m_scaled_width = 0;
  int32_t m_scaled_height = 0;
};

}  // namespace render
