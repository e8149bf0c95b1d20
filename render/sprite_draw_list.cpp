/*
 * Keeps raw pointers to the sprites on screen in priority order and walks them twice to draw a
 * frame. Edit is the way in and out: it changes the list and sorts it under the lock, so Draw can
 * rely on the order it finds. Draw holds that lock over both passes, so an edit from another
 * thread waits until the frame is queued.
 */
#include "render/sprite_draw_list.h"

#include <algorithm>

#include "platform/render_device.h"
#include "render/sprite_layer.h"

namespace render {

bool IsSoftwareKind(int kind) { return kind == 0 || kind == 1 || kind == 3; }

bool IsTextureKind(int kind) { return kind == 2 || kind == 4 || kind == 5 || kind == 6; }

CSpriteDrawList::CSpriteDrawList() { ResetTransform(); }

void CSpriteDrawList::ResetTransform() {
  m_transform = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
}

void CSpriteDrawList::Sort() {
  std::scoped_lock lock(m_lock);
  std::stable_sort(m_sprites.begin(), m_sprites.end(),
                   [](const ISpriteLayer* a, const ISpriteLayer* b) {
                     return a->GetPriority() < b->GetPriority();
                   });
}

void CSpriteDrawList::Edit(int op, ISpriteLayer* sprite) {
  switch (op) {
    case kOpAdd: {
      std::scoped_lock lock(m_lock);
      // Contains takes the lock again, which works because it is recursive. The new sprite is
      // appended before the stable sort, so it is drawn after those of equal priority.
      if (sprite == nullptr || Contains(sprite)) return;
      m_sprites.push_back(sprite);
      Sort();
      return;
    }
    case kOpRemove: {
      std::scoped_lock lock(m_lock);
      auto it = std::find(m_sprites.begin(), m_sprites.end(), sprite);
      if (it != m_sprites.end()) m_sprites.erase(it);
      Sort();
      return;
    }
    case kOpSort:
      Sort();
      return;
    default:
      return;
  }
}

bool CSpriteDrawList::Contains(const ISpriteLayer* sprite) const {
  std::scoped_lock lock(m_lock);
  return std::find(m_sprites.begin(), m_sprites.end(), sprite) != m_sprites.end();
}

std::vector<ISpriteLayer*> CSpriteDrawList::GetSprites() const {
  std::scoped_lock lock(m_lock);
  return m_sprites;
}

void CSpriteDrawList::Draw(CSpriteTexture* root, int limit, platform::RenderDevice* batch) {
  std::scoped_lock lock(m_lock);
  auto within = [limit](const ISpriteLayer* s) { return limit == -1 || s->GetPriority() < limit; };
  SpriteDrawTarget target;
  target.layer = root != nullptr ? root->GetPixelLayer() : nullptr;
  target.batch = batch;
  // A sprite's Draw must not edit the list: the recursive lock would let it in, and the change
  // could invalidate this loop's iterators.
  for (ISpriteLayer* sprite : m_sprites) {
    if (sprite->IsVisible() && IsSoftwareKind(sprite->GetLayerKind()) && within(sprite)) {
      target.depth = 0.0f;
      sprite->Draw(target, 0, 0, 1.0f);
    }
  }
  // The software pass wrote into the root's picture: it uploads at its draw.
  if (target.layer != nullptr) target.layer->MarkModified();
  if (batch != nullptr) batch->begin_batch();
  for (ISpriteLayer* sprite : m_sprites) {
    if (!sprite->IsVisible() || !within(sprite)) continue;
    target.depth = sprite->GetDepth();
    if (IsTextureKind(sprite->GetLayerKind())) {
      sprite->Draw(target, 0, 0, 1.0f);
    } else if (batch != nullptr) {
      // Software sprites get this second call after blending their pixels in the first pass; for a
      // kind in neither set it is the only call.
      sprite->DrawTexturePass(target, 0, 0, 1.0f);
    }
  }
  if (batch != nullptr) batch->end_batch();
}

int CSpriteDrawList::UpdateTransform(float scale_x, float scale_y) {
  ResetTransform();
  // A scale of 0.5 gives 2; a scale of 0 gives 1 instead of a division by zero.
  m_transform[0] = scale_x != 0.0f ? 1.0f / scale_x : 1.0f;
  m_transform[5] = scale_y != 0.0f ? 1.0f / scale_y : 1.0f;
  m_transform[10] = 0.0f;
  return 0;
}

}  // namespace render
