/*
 * Pops a function number and its arguments from the script stack and turns them into one timed
 * step appended to a sprite. Each step-building case reads its arguments in a fixed order,
 * resolves the sprite value only afterwards and leaves through Report when that gives null, so a
 * failed call still consumes all it was given. Times pass through StepTime, and opacity and scale
 * percentages through Fraction. User animations are wrapped in a ScriptUserAnimeStage, which
 * forwards the renderer's stage calls to the shared script object.
 */
#include "modules/func_action.h"

#include <memory>
#include <utility>

#include "modules/anime_values.h"
#include "render/sprite.h"
#include "script/modules/script_user_anime.h"

namespace {

using render::SpriteAnimeStep;
using Step = render::SpriteAnimeStep;

constexpr const char* kNotASprite = modules::kNeedSprite;
constexpr const char* kNotAUserAnime = "ユーザーアニメオブジェクトを渡してください";

// Clamped before the cast: -1 would otherwise turn into 4294967295.
uint32_t StepTime(int32_t time) { return time < 0 ? 0u : static_cast<uint32_t>(time); }
// 100 is 1.0 and 50 is 0.5; nothing is clamped, so 150 gives 1.5.
float Fraction(int32_t percent) { return static_cast<float>(percent) / 100.0f; }

// A script user animation as a step's user animation: the step keeps a share,
// so the script's value may go first.
class ScriptUserAnimeStage final : public render::IUserAnime {
 public:
  explicit ScriptUserAnimeStage(std::shared_ptr<CScriptUserAnime> anime) : m_anime(std::move(anime)) {}
  void AnimePrepare(SpriteAnimeStep* step) override { m_anime->AnimePrepare(Times(step)); }
  void AnimeBegin(SpriteAnimeStep* step, uint32_t elapsed) override {
    m_anime->AnimeBegin(Times(step), elapsed);
  }
  void AnimeStep(SpriteAnimeStep* step, uint32_t elapsed) override {
    m_anime->AnimeStep(Times(step), elapsed);
  }
  void AnimeEnd(SpriteAnimeStep* step, uint32_t elapsed) override {
    m_anime->AnimeEnd(Times(step), elapsed);
  }

 private:
  // Hands over only the start and end, read anew for each call, so the script object is given no
  // pointer to the step.
  static AnimeStepTimes Times(const SpriteAnimeStep* step) { return {step->start, step->end}; }
  std::shared_ptr<CScriptUserAnime> m_anime;
};

}  // namespace

// Returns void so that a case can leave with it in one statement, before any step is added.
void CFuncAction::Report(const char* message) {
  modules::ShowScriptError(m_document, CStringUTF8(message));
}

