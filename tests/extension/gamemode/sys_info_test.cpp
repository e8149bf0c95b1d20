// The settings document: a new document from the start's defaults, reads and
// writes by "Section:Key", sub-commands 2 to 7, the settings file with its
// merge of missing keys, failed writes and a decimal-comma locale.
#include "extension/gamemode/sys_info.h"

#include <gtest/gtest.h>

#include <clocale>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "core/base/profile_json_document.h"
#include "extension/gamemode/settings_defaults.h"
#include "tests/extension/gamemode/game_mode_fixture.h"
#include "tests/support/file_size_limit.h"

namespace {

using namespace gamemode_test;

// Gives an empty string for a file that cannot be opened; binary mode leaves the bytes unchanged
// for comparing two saves.
std::string ReadFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// Replaces the old content. The stream is a temporary that closes at the end of the statement, so
// the file is complete before the next Start reads it.
void WriteFile(const std::filesystem::path& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
}

// A test calls Start before anything else: `sys` is null until then. The pointer belongs to the
// manager's side and is fetched again on every Start, which matters to tests that start more than
// once.
class SettingsTest : public GameModeTest {
 protected:
  // The assertion returns from Start only, not from the test that called it.
  void Start(const TemplateArgs& args = TemplateArgs()) {
    StartWith(args);
    sys = Manager()->GetSysInfo();
    ASSERT_NE(sys, nullptr);
  }
  int32_t Read(const char* path) { return sys->GetInt(CStringUTF8(path)); }
  // Sub-command 1 of the settings module through the door.
  void Sub(int32_t sub, std::vector<CScriptValue> arguments = {}) {
    // The sub-command goes in front of its arguments, so Sub(3, {path, kind}) reaches the door as
    // 3, path, kind.
    arguments.insert(arguments.begin(), CScriptValue(sub));
    Template(1, arguments);
  }
  std::filesystem::path File() const { return save.path() / "adv_systemstatus.json"; }

