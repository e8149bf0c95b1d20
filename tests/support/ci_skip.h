#pragma once
// Tests that need something outside the program (an X server, a tool) skip
// with their reason on a developer's machine that lacks it, but fail in CI
// (CI=true), where everything they need must be there.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

namespace test_support {

inline bool in_ci() {
  const char* ci = std::getenv("CI");
  return ci != nullptr && std::strcmp(ci, "true") == 0;
}

}  // namespace test_support

// Use in place of GTEST_SKIP() where CI must not skip: it returns from the
// test (or its SetUp) as a skip, or in CI as a fatal failure, with the reason
// streamed after it: `VUMA_SKIP_UNLESS_CI() << "no X server";`.
#define VUMA_SKIP_UNLESS_CI()                                                        \
  return GTEST_MESSAGE_AT_(__FILE__, __LINE__,                                       \
                           test_support::in_ci() ? "CI=true, so this may not skip" : "", \
                           test_support::in_ci() ? ::testing::TestPartResult::kFatalFailure \
                                                 : ::testing::TestPartResult::kSkip)
