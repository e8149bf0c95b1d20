#pragma once
// Script module 40: named change animations, kept in the document's registry
// (by name, in byte order).
//   0 (mode, name; mode 0 also package, kind, priority): mode 0 creates and
//      registers (kept even when its creation reported errors); other modes
//      stop, unregister and delete.
//   1 (name) -> 1 or 0.   2 (): deletes every one.   11 () -> the count.
//   12 (index) -> the name at that sorted position.
//   3 (name, id, eleven references): writes priority, kept opacity, kept x, y,
//      width, height, centre x, y (truncated), kept scale x, y (percent) and
//      kept angle as integers.
//   4 (name, id, eleven values): sets priority and centre, keeps opacity (not
//      shown), x, y, scale and angle and moves, scales and turns the sprite.
//   5 (name, id) -> the object's sprite value.
//   6 (mode, name; mode 0 also id): hides that object, or every one.
//   7 (name, sequence, wait): wait 0 plays, 1 plays and waits (CAnimeWait),
//      others nothing.   8 (name, sequence): stops it.
//   9 (name): stops the running sequences.
//   10 (name, sequence): starts it unless it runs, then brings its steps to
//      their end at once.
// A sequence "runs" while its task's last update answered true. Every error
// pops all the arguments first and is thrown with the script trace.
#include <cstdint>
#include <memory>

#include "core/app/document_registry.h"
#include "core/app/run_object.h"
#include "render/change_anime.h"
#include "script/func.h"

namespace modules {

// A registered change animation.
class ChangeAnimeRecord final : public CDocumentObject {
 public:
  explicit ChangeAnimeRecord(std::unique_ptr<render::CChangeAnime> anime)
      : m_anime(std::move(anime)) {}
  render::CChangeAnime& Anime() { return *m_anime; }
  script::Liveness GetLiveness() const { return m_life.watch(); }
  // True while sequence n's task last answered that it runs.
  bool IsSequenceRunning(int32_t n) const;

 private:
  std::unique_ptr<render::CChangeAnime> m_anime;
  script::LifeToken m_life;
};

// Waits for one sequence of a change animation: its start plays the sequence,
// and it ends when the sequence stops running, when the sequence is stopped or
// cleared, or when the animation is deleted. There is no skip.
class CAnimeWait final : public CRunObject {
 public:
  CAnimeWait(ChangeAnimeRecord* record, int32_t sequence);
  bool Start() override;
  bool Update() override;

 private:
  ChangeAnimeRecord* Record() const;

  ChangeAnimeRecord* m_record;
  script::Liveness m_record_life;
  int32_t m_sequence;
};

}  // namespace modules

class CFuncAnime : public CFunc {
 public:
  explicit CFuncAnime(CScriptVM& vm) : CFunc(vm) {}
  void Execute(CScript& script) override;

 private:
  [[noreturn]] void Fail(const std::string& message);
  modules::ChangeAnimeRecord& Find(const CStringUTF8& name);
  render::ISpriteLayer* FindObject(modules::ChangeAnimeRecord& record, int32_t id);
  void Register();
  void GetObjectInfo();
  void SetObjectInfo();
};