  gamemode::CExSysInfo* sys = nullptr;
};

TEST_F(SettingsTest, ANewDocumentHoldsEveryDefaultInTableOrder) {
  TemplateArgs args;
  // Distinct defaults: percentages 10.., switches alternating.
  int32_t next = 10;
  bool on = true;
  for (const gamemode::SettingKey& key : gamemode::SettingKeys()) {
    // Keys with argument 0 have no start argument to set; the second loop expects them to read 0.
    if (key.argument == 0) continue;
    // Argument 86 is given as a switch although its key is no bool: 1 is read back as 100 and 0 as
    // 0.
    if (key.kind == gamemode::SettingKind::kBool || key.argument == 86) {
      args.Set(key.argument, on ? 1 : 0);
      on = !on;
    } else {
      args.Set(key.argument, next++);
    }
  }
  Start(args);
  EXPECT_TRUE(host.messages.empty());
  EXPECT_FALSE(std::filesystem::exists(File()));  // nothing written before a save
  std::vector<std::string> sections;
  for (IProfileJson* section : Manager()->Context().SettingsDocument->GetRoot()->GetChildren()) {
    sections.push_back(section->GetName().str());
  }
  EXPECT_EQ(sections, (std::vector<std::string>{"Config", "System", "Text", "Sound", "Comic", "Game"}));
  // The second walk starts from the same values and takes the same branches as the first, so
  // `next` and `on` give each key the number it was started with. A change to one loop's
  // conditions must be made in the other.
  next = 10;
  on = true;
  std::string order;
  for (const gamemode::SettingKey& key : gamemode::SettingKeys()) {
    const std::string path = std::string(key.section) + ":" + std::string(key.key);
    SCOPED_TRACE(path);
    IProfileJson* node = sys->Resolve(CStringUTF8(path), false);
    ASSERT_NE(node, nullptr);
    if (key.argument == 0) {
      EXPECT_EQ(Read(path.c_str()), 0);
    } else if (key.kind == gamemode::SettingKind::kBool || key.argument == 86) {
      EXPECT_EQ(Read(path.c_str()), key.argument == 86 ? (on ? 100 : 0) : (on ? 1 : 0));
      on = !on;
    } else {
      EXPECT_EQ(Read(path.c_str()), next++);
    }
    // Percentages are floats in a new document, even though scripts read and write them as whole
    // numbers.
    const JsonNodeKind expected = key.kind == gamemode::SettingKind::kInt    ? kJsonInt
                                  : key.kind == gamemode::SettingKind::kBool ? kJsonBool
                                                                             : kJsonFloat;
    EXPECT_EQ(node->GetKind(), expected);
  }
  EXPECT_TRUE(host.messages.empty());
}

// Percentages are stored as fractions, and many have no exact binary form: 35 is written as
// 0.34999999, which would read as 34 if it were cut off instead of rounded. Hence the whole range
// is tried, both before and after the reload.
TEST_F(SettingsTest, EveryPercentageSurvivesASaveAndReload) {
  Start();
  for (int32_t v = 0; v <= 100; ++v) {
    sys->SetValue(CStringUTF8("Text:TextSpeed"), v);
    ASSERT_EQ(Read("Text:TextSpeed"), v);
    ASSERT_TRUE(Manager()->WriteSystemStatus());
    Manager()->LoadSystemStatus();
    ASSERT_EQ(Read("Text:TextSpeed"), v) << "after the reload";
  }
  // Loaded numbers are doubles now and still read the same.
  EXPECT_TRUE(sys->Resolve(CStringUTF8("Text:TextSpeed"), false)->GetKind() & kJsonDouble);
  EXPECT_TRUE(host.messages.empty());
}

TEST_F(SettingsTest, PathsThatDoNotResolve) {
  Start();
  EXPECT_EQ(Read("Sound"), 0);  // a section reads 0 and takes no write
  sys->SetValue(CStringUTF8("Sound"), 5);
  EXPECT_TRUE(host.messages.empty());
  const struct {
    const char* path;
    const char* missing;
  } cases[] = {{"Sound:Loudness", "Loudness"}, {"Video:Gamma", "Video"}, {"Sound:", ""}, {":", ""}};
  for (const auto& c : cases) {
    host.messages.clear();
    EXPECT_EQ(Read(c.path), 0) << c.path;
    sys->SetValue(CStringUTF8(c.path), 1);
    // One message from the read and one from the write.
    ASSERT_EQ(host.messages.size(), 2u) << c.path;
    // A prefix check, since more text may follow. The message names the first part that fails, not
    // the whole path: "Video:Gamma" gives "Video", and "Sound:" gives the empty part after the
    // colon.
    EXPECT_EQ(host.messages[0].rfind(std::string(c.missing) + " がありません", 0), 0u) << host.messages[0];
  }
  EXPECT_EQ(sys->Resolve(CStringUTF8("Sound:Loudness"), false), nullptr);  // nothing was added
}

TEST_F(SettingsTest, RemoveAndAddNodes) {
  Start();
  Sub(3, {CScriptValue("Game:List"), CScriptValue(1)});
  Sub(3, {CScriptValue("Game:List"), CScriptValue(64)});  // exists: nothing, no box
  Sub(3, {CScriptValue("Game:Name"), CScriptValue(128)});
  Sub(3, {CScriptValue("Game:Count"), CScriptValue(32)});
  Sub(3, {CScriptValue("Game:Odd"), CScriptValue(7)});  // no such kind
  Sub(3, {CScriptValue(""), CScriptValue(64)});
  EXPECT_TRUE(host.messages.empty());
  IProfileJson* game = sys->Resolve(CStringUTF8("Game"), false);
  // Auto and Save come from the defaults. The second add of List and the unknown kind 7 must not
  // raise the count.
  ASSERT_EQ(game->GetCount(), 5);  // Auto, Save, List, Name, Count
  EXPECT_EQ(sys->Resolve(CStringUTF8("Game:List"), false)->GetKind(), kJsonArray);
  Sub(1, {CScriptValue("Game:Name"), CScriptValue("Alice")});
  // Sub 0 leaves the value on the stack, so it is popped here; the empty stack at the end of the
  // test depends on it.
  Sub(0, {CScriptValue("Game:Name")});
  EXPECT_EQ(vm.Pop().GetText().str(), "Alice");
  Sub(1, {CScriptValue("Game:Count"), CScriptValue(-12)});
  EXPECT_EQ(Read("Game:Count"), -12);

  // An index the array does not hold: the whole path, and nothing goes.
  auto* list = dynamic_cast<IProfileJsonArray*>(sys->Resolve(CStringUTF8("Game:List"), false));
  // With one element, index 0 is the sole valid one, so 5, -1 and x each miss in their own way:
  // past the end, negative, and not a number.
  list->AddValue(CStringUTF8(), kJsonInt);
  for (const char* path : {"Game:List:5", "Game:List:-1", "Game:List:x"}) {
    host.messages.clear();
    Sub(2, {CScriptValue(path)});
    ASSERT_EQ(host.messages.size(), 1u) << path;
    EXPECT_EQ(host.messages[0].rfind(std::string(path) + " がありません", 0), 0u) << host.messages[0];
    EXPECT_EQ(list->GetCount(), 1);
  }
  host.messages.clear();
  Sub(2, {CScriptValue("Game:List:0")});
  EXPECT_EQ(list->GetCount(), 0);
  Sub(2, {CScriptValue("Game:Name")});
  Sub(2, {CScriptValue("Nowhere:Name")});  // no parent: nothing
  EXPECT_EQ(sys->Resolve(CStringUTF8("Game:Name"), false), nullptr);
  Sub(2, {CScriptValue("Game:Auto:x")});  // a value is no parent
  // Counts everything since the clear before "Game:List:0" was removed.
  EXPECT_EQ(host.messages.size(), 1u);
  EXPECT_TRUE(vm.GetValueStack().empty());
}

TEST_F(SettingsTest, ScriptSaveLoadAndExists) {
  Start();
  sys->SetValue(CStringUTF8("Sound:MusicVolume"), 40);
  Sub(5, {CScriptValue("%SAVE%copy.json")});
  ASSERT_TRUE(std::filesystem::exists(save.path() / "copy.json"));
  // Emptying the document first proves that the 40 read below came from the copy and was not
  // simply still there.
  Sub(4);
  EXPECT_EQ(Manager()->Context().SettingsDocument->GetRoot()->GetCount(), 0);
  Sub(6, {CScriptValue("%SAVE%copy.json")});
  EXPECT_EQ(Read("Sound:MusicVolume"), 40);
  // The test's host holds the paths that exist, written as the script passes them, with %SAVE%
  // still in place.
  host.existing_paths = {"%SAVE%copy.json"};
  Sub(7, {CScriptValue("%SAVE%copy.json")});
  Sub(7, {CScriptValue("%SAVE%none.json")});
  // Results come off in reverse order: none.json first, then copy.json.
  EXPECT_EQ(vm.Pop().GetInt(), 0);
  EXPECT_EQ(vm.Pop().GetInt(), 1);
  // Outside the game and save folders nothing is written.
  Sub(5, {CScriptValue("../escape.json")});
  EXPECT_FALSE(std::filesystem::exists(save.path().parent_path() / "escape.json"));
  EXPECT_EQ(host.messages.size(), 1u);
  Sub(8, {CScriptValue(1)});  // an unknown sub takes nothing
  EXPECT_EQ(vm.GetValueStack().size(), 1u);
}

TEST_F(SettingsTest, AFileMissingKeysGetsTheirDefaultsAtTheEnd) {
  // The sections stand in a different order from the defaults table, and "Mine" is a key the table
  // lacks, so the checks below can tell the file's order and content from the table's.
  WriteFile(File(), R"({"Config": {"Page": 2}, "Text": {"TextSkip": true, "Mine": "kept"},
    "System": {"Effect": false}, "Sound": {"MusicVolume": 7.5, "VoiceVolume": -0.5}})");
  Start(TemplateArgs().Set("DefaultTextSkip", 0).Set("DefaultSystemMute", 1));
  EXPECT_TRUE(host.messages.empty());
  EXPECT_EQ(Read("Config:Page"), 2);
  EXPECT_EQ(Read("Text:TextSkip"), 0);  // every start: the default
  EXPECT_EQ(Read("Game:Auto"), 0);
  // 7.5 would be 750 percent and -0.5 would be -50, so they are held to 100 and 0.
  EXPECT_EQ(Read("Sound:MusicVolume"), 100);  // held to 0..100
  EXPECT_EQ(Read("Sound:VoiceVolume"), 0);
  EXPECT_EQ(Read("Sound:SystemMute"), 1);     // merged
  EXPECT_EQ(Read("System:Effect"), 0);
  EXPECT_EQ(host.speed_mode, 2);
  EXPECT_TRUE(host.messages.empty());
  // Merged keys at the end of their section, missing sections at the root's end.
  IProfileJson* text = sys->Resolve(CStringUTF8("Text"), false);
  std::vector<std::string> names;
  for (IProfileJson* child : text->GetChildren()) names.push_back(child->GetName().str());
  // The file's own keys keep their places, the unknown one included; WndAlpha is the first key
  // merged in behind them.
  EXPECT_EQ(names.front(), "TextSkip");
  EXPECT_EQ(names[1], "Mine");
  EXPECT_EQ(names[2], "WndAlpha");
  std::vector<std::string> sections;
  for (IProfileJson* s : Manager()->Context().SettingsDocument->GetRoot()->GetChildren()) {
    sections.push_back(s->GetName().str());
  }
  EXPECT_EQ(sections, (std::vector<std::string>{"Config", "Text", "System", "Sound", "Comic", "Game"}));
}

