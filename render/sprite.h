#pragma once
// The sprite base classes every shown object shares: CSprite (rectangle,
// priority, visibility, opacity), CSpriteAnimeBase (the owned list of timed
// animation steps and its lock) and ISpriteLayer (parent container, owner value,
// transform defaults, depth), which is also a pixel layer (ILayer) forwarding to
// the sprite's own picture.
//
// A sprite sits in at most one place: the display device's draw list (no
// parent) or one container (its parent). Its destructor takes it out of that
// place first, so a destroyed sprite is never drawn.
//
// Lock order: global render lock, display device lock, draw-list lock, the
// sprite's step lock. Main thread only, except that the movie renderer writes
// into a sprite's pixel layer under the global render lock.
#include <cstdint>
#include <memory>
#include <mutex>
#include <variant>
#include <vector>

#include "core/base/string_utf8.h"
#include "render/layer.h"
#include "script/script_value.h"

namespace platform {
class RenderDevice;
}

namespace render {

class ISpriteLayer;

struct SpriteRect {
  int32_t left = 0;
  int32_t top = 0;
  int32_t right = 0;
  int32_t bottom = 0;
  int32_t width() const { return right - left; }
  int32_t height() const { return bottom - top; }
  friend bool operator==(const SpriteRect&, const SpriteRect&) = default;
};

struct SpritePoint {
  int32_t x = 0;
  int32_t y = 0;
  friend bool operator==(const SpritePoint&, const SpritePoint&) = default;
};

struct SpritePointF {
  float x = 0.0f;
  float y = 0.0f;
};

// The intersection of two rectangles; empty (all 0) when they do not overlap.
SpriteRect IntersectRect(const SpriteRect& a, const SpriteRect& b);

// Where a sprite draws: the root sprite's pixel layer (software sprites blend
// into it; null without a root), the sprite batch (texture sprites queue on it;
// null: nothing queued) and the depth a texture sprite queues with.
struct SpriteDrawTarget {
  ILayer* layer = nullptr;
  platform::RenderDevice* batch = nullptr;
  float depth = 0.0f;
};

struct SpriteAnimeStep;

// A step driven by outside code (a script's user animation, a change animation).
class IUserAnime {
 public:
  virtual ~IUserAnime() = default;
  virtual void AnimePrepare(SpriteAnimeStep* step) = 0;
  virtual void AnimeBegin(SpriteAnimeStep* step, uint32_t elapsed) = 0;
  virtual void AnimeStep(SpriteAnimeStep* step, uint32_t elapsed) = 0;
  virtual void AnimeEnd(SpriteAnimeStep* step, uint32_t elapsed) = 0;
};

// One timed animation step: the header every kind shares and the kind's payload.
// Times are milliseconds after the sprite's base time.
struct SpriteAnimeStep {
  enum Kind : int32_t {
    kVisible = 1,
    kMove = 2,
    kAlpha = 3,
    kMask = 4,
    kAngle = 5,
    kScale = 6,
    kCrossFade = 7,
    kUser = 8,
    kLoop = 9,
    kStop = 10,
  };
  static constexpr uint32_t kStarted = 1;
  static constexpr uint32_t kDone = 2;

  struct Visible {
    uint8_t visible = 0;  // 1 shown, 0 hidden
  };
  struct Move {
    int32_t x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  };
  struct Alpha {
    float a0 = 0.0f, a1 = 0.0f;  // opacity 0 to 1
  };
  struct Mask {
    uint8_t appear = 0;         // 1: comes into view through the mask
    CStringUTF8 name;           // the mask picture
    std::vector<uint8_t> mask;  // width x height, top row first
    uint32_t last_level = 0;
    float window = 0.0f;
    float rate = 0.0f;
    int32_t width = 0;
    int32_t height = 0;
  };
  struct Angle {
    int32_t a0 = 0, a1 = 0;  // degrees
  };
  struct Scale {
    float x0 = 1.0f, y0 = 1.0f, x1 = 1.0f, y1 = 1.0f;
  };
  struct CrossFade {
    ISpriteLayer* other = nullptr;  // not owned
    script::Liveness other_life;    // other's token: the step ends without it once it is gone
    float a0 = 0.0f, a1 = 0.0f;
    SpriteRect rect;  // in the sprite's own pixels
  };
  struct User {
    std::shared_ptr<IUserAnime> anime;  // shared with the script value
  };
  struct Loop {
    int32_t count = 0;  // restarts still to do; -1 forever
  };
  struct Stop {};
  using Payload = std::variant<std::monostate, Visible, Move, Alpha, Mask, Angle, Scale, CrossFade,
                               User, Loop, Stop>;

