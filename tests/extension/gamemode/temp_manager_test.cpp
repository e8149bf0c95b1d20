// The door (module 100) and the template manager's start and routing, in
// process: a fake script host, an application for the extension context, and
// counting stand-in creators.
#include "extension/gamemode/temp_manager.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>

#include "tests/extension/gamemode/game_mode_fixture.h"

namespace {

using namespace gamemode_test;

// The list given to Door has its first value on top of the stack, so the id is popped first. For
// id 5 the stack starts as 5, 7, "arg" from the top, and afterwards 7 lies on top of "arg". A door
// that guessed at arguments for an unknown id would shift the values that the script still expects
// to find.
TEST_F(GameModeTest, UnknownIdsLeaveTheRestOfTheCall) {
  for (int32_t id : {5, -1, 1000, 11, 98}) {
    vm.GetValueStack().clear();
    Door({CScriptValue(id), CScriptValue(7), CScriptValue("arg")});
    ASSERT_EQ(vm.GetValueStack().size(), 2u) << id;
    EXPECT_EQ(vm.GetValueStack().back().GetInt(), 7) << id;
  }
  // An id of the table without a creator acts as unknown too.
  ExContext::SetModuleCreator(ExContext::kCrossAnime, {});
  vm.GetValueStack().clear();
  Door({CScriptValue(99), CScriptValue(7)});
  EXPECT_EQ(vm.GetValueStack().size(), 1u);
  // Neither an unknown id nor an id without a creator may bring the template manager into being as
  // a side effect.
  EXPECT_EQ(managers_made, 0);
  EXPECT_TRUE(host.messages.empty());
}

// Subs 23 and 98 are unknown to the manager, yet the first call still creates it: creation depends
// on reaching the door, not on the sub being valid. The second call must find the same object in
// the context's module cell.
TEST_F(GameModeTest, OneManagerForEveryCall) {
  Template(23);
  Template(98);
  EXPECT_EQ(managers_made, 1);
  EXPECT_NE(Manager(), nullptr);
  EXPECT_EQ(GetExContext()->GetModule(ExContext::kTempManager), Manager());
}

// A creator that returns a null pointer is an error, unlike an empty creator, which acts as an
// unknown id. The cell must stay null after the throw.
TEST_F(GameModeTest, FailedFadeAndImageCreationsThrowAndLeaveTheCellEmpty) {
  const std::pair<int32_t, const char*> cases[] = {
      {ExContext::kFadeManager, "拡張フェードマネージャーオブジェクトの作成に失敗しました。"},
      {ExContext::kImageManager, "拡張イメージマネージャーオブジェクトの作成に失敗しました。"}};
  for (const auto& [id, text] : cases) {
    ExContext::SetModuleCreator(id, [](CScriptVM&) { return std::unique_ptr<ExModule>(); });
    try {
      Door({CScriptValue(id), CScriptValue(0)});
      ADD_FAILURE() << "no exception for " << id;
    } catch (const CExecException& e) {
      EXPECT_EQ(e.str(), text);
    }
    EXPECT_EQ(GetExContext()->GetModule(id), nullptr);
    // The creator is set through the class and not through one context, so the failing one is
    // removed before the next case.
    ExContext::SetModuleCreator(id, {});
  }
}

// Number 2 has no name at first, so reload and unload return without reaching the library caller.
// Once it is named "config", a reload calls with ".lib" appended. The final list holds that one
// call, which also confirms that the earlier ones added nothing.
TEST_F(GameModeTest, LibraryNameOfAnAbsentNumberAddsNothing) {
  ExContext& context = *GetExContext();
  std::vector<std::string> calls;
  context.SetLibraryCaller([&](const CStringUTF8& name, int32_t, bool) { calls.push_back(name.str()); });
  EXPECT_TRUE(context.LibraryName(2).IsEmpty());
  EXPECT_FALSE(context.HasLibrary(2));
  context.ReloadLibrary(2);
  context.UnloadLibrary(2);
  EXPECT_TRUE(calls.empty());
  context.SetLibrary(2, CStringUTF8("config"));
  EXPECT_EQ(context.LibraryName(2).str(), "config");
  context.ReloadLibrary(2);
  EXPECT_EQ(calls, std::vector<std::string>{"config.lib"});
}

// Walks the argument table twice, first to fill in a value chosen by kind, then to read each field
// back through its member pointer. Values are mostly derived from the argument's number so that a
// field stored in the wrong place shows up.
TEST_F(GameModeTest, StartStoresEveryArgumentByItsKind) {
  TemplateArgs args;
  for (const gamemode::TemplateArgument& a : gamemode::TemplateArguments()) {
    switch (a.kind) {
      case gamemode::TemplateArgKind::kInt:
        // Distinct for every number and negative for the low ones: 42 gives -6 and 43 gives 1, so
        // sign handling is covered too.
        args.Set(a.number, a.number * 7 - 300);
        break;
      case gamemode::TemplateArgKind::kFlag:
        args.Set(a.number, a.number % 2 == 0 ? 1 : 2);  // 2 is not a true flag
        break;
      case gamemode::TemplateArgKind::kPercent:
        args.Set(a.number, a.number - 30);
        break;
      case gamemode::TemplateArgKind::kText:
        args.Set(a.number, "t" + std::to_string(a.number));
        break;
      case gamemode::TemplateArgKind::kValue:
        args.Set(a.number, 1313);
        break;
    }
  }
  // Has to come after the loop, which would otherwise overwrite the mode with a "t" text. The
  // read-back below skips argument 18 because it no longer holds that text.
  args.Set("PresentationMode", "adv");
  StartWith(args);
  EXPECT_TRUE(vm.GetValueStack().empty());
  ASSERT_NE(Manager(), nullptr);
  const gamemode::TemplateContext& context = Manager()->Context();
  for (const gamemode::TemplateArgument& a : gamemode::TemplateArguments()) {
    SCOPED_TRACE(std::string(a.name));
    switch (a.kind) {
      case gamemode::TemplateArgKind::kInt:
        // std::get throws when the field's pointer type does not match the kind, so a table row
        // whose kind and field disagree fails here as well.
        EXPECT_EQ(context.*std::get<int32_t gamemode::TemplateContext::*>(a.field), a.number * 7 - 300);
        break;
      case gamemode::TemplateArgKind::kFlag:
        EXPECT_EQ(context.*std::get<bool gamemode::TemplateContext::*>(a.field), a.number % 2 == 0);
        break;
      case gamemode::TemplateArgKind::kPercent:
        // This is an exact float comparison, so the expected value is computed as a float division
        // by 100, just as the stored one must be.
        EXPECT_EQ(context.*std::get<float gamemode::TemplateContext::*>(a.field),
                  static_cast<float>(a.number - 30) / 100.0f);
        break;
      case gamemode::TemplateArgKind::kText:
        if (a.number != 18) {
          EXPECT_EQ((context.*std::get<CStringUTF8 gamemode::TemplateContext::*>(a.field)).str(),
                    "t" + std::to_string(a.number));
        }
        break;
      case gamemode::TemplateArgKind::kValue:
        EXPECT_EQ((context.*std::get<CScriptValue gamemode::TemplateContext::*>(a.field)).GetInt(), 1313);
        break;
    }
  }
  EXPECT_EQ(context.DefaultWndAlpha, 0.28f);  // argument 58: 28 / 100
  EXPECT_TRUE(Manager()->IsStarted());
}

// Argument numbers start at 1 and the vector at 0, hence index 12. A text is put where the other
// tests pass a number, to show that both type and content are kept without conversion.
TEST_F(GameModeTest, ArgumentThirteenIsCopiedWhole) {
  TemplateArgs args;
  std::vector<CScriptValue> values = args.Values();
  values[12] = CScriptValue("a text value");
  Template(0, values);
  const CScriptValue& kept = Manager()->Context().KeptValue13;
  EXPECT_EQ(kept.GetType(), CScriptValue("x").GetType());
  EXPECT_EQ(kept.GetText().str(), "a text value");
}

// The count is checked before any field is written: BalloonCount was given as 9 but still reads 0.
// The values that were passed are taken off the stack all the same, so a failed start leaves
// nothing behind for the script.
TEST_F(GameModeTest, TooFewArgumentsShowOneMessageAndStoreNothing) {
  TemplateArgs args;
  args.Set("BalloonCount", 9);
  std::vector<CScriptValue> values = args.Values(102);
  Template(0, values);
  EXPECT_TRUE(vm.GetValueStack().empty());
  ASSERT_EQ(host.messages.size(), 1u);
  // A match at position 0 makes this a prefix test, so the message may carry further text after
  // it.
  EXPECT_EQ(host.messages[0].rfind("Stack does not exist.", 0), 0u) << host.messages[0];
  EXPECT_EQ(Manager()->Context().BalloonCount, 0);
  EXPECT_FALSE(Manager()->IsStarted());
  // Sub 99 checks before it writes anything.
  Template(99, args.Values(50));
  EXPECT_EQ(host.messages.size(), 2u);
  EXPECT_FALSE(std::filesystem::exists(save.path() / "adv_systemstatus.json"));
}

TEST_F(GameModeTest, UnknownSubsTakeNothingAndMissingModulesSaySo) {
  StartWith(TemplateArgs());
  // Drops whatever the start reported, so the check after the loop covers just the unknown subs.
  host.messages.clear();
  for (int32_t sub : {23, 98, 100, -1, 1000}) {
    vm.GetValueStack().clear();
    Template(sub, {CScriptValue(5)});
    EXPECT_EQ(vm.GetValueStack().size(), 1u) << sub;
  }
  EXPECT_TRUE(host.messages.empty());
  // Without a creator the screens are not built; sub 22 also with extras off.
  // (Sub 2, the configuration, sub 3, the save/load module, sub 4, the
  // dialog, and sub 16, the message window, have their creators.)
  for (int32_t sub : {22}) {
    host.messages.clear();
    vm.GetValueStack().clear();
    Template(sub, {CScriptValue(5)});
    EXPECT_EQ(vm.GetValueStack().size(), 1u) << sub;
    ASSERT_EQ(host.messages.size(), 1u) << sub;
    EXPECT_EQ(host.messages[0].rfind("サブコマンド " + std::to_string(sub) + " のモジュールがありません。", 0), 0u)
        << host.messages[0];
  }
}

// Puts a probe in each routed cell and checks that a sub reaches its own cell and that its
// argument is consumed there. Each call passes the sub number as the argument, so sub 2 must log
// the kConfig cell's name followed by ":2".
TEST_F(GameModeTest, SubsReachTheirModules) {
  std::vector<std::string> log;
  const std::map<int32_t, GameModeCell> routes = {
      {2, GameModeCell::kConfig},     {3, GameModeCell::kSaveLoad},   {8, GameModeCell::kSeekManager},
      {10, GameModeCell::kUIHitret},  {11, GameModeCell::kFadeManager}, {12, GameModeCell::kImageManager},
      {13, GameModeCell::kCharManager}, {14, GameModeCell::kAudioManager}, {15, GameModeCell::kEffectManager},
      {16, GameModeCell::kMesWnd},    {17, GameModeCell::kFukidashi}, {18, GameModeCell::kSelect},
      {19, GameModeCell::kTitle},     {20, GameModeCell::kComicFunc}, {21, GameModeCell::kSeekFunc},
      {22, GameModeCell::kExtra}};
  // The probes must be in the factory before the start, since that is when the cells are filled.
  for (const auto& [sub, cell] : routes) {
    factory.Set(cell, [&log, cell](const ModuleCreateArgs&) {
      return std::make_unique<Probe>(&log, std::string(gamemode::GameModeCellName(cell)));
    });
  }
  // Without this flag the extra cells are not created and sub 22 would have no module to reach.
  StartWith(TemplateArgs().Set("ExtraButtonEnabled", 1));
  for (const auto& [sub, cell] : routes) Template(sub, {CScriptValue(sub)});
  std::vector<std::string> expected;
  // The map iterates in ascending sub order both here and in the calls above, so the two lists can
  // be compared directly.
  for (const auto& [sub, cell] : routes) {
    expected.push_back(std::string(gamemode::GameModeCellName(cell)) + ":" + std::to_string(sub));
  }
  EXPECT_EQ(log, expected);
  EXPECT_TRUE(vm.GetValueStack().empty());
}

// Modules survive a second start, while the settings are rebuilt from the new arguments. The
// counting creators cover every step but kSysInfo, which keeps its real creator because the test
// reads settings through it.
TEST_F(GameModeTest, LaterStartsMakeNothingAgainButTakeTheNewDefaults) {
  std::map<GameModeCell, int> made;
  for (const gamemode::CreateStep& step : gamemode::kCreateSteps) {
    if (step.cell == GameModeCell::kSysInfo) continue;
    factory.Set(step.cell, [&made, cell = step.cell](const ModuleCreateArgs&) {
      ++made[cell];
      return std::make_unique<ExModule>();
    });
  }
  StartWith(TemplateArgs());
  EXPECT_EQ(made.size(), gamemode::kCreateSteps.size() - 1 - 4);  // no extras, no sysinfo
  StartWith(TemplateArgs().Set("DefaultSystemMute", 1).Set("DefaultMusicVolume", 35));
  for (const auto& [cell, count] : made) EXPECT_EQ(count, 1) << gamemode::GameModeCellName(cell);
  auto* sys_info = Manager()->GetSysInfo();
  ASSERT_NE(sys_info, nullptr);
  EXPECT_EQ(sys_info->GetInt(CStringUTF8("Sound:SystemMute")), 1);  // a new document again
  // Moves the volume away from its default so that the reset has something to undo. Getting 35
  // back shows that the reset uses the defaults of the second start.
  sys_info->SetValue(CStringUTF8("Sound:MusicVolume"), 90);
  Manager()->ResetSettingsPage(2);
  EXPECT_EQ(sys_info->GetInt(CStringUTF8("Sound:MusicVolume")), 35);
}

// A start that throws midway keeps the modules it has already made, and the next start fills in
// the rest. kConfig comes before kTitle in the creation order and kFadeManager after it, which is
// why one exists after the failure and the other does not.
TEST_F(GameModeTest, AFailedStartIsCompletedOnceByTheNext) {
  std::map<GameModeCell, int> made;
  bool fail = true;
  for (const gamemode::CreateStep& step : gamemode::kCreateSteps) {
    if (step.cell == GameModeCell::kSysInfo) continue;
    factory.Set(step.cell, [&, cell = step.cell](const ModuleCreateArgs&) -> std::unique_ptr<ExModule> {
      // Throws before the count goes up, so the failed attempt is not counted and kTitle ends at
      // 1. The CString thrown here reaches the caller as a CExecException with the same text.
      if (cell == GameModeCell::kTitle && fail) throw CString("タイトルの作成に失敗しました。");
      ++made[cell];
      return std::make_unique<ExModule>();
    });
  }
  try {
    StartWith(TemplateArgs());
    ADD_FAILURE() << "the start did not fail";
  } catch (const CExecException& e) {
    EXPECT_EQ(e.str(), "タイトルの作成に失敗しました。");
  }
  EXPECT_FALSE(Manager()->IsStarted());
  EXPECT_EQ(made[GameModeCell::kConfig], 1);
  EXPECT_EQ(made.count(GameModeCell::kFadeManager), 0u);
  // The creators hold this flag by reference, so clearing it changes the ones already registered.
  fail = false;
  StartWith(TemplateArgs());
  EXPECT_TRUE(Manager()->IsStarted());
  for (const auto& [cell, count] : made) EXPECT_EQ(count, 1) << gamemode::GameModeCellName(cell);
  EXPECT_EQ(made[GameModeCell::kTitle], 1);
  EXPECT_EQ(made[GameModeCell::kMusicVoiceTask], 1);
}

// A null object from this cell's creator aborts the start. The wording differs from the door's
// message for the same kind of module, which tells the two paths apart.
TEST_F(GameModeTest, FadeOrImageCreatorWithoutAnObjectFailsTheStart) {
  factory.Set(GameModeCell::kImageManager, [](const ModuleCreateArgs&) { return std::unique_ptr<ExModule>(); });
  EXPECT_THROW(
      {
        try {
          // The inner catch checks the text and rethrows, so that EXPECT_THROW can still check the
          // type.
          StartWith(TemplateArgs());
        } catch (const CExecException& e) {
          EXPECT_EQ(e.str(), "イメージオブジェクトの作成に失敗しました。");
          throw;
        }
      },
      CExecException);
}

// Effects off gives speed mode 2 and effects on gives 0. The second start runs on a manager that
// is already started, so the mode must be applied on every start.
TEST_F(GameModeTest, SpeedModeFollowsSystemEffect) {
  StartWith(TemplateArgs().Set("DefaultEffect", 0));
  EXPECT_EQ(host.speed_mode, 2);
  StartWith(TemplateArgs().Set("DefaultEffect", 1));
  EXPECT_EQ(host.speed_mode, 0);
}

// Left and top belong to the rectangle, right and bottom do not: x runs from 10 to 29 and y from
// 20 to 39.
TEST_F(GameModeTest, HitTestRectIsHalfOpen) {
  const gamemode::HitRect rect{10, 20, 30, 40};
  const struct {
    int32_t x, y;
    bool inside;
  } cases[] = {{10, 20, true}, {29, 39, true}, {30, 20, false}, {10, 40, false}, {9, 25, false}, {-5, -5, false}};
  for (const auto& c : cases) {
    // Packs x into the low 16 bits and y into the high 16, so (10, 20) becomes 0x0014000A.
    // Narrowing to uint16_t first keeps the sign bits of a negative x out of the y half, and
    // widening y before the shift avoids overflowing a signed int.
    const uint32_t packed = static_cast<uint16_t>(c.x) | (static_cast<uint32_t>(static_cast<uint16_t>(c.y)) << 16);
    EXPECT_EQ(gamemode::HitTestRect(rect, packed), c.inside) << c.x << "," << c.y;
  }
}

}  // namespace