TEST_F(SettingsTest, DamagedFilesGiveTheLoadersMessageAndDefaults) {
  // Cut off, not JSON at all, an array as the root, and valid JSON with a text where a section
  // belongs. For the last one the test leaves open whether a message comes and what the volume
  // reads.
  const char* files[] = {R"({"Sound": {"MusicVolume": 0.5)", "not json", "[1, 2]", R"({"Sound": "loud"})"};
  for (const char* text : files) {
    SCOPED_TRACE(text);
    WriteFile(File(), text);
    host.messages.clear();
    // A default of 60 differs from the 0.5 in the cut-off file, so a half-read document would
    // show.
    Start(TemplateArgs().Set("DefaultMusicVolume", 60));
    EXPECT_LE(host.messages.size(), 1u);
    if (std::string(text) != R"({"Sound": "loud"})") {
      EXPECT_EQ(host.messages.size(), 1u);
      EXPECT_EQ(Read("Sound:MusicVolume"), 60);
    }
    EXPECT_EQ(Read("Game:Auto"), 0);
    EXPECT_EQ(ReadFile(File()), text);  // the file stays until a save
    EXPECT_TRUE(vm.GetValueStack().empty());
  }
}

// Three values tell the outcomes apart: 40 is on disk, 25 is in memory, and a reload after the
// failed write would bring 40 back.
TEST_F(SettingsTest, AFailedWriteKeepsTheChanges) {
  Start();
  sys->SetValue(CStringUTF8("Sound:MusicVolume"), 40);
  ASSERT_TRUE(Manager()->WriteSystemStatus());
  const std::string before = ReadFile(File());
  sys->SetValue(CStringUTF8("Sound:MusicVolume"), 25);
  host.messages.clear();
  {
    // 64 bytes are too few for the settings file, so the write fails. The limit ends with this
    // block, which lets the second call with 99 succeed.
    test_support::FileSizeLimit limit(64);
    ASSERT_TRUE(limit.active());
    Template(99, TemplateArgs().Values());
  }
  EXPECT_EQ(host.messages.size(), 1u);
  EXPECT_TRUE(vm.GetValueStack().empty());
  // The failed write must leave the earlier file whole, not cut off at the limit.
  EXPECT_EQ(ReadFile(File()), before);
  EXPECT_EQ(Read("Sound:MusicVolume"), 25);  // not reloaded over the change
  Template(99, TemplateArgs().Values());
  EXPECT_EQ(Read("Sound:MusicVolume"), 25);
  EXPECT_NE(ReadFile(File()), before);
}

