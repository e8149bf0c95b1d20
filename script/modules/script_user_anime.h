#pragma once
// CScriptUserAnime: a user animation whose four stages run functions 0 to 3 of
// an ".anime" plug-in (prepare, begin, step, end). Each stage runs its function
// to its end inside the call, with the document's second frame-value stack in
// use and an argument table of two integers (none for prepare):
//   begin and step: elapsed time - start, end - start;
//   end:            the time it receives (already the time since the step's
//                   start), end - start;
// where start and end are scaled by the animation speed mode (1 halves them,
// 2 makes them 0). A stage whose function the plug-in does not define runs
// nothing. After every end stage the plug-in's locals are reset, so the next
// animation from it starts fresh; all animations of one plug-in share those
// locals.
//
// Ownership: shared (std::shared_ptr). The document keeps a share from the
// creation on (until its next resume or restart reset); the animation step that
// runs it takes its own (shared_from_this). Script values name it by a weak
// handle, so a value outliving both answers as a value of the wrong kind. (An
// owning slot in every script value would cost the VM's step about a sixth of
// its speed.) The callback entries belong to the plug-in registry, which
// outlives it. Main thread only.
#include <cstdint>
#include <map>
#include <memory>

#include "script/plugin_registry.h"
#include "script/script_host.h"
#include "script/script_value.h"
#include "script/user_anime.h"

class CScriptUserAnime final : public IUserAnime,
                               public std::enable_shared_from_this<CScriptUserAnime> {
 public:
  explicit CScriptUserAnime(script::ScriptHost& host) : m_host(host) {}

  // Files `entry` under its function id (0 to 3) unless one is there.
  bool RegisterCallback(int32_t id, PluginFunctionEntry* entry);

  void AnimePrepare(const AnimeStepTimes& step) override;
  void AnimeBegin(const AnimeStepTimes& step, uint32_t elapsed) override;
  void AnimeStep(const AnimeStepTimes& step, uint32_t elapsed) override;
  void AnimeEnd(const AnimeStepTimes& step, uint32_t elapsed) override;

  // Watches this object's lifetime for script values that name it.
  script::Liveness Watch() const { return m_token.watch(); }

 private:
  // `since_start` is the first argument, already relative to the step's start.
  void RunStage(int32_t id, bool with_arguments, int32_t since_start, int32_t duration);
  void Stage(int32_t id, const AnimeStepTimes& step, uint32_t time, bool time_from_start);

  script::ScriptHost& m_host;
  std::map<int32_t, PluginFunctionEntry*> m_callbacks;
  script::LifeToken m_token;
};
