// The save/load module on a started engine: the slot index in memory and on
// disk, the comment of a save, the automatic ring, the refusals of a no-save
// section, the order in which a slot save writes its files (so a failure
// leaves the index and the other slots whole), the damaged index kept aside,
// and the resume and numbered saves and loads.
#include "gamemode/play/save_load.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "core/base/exceptions.h"
#include "extension/gamemode/ex_func_flag.h"
#include "modules/capture_file.h"
#include "modules/module_args.h"
#include "platform/files.h"
#include "render/sprite.h"
#include "tests/extension/gamemode/game_mode_game.h"

namespace {

namespace fs = std::filesystem;
using gamemode::BuildSaveComment;
using gamemode::CExSaveLoad;
using gamemode::CaptureRecord;
using save_test::ReadBytes;

std::string ReadText(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// Every file of the save folder with its bytes.
std::map<std::string, std::vector<uint8_t>> FolderBytes(const fs::path& dir) {
  std::map<std::string, std::vector<uint8_t>> files;
  for (const auto& entry : fs::directory_iterator(dir)) {
    if (entry.is_regular_file()) files[entry.path().filename().string()] = ReadBytes(entry.path());
  }
  return files;
}

TEST(SaveComment, CountsCharactersAndMarksTheCut) {
  const std::string k22 = "abcdefghijklmnopqrstuv";
  const std::string k20 = "abcdefghijklmnopqrst";
  const std::string kana22 = "あいうえおかきくけこさしすせそたちつてとなに";
  struct Case {
    std::string text;
    std::string comment;
  } cases[] = {
      {k22, k22},
      {k22 + "w", k22.substr(0, 21) + "…"},
      {"abcdefghij\nklmnopqrst\n\n", "abcdefghijklmnopqrs…"},
      {k20 + "\n\n\n", k20.substr(0, 19) + "…"},
      {"ab\rcd\ref", "abcdef"},
      // Multi-byte characters count once each, and the cut lands between them.
      {kana22, kana22},
      {kana22 + "ぬ", kana22.substr(0, 21 * 3) + "…"},
      // Marked characters ride free: 22 counted after them.
      {"\rxyz\r" + k22 + "w", "xyz" + k22.substr(0, 21) + "…"},
      // Nothing but line feeds: the empty comment stays empty.
      {std::string(30, '\n'), ""},
      {std::string(24, '\r'), ""},
      {"", ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(BuildSaveComment(CStringUTF8(c.text)).str(), c.comment) << c.text;
  }
}

class SaveLoad : public gamemode_test::GameModeGame {
 protected:
  void SetUp() override {
    StartGameMode();
    // The banks as a game's start sizes them (the shared flag file is made).
    gamemode::CExFuncFlag(vm(), &context).InitBanks();
    MakeModule();
    vars().flag_word = gamemode::kFlagInGame;
  }
  void TearDown() override {
    module.reset();
    GameModeGame::TearDown();
  }
  void MakeModule() {
    module = std::make_unique<CExSaveLoad>(context, nullptr);
    module->SetSeekManager(seek.get());
    module->SetLocalTimeSource([this] { return now; });
    module->CreateObject();
  }
  // An empty save folder but for the shared flag file, and a module on it.
  void FreshFolder() {
    fs::remove_all(save_dir);
    fs::create_directories(save_dir);
    gamemode::CExFuncFlag(vm(), &context).InitBanks();
    MakeModule();
  }
  fs::path File(const std::string& name) const { return save_dir / name; }
  bool Save(int32_t slot, const std::string& text = "hello") {
    return module->SaveToSlot(vm(), slot, CaptureRecord{CStringUTF8(text), thumb.get()});
  }
  int32_t Value(const std::string& path) { return module->GetIndexInt(path); }
  // Runs sub-command `sub` with integer arguments (first argument first).
  int Sub(int32_t sub, std::initializer_list<int32_t> args = {}) {
    for (auto it = std::rbegin(args); it != std::rend(args); ++it) vm().PushInt(*it);
    vm().PushInt(sub);
    return Event([&] { module->Execute(vm(), *doc->GetScriptStack().back()); });
  }

  gamemode::LocalTime now{2024, 5, 1, 12, 0, 7};
  std::unique_ptr<render::ISpriteLayer> thumb = modules::MakeCaptureSprite(2, 2);
  std::unique_ptr<CExSaveLoad> module;
};

TEST_F(SaveLoad, TheDefaultIndexIsWrittenOnlyWhenAskedAndMatchesTheFixture) {
  EXPECT_FALSE(fs::exists(File("adv_saveload.json")));
  EXPECT_EQ(Value("new"), -1);
  EXPECT_EQ(Value("auto"), -1);
  EXPECT_EQ(Value("59:flag"), 0);
  module->WriteSaveLoadJson();
  EXPECT_EQ(ReadText(File("adv_saveload.json")),
            ReadText(fs::path(VUMA_SOURCE_DIR) / "tests/fixtures/gamemode/saveload_default.json"));
  EXPECT_TRUE(TakeMessages().empty());
}

TEST_F(SaveLoad, ASlotSaveWritesItsFilesAndTheIndexEntry) {
  ASSERT_TRUE(Save(2, "the first line\nof a message"));
  for (const char* name : {"adv_thumb3.dat", "adv_0003.seek", "adv_savedata003.dat",
                           "adv_savedata000.dat", "adv_saveload.json"}) {
    EXPECT_TRUE(fs::exists(File(name))) << name;
  }
  // The thumbnail keeps the capture's size.
  const std::vector<uint8_t> thumb_bytes = ReadBytes(File("adv_thumb3.dat"));
  ASSERT_EQ(thumb_bytes.size(), 8u + 2 * 2 * 4);
  EXPECT_EQ(thumb_bytes[0], 2);
  EXPECT_EQ(thumb_bytes[4], 2);
  EXPECT_EQ(Value("new"), 2);
  EXPECT_EQ(Value("auto"), -1);
  EXPECT_EQ(Value("2:flag"), 1);
  EXPECT_EQ(module->GetIndexValue(CStringUTF8("2:comment")).GetText().str(), "the first lineof a me…");
  const int32_t stamp[] = {Value("2:year"), Value("2:month"), Value("2:day"),
                           Value("2:hour"), Value("2:min"),   Value("2:sec")};
  EXPECT_EQ(std::vector<int32_t>(std::begin(stamp), std::end(stamp)),
            (std::vector<int32_t>{2024, 5, 1, 12, 0, 7}));
  // The written index is the one in memory: a new module reads it back.
  MakeModule();
  EXPECT_EQ(Value("new"), 2);
  EXPECT_EQ(Value("2:flag"), 1);
  EXPECT_EQ(Value("3:flag"), 0);
  // A delete frees the entry at once on disk; the slot's files stay.
  module->DeleteSlot(2);
  MakeModule();
  EXPECT_EQ(Value("2:flag"), 0);
  EXPECT_EQ(module->GetIndexValue(CStringUTF8("2:comment")).GetText().str(), "the first lineof a me…");
  EXPECT_TRUE(fs::exists(File("adv_savedata003.dat")));
  const auto messages = TakeMessages();
  EXPECT_TRUE(messages.empty()) << messages.front();
}

// A game whose shared flag file is not number 0: a slot save keeps the
// Global bank in that file, where a load reads it back, and says nothing.
class SaveLoadSystemNine : public SaveLoad {
 protected:
  void SetUp() override {
    save_test::Settings settings;
    settings.system_no = 9;
    StartGameMode(settings);
    gamemode::CExFuncFlag(vm(), &context).InitBanks();
    MakeModule();
    vars().flag_word = gamemode::kFlagInGame;
  }
};

TEST_F(SaveLoadSystemNine, ASlotSaveKeepsGlobalInTheConfiguredSystemFile) {
  vars().bank1[0] = CScriptValue(7);
  ASSERT_TRUE(Save(2));
  const auto messages = TakeMessages();
  EXPECT_TRUE(messages.empty()) << messages.front();
  EXPECT_FALSE(fs::exists(File("adv_savedata000.dat")));
  vars().bank1[0] = CScriptValue(0);
  ASSERT_TRUE(gamemode::CExFuncFlag(vm(), &context).CheckSystemFlags());
  EXPECT_EQ(vars().bank1[0].GetIntDeref(), 7);
}

TEST_F(SaveLoad, TheAutomaticRingAndTheLastSavedSlots) {
  // Through sub-command 1: the sprite is taken first, then the text.
  std::vector<int32_t> ring;
  for (int i = 0; i < 6; ++i) {
    vm().PushText(CStringUTF8("auto " + std::to_string(i)));
    vm().Push(modules::MakeSpriteValue(thumb.get()));
    EXPECT_EQ(Sub(1), -1);
    ring.push_back(Value("auto"));
  }
  EXPECT_EQ(module->GetIndexValue(CStringUTF8("50:comment")).GetText().str(), "auto 5");
  EXPECT_EQ(ring, (std::vector<int32_t>{50, 51, 52, 53, 54, 50}));
  EXPECT_TRUE(fs::exists(File("adv_thumb55.dat")));
  EXPECT_EQ(Value("new"), -1);
  ASSERT_TRUE(Save(49));
  EXPECT_EQ(Value("new"), 49);
  EXPECT_EQ(Value("auto"), 50);
  ASSERT_TRUE(Save(52));
  EXPECT_EQ(Value("new"), 49);
  EXPECT_EQ(Value("auto"), 52);
  // Slots outside the index are refused.
  EXPECT_FALSE(Save(55));
  EXPECT_FALSE(Save(-1));
}

TEST_F(SaveLoad, TheAutoSaveBeforeALoadNeverWritesTheSlotBeingLoaded) {
  // The ring's next slot after 52 is 53; loading 53 (the oldest but one)
  // makes the save go on to 54, leaving 53's files as they were.
  for (int i = 0; i < 4; ++i) {
    module->AutoSave(vm(), CaptureRecord{CStringUTF8("auto " + std::to_string(i)), thumb.get()});
  }
  ASSERT_EQ(Value("auto"), 53);
  ASSERT_TRUE(module->SaveToSlot(vm(), 52, CaptureRecord{CStringUTF8("again"), thumb.get()}));
  ASSERT_EQ(Value("auto"), 52);
  const std::vector<uint8_t> before = ReadBytes(File("adv_savedata054.dat"));
  EXPECT_EQ(module->NextAutoSlot(), 53);
  EXPECT_EQ(module->NextAutoSlot(53), 54);
  module->AutoSave(vm(), CaptureRecord{CStringUTF8("before the load"), thumb.get()}, 53);
  EXPECT_EQ(Value("auto"), 54);
  EXPECT_EQ(ReadBytes(File("adv_savedata054.dat")), before);
  EXPECT_EQ(module->GetIndexValue(CStringUTF8("53:comment")).GetText().str(), "auto 3");
  EXPECT_EQ(module->GetIndexValue(CStringUTF8("54:comment")).GetText().str(), "before the load");
  // The ring's end wraps past the avoided slot too.
  EXPECT_EQ(module->NextAutoSlot(50), 51);
}

TEST_F(SaveLoad, NoSaveSectionsRefuseTheSavesTheyShould) {
  struct Case {
    uint32_t flags;
    bool slot, automatic, resume;
  } cases[] = {
      {0, false, false, true},
      {gamemode::kFlagInGame, true, true, true},
      {gamemode::kFlagInGame | gamemode::kFlagNoRecord, true, false, false},
      {gamemode::kFlagNoRecord, false, false, false},
  };
  for (const Case& c : cases) {
    FreshFolder();
    vars().flag_word = c.flags;
    EXPECT_EQ(Save(3), c.slot) << c.flags;
    EXPECT_EQ(fs::exists(File("adv_thumb4.dat")), c.slot) << c.flags;
    module->AutoSave(vm(), CaptureRecord{CStringUTF8("x"), thumb.get()});
    EXPECT_EQ(Value("auto") == 50, c.automatic) << c.flags;
    EXPECT_EQ(fs::exists(File("adv_savedata051.dat")), c.automatic) << c.flags;
    EXPECT_EQ(Sub(3), -1);
    EXPECT_EQ(Value("resume:flag"), c.resume ? 1 : 0) << c.flags;
    EXPECT_EQ(fs::exists(File("adv_savedata099.dat")), c.resume) << c.flags;
  }
}

TEST_F(SaveLoad, IndexValuesKeepTheirTypes) {
  const fs::path path = File("adv_saveload.json");
  std::ofstream(path) << R"({"new": 3, "auto": -1, "rate": 1.25, "name": "x", "on": true, "0": {"flag": false}})";
  MakeModule();
  struct Case {
    std::string path;
    int32_t read;
    CScriptValue write;
    std::string after;  // the member's text in the written file
  } cases[] = {
      {"new", 3, CScriptValue(7), "\"new\": 7"},
      {"rate", 125, CScriptValue(250), "\"rate\": 2.5"},
      {"on", 1, CScriptValue(0), "\"on\": false"},
      {"0:flag", 0, CScriptValue(5), "\"flag\": true"},
      {"name", 0, CScriptValue("y"), "\"name\": \"y\""},
  };
  for (const Case& c : cases) {
    if (c.path != "name") {
      EXPECT_EQ(Value(c.path), c.read) << c.path;
    }
    module->SetIndexValue(c.write, CStringUTF8(c.path));
  }
  EXPECT_EQ(module->GetIndexValue(CStringUTF8("name")).GetText().str(), "y");
  // A missing member: the message names it, the read is 0, the write adds nothing.
  EXPECT_EQ(Value("1:flag"), 0);
  module->SetIndexValue(CScriptValue(1), CStringUTF8("0:year"));
  EXPECT_EQ(TakeMessages(), (std::vector<std::string>{"1 がありません", "year がありません"}));
  ASSERT_TRUE(module->WriteIndex());
  const std::string text = ReadText(path);
  for (const Case& c : cases) EXPECT_NE(text.find(c.after), std::string::npos) << c.after;
  EXPECT_EQ(text.find("year"), std::string::npos);
}

TEST_F(SaveLoad, AnOlderIndexWithFewerEntriesLeavesTheOthersAlone) {
  const fs::path path = File("adv_saveload.json");
  std::ofstream(path) << R"({"new": 0, "auto": -1, "0": {"flag": true, "comment": "kept"}})";
  MakeModule();
  EXPECT_TRUE(Save(4));
  EXPECT_FALSE(TakeMessages().empty());
  MakeModule();
  EXPECT_EQ(Value("new"), 4);
  EXPECT_EQ(Value("0:flag"), 1);
  EXPECT_EQ(module->GetIndexValue(CStringUTF8("0:comment")).GetText().str(), "kept");
}

TEST_F(SaveLoad, ADamagedIndexIsKeptAsideAndTheDefaultUsed) {
  const fs::path path = File("adv_saveload.json");
  for (const std::string& damaged : {std::string(R"({"new": 3, "0": {"fl)"), std::string("[1, 2]")}) {
    std::ofstream(path, std::ios::trunc) << damaged;
    MakeModule();
    EXPECT_EQ(Value("new"), -1);
    EXPECT_EQ(Value("0:flag"), 0);
    EXPECT_EQ(TakeMessages().size(), 1u);
    EXPECT_FALSE(fs::exists(path));
  }
  // Both damaged files are kept, the first not written over by the second.
  EXPECT_EQ(ReadText(File("adv_saveload.json.broken")), R"({"new": 3, "0": {"fl)");
  EXPECT_EQ(ReadText(File("adv_saveload.json.broken1")), "[1, 2]");
  ASSERT_TRUE(Save(1));
  EXPECT_EQ(ReadText(File("adv_saveload.json.broken")), R"({"new": 3, "0": {"fl)");
}

// A save that fails at any of its writes leaves the index and every other
// slot's files byte for byte, and the index still says the slot is free.
TEST_F(SaveLoad, AFailedWriteLeavesTheIndexAndTheOtherSlots) {
  for (const char* blocked : {"adv_thumb4.dat", "adv_0004.seek", "adv_savedata004.dat"}) {
    for (bool overwrite : {false, true}) {
      FreshFolder();
      ASSERT_TRUE(Save(0, "slot zero"));
      if (overwrite) {
        ASSERT_TRUE(Save(3, "slot three before"));
      }
      const std::vector<uint8_t> index = ReadBytes(File("adv_saveload.json"));
      TakeMessages();
      // A folder in the file's place: it cannot be created.
      fs::remove(File(blocked));
      fs::create_directories(File(blocked));
      const auto before = FolderBytes(save_dir);
      // A new thumbnail of another size, so a thumbnail left behind shows.
      thumb = modules::MakeCaptureSprite(3, 1);
      bool saved = true;
      try {
        saved = Save(3, "slot three after");
      } catch (const CExecException&) {
        saved = false;
      }
      thumb = modules::MakeCaptureSprite(2, 2);
      EXPECT_FALSE(saved) << blocked;
      EXPECT_EQ(FolderBytes(save_dir), before) << blocked << " " << overwrite;
      EXPECT_EQ(ReadBytes(File("adv_saveload.json")), index) << blocked;
      EXPECT_EQ(Value("3:flag"), overwrite ? 1 : 0) << blocked;
      EXPECT_EQ(Value("new"), overwrite ? 3 : 0) << blocked;
    }
  }
  // The index itself cannot be written (a folder in its place): the save's
  // files are whole, the message names the index and the save answers true
  // (the next write of the index carries the entry).
  FreshFolder();
  TakeMessages();
  fs::create_directories(File("adv_saveload.json"));
  EXPECT_TRUE(Save(0));
  EXPECT_TRUE(fs::exists(File("adv_savedata001.dat")));
  EXPECT_EQ(TakeMessages(),
            std::vector<std::string>{File("adv_saveload.json").string() + " の作成に失敗しました。"});
  EXPECT_FALSE(module->WriteIndex());
}

int g_step = 0;
int g_end_at = -1;

bool CountOrEnd(platform::AtomicFileStep) {
  if (g_step++ == g_end_at) ::_exit(0);
  return true;
}

TEST_F(SaveLoad, ASaveKilledAtAnyStepLeavesEachFileOldOrNewAndTheIndexTrue) {
  // Slot 0 saved; slot 3 then saved over a fresh entry, once whole (to count
  // its steps and learn the new bytes), then in a child that dies at each
  // step. Every file is its old or its new bytes; the index names slot 3 only
  // when every file of slot 3 is the new one; slot 0's files never change.
  ASSERT_TRUE(Save(0, "slot zero"));
  const auto before = FolderBytes(save_dir);
  g_step = 0;
  g_end_at = -1;
  platform::set_atomic_file_fault_hook(&CountOrEnd);
  ASSERT_TRUE(Save(3, "slot three"));
  platform::set_atomic_file_fault_hook(nullptr);
  const int steps = g_step;
  ASSERT_GE(steps, 5 * 4);  // thumbnail, seek, shared flags, slot flags, index
  const auto after = FolderBytes(save_dir);
  const char* kSlot3[] = {"adv_thumb4.dat", "adv_0004.seek", "adv_savedata004.dat"};
  for (int k = 0; k < steps; ++k) {
    // Back to the state before the save (slot 3's files absent).
    for (const auto& [name, bytes] : after) {
      if (before.count(name) == 0) fs::remove(File(name));
    }
    for (const auto& [name, bytes] : before) save_test::WriteBytes(File(name), bytes);
    MakeModule();
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      g_step = 0;
      g_end_at = k;
      platform::set_atomic_file_fault_hook(&CountOrEnd);
      Save(3, "slot three");
      ::_exit(3);  // the save ran past its last step
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "step " << k;
    for (const auto& entry : fs::directory_iterator(save_dir)) {
      const std::string name = entry.path().filename().string();
      if (name[0] == '.') {  // a dead writer's temporary file
        fs::remove(entry.path());
        continue;
      }
      const std::vector<uint8_t> bytes = ReadBytes(entry.path());
      const bool old_bytes = before.count(name) != 0 && before.at(name) == bytes;
      const bool new_bytes = after.count(name) != 0 && after.at(name) == bytes;
      EXPECT_TRUE(old_bytes || new_bytes) << "step " << k << ": " << name;
      if (name.find("adv_thumb1") != std::string::npos || name.find("001") != std::string::npos) {
        EXPECT_TRUE(old_bytes) << "step " << k << ": " << name;
      }
    }
    MakeModule();
    if (Value("3:flag") == 1) {
      for (const char* name : kSlot3) {
        EXPECT_EQ(ReadBytes(File(name)), after.at(name)) << "step " << k << ": " << name;
      }
    }
  }
}

TEST_F(SaveLoad, ASlotLoadGivesBackTheGame) {
  vars().bank0[0] = CScriptValue(42);
  Marker(1);
  ASSERT_TRUE(Save(2));
  vars().bank0[0] = CScriptValue(0);
  EXPECT_EQ(Event([&] { module->LoadNumbered(vm(), 3); }), script::kEventResume);
  EXPECT_EQ(vars().bank0[0].GetIntDeref(), 42);
  // A missing slot file is reported and the game goes on.
  vars().bank0[0] = CScriptValue(5);
  EXPECT_EQ(Sub(6, {12}), -1);
  EXPECT_EQ(vars().bank0[0].GetIntDeref(), 5);
  EXPECT_FALSE(TakeMessages().empty());
}

TEST_F(SaveLoad, TheResumePointAndTheNumberedSave) {
  // Without a resume point, sub-command 4 does nothing.
  vm().PushInt(2);
  module->Execute(vm(), *doc->GetScriptStack().back());
  EXPECT_EQ(vm().PopInt(), 0);
  EXPECT_EQ(Sub(4), -1);
  vars().bank0[0] = CScriptValue(9);
  Marker(0);
  EXPECT_EQ(Sub(3), -1);
  vm().PushInt(2);
  module->Execute(vm(), *doc->GetScriptStack().back());
  EXPECT_EQ(vm().PopInt(), 1);
  EXPECT_EQ(ReadText(File("adv_saveload.json")).find("\"resume\": {\n        \"flag\": true") !=
                std::string::npos,
            true);
  vars().bank0[0] = CScriptValue(1);
  EXPECT_EQ(Sub(4), script::kEventResume);
  EXPECT_EQ(vars().bank0[0].GetIntDeref(), 9);
  EXPECT_EQ(Value("resume:flag"), 1);

  // Sub-command 5 with 7: seek file 7 and flag file 7, nothing else.
  fs::remove_all(save_dir);
  fs::create_directories(save_dir);
  const auto before = FolderBytes(save_dir);
  EXPECT_EQ(Sub(5, {7}), -1);
  auto after = FolderBytes(save_dir);
  std::vector<std::string> names;
  for (const auto& [name, bytes] : after) names.push_back(name);
  EXPECT_EQ(names, (std::vector<std::string>{"adv_0007.seek", "adv_savedata007.dat"}));
  // Unknown sub-commands pop nothing more.
  const size_t depth = stack().size();
  EXPECT_EQ(Sub(9), -1);
  EXPECT_EQ(stack().size(), depth);
}

}  // namespace
