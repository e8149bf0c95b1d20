#pragma once
// Module 25 (movies) and the document's movie stream, joined to the engine by
// its assembly.
#include "platform/message_box.h"
#include "script/script_vm.h"

namespace audio {

// Registers module 25 in `table`.
void RegisterMovieModules(script::ModuleTable& table);
// The document's start makes its movie stream from now on; the codec notice
// goes to `dialogs` (null: the application's message box).
void ConnectMovies(platform::MessageBox* dialogs);
// The factory removed again.
void DisconnectMovies();

}  // namespace audio