  uint32_t start = 0;
  uint32_t end = 0;
  int32_t kind = 0;
  uint32_t flags = 0;
  Payload payload;

  template <typename T>
  static std::unique_ptr<SpriteAnimeStep> Make(int32_t kind, uint32_t start, uint32_t end,
                                               T payload) {
    auto step = std::make_unique<SpriteAnimeStep>();
    step->kind = kind;
    step->start = start;
    step->end = end;
    step->payload = std::move(payload);
    return step;
  }
};

class CSprite {
 public:
  CSprite() = default;
  virtual ~CSprite() = default;
  CSprite(const CSprite&) = delete;
  CSprite& operator=(const CSprite&) = delete;

  // rect = (x, y, x + width, y + height), the priority set; true. The concrete
  // classes list the sprite when the priority is not -1.
  virtual bool Create(int x, int y, int width, int height, int priority);
  // 0 shows, 1 hides, anything else changes nothing.
  virtual void SetShowState(int mode);
  virtual void Release() = 0;
  virtual void Draw(const SpriteDrawTarget& target, int offset_x, int offset_y,
                    float alpha_factor) = 0;
  // Draws into `target` (a container's picture), inside `clip` when given.
  virtual void DrawWith(ILayer* target, int offset_x, int offset_y, float alpha_factor,
                        const SpriteRect* clip) = 0;
  virtual bool IsVisible() const { return m_visible != 0; }
  virtual bool IsStyleObject() const { return false; }
  virtual void Show() { SetShowState(0); }
  virtual void Hide() { SetShowState(1); }
  virtual void SetShowState2() { SetShowState(2); }
  virtual void SetVisible(uint8_t visible) { m_visible = visible; }
  virtual int GetPriority() const { return m_priority; }
  virtual void SetPositionF(const SpritePointF& position);
  virtual void SetPositionPt(const SpritePoint& position) { SetPosition(position.x, position.y); }
  virtual void SetPositionXY(float x, float y);
  virtual void SetPosition(int x, int y);
  virtual SpritePoint GetPosition() const { return {m_rect.left, m_rect.top}; }
  // Not clamped: the step runner clamps at 255.
  virtual void SetAlpha(int alpha) { m_alpha = static_cast<float>(alpha); }
  virtual int GetAlpha() const { return static_cast<int>(m_alpha); }
  virtual void SetRect(const SpriteRect& rect) { m_rect = rect; }
  virtual const SpriteRect& GetRect() const { return m_rect; }

 protected:
  int32_t m_priority = -1;
  uint8_t m_visible = 0;
  SpriteRect m_rect;
  float m_alpha = 255.0f;
};

class CSpriteAnimeBase : public CSprite {
 public:
  ~CSpriteAnimeBase() override;

  // The step hooks of the sprite's class, for the kinds that need pixels or a
  // transform; the base does nothing.
  virtual void AnimePrepare(SpriteAnimeStep* step);
  virtual void AnimeBegin(SpriteAnimeStep* step, uint32_t elapsed);
  virtual void AnimeStep(SpriteAnimeStep* step, uint32_t elapsed);
  virtual void AnimeEnd(SpriteAnimeStep* step, uint32_t elapsed);

  // Appends a step; the sprite owns it from then on.
  void AddAnime(std::unique_ptr<SpriteAnimeStep> step);
  // Deletes every step (a user animation loses the step's share only). Safe
  // from inside a hook or a user animation during an update: the update stops.
  void ClearAnimes();
  // One update of the steps against the engine clock, under the step lock:
  // true while the sprite still animates and no stop step holds it.
  bool UpdateAnimes();
  // Brings every step that is not done and not a loop to its end at once.
  void FinishAnimes();

  size_t GetAnimeCount() const;
  SpriteAnimeStep* GetAnime(size_t index) const;
  int32_t GetAnimating() const { return m_animating; }
  void SetAnimating(int32_t animating) { m_animating = animating; }
  uint32_t GetBaseTime() const { return m_base_time; }
  void SetBaseTime(uint32_t time) { m_base_time = time; }
  std::recursive_mutex& GetStepLock() const { return m_step_lock; }

