#pragma once
// Script module 35: sprite animations.
//   0 (mode) -> value: mode 0 a wait (CSpriteAnimeSync, owned by the
//      application until it runs, deleted by the run-object stack after it
//      ends), mode 1 a background task (id 1, in the manager's created list);
//      other modes push the integer 0.
//   1 (animation, sprite): adds the sprite unless it is listed.
//   2 (animation): runs it (a wait is pushed on the run-object stack, a task
//      joins the manager's running list); the value is emptied after.
//   3 (): deletes every background animation and sets the redraw flag.
// Errors (all arguments popped first) carry the script trace and ask whether
// to quit: Yes ends the game, No ends the call. An emptied value answers
// "not made"; one whose animation has gone answers as a value of the wrong
// kind.
#include "script/func.h"

class CFuncSpriteAnime : public CFunc {
 public:
  explicit CFuncSpriteAnime(CScriptVM& vm) : CFunc(vm) {}
  void Execute(CScript& script) override;

 private:
  void Fail(const char* message);
};
