// Module 34 in-process: which step each function builds from which arguments,
// the wrong-object messages, and the stack each call leaves.
#include <gtest/gtest.h>

#include <memory>
#include <variant>
#include <vector>

#include "modules/func_action.h"
#include "modules/module_args.h"
#include "render/image_archive.h"
#include "render/sprite_anime.h"
#include "render/sprite_anime_step.h"
#include "render/sprite_layer.h"
#include "tests/script/fake_script_host.h"

namespace {

using render::SpriteAnimeStep;
using Step = render::SpriteAnimeStep;

// Runs module 34 directly on a real script VM over a fake host, with no game folder. A test pushes
// a call through Call, then reads the outcome in three places: the steps appended to the target
// sprite, the messages the host collected, and what is left on the value stack. Each test gets a
// fresh fixture, so sprites start without steps and the stack starts empty.
class FuncActionTest : public ::testing::Test {
 protected:
  FuncActionTest() : vm(host, modules) {
    host.SetVM(&vm);
    sprite.Create(0, 0, 8, 6, 10);
    other.Create(0, 0, 8, 6, 11);
  }

  // Calls function `fn` with the arguments in script order.
  void Call(int32_t fn, std::vector<CScriptValue> args) {
    // Pushed last to first, so the first script argument lies just under the function number:
    // Call(0, {S(), V(5), V(30)}) pushes 30, 5, the sprite, then 0. No module number is pushed,
    // because RunModule is given the module's class directly.
    for (auto it = args.rbegin(); it != args.rend(); ++it) vm.Push(*it);
    vm.PushInt(fn);
    CScript script(script::kScriptPlain);
    script::RunModule<CFuncAction>(vm, script);
  }
  static CScriptValue V(int32_t v) { return CScriptValue(v); }
  CScriptValue S() { return modules::MakeSpriteValue(&sprite); }
  size_t StackSize() { return vm.GetValueStack().size(); }

