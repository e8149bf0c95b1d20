#pragma once
// Script module 0: the scripts' access to the engine itself (history flag word,
// active system request, waits, clock, settings, file test, menu bar, redraw,
// sleep, script messages, animation speed, random chance, quit and restart).
//
// CTimeWait is the run object a timed wait pushes above the document. It ends
// once the engine clock has moved `duration` ms past its start; the test is
// wrap-safe (elapsed = now - start as 32-bit unsigned), so a wait that spans the
// clock's wrap still lasts its full duration.
#include <cstdint>

#include "core/app/run_object.h"
#include "script/func.h"
#include "script/script_host.h"

class CFuncSystem : public CFunc {
 public:
  explicit CFuncSystem(CScriptVM& vm) : CFunc(vm) {}
  void Execute(CScript& script) override;

 private:
  void PushSetting(const CStringUTF8& key_path);
};

class CTimeWait : public CRunObject {
 public:
  // `host` gives the engine clock and must outlive the wait.
  CTimeWait(script::ScriptHost& host, uint32_t duration_ms);

  bool Start() override;
  bool Update() override;
  void End() override {}

  uint32_t GetDuration() const { return m_duration; }

 private:
  script::ScriptHost& m_host;
  uint32_t m_duration;
  uint32_t m_start = 0;
};