TEST_F(SettingsTest, NumbersUseTheCLocaleWhateverTheUsers) {
  // The locale holds for the whole process, so the test puts "C" back at its end for the tests
  // that run after it.
  const char* locale = std::setlocale(LC_NUMERIC, "de_DE.UTF-8");
  if (locale == nullptr) {
    // On CI a missing locale is a failure, because a skip there would go unnoticed; elsewhere the
    // test is skipped.
    if (std::getenv("CI") != nullptr) FAIL() << "de_DE.UTF-8 is not installed (locales-all)";
    GTEST_SKIP() << "de_DE.UTF-8 is not installed (locales-all)";
  }
  Start();
  sys->SetValue(CStringUTF8("Text:WndAlpha"), 35);
  ASSERT_TRUE(Manager()->WriteSystemStatus());
  const std::string text = ReadFile(File());
  EXPECT_NE(text.find("\"WndAlpha\": 0.34999999"), std::string::npos) << text;
  // With the user's decimal comma the number would begin with "0,3", which is not valid JSON.
  EXPECT_EQ(text.find("0,3"), std::string::npos);
  // Reading is checked under the same locale: a parser that expected a comma would stop at the
  // point and give 0.
  Manager()->LoadSystemStatus();
  EXPECT_EQ(Read("Text:WndAlpha"), 35);
  std::setlocale(LC_NUMERIC, "C");
}

TEST_F(SettingsTest, PageResetsWriteTheirKeysOnly) {
  // Each value set below differs from its default, so every reset, and every key a page leaves
  // alone, can be seen.
  Start(TemplateArgs().Set("DefaultSystemMute", 1).Set("DefaultMasterVolume", 70).Set("DefaultPageAnime", 0));
  sys->SetValue(CStringUTF8("Sound:SystemMute"), 0);
  sys->SetValue(CStringUTF8("Sound:MasterVolume"), 10);
  sys->SetValue(CStringUTF8("Comic:PageAnime"), 1);
  sys->SetValue(CStringUTF8("Text:TextSpeed"), 1);
  Manager()->ResetSettingsPage(3);  // comic: master volume, not the system mute
  EXPECT_EQ(Read("Sound:MasterVolume"), 70);
  EXPECT_EQ(Read("Sound:SystemMute"), 0);
  EXPECT_EQ(Read("Comic:PageAnime"), 0);
  // The system mute was still 0 after page 3; page 2 is the one that brings back its default of 1.
  Manager()->ResetSettingsPage(2);
  EXPECT_EQ(Read("Sound:SystemMute"), 1);
  // Page 7 leaves the text speed at 1. Page 1 then resets it to 50, the default in the start
  // arguments, which this test does not change.
  Manager()->ResetSettingsPage(7);
  EXPECT_EQ(Read("Text:TextSpeed"), 1);
  Manager()->ResetSettingsPage(1);
  EXPECT_EQ(Read("Text:TextSpeed"), 50);
}

}  // namespace
