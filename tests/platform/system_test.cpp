/*
 * Checks that the executable's folder is the parent of what /proc/self/exe points to, that an
 * override replaces it, and that clearing the override brings the real folder back.
 */
#include "platform/system.h"

#include <gtest/gtest.h>

namespace {

namespace fs = std::filesystem;

TEST(System, ExecutableFolderAndOverride) {
  const std::optional<fs::path> real = platform::executable_folder();
  ASSERT_TRUE(real.has_value());
  const fs::path exe = fs::read_symlink("/proc/self/exe");
  EXPECT_EQ(*real, exe.parent_path());
  EXPECT_TRUE(fs::exists(*real / exe.filename()));

  platform::set_executable_folder("/games/demo");
  EXPECT_EQ(platform::executable_folder(), fs::path("/games/demo"));
  platform::clear_executable_folder();
  EXPECT_EQ(platform::executable_folder(), real);
}

}  // namespace
