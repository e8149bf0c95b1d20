// Setups with counts a script claims: negative is none, beyond the cap the
// setup's creation message (with the script trace), nothing allocated.
#include <gtest/gtest.h>

#include "extension/char_manager.h"
#include "extension/image_manager.h"
#include "tests/extension/scene_modules.h"
#include "tests/modules/module_rig.h"

namespace {

using extension::testing::Scene;
using extension::testing::SceneDriver;

// A rig with the scene driver; the managers go while its registries and
// display live. A rig whose script threw is not run again.
struct SceneRig {
  // Call with kModule then reaches SceneDriver::Execute, which pops the manager id and leaves the
  // rest of the arguments to that manager.
  SceneRig() { rig.table.Set(SceneDriver::kModule, &script::RunModule<SceneDriver>); }
  // The body runs before the member rig is destroyed. Scene() is one static object and the driver
  // makes a manager only when its cell is empty, so without the release the next rig would run on
  // this one's managers.
  ~SceneRig() { Scene().Release(); }
  modules::testing::Rig rig;
};

TEST(ManagerSetup, CountsAreHeldToNoneAndACap) {
  struct Case {
    int id;
    int count;
    const char* thrown;  // "" when the setup succeeds
    // Slots or entries after the setup; compared only in rows whose setup succeeds.
    size_t cells;
  };
  // 4096 slots still pass and 1000000000 do not, so the image manager's cap lies between them.
  const std::vector<Case> cases = {
      {2, -5, "", 0},
      {2, 4096, "", 4096},
      {2, 1000000000, CImageManager::kBank0Failed, 0},
      {3, -1, "", 0},
      {3, 3, "", 3},
      {3, 2147483647, CCharManager::kSetupFailed, 0},
  };
  for (const Case& c : cases) {
    // A new rig for each row: the managers of the row before are gone, and a throw ends only its
    // own rig.
    SceneRig scene;
    modules::testing::Rig& rig = scene.rig;
    // The image manager takes the priority first, the character manager the count.
    const std::string count = std::to_string(c.count);
    // The leading "0" is the setup command. For id 2 and count -5 the list is 0, 5, -5, 100, 0;
    // for id 3 and count 3 it is 0, 3, 5, 100, 0.
    const std::vector<std::string> args = c.id == 2 ? std::vector<std::string>{"0", "5", count, "100", "0"}
                                                    : std::vector<std::string>{"0", count, "5", "100", "0"};
    const std::string code = modules::testing::Call(SceneDriver::kModule, c.id, args);
    const std::string thrown = rig.RunThrowing(code);
    if (*c.thrown == '\0') {
      EXPECT_EQ(thrown, "") << c.id << " " << c.count;
      const size_t cells =
          c.id == 2 ? Scene().image->GetSlots().size() : Scene().chars->GetEntries().size();
      EXPECT_EQ(cells, c.cells) << c.id << " " << c.count;
    } else {
      // A prefix test, because the script trace follows the message in the same text.
      EXPECT_EQ(thrown.rfind(c.thrown, 0), 0u) << c.id << " " << c.count << ": " << thrown;
      EXPECT_NE(thrown.find("rig.sc"), std::string::npos) << "with the script trace: " << thrown;
    }
  }
  // A slot outside the array is ignored.
  SceneRig scene;
  modules::testing::Rig& rig = scene.rig;
  // With one slot only index 0 is valid. Command 5 takes the slot last and tries 1, just past the
  // end, and -1; command 4 takes it right after the name and uses 0.
  rig.Run(modules::testing::Call(SceneDriver::kModule, 2, {"0", "0", "1", "0", "0"}) +
          modules::testing::Call(SceneDriver::kModule, 2, {"5", "\"x.png\"", "0", "0", "1"}) +
          modules::testing::Call(SceneDriver::kModule, 2, {"5", "\"x.png\"", "0", "0", "-1"}) +
          modules::testing::Call(SceneDriver::kModule, 2, {"4", "\"x.png\"", "0"}));
  ASSERT_EQ(Scene().image->GetSlots().size(), 1u);
  EXPECT_TRUE(Scene().image->GetSlots()[0].used);
  // The two ignored calls must still have popped their arguments.
  EXPECT_TRUE(rig.stack().empty());
}

// Every command pops exactly its arguments and pushes its results only.
TEST(ManagerSetup, EveryCommandKeepsTheStackBalanced) {
  // One rig serves all rows, so a manager made by one row is still there for the later ones; this
  // is why each id's rows begin with its command 0.
  SceneRig scene;
  modules::testing::Rig& rig = scene.rig;
  struct Case {
    int id;
    std::vector<std::string> args;  // command first
    // Results the command leaves above the marker value.
    size_t pushed;
  };
  const std::vector<Case> cases = {
      {1, {"0", "10", "100"}, 0},         {1, {"1"}, 1},
      {1, {"2", "-1"}, 0},                {1, {"3", "0", "-1"}, 0},
      {1, {"4", "\"m.png\"", "-1"}, 0},   {1, {"5", "\"m.png\"", "0", "-1"}, 0},
      {1, {"6"}, 0},                      {2, {"0", "1", "2", "3", "0"}, 0},
      {2, {"1", "\"none.png\""}, 0},      {2, {"2", "1", "2"}, 0},
      {2, {"3", "50"}, 0},                {2, {"4", "\"s.png\"", "0"}, 0},
      {2, {"5", "\"s.png\"", "1", "2", "1"}, 0}, {2, {"6"}, 0},
      {2, {"7"}, 0},                      {2, {"8", "100"}, 0},
      {2, {"9", "\"m.png\"", "100"}, 0},  {2, {"10", "1", "2", "50", "100"}, 0},
      {2, {"11", "1", "1"}, 0},           {2, {"12"}, 0},
      {2, {"13"}, 1},                     {2, {"14"}, 0},
      {2, {"15", "100"}, 0},              {2, {"16"}, 0},
      {2, {"17"}, 1},                     {2, {"18"}, 1},
      {2, {"19", "\"none.json\""}, 0},    {2, {"20"}, 0},
      {2, {"21"}, 0},                     {3, {"0", "2", "5", "100", "0"}, 0},
      {3, {"1", "\"none.json\""}, 0},     {3, {"2", "\"p.json\"", "1", "100", "0", "0", "1"}, 0},
      {3, {"5", "1", "-1"}, 0},           {3, {"6", "1", "-1"}, 0},
      {3, {"7", "-1"}, 0},                {3, {"8", "1", "0", "0", "1", "1", "0", "10"}, 0},
      {3, {"9", "1", "1", "1", "10"}, 0}, {3, {"10", "1", "1", "1"}, 0},
      {3, {"11"}, 0},                     {3, {"12"}, 0},
      {3, {"13"}, 0},                     {99, {"0"}, 0},
      {99, {"1"}, 1},                     {99, {"2"}, 0},
      {99, {"3"}, 0},
  };
  for (const Case& c : cases) {
    const std::vector<std::string> args(c.args.begin(), c.args.end());
    // 4242 lies below the arguments as a marker. An argument left behind makes the stack too
    // large; a command that pops one too many and pushes one too many keeps the size but loses the
    // marker, so both size and front are checked. Image command 13 must leave two values, 4242
    // first.
    rig.Run("push 4242\n" + modules::testing::Call(SceneDriver::kModule, c.id, args));
    // Fatal on a mismatch, since front() needs a stack that is not empty.
    ASSERT_EQ(rig.stack().size(), 1 + c.pushed) << c.id << " " << c.args[0];
    EXPECT_EQ(rig.stack().front().GetInt(), 4242) << c.id << " " << c.args[0];
    // Leftover results would count against the next row's size.
    rig.stack().clear();
  }
}

}  // namespace
