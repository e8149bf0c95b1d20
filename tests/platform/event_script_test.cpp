// The headless runner's event scripts: parsing, errors, and injection into the
// fake window by frame.
#include "platform/headless/event_script.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/headless/fake_window.h"
#include "platform/message_record.h"

namespace {

using namespace platform;
using namespace platform::headless;
using Kind = WindowEvent::Kind;

// A failed parse is reported with the parser's own message, but the test goes on with an empty
// script. Callers that index into the events therefore assert their number first.
EventScript parse_ok(std::string_view text) {
  std::string error;
  std::optional<EventScript> script = parse_event_script(text, &error);
  EXPECT_TRUE(script.has_value()) << error;
  return script.value_or(EventScript{});
}

TEST(EventScript, ParsesEveryEventWord) {
  const EventScript script = parse_ok(
      "# a comment\n"
      "\n"
      "12 keydown 0x1C\r\n"
      "12 keydown 28 repeat\n"
      "13 keyup 28\n"
      "30 mousemove 100 200\n"
      "31 mousedown left\n"
      "32 mouseup right 5 6\n"
      "33 wheel -1\n"
      "40 touchdown 10 20\n"
      "41 touchmove 11 21\n"
      "42 touchup 12 22\n"
      "50 compose 2 かな\n"
      "51 text 漢字 and\\nmore \\\\ end\n"
      "52 compose 0\n"
      "60 close\n"
      "61 command 40009\n"
      "62 choose -1\n"
      "70 focus\n"
      "70 blur\n"
      "71 minimize\n"
      "72 maximize\n"
      "73 restore\n"
      "74 paint\n"
      "75 compose 0,2 仮名 です\n"
      "76 compose 1,0 か\n");
  // The 26 lines give 24 events, since the comment and the blank line yield none. The frames never
  // go down in the text, so an event's index follows its place there.
  ASSERT_EQ(script.events.size(), 24u);
  const auto& e = script.events;
  EXPECT_EQ(e[0].frame, 12u);
  EXPECT_EQ(e[0].line, 3);
  EXPECT_EQ(e[0].event.kind, Kind::kKeyDown);
  EXPECT_EQ(e[0].event.dik, 0x1C);
  EXPECT_TRUE(e[1].event.repeat);
  EXPECT_EQ(e[2].event.kind, Kind::kKeyUp);
  EXPECT_EQ(e[3].event.x, 100);
  EXPECT_EQ(e[3].event.y, 200);
  EXPECT_EQ(e[4].event.kind, Kind::kMouseDown);
  // Only this flag tells a button event without coordinates from one at a given point; the player
  // needs the difference to fall back on the pointer's position.
  EXPECT_FALSE(e[4].has_point);
  EXPECT_EQ(e[5].event.button, MouseButton::kRight);
  EXPECT_TRUE(e[5].has_point);
  EXPECT_EQ(e[6].event.wheel, -1);
  EXPECT_EQ(e[9].event.kind, Kind::kTouchUp);
  EXPECT_EQ(e[10].event.kind, Kind::kTextEditing);
  EXPECT_EQ(e[10].event.cursor, 2);
  EXPECT_EQ(e[10].event.text, "かな");
  EXPECT_EQ(e[10].event.length, 0);  // no clause
  // After C++ unescaping the script holds a backslash with n, and two backslashes; the parser
  // makes them a line break and a single backslash. Blanks inside the text stay.
  EXPECT_EQ(e[11].event.text, "漢字 and\nmore \\ end");
  // A compose line may leave its text out, which gives an empty composition; a text line without
  // text is an error, as the table of bad lines below shows.
  EXPECT_EQ(e[12].event.text, "");
  EXPECT_EQ(e[13].event.kind, Kind::kCloseRequested);
  EXPECT_EQ(e[14].event.command, 40009u);
  EXPECT_TRUE(e[15].is_choice);
  EXPECT_EQ(e[15].choice, -1);
  EXPECT_EQ(e[16].event.kind, Kind::kFocusGained);
  EXPECT_EQ(e[17].event.kind, Kind::kFocusLost);
  EXPECT_EQ(e[21].event.kind, Kind::kExposed);
  // CARET,LENGTH: the clause is LENGTH characters from the caret.
  EXPECT_EQ(e[22].event.kind, Kind::kTextEditing);
  EXPECT_EQ(e[22].event.cursor, 0);
  EXPECT_EQ(e[22].event.length, 2);
  EXPECT_EQ(e[22].event.text, "仮名 です");
  EXPECT_EQ(e[23].event.cursor, 1);
  EXPECT_EQ(e[23].event.length, 0);
}

TEST(EventScript, OrdersByFrameKeepingFileOrderWithinAFrame) {
  const EventScript script = parse_ok("5 keydown 2\n1 keydown 3\n5 keyup 2\n1 keyup 3\n");
  ASSERT_EQ(script.events.size(), 4u);
  const int lines[] = {2, 4, 1, 3};
  for (size_t i = 0; i < 4; ++i) EXPECT_EQ(script.events[i].line, lines[i]);
}

TEST(EventScript, BadLinesNameTheLineAndTheFault) {
  struct Case {
    const char* text;
    const char* error;
  } cases[] = {
      {"keydown 1", "line 1: expected a frame number"},
      {"-1 close", "line 1: expected a frame number"},
      {"1 explode", "line 1: unknown event 'explode'"},
      {"1", "line 1: expected an event"},
      {"# fine\n2 keydown 256", "line 2: expected a key code from 0 to 255"},
      {"1 keydown 0x1C twice", "line 1: unexpected 'twice'"},
      {"1 mousemove 5", "line 1: expected two coordinates"},
      {"1 mousemove 5 99999", "line 1: expected two coordinates"},
      {"1 mousedown up", "line 1: expected left, right or middle"},
      {"1 mousedown left 3", "line 1: expected two coordinates"},
      {"1 wheel many", "line 1: expected a number of notches"},
      {"1 text", "line 1: expected a text"},
      {"1 compose -1 x", "line 1: expected a caret position"},
      {"1 compose ,2 x", "line 1: expected a caret position"},
      {"1 compose 1, x", "line 1: expected a clause length after the comma"},
      {"1 compose 1,-1 x", "line 1: expected a clause length after the comma"},
      {"1 compose 1,2,3 x", "line 1: expected a clause length after the comma"},
      {"1 command 70000", "line 1: expected a command id from 0 to 65535"},
      {"1 choose -2", "line 1: expected a button index (or -1)"},
      {"1 close now", "line 1: too many arguments"},
      {"99999999999999999999 close", "line 1: expected a frame number"},
  };
  for (const Case& c : cases) {
    std::string error;
    EXPECT_FALSE(parse_event_script(c.text, &error).has_value()) << c.text;
    EXPECT_EQ(error, c.error) << c.text;
  }
}

TEST(EventScriptPlayer, InjectsByFrameAndScalesLogicalCoordinates) {
  FakeWindow window;
  // The window is half the logical size set below in both directions, so each scaled coordinate
  // comes out halved.
  ASSERT_TRUE(window.create({"Game", 640, 360, ""}));
  EventScriptPlayer player(
      parse_ok("0 mousemove 1280 720\n"
               "2 mousedown left\n"
               "2 mouseup left 640 360\n"
               "3 choose 1\n"
               "3 touchdown 100 100\n"));
  player.set_logical_size({1280, 720});
  std::vector<MessageRecord> seen;
  MessageRecord r;
  // Stops short of frame 3, whose choice and touch must still be pending when finished() is
  // checked. Frame 1 has no event and adds no message.
  for (uint64_t frame = 0; frame < 3; ++frame) {
    player.inject_due(frame, window);
    while (window.poll_message(r)) seen.push_back(r);
  }
  EXPECT_FALSE(player.finished());
  ASSERT_EQ(seen.size(), 3u);
  EXPECT_EQ(point_x(seen[0].lparam), 640);  // half of the logical screen on a half-size window
  EXPECT_EQ(point_y(seen[0].lparam), 360);
  // A button without coordinates acts where the pointer is.
  EXPECT_EQ(seen[1].message, WM_LBUTTONDOWN);
  // The press takes 640 from the earlier move, which is already in window pixels; scaling it a
  // second time would give 320.
  EXPECT_EQ(point_x(seen[1].lparam), 640);
  // The release brings its own logical point, so 640 becomes 320.
  EXPECT_EQ(point_x(seen[2].lparam), 320);
  player.inject_due(3, window);
  // Finished means that every event has been injected, not that the window's messages have been
  // read: the touch is polled only afterwards.
  EXPECT_TRUE(player.finished());
  ASSERT_TRUE(window.poll_message(r));
  // Touch positions are in hundredths of a pixel: logical 100 is halved to 50, which reads as
  // 5000.
  EXPECT_EQ(touch_x100(r.lparam), 5000);
  // The scripted choice posts no message; the window keeps it until a question is asked and then
  // answers with that button index.
  EXPECT_EQ(window.choose("c", "t", {"a", "b"}), 1);
}

}  // namespace
