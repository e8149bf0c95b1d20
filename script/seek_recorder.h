#pragma once
// The message marker's hook for the game mode's seek manager: every message
// marker calls the recorder set here with its VM and kind operand, after the
// host's RecordSeekPoint. The template manager sets it while a seek manager
// exists and clears it (an empty function) when the manager goes.
//
// Threading: main thread only.
#include <cstdint>
#include <functional>

class CScriptVM;

namespace script {

using SeekRecorder = std::function<void(CScriptVM& vm, int32_t kind)>;

void SetSeekRecorder(SeekRecorder recorder);

}  // namespace script
