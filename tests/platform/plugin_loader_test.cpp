/*
 * Checks which plug-in paths are accepted and how libraries are opened and searched for symbols.
 * confine_plugin_path turns a name into a real path inside the game folder and outside the save
 * folder, and that path is what the system loader is then given. The in-process loader answers
 * from a table filled by the test and keeps count of what is asked of it.
 */
#include "platform/plugin_loader.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "platform/window_event_abi.h"
#include "tests/support/temp_folder.h"

namespace {

namespace fs = std::filesystem;
using platform::confine_plugin_path;

// A game folder with its save folder inside it (as "%game%save" makes it), a
// plug-in copied in, and places around it to try.
class PluginPaths : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::create_directories(game / "plugins");
    fs::create_directories(save);
    // The same working library is copied to all three places, so a path that is refused is refused
    // for where it lies and not for what it holds.
    fs::copy_file(WINDOW_EVENT_PLUGIN, game / "plugins" / "event.so");
    fs::copy_file(WINDOW_EVENT_PLUGIN, save / "event.so");
    fs::copy_file(WINDOW_EVENT_PLUGIN, outside.path() / "event.so");
    fs::create_symlink(outside.path() / "event.so", game / "link.so");
    fs::create_symlink(save / "event.so", game / "save_link.so");
    fs::create_symlink(game / "plugins" / "event.so", game / "inner_link.so");
    folder.write(fs::path("game") / "plugins" / "text.dll", "MZ not an ELF object");
  }

  // The order of these members matters: game is built from folder, and save from game.
  test_support::TempFolder folder{"vuma-plugin"};
  test_support::TempFolder outside{"vuma-plugin-outside"};
  const fs::path game = folder.path() / "game";
  const fs::path save = game / "save";
};

TEST_F(PluginPaths, OnlyRegularFilesInsideTheGameFolderAndOutsideTheSaveFolder) {
  // Accepted paths come back with links resolved. The temporary folder may itself lie behind a
  // link, so the expected path has to be made canonical too.
  const fs::path inside = fs::canonical(game / "plugins" / "event.so");
  const struct {
    const char* what;
    fs::path path;
    bool accepted;
  } cases[] = {
      {"relative, inside", "plugins/event.so", true},
      {"absolute, inside", game / "plugins" / "event.so", true},
      {"a link that stays inside", "inner_link.so", true},
      {"the save folder inside the game folder", save / "event.so", false},
      {"relative into the save folder", "save/event.so", false},
      {"a link into the save folder", "save_link.so", false},
      {"absolute, outside", outside.path() / "event.so", false},
      {"dot-dot out of the folder",
       "../game/../../" + outside.path().filename().string() + "/event.so", false},
      {"a link out of the folder", "link.so", false},
      {"a folder", "plugins", false},
      {"missing", "plugins/none.so", false},
      {"empty", "", false},
  };
  for (const auto& c : cases) {
    // Relative paths start from the game folder, not from the working directory of the test.
    const auto found = confine_plugin_path(c.path, game, save);
    EXPECT_EQ(found.has_value(), c.accepted) << c.what;
    // The accepted inner_link.so is left out of this comparison, as its own file name is not
    // event.so.
    if (found && c.path.filename() == "event.so") {
      EXPECT_EQ(*found, inside) << c.what;
    }
  }
  // Without a save folder the save folder's files are ordinary game files.
  EXPECT_TRUE(confine_plugin_path(save / "event.so", game, "").has_value());
  // A save folder given with a trailing separator is the same folder.
  EXPECT_FALSE(confine_plugin_path(save / "event.so", game, save.string() + "/").has_value());
}

TEST_F(PluginPaths, TheSystemLoaderOpensSharedObjectsAndFindsTheirExports) {
  platform::DlopenPluginLoader loader;
  std::string error;
  // dlopen looks through the system's library folders when a name has no slash, so the loader has
  // to turn such a name down itself.
  EXPECT_EQ(loader.open("event.so", &error), nullptr) << "a bare name is never searched for";
  EXPECT_FALSE(error.empty());

  error.clear();
  EXPECT_EQ(loader.open(game / "plugins" / "text.dll", &error), nullptr);
  EXPECT_FALSE(error.empty()) << "a file that is no shared object fails as a failed load";

  auto library = loader.open(*confine_plugin_path("plugins/event.so", game, save), &error);
  ASSERT_NE(library, nullptr) << error;
  for (const char* name : {VUMA_WINDOW_EVENT_PROC, VUMA_WINDOW_EVENT_CHECK,
                           VUMA_WINDOW_EVENT_GET_CODE, VUMA_WINDOW_EVENT_CLEAR_CODE}) {
    EXPECT_NE(library->symbol(name), nullptr) << name;
  }
  EXPECT_EQ(library->symbol("g_messages"), nullptr) << "internal names stay hidden";
  // symbol() returns an untyped pointer, and nothing checks the cast: the types must agree with
  // what the plug-in was built with.
  auto proc = reinterpret_cast<VumaWindowEventProc>(library->symbol(VUMA_WINDOW_EVENT_PROC));
  auto count = reinterpret_cast<VumaWindowEventCall>(library->symbol("FixtureMessages"));
  ASSERT_NE(count, nullptr);
  // The count is kept inside the library, which may already have handled messages, so the test
  // compares the change and not the total.
  const int32_t before = count();
  EXPECT_EQ(proc(nullptr, 0x0100, 0x41, 0), 0);
  EXPECT_EQ(count(), before + 1);

  // Lacking the expected exports does not make loading fail; it shows up as a null symbol, which
  // the caller has to check for.
  auto bare = loader.open(NO_EXPORTS_PLUGIN, &error);
  ASSERT_NE(bare, nullptr) << error;
  EXPECT_EQ(bare->symbol(VUMA_WINDOW_EVENT_PROC), nullptr);
}

TEST(InProcessPluginLoader, OpensOnlyWhatTheTestRegistered) {
  platform::InProcessPluginLoader loader;
  // Just the address matters here; it lets the test recognise the pointer that comes back.
  static int marker;
  loader.add("/game/a.so", {{"Check", &marker}});
  std::string error;
  EXPECT_EQ(loader.open("/game/b.so", &error), nullptr);
  EXPECT_FALSE(error.empty());
  {
    // A null error pointer is allowed when the caller does not want the message. The library is
    // closed when this scope ends, which is the one close counted below.
    auto library = loader.open("/game/a.so", nullptr);
    ASSERT_NE(library, nullptr);
    EXPECT_EQ(library->symbol("Check"), &marker);
    EXPECT_EQ(library->symbol("WindowProck"), nullptr);
    EXPECT_EQ(loader.lookups("Check"), 1);
  }
  EXPECT_EQ(loader.open_count(), 1);
  EXPECT_EQ(loader.close_count(), 1);
  // Both attempts are recorded, including the failed one for b.so, whereas open_count() above
  // counts just the one that succeeded.
  EXPECT_EQ(loader.opened().size(), 2u);
}

}  // namespace
