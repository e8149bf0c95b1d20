// The save/load screen on a running game: the opening page, the boxes of used
// and free slots, saving (with the overwrite question and the notice),
// deleting, the refusals outside a game, thumbnails read back, page slides,
// the keyboard table and a screen with nowhere to show.
#include "gamemode/play/save_load_screen.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>

#include "core/app/app_task.h"
#include "extension/gamemode/containers.h"
#include "extension/gamemode/sys_info.h"
#include "modules/capture_file.h"
#include "render/container_sprite.h"
#include "render/layer.h"
#include "tests/gamemode/play/save_load_fixture.h"
#include "ui/style_object.h"
#include "ui/style_widgets.h"
#include "ui/value_widgets.h"

namespace {

namespace fs = std::filesystem;
using gamemode::CExSaveLoadObject;
using gamemode::SaveArrow;
using save_screen_test::SaveScreenGame;

// Only finds names of the set and page bar that the screen holds at the moment of the call. The
// result can be null: Face and Shown check for it, while the callers that go on with -> need a
// name that exists.
CStyleObject* Element(const std::string& path) {
  return SaveScreenGame::Screen()->FindElement(CStringUTF8(path));
}
// -99 stands for a missing element or one that isn't a button. It differs from the faces the tests
// expect (0, 2, 3) and from their initial -1, so a misspelt path fails with its own number.
int32_t Face(const std::string& path) {
  auto* button = dynamic_cast<CButtonStyleObject*>(Element(path));
  return button != nullptr ? button->GetState() : -99;
}
// A missing element counts as hidden, so a false result alone doesn't prove that the element
// exists.
bool Shown(const std::string& path) {
  CStyleObject* element = Element(path);
  return element != nullptr && element->IsVisible();
}
// Goes straight to the screen's handler with 1, then 0, with no mouse position or hit test
// involved. The handler's work, dialogs and slide included, is finished on return, which is why
// callers read the results on the next line.
void Press(const std::string& path) {
  SaveScreenGame::Screen()->OnButtonEvent(CStringUTF8(path), 1);
  SaveScreenGame::Screen()->OnButtonEvent(CStringUTF8(path), 0);
}
// The shown set's name of box i ("box" or "sox" by the set filled last).
std::string Box(int i, const char* member) {
  // The prefix is read afresh on each call, so a name built before a page change may belong to the
  // set that has just left. Box(2, "save") gives "box2:save" or "sox2:save".
  return SaveScreenGame::Screen()->GetLastPrefix() + std::to_string(i) + ":" + member;
}
// Sets only the index entry, for slot 12 the key "12:flag", and writes no files. The slot then
// counts as used but has no thumbnail unless the test writes one.
void MarkUsed(int32_t slot) {
  SaveScreenGame::Module()->SetIndexValue(CScriptValue(1), CStringUTF8(std::to_string(slot) + ":flag"));
}
// File numbers run one above slot numbers: slot 3 owns adv_thumb4.dat and adv_savedata004.dat.
// Needs the running app, so call it only inside a Check.
fs::path SaveFile(const std::string& name) {
  return fs::path(GetApp()->GetSaveFolder().str()) / name;
}

// Calls the table function directly, so no game has to run.
TEST(SaveLoadScreen, ArrowKeysFollowTheTable) {
  struct Case {
    const char* from;
    SaveArrow arrow;
    int32_t page;
    const char* prefix;
    const char* target;
  };
  // Going right from the page bar, page 4 leads to box 2 and page 8 to box 4; going left, box 1
  // leads to page 2 but box 3 to page 7, so the two directions are not each other's inverse. On
  // page 10 the save column drops out: a row is entered at load, and left from load goes to the
  // page bar.
  const Case cases[] = {
      {"", SaveArrow::kLeft, 0, "box", "page:0"},
      {"page:0", SaveArrow::kUp, 0, "box", ""},
      {"page:0", SaveArrow::kRight, 0, "box", "box0:save"},
      {"page:4", SaveArrow::kRight, 0, "sox", "sox2:save"},
      {"page:8", SaveArrow::kRight, 10, "box", "box4:load"},
      {"page:9", SaveArrow::kDown, 0, "box", "page:auto"},
      {"page:auto", SaveArrow::kDown, 0, "box", "base:title"},
      {"base:back", SaveArrow::kUp, 0, "box", "box4:delete"},
      {"base:title", SaveArrow::kUp, 10, "box", "box4:load"},
      {"base:title", SaveArrow::kRight, 0, "box", "base:back"},
      {"box4:save", SaveArrow::kDown, 0, "box", "base:title"},
      {"box0:load", SaveArrow::kUp, 0, "box", ""},
      {"box2:load", SaveArrow::kUp, 0, "box", "box1:load"},
      {"box3:save", SaveArrow::kLeft, 0, "box", "page:7"},
      {"box1:load", SaveArrow::kLeft, 0, "box", "box1:save"},
      {"box1:load", SaveArrow::kLeft, 10, "box", "page:2"},
      {"box1:load", SaveArrow::kRight, 10, "box", ""},
      {"box1:load", SaveArrow::kRight, 0, "box", "box1:delete"},
      {"box1:delete", SaveArrow::kRight, 0, "box", ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(gamemode::SaveLoadArrowTarget(c.from, c.arrow, c.page, c.prefix), c.target)
        << c.from << " " << static_cast<int>(c.arrow) << " page " << c.page;
  }
}

// Opens the screen three times in one run: with an empty index, with a newest manual slot and with
// a newest automatic slot. A page holds five slots, so slot 12 is page 2, box 2, and slot 52 is
// page 10, box 2.
TEST(SaveLoadScreen, OpensOnTheNewestPageAndShowsUsedAndFreeBoxes) {
  SaveScreenGame g;
  struct Seen {
    int32_t page = -1;
    // For the empty index these defaults are the opposite of what is expected, so a field that was
    // never filled in fails.
    bool thumb = true, select = true, save = false, load_shown = false, mark = false;
    int32_t load_face = -1, load_x = -1, page_face = -1;
  };
  Seen none, manual, automatic;
  // Must run between Open and Close, since it reads the live elements of the page being shown.
  auto look = [](Seen& seen, int box) {
    CExSaveLoadObject* screen = SaveScreenGame::Screen();
    seen.page = screen->GetCurrentPage();
    seen.thumb = Shown(Box(box, "thumb"));
    seen.select = Shown(Box(box, "select"));
    seen.save = Shown(Box(box, "save"));
    seen.load_shown = Shown(Box(box, "load"));
    seen.mark = Shown(Box(box, "new"));
    seen.load_face = Face(Box(box, "load"));
    seen.load_x = Element(Box(box, "load"))->GetPosition().x;
    // The button of page 10 is named "page:auto", not "page:10".
    seen.page_face = Face(seen.page == 10 ? "page:auto" : "page:" + std::to_string(seen.page));
  };
  // The body runs later, when the script inside Run reaches kCheckpoint. Results therefore go out
  // through captured locals and are compared after Run, once AllChecked has shown that the body
  // ran.
  g.game.Check([&] {
    SaveScreenGame::SetFlags(gamemode::kFlagInGame);
    SaveScreenGame::Open();
    look(none, 2);
    SaveScreenGame::Close();
    // Used slots without thumbnail files: the boxes show without one.
    MarkUsed(12);
    // "new" holds a slot number, which picks both the opening page and the box that carries the
    // mark.
    SaveScreenGame::Module()->SetIndexValue(CScriptValue(12), CStringUTF8("new"));
    SaveScreenGame::Open();
    look(manual, 2);
    SaveScreenGame::Close();
    // Takes the manual slot out of the choice, so that "auto" alone decides the page and the mark
    // of the third opening.
    SaveScreenGame::Module()->SetIndexValue(CScriptValue(-1), CStringUTF8("new"));
    MarkUsed(52);
    SaveScreenGame::Module()->SetIndexValue(CScriptValue(52), CStringUTF8("auto"));
    SaveScreenGame::Open();
    look(automatic, 2);
    SaveScreenGame::Close();
  });
  g.game.Run(play_test::kCheckpoint);
  ASSERT_TRUE(g.game.AllChecked()) << g.game.h.output.out << g.game.h.output.err;
  // A used slot without its thumbnail file must not raise a message box.
  EXPECT_TRUE(g.game.h.Boxes().empty()) << g.game.h.output.out;

  EXPECT_EQ(none.page, 0);
  EXPECT_FALSE(none.thumb);
  EXPECT_FALSE(none.select);
  EXPECT_TRUE(none.save);
  EXPECT_EQ(none.load_face, 3);  // nothing to load
  EXPECT_EQ(none.page_face, 2);  // the current page's button

  EXPECT_EQ(manual.page, 2);
  EXPECT_FALSE(manual.thumb);
  EXPECT_TRUE(manual.select);
  EXPECT_TRUE(manual.mark);
  EXPECT_EQ(manual.load_face, 0);
  EXPECT_EQ(manual.load_x, gamemode::kSaveLoadButtonX);

  EXPECT_EQ(automatic.page, gamemode::kSaveAutoPage);
  EXPECT_FALSE(automatic.save);
  EXPECT_TRUE(automatic.load_shown);
  EXPECT_TRUE(automatic.mark);
  EXPECT_EQ(automatic.load_x, gamemode::kSaveLoadButtonAutoX);
  EXPECT_EQ(automatic.page_face, 2);
}

// Everything happens on page 0, where box and slot numbers are the same. The steps build on each
// other: the later questions depend on slots 2 and 3 having been saved first.
TEST(SaveLoadScreen, SavesAskBeforeOverwritingAndDeletesKeepTheFiles) {
  SaveScreenGame g;
  std::vector<int32_t> free_kinds, used_kinds, refused_kinds, delete_kinds;
  bool mark2_after_first = false, mark2_after_second = false, mark3 = false;
  int32_t new_after_refusal = -1, flag3_after_delete = -1;
  bool files_kept = false, thumb3_after_delete = true;
  g.game.Check([&] {
    SaveScreenGame::SetFlags(gamemode::kFlagInGame);
    SaveScreenGame::Open();
    Press(Box(2, "save"));
    // Copied before the next press, because the save into box 3 adds its own notice to the same
    // list.
    free_kinds = g.kinds;
    mark2_after_first = Shown(Box(2, "new"));
    Press(Box(3, "save"));
    mark2_after_second = Shown(Box(2, "new"));
    mark3 = Shown(Box(3, "new"));
    g.kinds.clear();
    Press(Box(2, "save"));
    used_kinds = g.kinds;
    // No to the overwrite: nothing saved.
    g.kinds.clear();
    // Refuses only the overwrite question and says yes to the rest, so a save that went on
    // regardless would show up as an extra notice in refused_kinds.
    g.answer = [](int32_t kind) { return kind == gamemode::kDialogOverwrite ? 0 : 1; };
    Press(Box(3, "save"));
    refused_kinds = g.kinds;
    // Box 2 was saved last, so "new" must still be 2; a save that slipped through would have made
    // it 3.
    new_after_refusal = SaveScreenGame::Module()->GetIndexInt("new");
    // With no answer function the recording dialog says yes again, which the delete below needs.
    g.answer = nullptr;
    g.kinds.clear();
    Press(Box(3, "delete"));
    delete_kinds = g.kinds;
    flag3_after_delete = SaveScreenGame::Module()->GetIndexInt("3:flag");
    thumb3_after_delete = Shown(Box(3, "thumb"));
    // Deleting clears the slot's flag in the index and hides its picture, while both files stay on
    // disk.
    files_kept = fs::exists(SaveFile("adv_thumb4.dat")) && fs::exists(SaveFile("adv_savedata004.dat"));
    SaveScreenGame::Close();
  });
  g.game.Run(play_test::kCheckpoint);
  ASSERT_TRUE(g.game.AllChecked()) << g.game.h.output.out << g.game.h.output.err;
  EXPECT_EQ(free_kinds, (std::vector<int32_t>{gamemode::kDialogSaved}));
  EXPECT_TRUE(mark2_after_first);
  EXPECT_FALSE(mark2_after_second);  // the mark moved to the newer save
  EXPECT_TRUE(mark3);
  EXPECT_EQ(used_kinds, (std::vector<int32_t>{gamemode::kDialogOverwrite, gamemode::kDialogSaved}));
  EXPECT_EQ(refused_kinds, (std::vector<int32_t>{gamemode::kDialogOverwrite}));
  EXPECT_EQ(new_after_refusal, 2);
  EXPECT_EQ(delete_kinds, (std::vector<int32_t>{gamemode::kDialogDeleteSlot}));
  EXPECT_EQ(flag3_after_delete, 0);
  EXPECT_FALSE(thumb3_after_delete);
  EXPECT_TRUE(files_kept);
}

TEST(SaveLoadScreen, OutsideAGameOrInANoSaveSectionSavingAndTheTitleAreRefused) {
  struct Case {
    const char* name;
    uint32_t flags;
    int32_t save_face, title_face;
    bool saved;
  };
  // The two refusals differ in the title button: outside a game it is disabled along with saving,
  // but in a no-save section it keeps face 0.
  const Case cases[] = {
      {"in a game", gamemode::kFlagInGame, 0, 0, true},
      {"outside a game", 0, 3, 3, false},
      {"no-save section", gamemode::kFlagInGame | gamemode::kFlagNoRecord, 3, 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new game for each case, so a save made by the first can't leave slot 0 marked for the
    // next.
    SaveScreenGame g;
    int32_t save_face = -1, title_face = -1;
    bool saved = false;
    g.game.Check([&] {
      // Setting the flags and clearing their complement leaves the word equal to c.flags, whatever
      // the start-up had put there.
      SaveScreenGame::SetFlags(c.flags, ~c.flags);
      SaveScreenGame::Open();
      save_face = Face(Box(0, "save"));
      title_face = Face("base:title");
      // Pressed even where the face is 3: the handler itself has to refuse, not just the look of
      // the button.
      Press(Box(0, "save"));
      saved = SaveScreenGame::Module()->GetIndexInt("0:flag") == 1;
      SaveScreenGame::Close();
    });
    g.game.Run(play_test::kCheckpoint);
    ASSERT_TRUE(g.game.AllChecked()) << g.game.h.output.out << g.game.h.output.err;
    EXPECT_EQ(save_face, c.save_face);
    EXPECT_EQ(title_face, c.title_face);
    EXPECT_EQ(saved, c.saved);
  }
}

// A capture file: rows bottom-up, pixels BGRA.
std::vector<uint8_t> CaptureFile(int32_t w, int32_t h, const std::vector<uint32_t>& top_down) {
  // The header is two 32-bit numbers, width then height. A 2 x 2 picture makes 8 + 2 * 2 * 4 = 24
  // bytes.
  std::vector<uint8_t> bytes(8);
  std::memcpy(bytes.data(), &w, 4);
  std::memcpy(bytes.data() + 4, &h, 4);
  for (int32_t row = h - 1; row >= 0; --row) {
    for (int32_t x = 0; x < w; ++x) {
      const uint32_t p = top_down[static_cast<size_t>(row * w + x)];
      // Lowest byte first: 0xFF112233 is written as 33 22 11 FF.
      for (int k = 0; k < 4; ++k) bytes.push_back(static_cast<uint8_t>(p >> (8 * k)));
    }
  }
  return bytes;
}

// The position must lie inside the layer. Copying the four bytes gives a value that compares
// directly with the 0xAARRGGBB constants on a little-endian machine.
uint32_t PixelAt(render::ILayer& layer, int x, int y) {
  uint32_t p = 0;
  std::memcpy(&p, layer.GetPixelPtr(x, y), 4);
  return p;
}

TEST(SaveLoadScreen, ThumbnailsReadBackUprightAndDamagedOnesAreLeftOut) {
  SaveScreenGame g;
  // Four different colours, so that a picture read upside down or mirrored can't pass.
  const std::vector<uint32_t> pixels = {0xFF112233u, 0xFF445566u, 0xFF778899u, 0xFFAABBCCu};
  std::vector<uint32_t> read;
  bool thumb0 = false, thumb1 = true, thumb2 = false;
  int32_t big_corner = 0;
  g.game.Check([&] {
    auto write = [](const std::string& name, const std::vector<uint8_t>& bytes) {
      std::ofstream(SaveFile(name), std::ios::binary)
          .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    };
    write("adv_thumb1.dat", CaptureFile(2, 2, pixels));
    std::vector<uint8_t> cut = CaptureFile(2, 2, pixels);
    // Leaves 21 of 24 bytes: the header still promises 2 x 2, but the data ends inside the last
    // pixel.
    cut.resize(cut.size() - 3);
    write("adv_thumb2.dat", cut);
    // Larger than the thumbnail on both sides: copied clipped.
    write("adv_thumb3.dat", CaptureFile(300, 200, std::vector<uint32_t>(300 * 200, 0xFF00FF00u)));
    // Without the flags the boxes would count as free and show no thumbnail, whatever files exist.
    for (int32_t slot : {0, 1, 2}) MarkUsed(slot);
    SaveScreenGame::Open();
    thumb0 = Shown(Box(0, "thumb"));
    thumb1 = Shown(Box(1, "thumb"));
    thumb2 = Shown(Box(2, "thumb"));
    render::ILayer* layer = Element(Box(0, "thumb"))->GetPixelLayer();
    for (int y = 0; y < 2; ++y) {
      for (int x = 0; x < 2; ++x) read.push_back(PixelAt(*layer, x, y));
    }
    // (159, 89) is the last pixel of the 160 x 90 thumbnail, so the clipped copy has to fill the
    // whole area.
    big_corner = static_cast<int32_t>(PixelAt(*Element(Box(2, "thumb"))->GetPixelLayer(), 159, 89));
    SaveScreenGame::Close();
  });
  g.game.Run(play_test::kCheckpoint);
  ASSERT_TRUE(g.game.AllChecked()) << g.game.h.output.out << g.game.h.output.err;
  EXPECT_TRUE(g.game.h.Boxes().empty()) << g.game.h.output.out;
  EXPECT_TRUE(thumb0);
  EXPECT_EQ(read, pixels);
  EXPECT_FALSE(thumb1);  // cut short: no thumbnail, no error
  EXPECT_TRUE(thumb2);
  EXPECT_EQ(static_cast<uint32_t>(big_corner), 0xFF00FF00u);
}

// Samples the box positions of both sets at given times during a slide.
class SlideProbe final : public IAppTask {
 public:
  // The probe lives on the test's stack, so the task list must not own it, and it has to be
  // removed from the list before it goes out of scope.
  SlideProbe() : IAppTask(0, /*not_owned=*/true) {}
  void Execute() override {
    // A start of 0 means not armed yet.
    if (start == 0) return;
    const uint32_t now = GetApp()->GetTickTime() - start;
    for (auto& [at, y] : samples) {
      // INT32_MIN marks a sample not yet taken. The first call at or after the time fills it in
      // and later calls leave it alone, so the position can be up to about a frame late.
      if (y == INT32_MIN && now >= at) y = SaveScreenGame::Screen()->FindElement(CStringUTF8(name))->GetPosition().y;
    }
  }
  uint32_t start = 0;
  std::string name;
  std::vector<std::pair<uint32_t, int32_t>> samples;
};

TEST(SaveLoadScreen, APageButtonSlidesTheOtherSetIn) {
  SaveScreenGame g;
  // Replaces the fixture's 40 ms. At 5 ms a frame the slide now spans about 80 frames instead of
  // 8, enough to sample it half way.
  g.game.args.Set("ScreenFadeTime", 400);
  SlideProbe probe;
  int32_t page = -1, face3 = -1, face_auto = -1;
  bool old_hidden = false, new_shown = false;
  std::string incoming;
  int32_t rest_y = -1;
  g.game.Check([&] {
    // Slot 17 is on page 3 (17 / 5), so the slide starts from a manual page and page 3's button
    // has a face to lose.
    MarkUsed(17);
    SaveScreenGame::Module()->SetIndexValue(CScriptValue(17), CStringUTF8("new"));
    SaveScreenGame::Open();
    // Read before the press, since the page change makes the other set the last one filled.
    const std::string shown = SaveScreenGame::Screen()->GetLastPrefix();
    incoming = shown == "box" ? "sox" : "box";
    probe.name = incoming + "1";
    // (The slide starts a few frames after the press: its sound and the
    // sync's first step come first.)
    probe.samples = {{200, INT32_MIN}};
    // The press runs the whole slide before it returns, so the probe must be in the list and armed
    // beforehand.
    GetApp()->GetTaskList()->Add(&probe);
    probe.start = GetApp()->GetTickTime();
    Press("page:auto");
    GetApp()->GetTaskList()->Remove(&probe);
    page = SaveScreenGame::Screen()->GetCurrentPage();
    face3 = Face("page:3");
    face_auto = Face("page:auto");
    old_hidden = !Shown(shown + "1");
    new_shown = Shown(incoming + "1");
    rest_y = Element(incoming + "1")->GetPosition().y;
    SaveScreenGame::Close();
  });
  g.game.Run(play_test::kCheckpoint);
  ASSERT_TRUE(g.game.AllChecked()) << g.game.h.output.out << g.game.h.output.err;
  EXPECT_EQ(page, gamemode::kSaveAutoPage);
  EXPECT_EQ(face3, 0);
  EXPECT_EQ(face_auto, 2);
  EXPECT_TRUE(old_hidden);
  EXPECT_TRUE(new_shown);
  EXPECT_EQ(rest_y, gamemode::kSaveBoxStep);
  // Box 1 of the incoming set comes up from 108 + 545: half way at D/2,
  // at rest (rest_y) at D.
  ASSERT_EQ(probe.samples.size(), 1u);
  // 108 + 545 / 2 is 380. The slide covers about 1.4 pixels a millisecond, so a margin of 30
  // allows for a start some 20 ms, or four frames, late.
  EXPECT_NEAR(probe.samples[0].second, gamemode::kSaveBoxStep + gamemode::kSavePageSlide / 2, 30);
}

TEST(SaveLoadScreen, WithoutASourceASaveTakesTheCurrentCapture) {
  SaveScreenGame g;
  int64_t size = -1;
  g.game.Check([&] {
    SaveScreenGame::SetFlags(gamemode::kFlagInGame);
    play_test::PlayGame::Manager()->CurrentMessageText() = CStringUTF8("hello there");
    // Has to come before Open and the save, which then finds no prepared picture to use.
    SaveScreenGame::Screen()->ClearSaveSource();
    SaveScreenGame::Open();
    Press(Box(0, "save"));
    SaveScreenGame::Close();
    std::error_code error;
    // With an error code a missing file gives -1 after the cast instead of throwing inside the
    // running game, and the size comparison then fails normally.
    size = static_cast<int64_t>(fs::file_size(SaveFile("adv_thumb1.dat"), error));
  });
  g.game.Run(play_test::kCheckpoint);
  ASSERT_TRUE(g.game.AllChecked()) << g.game.h.output.out << g.game.h.output.err;
  EXPECT_EQ(size, 8 + 160 * 90 * 4);  // the thumbnail size of "box0:thumb"
}

TEST(SaveLoadScreen, WithBothSystemContainersInUseItDoesNotOpen) {
  SaveScreenGame g;
  bool running = true;
  g.game.Check([&] {
    auto* banks = play_test::PlayGame::Manager()->GetSystemContainer();
    banks->GetBank(0)->SetVisible(1);
    banks->GetBank(1)->SetVisible(1);
    // Goes through the module's RunScreen rather than Open, which would push the screen object
    // directly.
    SaveScreenGame::Module()->RunScreen(nullptr);
    running = SaveScreenGame::Screen()->IsRunning();
    // Both banks are freed again before the script goes on.
    banks->GetBank(0)->SetVisible(0);
    banks->GetBank(1)->SetVisible(0);
  });
  g.game.Run(play_test::kCheckpoint);
  ASSERT_TRUE(g.game.AllChecked()) << g.game.h.output.out << g.game.h.output.err;
  EXPECT_FALSE(running);
  const std::vector<std::string> boxes = g.game.h.Boxes();
  // Exactly one message box: the refusal is reported once, and the size is asserted before
  // boxes[0] is read.
  ASSERT_EQ(boxes.size(), 1u) << g.game.h.output.out;
  EXPECT_NE(boxes[0].find(gamemode::kSaveLoadNoContainer), std::string::npos) << boxes[0];
}

}  // namespace