  // The VM is built from the host and the module table, so both must be declared before it.
  script::testing::FakeScriptHost host;
  script::ModuleTable modules;
  CScriptVM vm;
  render::CSpriteLayer sprite;
  render::CSpriteLayer other;
};

TEST_F(FuncActionTest, EachFunctionBuildsItsStep) {
  struct Case {
    const char* what;
    int32_t fn;
    std::vector<CScriptValue> rest;  // after the sprite
    int32_t kind;
    uint32_t start, end;
  };
  // Visibility and loop steps take a single time, which becomes both start and end (30 gives 30,
  // 30). Negative times become 0, so a move from -10 to -1 runs from 0 to 0.
  const Case cases[] = {
      {"visible 5", 0, {V(5), V(30)}, Step::kVisible, 30, 30},
      {"hidden, negative time", 0, {V(0), V(-4)}, Step::kVisible, 0, 0},
      {"move", 1, {V(1), V(2), V(3), V(4), V(10), V(20)}, Step::kMove, 10, 20},
      {"move, negative end", 1, {V(1), V(2), V(3), V(4), V(-10), V(-1)}, Step::kMove, 0, 0},
      {"alpha 50 to 150", 2, {V(50), V(150), V(0), V(100)}, Step::kAlpha, 0, 100},
      {"angle, end = start", 3, {V(-90), V(90), V(5), V(5)}, Step::kAngle, 5, 5},
      {"scale", 4, {V(100), V(50), V(200), V(25), V(0), V(10)}, Step::kScale, 0, 10},
      {"mask", 5, {CScriptValue("wipe"), V(7), V(0), V(300)}, Step::kMask, 0, 300},
      {"loop for ever", 8, {V(-1), V(1000)}, Step::kLoop, 1000, 1000},
      {"loop 0", 8, {V(0), V(-1)}, Step::kLoop, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Drops the previous case's step, so that the count of 1 and index 0 below refer to this case
    // alone.
    sprite.ClearAnimes();
    std::vector<CScriptValue> args{S()};
    args.insert(args.end(), c.rest.begin(), c.rest.end());
    Call(c.fn, args);
    EXPECT_EQ(StackSize(), 0u);
    EXPECT_TRUE(host.messages.empty());
    ASSERT_EQ(sprite.GetAnimeCount(), 1u);
    const SpriteAnimeStep& step = *sprite.GetAnime(0);
    EXPECT_EQ(step.kind, c.kind);
    EXPECT_EQ(step.start, c.start);
    EXPECT_EQ(step.end, c.end);
    EXPECT_EQ(step.flags, 0u);
  }
  // The payloads of the conversions.
  sprite.ClearAnimes();
  // From here the steps pile up without clearing, so the indexes 0 to 5 follow the order of the
  // calls. Any non-zero visibility is stored as 1, here from 5.
  Call(0, {S(), V(5), V(0)});
  EXPECT_EQ(std::get<Step::Visible>(sprite.GetAnime(0)->payload).visible, 1);
  Call(2, {S(), V(50), V(150), V(0), V(100)});
  const auto& alpha = std::get<Step::Alpha>(sprite.GetAnime(1)->payload);
  // Percentages are divided by 100 and not clamped: 150 gives 1.5. The values used here are exact
  // in binary, so comparing floats with == holds.
  EXPECT_EQ(alpha.a0, 0.5f);
  EXPECT_EQ(alpha.a1, 1.5f);
  Call(4, {S(), V(100), V(50), V(200), V(25), V(0), V(10)});
  const auto& scale = std::get<Step::Scale>(sprite.GetAnime(2)->payload);
  EXPECT_EQ(scale.x0, 1.0f);
  EXPECT_EQ(scale.y0, 0.5f);
  EXPECT_EQ(scale.x1, 2.0f);
  EXPECT_EQ(scale.y1, 0.25f);
  Call(5, {S(), CScriptValue("wipe"), V(7), V(0), V(300)});
  const auto& mask = std::get<Step::Mask>(sprite.GetAnime(3)->payload);
  EXPECT_EQ(mask.appear, 1);  // the script's reverse is the runner's appear byte
  EXPECT_EQ(mask.name.str(), "wipe");
  // Building the step stores just the mask's name; its picture is still empty at this point.
  EXPECT_TRUE(mask.mask.empty());
  Call(8, {S(), V(-1), V(1000)});
  EXPECT_EQ(std::get<Step::Loop>(sprite.GetAnime(4)->payload).count, -1);
  Call(1, {S(), V(1), V(2), V(3), V(4), V(10), V(20)});
  const auto& move = std::get<Step::Move>(sprite.GetAnime(5)->payload);
  EXPECT_EQ((std::vector<int32_t>{move.x0, move.y0, move.x1, move.y1}),
            (std::vector<int32_t>{1, 2, 3, 4}));
}

TEST_F(FuncActionTest, WrongObjectsAreReportedAndBuildNothing) {
  struct Case {
    const char* what;
    int32_t fn;
    std::vector<CScriptValue> args;
    const char* message;
  };
  // The value is made while the sprite lives and used after its release, so the module has to
  // notice that the object behind it is gone.
  auto gone = std::make_unique<render::CSpriteLayer>();
  const CScriptValue gone_value = modules::MakeSpriteValue(gone.get());
  gone.reset();
  const Case cases[] = {
      {"integer", 0, {V(3), V(1), V(0)}, "スプライトオブジェクトを渡してください"},
      {"released sprite", 1, {gone_value, V(0), V(0), V(1), V(1), V(0), V(10)},
       "スプライトオブジェクトを渡してください"},
      {"cross-fade source", 6, {S(), V(1), V(0), V(100), V(0), V(10)},
       "スプライトオブジェクトを渡してください"},
      {"user animation", 7, {S(), V(1), V(0), V(10)}, "ユーザーアニメオブジェクトを渡してください"},
      // Both wrong: only the sprite is reported.
      {"both wrong", 7, {V(2), V(1), V(0), V(10)}, "スプライトオブジェクトを渡してください"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    host.messages.clear();
    // A marker under the arguments: taking one value too many would remove it, and leaving one
    // behind would make the size 2.
    vm.PushInt(77);
    Call(c.fn, c.args);
    ASSERT_EQ(StackSize(), 1u);  // every argument taken, nothing pushed
    EXPECT_EQ(vm.GetValueStack().back().GetInt(), 77);
    vm.GetValueStack().clear();
    ASSERT_EQ(host.messages.size(), 1u);
    // Compares the beginning only, as the message may go on after this text.
    EXPECT_EQ(host.messages[0].rfind(c.message, 0), 0u) << host.messages[0];
    EXPECT_EQ(sprite.GetAnimeCount(), 0u);
  }
  // Numbers 9 and above take only the number.
  vm.PushInt(77);
  // With no arguments pushed, the marker alone remains once the function number is taken.
  Call(9, {});
  ASSERT_EQ(StackSize(), 1u);
}

TEST_F(FuncActionTest, CrossFadeKeepsItsRectangleAndOutlivesItsSource) {
  uint32_t now = 0;
  render::AnimeServices services;
  // The clock reads the local variable by reference, so assigning to now moves the animation's
  // time. The services are set globally and must be reset before this variable goes out of scope.
  services.tick_time = [&now] { return now; };
  render::SetAnimeServices(services);
  auto source = std::make_unique<render::CSpriteLayer>();
  source->Create(0, 0, 8, 6, 12);
  Call(6, {S(), modules::MakeSpriteValue(source.get()), V(0), V(100), V(0), V(100)});
  ASSERT_EQ(sprite.GetAnimeCount(), 1u);
  // A reference into the step held by the sprite, so the later rectangle check sees the live step
  // and not an earlier copy.
  const auto& fade = std::get<Step::CrossFade>(sprite.GetAnime(0)->payload);
  EXPECT_EQ(fade.rect, (render::SpriteRect{0, 0, 8, 6}));
  EXPECT_EQ(fade.other, source.get());
  // The target's picture shrinks: the rectangle stays, the drawing is clipped.
  sprite.AttachLayer(render::CreateLayer(0, 2, 2, 0), 0, 0, 10);
  EXPECT_EQ(fade.rect, (render::SpriteRect{0, 0, 8, 6}));
  render::ISpriteAnime anime;
  anime.AddSprite(&sprite);
  anime.Start();
  now = 40;
  EXPECT_TRUE(anime.Update());
  // The source goes mid-step: the step ends at its end without it.
  source.reset();
  // At 60 of 100 the step is still running although its source is gone; reaching its end time of
  // 100 is what makes Update return false.
  now = 60;
  EXPECT_TRUE(anime.Update());
  now = 100;
  EXPECT_FALSE(anime.Update());
  render::SetAnimeServices({});
}

}  // namespace
