// Message boxes where SDL cannot show one: the text goes to standard error and
// the answer is the default button, so a question never traps the game.
#include "platform/sdl/sdl_message_box.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

extern "C" const char* __lsan_default_suppressions() { return "leak:libdbus-1.so\n"; }

namespace {

using namespace platform;
using platform::sdl::SdlMessageBox;

class SdlMessageBoxWithoutDisplay : public ::testing::Test {
 protected:
  void SetUp() override {
    // No X server and a video driver that has no message boxes.
    ::unsetenv("DISPLAY");
    ::unsetenv("WAYLAND_DISPLAY");
    ::setenv("SDL_VIDEODRIVER", "dummy", 1);
  }
};

TEST_F(SdlMessageBoxWithoutDisplay, AnswersTheDefaultButtonAndLogsTheText) {
  struct Case {
    uint32_t type;
    int answer;
  };
  const Case cases[] = {
      {mb::kOk, id::kOk},
      {mb::kYesNo | mb::kIconQuestion, id::kYes},  // the quit question ends the game
      {mb::kYesNo | mb::kDefaultButton2, id::kNo},
      {mb::kOkCancel, id::kOk},
      {mb::kYesNoCancel | mb::kDefaultButton3, id::kCancel},
      {mb::kOk | mb::kDefaultButton3, id::kOk},  // a default past the set is the first
  };
  for (const Case& c : cases) {
    SdlMessageBox box;
    ::testing::internal::CaptureStderr();
    const int answer = box.show("line 1\nback\\slash", "Test", c.type);
    const std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(answer, c.answer) << "type " << c.type;
    EXPECT_NE(err.find("messagebox " + std::to_string(c.type) + " " + std::to_string(c.answer) +
                       " line 1\\nback\\\\slash\n"),
              std::string::npos)
        << err;
  }
}

TEST(MessageBoxText, EscapesForOneLine) {
  EXPECT_EQ(escape_message_text("a\\b\nc\rd"), "a\\\\b\\nc\\rd");
  EXPECT_EQ(default_button_of(mb::kRetryCancel | mb::kDefaultButton2), id::kCancel);
}

}  // namespace
