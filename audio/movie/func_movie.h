#pragma once
// Script module 25, CFuncMovie: movies for the script through the document's
// one CMediaStream. The script names the media sprite (6), opens a movie with
// or without looping (0), runs it (1), stops it (2), reads its state (3), sets
// its volume (4) and waits for it (5) with CMovieWait, which leaves 1 when the
// player skipped it (allowed while flag-word bit 0x100 is set) or 0 when it
// ended.
//
// Function 1 sets the playing bit only once the movie runs, so a wait after a
// failed open or run ends at once with 0; it gives up waiting for the running
// state after 5 s. Main thread only.
#include <cstdint>

#include "core/app/run_object.h"
#include "script/func.h"

namespace audio {

class CMediaStream;

// The document's movie stream, or null.
CMediaStream* GetMediaStream();

class CFuncMovie final : public CFunc {
 public:
  explicit CFuncMovie(CScriptVM& vm) : CFunc(vm) {}
  void Execute(CScript& script) override;
  void Open();
  void Run(CMediaStream& stream);
};

class CMovieWait final : public CRunObject {
 public:
  // The flag-word bit that lets the player skip a movie.
  static constexpr uint32_t kSkipAllowed = 0x100;

  CMovieWait() { m_persistent = false; }
  bool Start() override;
  void End() override {}
  bool Update() override;

 private:
  // Ends the wait with `result` on the value stack and the movie stopped.
  bool Finish(int32_t result);

  int32_t m_skip_code = 0;
  uint8_t m_pressed = 0;
};

}  // namespace audio
