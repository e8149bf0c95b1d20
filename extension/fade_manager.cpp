/*
 * Covers and uncovers the screen by queueing timed steps on one sprite and handing it to an
 * animation sync. Execute turns script commands into calls of the fade methods; each fetches the
 * sprite, checks its visibility, queues its steps and ends in Finish, which starts them. The
 * sprite's visible flag is the shared state: a cover starts only from hidden, an uncover only from
 * visible. CreateFadeSprite has to come first, as it supplies both the sprite and the sync.
 */
#include "extension/fade_manager.h"

#include <algorithm>

#include "core/app/vuma_win_app.h"
#include "modules/module_args.h"
#include "core/base/exceptions.h"
#include "core/base/system_info.h"
#include "modules/sprite_registry.h"
#include "render/sprite_layer.h"

namespace extension {

namespace {

using Step = render::SpriteAnimeStep;

// Start and end are the same time, so this is a switch at that moment and not a transition.
void AddVisible(render::ISpriteLayer& sprite, uint32_t at, bool visible) {
  sprite.AddAnime(Step::Make(Step::kVisible, at, at, Step::Visible{visible ? uint8_t{1} : uint8_t{0}}));
}

void AddAlpha(render::ISpriteLayer& sprite, uint32_t end, float from, float to) {
  sprite.AddAnime(Step::Make(Step::kAlpha, 0, end, Step::Alpha{from, to}));
}

// `reverse` picks the direction: true (appear 1) when covering, false (appear 0) when uncovering.
void AddMask(render::ISpriteLayer& sprite, const CStringUTF8& name, bool reverse, uint32_t end) {
  Step::Mask mask;
  mask.name = name;
  mask.appear = reverse ? 1 : 0;
  sprite.AddAnime(Step::Make(Step::kMask, 0, end, std::move(mask)));
}

}  // namespace

// The screen size is read once; sprites made later, also the remade ones, use these values.
CFadeManager::CFadeManager() {
  CSystemInfo& settings = CSystemInfo::Instance();
  m_width = static_cast<int32_t>(settings.GetScreenSize(CStringUTF8("width")));
  m_height = static_cast<int32_t>(settings.GetScreenSize(CStringUTF8("height")));
}

CFadeManager::~CFadeManager() = default;

void CFadeManager::Execute(CScriptVM& vm, CScript& /*script*/) {
  // Sets the host for the length of this call; the sprite registry and the redraw flag are reached
  // through it.
  extension::HostSlot::Scope scope(m_host, vm.GetHost());
  const int32_t command = vm.PopInt();
  switch (command) {
    case 0: {
      const auto [priority, time] = modules::PopInts<2>(vm);
      CreateFadeSprite({priority, time});
      return;
    }
    case 1:
      vm.PushInt(IsCovered() ? 1 : 0);
      return;
    case 2:
      ClearFade(vm.PopInt());
      return;
    case 3: {
      // The colour is popped as a signed number and its bits are kept: -1 becomes 0xFFFFFFFF.
      const auto [colour, time] = modules::PopInts<2>(vm);
      RunFade(static_cast<uint32_t>(colour), time, false);
      return;
    }
    case 4: {
      // Popped in separate statements because C++ leaves the evaluation order of call arguments
      // open, and the mask must leave the stack before the time.
      const CStringUTF8 mask = vm.PopText();
      const int32_t time = vm.PopInt();
      ClearFadeByMask(mask, time, false);
      return;
    }
    case 5: {
      const CStringUTF8 mask = vm.PopText();
      const auto [colour, time] = modules::PopInts<2>(vm);
      RunMaskFade(mask, static_cast<uint32_t>(colour), time, false);
      return;
    }
    default:
      return;
  }
}

std::unique_ptr<render::ISpriteLayer> CFadeManager::MakeSprite() const {
  auto sprite = std::make_unique<render::CSpriteTexture>();
  if (!sprite->Create(0, 0, m_width, m_height, m_setup.priority)) return nullptr;
  return sprite;
}

void CFadeManager::CreateFadeSprite(const FadeSetup& setup) {
  // The animation goes before the sprite, since Finish gave it a plain pointer to that sprite.
  m_animation.Reset();
  IdObjectMap* registry = modules::FindSpriteRegistry(m_host.Get());
  m_sprite.Release(registry, kFadeSpriteId);
  // Stored before MakeSprite, which reads the priority from it. Being marked as set up also lets
  // GetFadeSprite try again after a failed creation.
  m_setup = setup;
  m_set_up = true;
  std::unique_ptr<render::ISpriteLayer> sprite = MakeSprite();
  if (!sprite) throw CString(CStringUTF8(kSpriteFailed));
  m_sprite.File(registry, kFadeSpriteId, std::move(sprite));
  auto sync = std::make_shared<modules::CSpriteAnimeSync>();
  m_animation.Own(std::move(sync));
  if (m_animation.Get() == nullptr) throw CString(CStringUTF8(kAnimeFailed));
}

render::ISpriteLayer* CFadeManager::GetFadeSprite() {
  IdObjectMap* registry = modules::FindSpriteRegistry(m_host.Get());
  if (render::ISpriteLayer* sprite = m_sprite.Get(registry, kFadeSpriteId)) return sprite;
  // Made again only where the number is empty: a sprite another manager
  // filed there is not ours to touch.
  if (!m_set_up || !extension::HeldSprite::IsFree(registry, kFadeSpriteId)) return nullptr;
  // A fresh sprite at the setup's priority; the colour and queued steps of the lost one are not
  // carried over.
  std::unique_ptr<render::ISpriteLayer> sprite = MakeSprite();
  return sprite ? m_sprite.File(registry, kFadeSpriteId, std::move(sprite)) : nullptr;
}

// Not const, as the lookup may make the sprite again. While a fade is clearing, the answer stays
// true until the hiding step at its end.
bool CFadeManager::IsCovered() {
  render::ISpriteLayer* sprite = GetFadeSprite();
  return sprite != nullptr && sprite->IsVisible();
}

uint32_t CFadeManager::TimeOf(int32_t time) const {
  // The default is put in before the clamp, so a negative default also ends as 0. With a default
  // of 500, -1 gives 500 and -20 gives 0; unclamped, -20 would turn into a huge unsigned time.
  if (time == -1) time = m_setup.default_time;
  return static_cast<uint32_t>(std::max(time, 0));
}

// Callers queue their steps first, as this starts them at once. Modal needs both an own sync and
// the application; lacking either, it runs like a non-modal fade.
void CFadeManager::Finish(render::ISpriteLayer& sprite, bool modal) {
  render::ISpriteAnime* anime = m_animation.Get();
  if (anime == nullptr) return;
  anime->AddSprite(&sprite);
  m_host.Get().SetRedrawFlag();
  modules::CSpriteAnimeSync* sync = m_animation.OwnSync();
  CVUMAWinApp* app = GetApp();
  if (!modal || sync == nullptr || app == nullptr) {
    anime->Run();
    return;
  }
  // Nested frames run only if the push succeeded; otherwise there is no run object to wait for.
  if (app->PushRunObject(sync)) app->RunModal();
}

void CFadeManager::RunFade(uint32_t colour, int32_t time, bool modal) {
  render::ISpriteLayer* sprite = GetFadeSprite();
  // On a covered screen the call does nothing, so a second fade cannot change the colour.
  if (sprite == nullptr || sprite->IsVisible()) return;
  if (render::ILayer* layer = sprite->GetPixelLayer())
    layer->FillColor(0, 0, m_width, m_height, colour, 1);
  AddVisible(*sprite, 0, true);
  AddAlpha(*sprite, TimeOf(time), 0.0f, 1.0f);
  Finish(*sprite, modal);
}

void CFadeManager::ClearFade(int32_t time) {
  render::ISpriteLayer* sprite = GetFadeSprite();
  if (sprite == nullptr || !sprite->IsVisible()) return;
  const uint32_t end = TimeOf(time);
  AddAlpha(*sprite, end, 1.0f, 0.0f);
  // Hidden only when the alpha reaches 0: with a time of 300 both happen at 300. Hiding at 0 would
  // cut the fade off.
  AddVisible(*sprite, end, false);
  Finish(*sprite, false);
}

void CFadeManager::RunMaskFade(const CStringUTF8& mask, uint32_t colour, int32_t time,
                               bool modal) {
  render::ISpriteLayer* sprite = GetFadeSprite();
  if (sprite == nullptr || sprite->IsVisible()) return;
  if (render::ILayer* layer = sprite->GetPixelLayer())
    layer->FillColor(0, 0, m_width, m_height, colour, 1);
  AddMask(*sprite, mask, true, TimeOf(time));
  AddVisible(*sprite, 0, true);
  // An earlier ClearFade leaves the alpha at 0, and the mask would then bring in a transparent
  // sprite.
  sprite->SetAlpha(255);
  Finish(*sprite, modal);
}

void CFadeManager::ClearFadeByMask(const CStringUTF8& mask, int32_t time, bool modal) {
  render::ISpriteLayer* sprite = GetFadeSprite();
  if (sprite == nullptr || !sprite->IsVisible()) return;
  const uint32_t end = TimeOf(time);
  AddMask(*sprite, mask, false, end);
  AddVisible(*sprite, end, false);
  sprite->SetAlpha(255);
  Finish(*sprite, modal);
}

}  // namespace extension
