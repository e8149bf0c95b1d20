/*
 * Runs the script calls on containers. Functions 0, 1, 2, 4 and 12 go to code that pops its own
 * arguments; the others share one path in Execute: pop the object, pop as many integers as
 * IntArguments says, resolve the sprite, act, then set the redraw flag. Register files new
 * containers in the document's registry, and GetContainer gives them out as sprite values, which
 * later calls resolve again. Adding or removing a child goes together with SetStyleParentLink, so
 * that the link and the container's child list agree.
 */
#include "modules/func_container.h"

#include <memory>

#include "core/base/exceptions.h"
#include "modules/func_sprite.h"
#include "modules/module_args.h"
#include "modules/sprite_registry.h"
#include "render/container_sprite.h"

namespace {

using render::CContainerSprite;
using render::ISpriteLayer;

// The container layer kind of a kind argument; 0 for a kind outside the table.
int ContainerKind(int32_t kind) {
  switch (kind) {
    case 0:
    case 1:
    case 3:
      return CContainerSprite::kSoftware;
    case 2:
    case 4:
      return CContainerSprite::kTexture;
    default:
      // 0 can mean failure because the real layer kinds are 3 and 4; Register throws on it before
      // it builds anything.
      return 0;
  }
}

// How many integers functions 5-14 take after the container.
int IntArguments(int32_t function) {
  // These counts must match what the switch in Execute reads. A function missing here would leave
  // its integer on the script stack and work with the 0 that args starts with. Function 3 passes
  // through here too and takes none.
  switch (function) {
    case 5:
    case 6:
    case 8:
      return 1;
    case 7:
    case 9:
      return 2;
    default:
      return 0;
  }
}

}  // namespace

void CFuncContainer::Execute(CScript& /*script*/) {
  const int32_t function = PopInt();
  switch (function) {
    case 0:
      Register();
      return;
    case 1:
      GetContainer();
      return;
    case 2:
      SetChild();
      return;
    case 4:
      CFuncSprite::Properties(m_vm, m_document, modules::kNeedContainer);
      return;
    case 12:
      SetClip();
      return;
    default:
      break;
  }
  if (function != 3 && (function < 5 || function > 14)) return;

  const CScriptValue object = PopValue();
  int32_t args[2] = {0, 0};
  for (int i = 0; i < IntArguments(function); ++i) args[i] = PopInt();
  // 3 and 13 work on the children: only a container will do. The others are
  // sprite operations that any sprite value answers.
  ISpriteLayer* sprite =
      function == 3 || function == 13 ? modules::ContainerOf(object) : modules::SpriteOf(object);
  if (sprite == nullptr) {
    modules::ShowScriptError(m_document, CStringUTF8(modules::kNeedContainer));
    if (function == 10 || function == 11) PushResult(0);
    return;
  }
  switch (function) {
    case 3: {
      auto* container = static_cast<CContainerSprite*>(sprite);
      // The links are cut while the child list can still be walked; after RemoveAllChildren the
      // container no longer leads to its former children.
      for (ISpriteLayer* child : container->GetChildren()) {
        modules::SetStyleParentLink(*child, nullptr);
      }
      container->RemoveAllChildren();
      break;
    }
    case 5:
      if (args[0] != 0) {
        sprite->Show();
      } else {
        sprite->Hide();
      }
      break;
    case 6:
      sprite->SetPriority(args[0]);
      break;
    case 7:
      sprite->SetPosition(args[0], args[1]);
      break;
    case 8:
      sprite->SetAlpha(args[0]);
      break;
    case 9:
      sprite->SetCenter(static_cast<float>(args[0]), static_cast<float>(args[1]));
      break;
    case 10:
      PushResult(sprite->IsVisible() ? 1 : 0);
      // Returns rather than breaks, because a query changes nothing that needs drawing. Function
      // 11 breaks to the redraw flag, since its update may have changed the sprite.
      return;
    case 11:
      PushResult(sprite->UpdateAnimes() ? 1 : 0);
      break;
    case 13:
      // The cast holds because 13, like 3, was resolved with ContainerOf above. A function added
      // here that needs a container must join that condition first.
      static_cast<CContainerSprite*>(sprite)->Compose();
      break;
    case 14:
      sprite->ClearAnimes();
      break;
    default:
      return;
  }
  m_document.SetRedrawFlag();
}

