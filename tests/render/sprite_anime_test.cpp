// Sprite animations and the background manager: the sprite list, start and
// update, the task's run and its end, the manager stepping every 15 ms of the
// manual clock through the task list, and sprites destroyed while listed.
#include "render/sprite_anime.h"

#include <gtest/gtest.h>

#include <memory>

#include "core/app/app_task.h"
#include "platform/headless/manual_clock.h"
#include "render/sprite_anime_step.h"
#include "render/sprite_layer.h"

namespace render {
namespace {

using Step = SpriteAnimeStep;

class SpriteAnimeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    AnimeServices services;
    services.tick_time = [this] { return clock.now_ms(); };
    SetAnimeServices(std::move(services));
  }
  void TearDown() override { SetAnimeServices({}); }

  static std::unique_ptr<CSpriteLayer> MovingSprite(uint32_t end) {
    auto s = std::make_unique<CSpriteLayer>();
    s->Create(0, 0, 1, 1, -1);
    s->AddAnime(Step::Make(Step::kMove, 0, end, Step::Move{0, 0, static_cast<int32_t>(end), 0}));
    return s;
  }

  platform::headless::ManualClock clock{0};
};

TEST_F(SpriteAnimeTest, SpriteListWithoutDuplicates) {
  CSpriteLayer a;
  CSpriteLayer b;
  ISpriteAnime anime;
  anime.AddSprite(&a);
  anime.AddSprite(&b);
  anime.AddSprite(&a);
  anime.AddSprite(nullptr);
  EXPECT_EQ(anime.GetSpriteCount(), 2);
  EXPECT_TRUE(anime.HasSprite(&b));
  EXPECT_EQ(anime.GetSprite(1), &b);
  EXPECT_EQ(anime.GetSprite(2), nullptr);
  EXPECT_EQ(anime.GetId(), 0);
  {
    CSpriteLayer gone;
    anime.AddSprite(&gone);
    EXPECT_EQ(anime.GetSpriteCount(), 3);
  }
  EXPECT_EQ(anime.GetSpriteCount(), 2);  // a destroyed sprite leaves the list
  EXPECT_FALSE(anime.Update());
}

TEST_F(SpriteAnimeTest, StartSetsEveryClockAndUpdateStepsAll) {
  auto a = MovingSprite(100);
  auto b = MovingSprite(300);
  clock.set(500);
  ISpriteAnime anime;
  anime.AddSprite(a.get());
  anime.AddSprite(b.get());
  EXPECT_EQ(anime.Start(), 2);
  EXPECT_EQ(a->GetBaseTime(), 500u);
  EXPECT_EQ(b->GetAnimating(), 1);
  clock.set(700);
  EXPECT_TRUE(anime.Update());  // a ended, b still runs
  EXPECT_EQ(a->GetPosition().x, 100);
  EXPECT_EQ(b->GetPosition().x, 200);
  clock.set(800);
  EXPECT_FALSE(anime.Update());
  EXPECT_FALSE(anime.IsRunning());
}

TEST_F(SpriteAnimeTest, ManagerStepsEvery15MsOfTheTaskList) {
  CAppTask tasks(clock);
  CSpriteAnimeManager manager;
  tasks.Add(&manager);
  auto sprite = MovingSprite(100);
  CSpriteAnimeTask* task = manager.CreateTask();
  EXPECT_EQ(task->GetId(), 1);
  task->AddSprite(sprite.get());
  EXPECT_TRUE(manager.IsCreated(task));
  task->Run();
  EXPECT_FALSE(manager.IsCreated(task));
  EXPECT_TRUE(manager.IsRunning(task));
  task->Run();  // running it again changes nothing
  EXPECT_EQ(manager.GetRunningCount(), 1u);

  // The list runs a task when more than 15 ms passed since its last run.
  std::vector<int> seen;
  for (uint32_t t = 1; t <= 120; ++t) {
    clock.set(t);
    const int before = sprite->GetPosition().x;
    tasks.Run();
    if (sprite->GetAnimeCount() == 0) {
      seen.push_back(-1);
      break;
    }
    if (sprite->GetPosition().x != before) seen.push_back(static_cast<int>(t));
  }
  EXPECT_EQ(seen, (std::vector<int>{16, 32, 48, 64, 80, 96, -1}));
  // The finished task was deleted with its steps; the sprite keeps its last state.
  EXPECT_EQ(manager.GetRunningCount(), 0u);
  EXPECT_EQ(sprite->GetPosition().x, 100);
  tasks.Remove(&manager);
}

TEST_F(SpriteAnimeTest, ClearDeletesEveryTaskButKeptOnes) {
  CSpriteAnimeManager manager;
  auto a = MovingSprite(1000);
  auto b = MovingSprite(1000);
  CSpriteAnimeTask* running = manager.CreateTask();
  running->AddSprite(a.get());
  running->Run();
  CSpriteAnimeTask* created = manager.CreateTask();
  created->AddSprite(b.get());
  auto kept = std::make_unique<CSpriteAnimeTask>(&manager);
  kept->SetKeep(true);
  manager.AddCreated(kept.get());
  manager.Clear();
  EXPECT_EQ(manager.GetRunningCount(), 0u);
  EXPECT_EQ(manager.GetCreatedCount(), 0u);
  EXPECT_EQ(a->GetAnimeCount(), 0u);
  EXPECT_EQ(b->GetAnimeCount(), 0u);
  kept.reset();  // its owner deletes it (ASan: it was not freed by Clear)
}

TEST_F(SpriteAnimeTest, SpriteDestroyedWhileItsTaskRuns) {
  CSpriteAnimeManager manager;
  auto a = MovingSprite(1000);
  auto b = MovingSprite(1000);
  CSpriteAnimeTask* task = manager.CreateTask();
  task->AddSprite(a.get());
  task->AddSprite(b.get());
  task->Run();
  clock.set(100);
  manager.Execute();
  a.reset();
  EXPECT_EQ(task->GetSpriteCount(), 1);
  clock.set(200);
  manager.Execute();
  EXPECT_EQ(b->GetPosition().x, 200);
  b.reset();
  clock.set(300);
  manager.Execute();  // nothing left animates: the task ends
  EXPECT_EQ(manager.GetRunningCount(), 0u);
}

TEST_F(SpriteAnimeTest, TaskDeletedByItsOwnerLeavesTheManager) {
  CSpriteAnimeManager manager;
  auto a = MovingSprite(1000);
  CSpriteAnimeTask* task = manager.CreateTask();
  task->AddSprite(a.get());
  task->Run();
  delete task;
  EXPECT_EQ(manager.GetRunningCount(), 0u);
  EXPECT_EQ(a->GetAnimeCount(), 0u);
  manager.Execute();
}

}  // namespace
}  // namespace render
