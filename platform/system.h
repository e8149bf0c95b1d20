#pragma once
// Facts about the running program that the engine reads from the system.
//
// Threading: set_executable_folder is meant for start-up (the headless runner)
// and for tests; reading and setting are safe from any thread.
#include <filesystem>
#include <optional>

namespace platform {

// The folder that holds the running executable (from /proc/self/exe), or the
// folder given to set_executable_folder. The game's files are found here, so
// a game ships as its folder with a copy of the engine in it. Empty optional
// when the system cannot say.
std::optional<std::filesystem::path> executable_folder();

// Makes executable_folder() answer `folder` from now on: the headless runner
// treats its GAME_DIR argument as the executable's folder.
void set_executable_folder(std::filesystem::path folder);
// Goes back to the real executable's folder.
void clear_executable_folder();

}  // namespace platform
