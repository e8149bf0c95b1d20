// The player's engine in its window: a copy of `vuma` in a game folder on a
// private X server opens at the settings' size, runs a game that calls modules
// of several kinds without an error, shows its message box, and asks before
// quitting when the close box is pressed.
#include <gtest/gtest.h>

#include "tests/tools/vuma/x_session.h"

// The system's D-Bus library keeps one buffer for the life of the process, which
// SDL cannot hand back; the leak checker of sanitizer builds is told so.
extern "C" const char* __lsan_default_suppressions() { return "leak:libdbus-1.so\n"; }

namespace {

using x_session::TopWindow;

class VumaWindowTest : public x_session::XSession {};

TEST_F(VumaWindowTest, OpensAtTheWindowSizeAndAsksBeforeQuitting) {
  test_game::GameFolder game;
  // A long wait keeps the game running while the test looks at its window.
  game.AddScript("start.scd", "call 0 9 600000\nend\n");
  game.Write();
  Start(game);

  const std::optional<TopWindow> main = WaitForMainWindow("Test", 640, 480);
  ASSERT_TRUE(main.has_value()) << "no 640x480 window titled \"Test\" appeared; windows:"
                                << x_session::Describe(x_session::ListWindows(m_display))
                                << "\nstderr:\n" << Log();
  ASSERT_TRUE(Running());

  ASSERT_TRUE(CloseMain("Test"));
  // The quit question is a second window with the game's title as its caption.
  const std::optional<TopWindow> question = WaitForBox("Test");
  ASSERT_TRUE(question.has_value()) << "the close box brought up no question; windows:"
                                    << x_session::Describe(x_session::ListWindows(m_display));
  EXPECT_TRUE(Running()) << "the game ended without asking";
  const std::vector<std::string> asked = WaitForBoxLines(0);
  EXPECT_TRUE(asked.empty()) << "a box was answered before anyone pressed a key: " << asked[0];

  // The question is OK / Cancel; Escape answers Cancel and the game goes on.
  ASSERT_TRUE(AnswerBox("Test", XK_Escape)) << "Escape did not close the question";
  std::vector<std::string> lines = WaitForBoxLines(1);
  ASSERT_EQ(lines.size(), 1u) << Log();
  EXPECT_EQ(lines[0], "messagebox 49 2 ゲームを終了しますか？");
  EXPECT_TRUE(Running());

  // Asked again, Return answers OK and the game ends normally.
  ASSERT_TRUE(CloseMain("Test"));
  const std::optional<TopWindow> again = WaitForBox("Test");
  ASSERT_TRUE(again.has_value());
  ASSERT_TRUE(AnswerBox("Test", XK_Return));
  const std::optional<int> status = WaitForExit();
  ASSERT_TRUE(status.has_value()) << "the game did not end after OK";
  EXPECT_EQ(*status, 0) << Log();
  lines = WaitForBoxLines(2);
  ASSERT_EQ(lines.size(), 2u) << Log();
  EXPECT_EQ(lines[1], "messagebox 49 1 ゲームを終了しますか？");
}

TEST_F(VumaWindowTest, RunsAGameThatCallsModulesOfSeveralKinds) {
  test_game::GameFolder game;
  // A wait, the string module's format, a JSON document written into the save
  // folder, a message box, then a wait long enough to close the window.
  game.AddScript("start.scd",
                 "call 0 9 50\n"
                 "call 2 0 2 \"%d-%s\" 5 \"x\"\n"     // pushes "5-x"
                 "call 15 1 \"out\"\n"
                 "call 15 2 \"out\" \"name\" 128\n"
                 "pushs \"name\"\npushs \"out\"\npush 7\npush 15\ncallm\n"  // name := "5-x"
                 "call 15 0 3 \"%save%out.json\"\n"
                 "call 0 16 \"saved the file\"\n"
                 "call 0 9 600000\n"
                 "end\n");
  game.Write();
  Start(game);

  const std::optional<TopWindow> main = WaitForMainWindow("Test", 640, 480);
  ASSERT_TRUE(main.has_value()) << "no main window; stderr:\n" << Log();
  const std::optional<TopWindow> box = WaitForBox("Test");
  ASSERT_TRUE(box.has_value()) << "the script's message box did not appear; windows:"
                               << x_session::Describe(x_session::ListWindows(m_display))
                               << "\nstderr:\n" << Log();
  // The file was written before the box came up.
  const std::string json = x_session::ReadAll(game.dir() / "save" / "out.json");
  EXPECT_NE(json.find("\"name\""), std::string::npos) << json;
  EXPECT_NE(json.find("\"5-x\""), std::string::npos) << json;

  ASSERT_TRUE(AnswerBox("Test", XK_Return));
  const std::vector<std::string> lines = WaitForBoxLines(1);
  // Exactly the script's box: no error box came before or with it.
  ASSERT_EQ(lines.size(), 1u) << Log();
  // The system module's box carries the script trace.
  EXPECT_EQ(lines[0].rfind("messagebox 48 1 saved the file\\nstart.scd(", 0), 0u) << lines[0];
  EXPECT_EQ(Log().find("not registered"), std::string::npos) << Log();
  EXPECT_TRUE(Running());

  ASSERT_TRUE(CloseMain("Test"));
  const std::optional<TopWindow> question = WaitForBox("Test");
  ASSERT_TRUE(question.has_value()) << "the close box brought up no question";
  EXPECT_TRUE(Running()) << "the game ended without asking";
}

}  // namespace