void CFuncAction::Execute(CScript& /*script*/) {
  const int32_t fn = PopInt();
  switch (fn) {
    case 0: {
      const CScriptValue sprite_value = PopValue();
      const int32_t visible = PopInt();
      const uint32_t time = StepTime(PopInt());
      render::ISpriteLayer* sprite = modules::SpriteOf(sprite_value);
      if (sprite == nullptr) return Report(kNotASprite);
      // Start and end are the same time because the switch has no duration. The comparison with 0
      // matters: cast straight to a byte, 256 would become 0 and hide the sprite.
      sprite->AddAnime(Step::Make(Step::kVisible, time, time,
                                  Step::Visible{static_cast<uint8_t>(visible != 0 ? 1 : 0)}));
      return;
    }
    case 1: {
      const CScriptValue sprite_value = PopValue();
      Step::Move move;
      // One pop per statement fixes the order; pops written as arguments of a single function call
      // could be evaluated in any order.
      move.x0 = PopInt();
      move.y0 = PopInt();
      move.x1 = PopInt();
      move.y1 = PopInt();
      const uint32_t start = StepTime(PopInt());
      const uint32_t end = StepTime(PopInt());
      render::ISpriteLayer* sprite = modules::SpriteOf(sprite_value);
      if (sprite == nullptr) return Report(kNotASprite);
      sprite->AddAnime(Step::Make(Step::kMove, start, end, move));
      return;
    }
    case 2: {
      const CScriptValue sprite_value = PopValue();
      Step::Alpha alpha;
      alpha.a0 = Fraction(PopInt());
      alpha.a1 = Fraction(PopInt());
      const uint32_t start = StepTime(PopInt());
      const uint32_t end = StepTime(PopInt());
      render::ISpriteLayer* sprite = modules::SpriteOf(sprite_value);
      if (sprite == nullptr) return Report(kNotASprite);
      sprite->AddAnime(Step::Make(Step::kAlpha, start, end, alpha));
      return;
    }
    case 3: {
      const CScriptValue sprite_value = PopValue();
      Step::Angle angle;
      // Angles stay whole numbers and are not reduced to one turn, so 0 to 720 reaches the step as
      // given.
      angle.a0 = PopInt();
      angle.a1 = PopInt();
      const uint32_t start = StepTime(PopInt());
      const uint32_t end = StepTime(PopInt());
      render::ISpriteLayer* sprite = modules::SpriteOf(sprite_value);
      if (sprite == nullptr) return Report(kNotASprite);
      sprite->AddAnime(Step::Make(Step::kAngle, start, end, angle));
      return;
    }
    case 4: {
      const CScriptValue sprite_value = PopValue();
      Step::Scale scale;
      // Each axis has its own range: from 100, 100 to 200, 50 doubles the width while halving the
      // height.
      scale.x0 = Fraction(PopInt());
      scale.y0 = Fraction(PopInt());
      scale.x1 = Fraction(PopInt());
      scale.y1 = Fraction(PopInt());
      const uint32_t start = StepTime(PopInt());
      const uint32_t end = StepTime(PopInt());
      render::ISpriteLayer* sprite = modules::SpriteOf(sprite_value);
      if (sprite == nullptr) return Report(kNotASprite);
      sprite->AddAnime(Step::Make(Step::kScale, start, end, scale));
      return;
    }
    case 5: {
      const CScriptValue sprite_value = PopValue();
      Step::Mask mask;
      mask.name = PopText();
      // The script's "reverse" is the runner's appear byte: the sprite comes
      // into view through the mask.
      mask.appear = PopInt() != 0 ? 1 : 0;
      const uint32_t start = StepTime(PopInt());
      const uint32_t end = StepTime(PopInt());
      render::ISpriteLayer* sprite = modules::SpriteOf(sprite_value);
      if (sprite == nullptr) return Report(kNotASprite);
      sprite->AddAnime(Step::Make(Step::kMask, start, end, std::move(mask)));
      return;
    }
    case 6: {
      const CScriptValue target_value = PopValue();
      const CScriptValue source_value = PopValue();
      const float a0 = Fraction(PopInt());
      const float a1 = Fraction(PopInt());
      const uint32_t start = StepTime(PopInt());
      const uint32_t end = StepTime(PopInt());
      render::ISpriteLayer* target = modules::SpriteOf(target_value);
      render::ISpriteLayer* source = modules::SpriteOf(source_value);
      // Both sprites must exist at this point, since the source's token and the target's size are
      // read below.
      if (target == nullptr || source == nullptr) return Report(kNotASprite);
      Step::CrossFade fade;
      fade.other = source;
      // The step refers to the source by a bare pointer, without owning it; the token goes along
      // so that its deletion can be noticed later.
      fade.other_life = source->GetLiveness();
      fade.a0 = a0;
      fade.a1 = a1;
      // The target's size now: a later picture change does not move it.
      fade.rect = {0, 0, target->GetWidth(), target->GetHeight()};
      target->AddAnime(Step::Make(Step::kCrossFade, start, end, std::move(fade)));
      return;
    }
    case 7: {
      const CScriptValue sprite_value = PopValue();
      const CScriptValue anime_value = PopValue();
      const uint32_t start = StepTime(PopInt());
      const uint32_t end = StepTime(PopInt());
      render::ISpriteLayer* sprite = modules::SpriteOf(sprite_value);
      if (sprite == nullptr) return Report(kNotASprite);
      CScriptUserAnime* anime = anime_value.GetTypeDeref() == CScriptValue::kTypeUserAnime
                                    ? anime_value.GetUserAnime()
                                    : nullptr;
      // lock() gives null for an object that no shared_ptr owns, where shared_from_this would
      // throw; that case and a value of the wrong type end in the same report below.
      std::shared_ptr<CScriptUserAnime> share = anime ? anime->weak_from_this().lock() : nullptr;
      if (share == nullptr) return Report(kNotAUserAnime);
      Step::User user;
      user.anime = std::make_shared<ScriptUserAnimeStage>(std::move(share));
      sprite->AddAnime(Step::Make(Step::kUser, start, end, std::move(user)));
      return;
    }
    case 8: {
      const CScriptValue sprite_value = PopValue();
      const int32_t count = PopInt();
      const uint32_t time = StepTime(PopInt());
      render::ISpriteLayer* sprite = modules::SpriteOf(sprite_value);
      if (sprite == nullptr) return Report(kNotASprite);
      // Like the visibility step this is a point in time; the count is passed on as given,
      // negative values included.
      sprite->AddAnime(Step::Make(Step::kLoop, time, time, Step::Loop{count}));
      return;
    }
    default:
      return;
  }
}