void CFuncContainer::Register() {
  const int32_t mode = PopInt();
  const int32_t number = PopInt();
  IdObjectMap* registry = modules::FindContainerRegistry(m_document);
  switch (mode) {
    case 0: {
      // Popped before the registry is looked at, so a call that ends early still takes its seven
      // integers off the stack.
      const auto [x, y, width, height, priority, kind, dynamic] = modules::PopInts<7>(m_vm);
      if (registry == nullptr) return;
      if (registry->IdObjectMapContains(number)) {
        modules::ShowScriptError(m_document, FormatString(kTaken, number));
        return;
      }
      const int layer_kind = ContainerKind(kind);
      // Both limits count: 16384 x 4096 is exactly 2^26 pixels and passes, while 16384 x 8192 has
      // allowed sides but 2^27 pixels and throws.
      if (layer_kind == 0 || !modules::IsPictureSizeAllowed(width, height)) {
        modules::ThrowScriptError(m_document, CStringUTF8(kCreateFailed));
      }
      auto container = std::make_unique<CContainerSprite>(layer_kind, modules::IsFlag(dynamic));
      container->Create(x, y, width, height, priority, layer_kind);
      // Needs the picture that Create makes, so it follows Create, and it precedes the filing,
      // after which `container` is empty.
      if (render::ILayer* picture = container->GetPixelLayer()) {
        picture->FillAlpha(0, 0, width, height, 255);
      }
      modules::FileRegistered(*registry, number, std::move(container));
      m_document.SetRedrawFlag();
      return;
    }
    default:
      modules::ReleaseOrQuery(m_document, m_vm, registry, mode, number);
      return;
  }
}

void CFuncContainer::GetContainer() {
  const int32_t number = PopInt();
  IdObjectMap* registry = modules::FindContainerRegistry(m_document);
  ISpriteLayer* container = registry ? modules::FindRegistered(*registry, number) : nullptr;
  // A missing registry and an unknown number end alike. The throw does not return, so
  // MakeSpriteValue is not given null.
  if (container == nullptr) modules::ThrowScriptError(m_document, FormatString(kUnknown, number));
  PushResult(modules::MakeSpriteValue(container));
}

void CFuncContainer::SetChild() {
  const CScriptValue container_value = PopValue();
  const CScriptValue child_value = PopValue();
  const int32_t mode = PopInt();
  CContainerSprite* container = modules::ContainerOf(container_value);
  if (container == nullptr) {
    modules::ShowScriptError(m_document, CStringUTF8(modules::kNeedContainer));
    return;
  }
  ISpriteLayer* child = modules::SpriteOf(child_value);
  if (child == nullptr) {
    modules::ShowScriptError(m_document, CStringUTF8(modules::kNeedSprite));
    return;
  }
  if (mode == 0) {
    // A cycle (the container itself, or one it lies in) is refused unchanged.
    if (container->AddChild(child)) modules::SetStyleParentLink(*child, container);
  } else {
    // A sprite that lies in another container stays there, link and all.
    const bool was_child = child->GetParent() == container;
    // The parent had to be read before this call, which ends the very relation that `was_child`
    // records.
    container->RemoveChild(child);
    if (was_child) modules::SetStyleParentLink(*child, nullptr);
  }
  m_document.SetRedrawFlag();
}

void CFuncContainer::SetClip() {
  const CScriptValue object = PopValue();
  const auto [x, y, width, height, opacity] = modules::PopInts<5>(m_vm);
  CContainerSprite* container = modules::ContainerOf(object);
  if (container == nullptr) {
    modules::ShowScriptError(m_document, CStringUTF8(modules::kNeedContainer));
    return;
  }
  // With x 10, y 20, width 100 and height 50 the clip runs from 10 to 110 across and from 20 to 70
  // down.
  container->SetClipRect(x, y, width, height, opacity);
  m_document.SetRedrawFlag();
}
