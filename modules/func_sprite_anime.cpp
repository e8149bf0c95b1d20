/*
 * Lets scripts create sprite animations, add sprites to them, run them and clear the manager's.
 * Function 0 pushes an animation value, made either as a CSpriteAnimeSync queued with the
 * application or as a task of the document's manager; functions 1 and 2 turn such a value back
 * into a pointer and act on it. A value whose object is gone gets a different message from one of
 * the wrong type.
 */
#include "modules/func_sprite_anime.h"

#include "core/app/vuma_win_app.h"
#include "core/app/vuma_win_doc.h"
#include "modules/anime_values.h"
#include "modules/sprite_anime_sync.h"
#include "render/sprite_anime.h"

namespace {

constexpr const char* kNotAnAnime = "アニメオブジェクトを渡してください";
constexpr const char* kAnimeNotMade = "アニメオブジェクトが作成されていません";
constexpr const char* kAnimeNotMadeRun = "アニメオブジェクトが作成されていません。\n終了しますか？";
constexpr const char* kNotASprite = "スプライトオブジェクトを渡してください";
constexpr const char* kSpriteNotMade = "スプライトオブジェクトが作成されていません";

render::CSpriteAnimeManager* Manager(script::ScriptHost& host) {
  // Null when the host is not the document or its manager is of another type; callers then skip
  // the manager's work.
  auto* doc = dynamic_cast<CVUMAWinDoc*>(&host);
  return doc ? dynamic_cast<render::CSpriteAnimeManager*>(doc->GetSpriteAnimeManager()) : nullptr;
}

}  // namespace

void CFuncSpriteAnime::Fail(const char* message) {
  // Callers return straight after this, so a refused call changes no animation.
  ConfirmForceQuit(m_document.FormatScriptError(CStringUTF8(message)));
}

void CFuncSpriteAnime::Execute(CScript& /*script*/) {
  const int32_t fn = PopInt();
  switch (fn) {
    case 0: {
      const int32_t mode = PopInt();
      // Stays as constructed for other modes or a missing application or manager, and is pushed
      // regardless, so function 0 yields one result on each path.
      CScriptValue value;
      if (mode == 0) {
        CVUMAWinApp* app = GetApp();
        if (app != nullptr) {
          auto* sync = new modules::CSpriteAnimeSync();
          sync->SetPersistent(false);
          // The application's list and the script value refer to this same object.
          app->AddPendingRunObject(sync);
          modules::SetAnimeValue(value, sync);
        }
      } else if (mode == 1) {
        if (render::CSpriteAnimeManager* manager = Manager(m_document)) {
          modules::SetAnimeValue(value, manager->CreateTask());
        }
      }
      PushResult(value);
      return;
    }
    case 1: {
      const CScriptValue anime_value = PopValue();
      // Both values are popped before either is checked, which keeps the stack balanced on
      // failure.
      const CScriptValue sprite_value = PopValue();
      render::ISpriteAnime* anime = modules::AnimeOf(anime_value);
      if (anime == nullptr) {
        return Fail(modules::IsEmptiedAnime(anime_value) ? kAnimeNotMade : kNotAnAnime);
      }
      render::ISpriteLayer* sprite = modules::SpriteOf(sprite_value);
      if (sprite == nullptr) {
        // The type is tested on the resolved value, so a reference to a sprite variable is judged
        // by what it refers to.
        const bool emptied = sprite_value.ResolveValue().GetType() == CScriptValue::kTypeSprite &&
                             sprite_value.IsEmptied();
        return Fail(emptied ? kSpriteNotMade : kNotASprite);
      }
      anime->AddSprite(sprite);
      return;
    }
    case 2: {
      CScriptValue anime_value = PopValue();
      render::ISpriteAnime* anime = modules::AnimeOf(anime_value);
      if (anime == nullptr) {
        return Fail(modules::IsEmptiedAnime(anime_value) ? kAnimeNotMadeRun : kNotAnAnime);
      }
      // Emptied first: the run may hand the animation to its new owner, which
      // may end it at once.
      modules::SetAnimeValue(anime_value, nullptr);
      // Uses the pointer fetched before the value was emptied; do not touch `anime` after this
      // call.
      anime->Run();
      return;
    }
    case 3:
      if (render::CSpriteAnimeManager* manager = Manager(m_document)) manager->Clear();
      // Requested even without a manager.
      m_document.SetRedrawFlag();
      return;
    default:
      return;
  }
}
