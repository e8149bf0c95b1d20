// A save ended at any step of its writes (the process dies there) leaves each
// file holding exactly its old bytes or exactly its new ones, and nothing
// else under their names.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/files.h"
#include "script/modules/func_flag.h"
#include "tests/script/modules/save_game.h"

namespace {

using save_test::ReadBytes;
using save_test::SaveGame;
using save_test::WriteBytes;

int g_step = 0;
int g_end_at = -1;

bool CountOrEnd(platform::AtomicFileStep) {
  if (g_step++ == g_end_at) ::_exit(0);
  return true;
}

class KillDuringSave : public SaveGame {
 protected:
  // Runs `save` once to count its steps and learn the new bytes, then for
  // each step k runs it in a child that dies at step k.
  void Check(const char* what, int32_t sub, std::initializer_list<CScriptValue> args) {
    const std::vector<uint8_t> old_slot = ReadBytes(SlotPath(1));
    const std::vector<uint8_t> old_system = ReadBytes(SlotPath(0));
    g_step = 0;
    g_end_at = -1;
    platform::set_atomic_file_fault_hook(&CountOrEnd);
    Call<CFuncFlag>(sub, args);
    platform::set_atomic_file_fault_hook(nullptr);
    const int steps = g_step;
    ASSERT_GE(steps, 5) << what;
    const std::vector<uint8_t> new_slot = ReadBytes(SlotPath(1));
    const std::vector<uint8_t> new_system = ReadBytes(SlotPath(0));
    ASSERT_TRUE(TakeMessages().empty()) << what;

    for (int k = 0; k < steps; ++k) {
      WriteBytes(SlotPath(1), old_slot);
      WriteBytes(SlotPath(0), old_system);
      const pid_t child = ::fork();
      ASSERT_GE(child, 0);
      if (child == 0) {
        g_step = 0;
        g_end_at = k;
        platform::set_atomic_file_fault_hook(&CountOrEnd);
        Call<CFuncFlag>(sub, args);
        ::_exit(3);  // the save ran past its last step
      }
      int status = 0;
      ASSERT_EQ(::waitpid(child, &status, 0), child);
      ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << what << " step " << k;
      const std::vector<uint8_t> slot = ReadBytes(SlotPath(1));
      const std::vector<uint8_t> system = ReadBytes(SlotPath(0));
      EXPECT_TRUE(slot == old_slot || slot == new_slot) << what << " step " << k;
      EXPECT_TRUE(system == old_system || system == new_system) << what << " step " << k;
      for (const auto& entry : std::filesystem::directory_iterator(save_dir)) {
        const std::string name = entry.path().filename().string();
        if (name == "flag00.dat" || name == "flag01.dat") continue;
        // What a dead writer leaves is its hidden temporary file, never a
        // file under a save's name.
        EXPECT_EQ(name[0], '.') << what << " step " << k << ": " << name;
        std::filesystem::remove(entry.path());
      }
    }
  }
};

TEST_F(KillDuringSave, SlotAndSystemFilesAreOldOrNew) {
  Start();
  Call<CFuncFlag>(0);
  vars().bank0[0] = CScriptValue(1);
  vars().bank1[0] = CScriptValue(1);
  Call<CFuncFlag>(1, {CScriptValue(1)});
  Call<CFuncFlag>(3);
  // A new main script name changes the system file too; new values change the slot.
  doc->AttachScript(doc->LoadScript("other.scd", 0).release());
  vars().bank0[0] = CScriptValue("changed");
  vars().bank1[0] = CScriptValue(2);
  Check("slot save", 1, {CScriptValue(1)});
  Check("system-bank save", 3, {});

  // What a dead writer left is removed at the next save of that file; a live
  // writer's file stays.
  const pid_t dead = ::fork();
  if (dead == 0) ::_exit(0);
  ::waitpid(dead, nullptr, 0);
  const auto stale = save_dir / (".flag01.dat.tmp-" + std::to_string(dead) + "-0");
  const auto live = save_dir / (".flag01.dat.tmp-" + std::to_string(::getppid()) + "-0");
  WriteBytes(stale, {1});
  WriteBytes(live, {1});
  Call<CFuncFlag>(1, {CScriptValue(1)});
  EXPECT_FALSE(std::filesystem::exists(stale));
  EXPECT_TRUE(std::filesystem::exists(live));
}

}  // namespace
