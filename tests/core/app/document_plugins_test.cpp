// The document's side of script plug-ins, over a real game folder: a library
// function runs without entering the history, a hook library runs as a frame
// of its own on the run-object stack, and the document is popped, not deleted.
#include <gtest/gtest.h>

#include <random>

#include "core/app/ex_context.h"
#include "core/app/vuma_win_app.h"
#include "core/app/vuma_win_doc.h"
#include "platform/headless/manual_clock.h"
#include "platform/headless/scripted_message_box.h"
#include "script/modules/register_modules.h"
#include "tests/tools/vuma-run/game_folder.h"

namespace {

using platform::headless::ManualClock;
using platform::headless::ScriptedMessageBox;
using test_game::GameFolder;

// r.lib: 0 (call mode 1) pushes a marker nobody else pushes; 1 (call mode 0)
// waits a little, so its frame stays on the stack for a few frames.
constexpr const char kLibrary[] = R"(
    function "r" 0 0 1
        push 0x7A7A7A7A
        drop
        return
    end function
    function "r" 1 0 0
        call 0 9 5
        return
    end function
    end
)";

constexpr const char kPrefix[] = "call 11 0 0 \"r.lib\"\ncall 0 2 0x50 1\n";
constexpr const char kRecorded[] = "text \"a\"\ncall 11 2 \"r\" 0\ntext \"b\"\nend\n";

std::vector<uint8_t> Code(const std::string& source) {
  const std::vector<uint8_t> image = scdb_asm::assemble_or_throw(source);
  const uint32_t code_offset =
      image[16] | image[17] << 8 | image[18] << 16 | uint32_t(image[19]) << 24;
  return std::vector<uint8_t>(image.begin() + code_offset, image.end());
}

class DocumentPlugins : public ::testing::Test {
 protected:
  void Start(const std::string& startup) {
    game.AddScript("r.lib", kLibrary);
    game.AddScript("start.scd", startup);
    game.Write();
    script::RegisterScriptModules();
    app = std::make_unique<CVUMAWinApp>(test_game::HeadlessEnvironment(game, clock, box, audio));
    ASSERT_TRUE(app->StartUp());
    ASSERT_TRUE(app->InitInstance());
    doc = app->GetDocument();
  }
  void TearDown() override {
    if (app) app->ExitInstance();
  }

  GameFolder game;
  ManualClock clock;
  ScriptedMessageBox box;
  SilentAudioDevice audio;
  std::unique_ptr<CVUMAWinApp> app;
  CVUMAWinDoc* doc = nullptr;
  std::mt19937 generator{1};
};

TEST_F(DocumentPlugins, AFunctionsCodeNeverEntersTheHistoryOfItsCaller) {
  Start(std::string(kPrefix) + kRecorded);
  for (int i = 0; i < 200 && app->RunFrame(generator); ++i) clock.advance(1);
  ASSERT_EQ(doc->GetBacklog().GetCount(), 1u);
  // Every code byte the main script read from its first text on, once, and the
  // record's closing zero; not one byte of the function.
  std::vector<uint8_t> expected = Code(std::string(kPrefix) + kRecorded);
  expected.erase(expected.begin(), expected.begin() + Code(kPrefix).size());
  expected.push_back(0);
  EXPECT_EQ(doc->GetBacklog().GetNewest()->code, expected);
  EXPECT_TRUE(box.log().empty());
}

TEST_F(DocumentPlugins, ARunObjectCallPushesTheDocumentAgainAndPopsItUndeleted) {
  Start("call 11 0 0 \"r.lib\"\ncall 1 0 1 \"r.lib\"\ncall 1 1 1\ncall 0 16 \"back\"\nend\n");
  size_t most = 0;
  for (int i = 0; i < 200 && app->RunFrame(generator); ++i) {
    clock.advance(1);
    most = std::max(most, app->GetRunObjectCount());
    if (app->GetRunObjectCount() == 2) {
      EXPECT_EQ(app->GetTopRunObject(), doc) << "the document is pushed again for the function";
      EXPECT_EQ(doc->GetFrameCount(), 2u);
    }
    if (!box.log().empty()) break;
  }
  // Document, document again, the function's wait above it.
  EXPECT_EQ(most, 3u);
  EXPECT_EQ(app->GetDocument(), doc);
  ASSERT_EQ(box.log().size(), 1u);
  EXPECT_EQ(doc->GetFrameCount(), 1u);
}

}  // namespace
