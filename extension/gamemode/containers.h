#pragma once
// The game mode's full-screen containers, each a CContainerSprite of the
// screen size ("Screen" "Size") with a texture inner layer, filed in the
// document's sprite registry so that scripts reach them as sprites:
//
//   message container  priority 50,  number 1818558
//   BANK 0             priority 100, number 1818568
//   BANK 1             priority 101, number 1818569
//
// The message container carries the message window, the choices and the
// system menu (style packages "meswnd", "select", "sysmenu", and "seek",
// "seek_thumb" when registered): their top-level objects become its children
// and start hidden; the container itself shows. The two system containers
// are the layers of the backlog and configuration screens, BANK 0 first.
//
// The containers belong to the registry: every use looks them up by number
// and makes one again when a script released it.
//
// Failures throw the texts below as bare messages (CString); a missing
// package fails the message container with a second line naming it.
// Both records work on the registries of the template's script host (the
// document in a game); a host without registries (a module test) gets
// nothing made and nothing found. Main thread only.
#include <cstdint>

#include "core/app/ex_context.h"
#include "render/container_sprite.h"
#include "script/script_host.h"

namespace gamemode {
struct TemplateContext;
}

namespace gamemode {

inline constexpr int32_t kMessageContainerNumber = 1818558;
inline constexpr int32_t kBank0ContainerNumber = 1818568;
inline constexpr int32_t kBank1ContainerNumber = 1818569;
inline constexpr int32_t kMessageContainerPriority = 50;
inline constexpr int32_t kBank0ContainerPriority = 100;
inline constexpr int32_t kBank1ContainerPriority = 101;

inline constexpr const char kMessageContainerFailed[] = "メッセージコンテナの作成に失敗しました";
inline constexpr const char kBank0ContainerFailed[] = "BANK 0 システムコンテナの作成に失敗しました";
inline constexpr const char kBank1ContainerFailed[] = "BANK 1 システムコンテナの作成に失敗しました";

// The registered container of `number`, or null (also for a sprite that is
// not a container).
render::CContainerSprite* FindGameContainer(script::ScriptHost& host, int32_t number);

// BANK 0 and BANK 1.
class CSystemContainer final : public ExModule {
 public:
  // `context` (may be null: the running document) outlives the record.
  explicit CSystemContainer(const TemplateContext* context = nullptr) : m_context(context) {}

  // Creates both containers, then files them; throws CString.
  void Create();
  // BANK `index` (0 or 1), made again when released; null for another index.
  render::CContainerSprite* GetBank(int index);
  // The first hidden one, BANK 0 before BANK 1; null when both are in use.
  render::CContainerSprite* FreeSystemContainer();

 private:
  const TemplateContext* m_context;
};

// The message container record.
class CMessageContainer final : public ExModule {
 public:
  explicit CMessageContainer(const TemplateContext* context = nullptr) : m_context(context) {}

  // Creates, files and fills the container; throws CString.
  void Create();
  // The container, made again (with the packages' objects) when released.
  render::CContainerSprite* Get();

 private:
  render::CContainerSprite* Build(bool hide_objects);
  const TemplateContext* m_context;
};

}  // namespace gamemode
