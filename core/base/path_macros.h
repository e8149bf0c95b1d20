#pragma once
// Path macros: "%game%" stands for the game folder (the executable's folder)
// and "%save%" for the save folder. Settings and scripts name their files with
// them, in any letter case and with '\' separators, as made for a
// case-insensitive file system.
//
// ExpandPathMacros changes its ARGUMENT in place (callers rely on that) and
// also answers a copy:
// 1. the part of the path that the script or data file wrote is lower-cased
//    (ASCII letters only); a leading game or save folder that is already
//    expanded keeps its case, so "/home/Alice/..." survives a second expansion;
// 2. every "%game%" and "%save%" is replaced by its folder (with a trailing
//    '/'), which keeps its own case; '\' becomes '/';
// 3. the name below the folder is resolved ignoring case (platform/files.h),
//    so a file named "Data/Movie.MPG" on disk is found; a missing file keeps
//    the lower-case name for a caller that creates it;
// 4. a name that would leave its folder (an absolute path without a macro, a
//    drive prefix, a ".." component) expands to the empty text, which no file
//    operation opens.
// A name without a macro stays relative to the game folder, which start-up
// makes the current folder.
//
// Threading: the folders are guarded by a lock; expansion may run on any thread.
#include "core/base/string_utf8.h"

CStringUTF8 ExpandPathMacros(CStringUTF8& path);

// Steps 1 and 2 only, for a path that a script takes apart as text rather than
// opens: the written part lower-cased and the macros replaced; separators stay
// as written and nothing is looked up. Changes its argument in place too.
CStringUTF8 ExpandPathMacroText(CStringUTF8& path);

// The expansion of a name of the game's own files that the engine loads code or
// data from (an archive named by the settings): like ExpandPathMacros, and
// also empty when the name lies in the save folder, which holds save data only.
CStringUTF8 ExpandGameFilePath(const CStringUTF8& name);

namespace base {

// The folder "%save%" stands for; empty until start-up has made it.
void set_macro_save_folder(CStringUTF8 folder);
// The folders as expansion uses them, each with one trailing '/'. The game
// folder is the executable's folder of the platform (platform/system.h, which
// the headless runner points at its game folder); the save folder stays empty
// while it is not set.
CStringUTF8 macro_game_folder();
CStringUTF8 macro_save_folder();

}  // namespace base
