// The menu's help texts for the music room's elements: "play" reads whether
// music channel 0 plays at the moment the help is shown (6 while it plays,
// 5 else); the other music-room names keep their texts. The menu is put on
// mode 2 by sub-command 0 even without a music room (the opening is then a
// script error), which is all the help needs.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/app/ex_context.h"
#include "extension/gamemode/temp_manager.h"
#include "gamemode/extra/extra_menu.h"
#include "gamemode/play/play_screen_common.h"
#include "tests/gamemode/extra/gallery_game.h"
#include "ui/style_package.h"
#include "ui/style_widgets.h"

namespace {

TEST(ExtraHelp, PlayShowsTextSixOnlyWhileMusicChannelZeroPlays) {
  gamemode_test::GameModeHarness h;
  gallery_test::SetUpGallery(h);
  std::vector<int32_t> texts;
  h.after_call = [&](int32_t sub) {
    if (sub != 5) return;
    auto* menu = gamemode::CurrentTempManager()->GetCellAs<gamemode::CExExtra>(gamemode::GameModeCell::kExtra);
    ASSERT_NE(menu, nullptr);
    auto* help = dynamic_cast<CButtonStyleObject*>(gamemode::FindObjectByPath(CStringUTF8("base:help"), menu->GetPackage()));
    ASSERT_NE(help, nullptr);
    for (bool playing : {false, true}) {
      h.channels[0].at(0)->playing = playing;
      for (const char* path : {"play", "prev", "mute", "track3"}) {
        menu->ShowHelp(path);
        texts.push_back(help->GetState());
      }
    }
  };
  h.Run(gallery_test::GalleryScript(h, gallery_test::GalleryArgs(), {}) + "call 100 0 22 0 2\ncall 200 5 1000\n");
  ASSERT_EQ(h.output.status, 0) << h.output.out << h.output.err;
  EXPECT_EQ(texts, (std::vector<int32_t>{5, 7, 10, 5, 6, 7, 10, 5}));
  // The music room opens on its package without a message.
  EXPECT_TRUE(h.Boxes().empty()) << h.output.out;
}

}  // namespace
