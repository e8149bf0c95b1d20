#pragma once
// CSpriteDrawList: every top-level sprite on screen, listed once, in ascending
// priority (a stable sort: equal priorities keep their order), and the two
// passes that draw a frame from it: software sprites (kinds 0, 1, 3) blend into
// the root sprite's picture in list order, then texture sprites (kinds 2, 4, 5,
// 6; the root among them) queue on the sprite batch, which draws them by depth.
//
// The list does not own its sprites; a sprite takes itself out when it dies.
// Lock order: global render lock, display device lock, this list's lock (which
// is recursive, and also held while sorting), a sprite's step lock.
#include <array>
#include <mutex>
#include <vector>

#include "render/sprite.h"

namespace platform {
class RenderDevice;
}

namespace render {

class CSpriteTexture;

class CSpriteDrawList {
 public:
  static constexpr int kOpAdd = 0;
  static constexpr int kOpRemove = 1;
  static constexpr int kOpSort = 2;

  CSpriteDrawList();

  // 0 adds the sprite unless listed (and sorts when it was added); 1 removes its
  // first occurrence and sorts; 2 sorts; any other op does nothing.
  void Edit(int op, ISpriteLayer* sprite);
  bool Contains(const ISpriteLayer* sprite) const;
  // A copy of the list, in drawing order.
  std::vector<ISpriteLayer*> GetSprites() const;

  // The two passes. `limit` -1 draws every sprite; any other value only those
  // whose priority is below it. `root` may be null (no software target).
  void Draw(CSpriteTexture* root, int limit, platform::RenderDevice* batch);

  // The transform from logical pixels to the viewport: the reciprocals of the
  // device's scale pair (logical / viewport). Returns 0.
  int UpdateTransform(float scale_x, float scale_y);
  // Row-major 4 x 4; identity until first computed.
  const std::array<float, 16>& GetTransform() const { return m_transform; }
  void ResetTransform();

  std::recursive_mutex& GetLock() const { return m_lock; }

 private:
  void Sort();

  std::vector<ISpriteLayer*> m_sprites;  // not owned
  mutable std::recursive_mutex m_lock;
  std::array<float, 16> m_transform;
};

// Which pass draws a sprite of a kind.
bool IsSoftwareKind(int kind);
bool IsTextureKind(int kind);

}  // namespace render
