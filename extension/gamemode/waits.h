#pragma once
// The game mode's two waits, persistent run objects on the input cycle of
// CExPackageRunObject that their owners push again for every wait:
//
// CAudioWait (the audio manager's command 37): ends when its channel no
// longer plays (looked at in every idle step), on the release of decide,
// cancel, Enter, Escape or a tap, and on skip, the wheel or Stop. A held
// button does not end it; its release does. Its End stops the channel with
// its queue (a voice through the voice module's own stop), whatever ended it.
//
// CExUIHitretObject (template sub-command 10, through CExUIHitret): the same
// input ends it, and a time-out in ms: 0 or less waits for input only. Its
// Start sets the wheel count to 0 and the deadline, compared wrap-safely
// with the engine clock.
//
// The template manager owns both (the audio wait in a cell of its own, handed
// to the audio manager); they reach the channels through the running
// document's machine.
//
// Both also do the base's End (the click latch bit cleared, the button and
// key records reset), so the script below does not see the same click.
// Main thread only.
#include <cstdint>
#include <memory>

#include "core/app/ex_context.h"
#include "extension/gamemode/package_run_object.h"
#include "script/script_vm.h"

namespace gamemode {

// The input reactions the two waits share.
class CInputWait : public CExPackageRunObject {
 public:
  CInputWait() : CExPackageRunObject(/*persistent=*/true) {}
  // Running, the cycle reset, the click latch bit cleared.
  bool Start() override;
  void OnDecide(uint8_t pressed) override { EndOnRelease(pressed); }
  void OnCancel(uint8_t pressed) override { EndOnRelease(pressed); }
  void OnEnterKey(uint8_t pressed) override { EndOnRelease(pressed); }
  void OnEscapeKey(uint8_t pressed) override { EndOnRelease(pressed); }
  void OnTap(int32_t, int32_t, uint8_t pressed) override { EndOnRelease(pressed); }
  void OnSkipKey(uint8_t) override { m_running = false; }
  void OnMouseWheel(int32_t) override { m_running = false; }
  void Stop() override { m_running = false; }

 private:
  void EndOnRelease(uint8_t pressed) {
    if (!pressed) m_running = false;
  }
};

class CAudioWait : public CInputWait, public ExModule {
 public:
  enum Kind : int32_t { kMusic = 0, kEffect = 1, kVoice = 2 };

  void Set(int32_t kind, int32_t channel) {
    m_kind = kind;
    m_channel = channel;
  }
  int32_t GetKind() const { return m_kind; }
  int32_t GetChannel() const { return m_channel; }

  void OnIdle() override;
  void End() override;

 private:
  int32_t m_kind = kMusic;
  int32_t m_channel = 0;
};

class CExUIHitretObject : public CInputWait {
 public:
  void SetTimeout(int32_t timeout_ms) { m_timeout = timeout_ms; }
  int32_t GetTimeout() const { return m_timeout; }
  uint32_t GetDeadline() const { return m_deadline; }

  bool Start() override;
  void OnIdle() override;

 private:
  int32_t m_timeout = 0;
  uint32_t m_deadline = 0;
};

// Template sub-command 10: pops the time-out and pushes the click wait; the
// script goes on when the wait ends.
class CExUIHitret final : public ExModule {
 public:
  CExUIHitret();
  ~CExUIHitret() override;
  void Execute(CScriptVM& vm, CScript& script) override;
  CExUIHitretObject& GetObject() { return *m_object; }

 private:
  std::unique_ptr<CExUIHitretObject> m_object;
};

// The engine clock (0 without an application).
uint32_t EngineNow();

}  // namespace gamemode
