// Jumps, calls, returns and restarts made by nested code (a text's embedded
// code and a choice caption's code), run through vuma-run under the
// sanitizers. Nested code finishes first; then the jump replaces the running
// scripts, or the called script runs and the caller goes on after it.
#include <gtest/gtest.h>

#include <regex>

#include "tests/tools/vuma-run/game_folder.h"

namespace {

using test_game::GameFolder;

std::vector<std::string> Messages(const test_game::RunOutput& run, std::string& end) {
  static const std::regex box(R"(messagebox \d+ \d+ -?\d+ (.*))");
  static const std::regex end_line(R"(end \d+ (\w+))");
  std::vector<std::string> messages;
  for (const std::string& line : run.lines) {
    std::smatch m;
    if (std::regex_match(line, m, box)) {
      const std::string text = m[1];
      messages.push_back(text.substr(0, text.find("\\n")));
    } else if (std::regex_match(line, m, end_line)) {
      end = m[1];
    }
  }
  return messages;
}

TEST(NestedRunsE2E, JumpsAndCallsFromNestedCodeWaitForItsInstruction) {
  const struct {
    const char* action;
    const char* code;
    std::vector<std::string> messages;
    std::vector<std::string> from_escape;  // when it differs from a caption's
  } actions[] = {
      // The rest of the nested code still runs ("rest"), then the jump.
      {"jump", "call 10 0 \"next.scd\"\ncall 0 16 \"rest\"", {"rest", "next"}, {}},
      {"call", "call 10 1 \"sub.scd\"\ncall 0 16 \"rest\"", {"rest", "sub", "after"}, {}},
      // A return ends the nested code where it stands. A caption's caller goes
      // on; the text's script goes on by the length the nested code ran, which
      // here lands on the block's closing end: the script ends.
      {"return", "return", {"after"}, {}},
      {"restart", "call 0 7 \"second.scd\"\ncall 0 16 \"not reached\"", {"second"}, {}},
      // A plug-in function started from nested code runs after it too.
      {"plug-in call", "call 11 2 \"lib\" 0\ncall 0 16 \"rest\"", {"rest", "lib", "after"}, {}},
  };
  const struct {
    const char* context;
    std::string before;
    std::string after;
  } contexts[] = {
      {"text escape", "text \"a\"\nescape 1 {\n", "}\n"},
      {"choice caption", "push 1\nchoice {\n", "}\ncall 22 2 0\ndrop\n"},
  };
  for (const auto& context : contexts) {
    for (const auto& action : actions) {
      SCOPED_TRACE(std::string(context.context) + ": " + action.action);
      GameFolder game;
      game.AddScript("start.scd", "call 11 0 0 \"lib.lib\"\n" + context.before + action.code +
                                      "\n" + context.after + "call 0 16 \"after\"\nend\n");
      game.AddScript("next.scd", "call 0 16 \"next\"\nend\n");
      game.AddScript("sub.scd", "call 0 16 \"sub\"\nend\n");
      game.AddScript("second.scd", "call 0 16 \"second\"\nend\n");
      game.AddScript("lib.lib",
                     "function \"lib\" 0 0 0\n  call 0 16 \"lib\"\n  return\nend function\nend\n");
      game.Write();
      const test_game::RunOutput run = test_game::RunGameFolder(test_game::Options(game));
      std::string end;
      const bool escape = context.before.find("escape") != std::string::npos;
      const std::vector<std::string>& expected =
          escape && std::string(action.action) == "return" ? action.from_escape : action.messages;
      EXPECT_EQ(Messages(run, end), expected) << run.out;
      EXPECT_EQ(end, "empty") << run.out;
      EXPECT_EQ(run.status, 0) << run.out;
    }
  }
}

}  // namespace
