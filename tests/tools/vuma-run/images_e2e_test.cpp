// The image archive at start-up: the "Loader" names are opened before the
// start-up script runs, and one that cannot be opened stops the game.
#include <gtest/gtest.h>

#include <fstream>

#include "tests/tools/vuma-run/game_folder.h"

namespace {

using test_game::GameFolder;

test_game::RunOutput RunWithLoaders(GameFolder& game, const std::string& loaders) {
  game.AddScript("start.scd", "call 0 16 \"the script ran\"\nend\n");
  game.Write();
  std::string settings = game.SystemInfo("start.scd", false);
  settings.insert(settings.rfind('}'), ", \"Loader\": " + loaders + "\n");
  std::ofstream(game.dir() / "SystemInfo.json", std::ios::binary) << settings;
  return test_game::RunGameFolder(test_game::Options(game));
}

TEST(ImagesAtStartUp, ALoaderThatCannotBeOpenedStopsTheGame) {
  struct Case {
    const char* loaders;
    const char* shown;
  };
  const Case cases[] = {
      {"[\"png\", \"missing\"]", "messagebox 0 48 1 Failed to open plugin missing."},
      {"\"save/evil\"", "messagebox 0 48 1 Failed to open plugin save/evil."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.loaders);
    GameFolder game;
    // A plug-in file in the save folder is never loaded.
    std::filesystem::create_directories(game.dir() / "save");
    std::ofstream(game.dir() / "save" / "evil.so") << "not loaded";
    const test_game::RunOutput r = RunWithLoaders(game, c.loaders);
    EXPECT_EQ(r.status, vuma_run::kExitError);
    ASSERT_EQ(r.lines.size(), 2u) << r.out;
    EXPECT_EQ(r.lines[0], c.shown);
    EXPECT_EQ(r.lines[1], "end 0 error");
  }
}

TEST(ImagesAtStartUp, TheBuiltInPngLoaderStartsTheGame) {
  for (const char* loaders : {"[\"png\"]", "\"PNG.dll\"", "[]"}) {
    SCOPED_TRACE(loaders);
    GameFolder game;
    const test_game::RunOutput r = RunWithLoaders(game, loaders);
    EXPECT_EQ(r.status, 0) << r.out << r.err;
    ASSERT_FALSE(r.lines.empty());
    EXPECT_NE(r.lines[0].find("the script ran"), std::string::npos) << r.out;
  }
}

}  // namespace