 private:
  // The start, step and end rules of one step; EndStep answers whether the
  // step ended now.
  void BeginStep(SpriteAnimeStep* step, uint32_t elapsed);
  void RunStep(SpriteAnimeStep* step, uint32_t elapsed);
  bool EndStep(SpriteAnimeStep* step, uint32_t elapsed);
  // The values a visible, move or alpha step sets at its start or its end.
  void SetStepEndpoint(const SpriteAnimeStep& step, bool end);

  mutable std::recursive_mutex m_step_lock;
  std::vector<std::unique_ptr<SpriteAnimeStep>> m_steps;
  // Steps cleared while an update walks them, freed when it is over.
  std::vector<std::unique_ptr<SpriteAnimeStep>> m_retired;
  int32_t m_update_depth = 0;
  uint64_t m_clear_epoch = 0;
  int32_t m_animating = 0;
  uint32_t m_base_time = 0;
};

class ISpriteLayer : public CSpriteAnimeBase, public ILayer {
 public:
  // `immediate_upload`: a texture sprite's texture takes its whole memory copy
  // at every Unlock (for pictures drawn into often); otherwise each draw uploads
  // what changed. Other sprite classes only hand it back through GetOwner.
  explicit ISpriteLayer(bool immediate_upload = false) : m_immediate_upload(immediate_upload) {}
  ~ISpriteLayer() override;

  // -1 takes the sprite out of its list (or container); anything else lists it
  // and re-sorts.
  virtual void SetPriority(int priority) = 0;
  // Takes `layer` as the sprite's own picture; the rect takes its size at (x, y).
  virtual void AttachLayer(std::unique_ptr<ILayer> layer, int x, int y, int priority) = 0;
  // The same with a picture the sprite only borrows (a shared surface that
  // outlives the sprite): it is never deleted by the sprite.
  virtual void AttachBorrowedLayer(ILayer* layer, int x, int y, int priority) = 0;
  // Forgets the picture without deleting it: a picture the sprite owned is
  // handed back (null when it only borrowed one, or keeps it: see the classes).
  virtual std::unique_ptr<ILayer> DetachLayer() = 0;
  virtual SpritePoint GetAbsolutePosition() const;
  virtual ILayer* GetPixelLayer() const = 0;
  virtual SpritePointF GetCenter() const { return {}; }
  virtual void SetCenter(float, float) {}
  virtual SpritePointF GetScale() const { return {1.0f, 1.0f}; }
  virtual void SetScale(float, float) {}
  virtual float GetAngle() const { return 0.0f; }
  virtual void SetAngle(float) {}
  virtual bool GetOwner() const { return m_immediate_upload; }
  // priority / 1000 plus the parent's depth.
  virtual float GetDepth() const;

  // The containing sprite, not owned (null: the sprite is a top-level one).
  ISpriteLayer* GetParent() const { return m_parent; }
  void SetParent(ISpriteLayer* parent) { m_parent = parent; }
  // A style object's own link to the container it lies in (null: none), set
  // beside AddChild and RemoveChild without touching any list. Plain sprites
  // keep no such link: the base does nothing.
  virtual void SetParentLink(ISpriteLayer* /*container*/) {}
  // A container's side of its children: the base has none.
  virtual void RemoveChild(ISpriteLayer*) {}
  virtual void SortChildren() {}
  // The texture pass's part of a software sprite: a container of kind 3 queues
  // its texture children here, once the sprite batch has begun. Nothing for
  // other sprites.
  virtual void DrawTexturePass(const SpriteDrawTarget&, int, int, float) {}

  // Script values naming this sprite watch this token.
  script::Liveness GetLiveness() const { return m_life.watch(); }

  // ---- The ILayer side: the sprite's own picture ----
  void Destroy() override;
  ptrdiff_t GetPixelOffset(int x, int y) const override;
  ptrdiff_t GetRowStep() const override;
  uint8_t* GetBits() override;
  ILayer* GetDC() override;
  const BitmapInfoHeader* GetHeader() const override;
  int GetWidth() const override;
  int GetHeight() const override;
  int GetStride() const override;
  int Lock() override;
  int Unlock() override;
  int IsRenderTarget() const override;
  void MarkModified() override;

 protected:
  // Out of the draw list, or out of the parent container.
  void Unlist();
  // Into the draw list (no parent) and the list re-sorted, or the parent re-sorted.
  void ListAndSort();

  bool m_immediate_upload;

 private:
  ISpriteLayer* m_parent = nullptr;
  script::LifeToken m_life;
};

}  // namespace render