namespace {

using namespace gamemode_test;

// Argument 0 puts the context's shared sync on top of the run objects and asks for a redraw;
// argument 1 stops it without one. Before a start the argument is still popped, but nothing is
// run.
TEST_F(GameModeTest, SubSevenRunsOrAbortsTheSharedSync) {
  Template(7, {CScriptValue(0)});  // before a start there is no sync
  EXPECT_TRUE(vm.GetValueStack().empty());
  EXPECT_EQ(app->GetRunObjectCount(), 0u);
  StartWith(TemplateArgs());
  Template(7, {CScriptValue(0)});
  ASSERT_EQ(app->GetRunObjectCount(), 1u);
  EXPECT_EQ(app->GetTopRunObject(), Manager()->Context().SharedAnimeSync.get());
  EXPECT_TRUE(host.redraw);
  // Reset by hand so that the next check sees just what the abort does.
  host.redraw = false;
  Template(7, {CScriptValue(1)});
  EXPECT_FALSE(host.redraw);
  // The qualified call reads the base class's own running state, bypassing any override in the
  // sync's class.
  EXPECT_FALSE(Manager()->Context().SharedAnimeSync->CRunObject::IsRunning());
  app->PopAllRunObjects();
  EXPECT_TRUE(vm.GetValueStack().empty());
}

}  // namespace
