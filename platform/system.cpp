/*
 * Keeps one optional folder override behind a mutex; lookups return a copy of it, or resolve the
 * executable's link afresh when none is set.
 */
#include "platform/system.h"

#include <mutex>
#include <system_error>

namespace platform {
namespace {

std::mutex g_mutex;
std::optional<std::filesystem::path> g_override;

}  // namespace

std::optional<std::filesystem::path> executable_folder() {
  {
    // The inner block releases the mutex before the file system is read.
    std::scoped_lock lock(g_mutex);
    if (g_override) return g_override;
  }
  // With an error code, a failed link read yields nullopt instead of throwing.
  std::error_code error;
  const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", error);
  if (error || exe.empty() || !exe.has_parent_path()) return std::nullopt;
  return exe.parent_path();
}

void set_executable_folder(std::filesystem::path folder) {
  std::scoped_lock lock(g_mutex);
  g_override = std::move(folder);
}

void clear_executable_folder() {
  std::scoped_lock lock(g_mutex);
  g_override.reset();
}

}  // namespace platform
