/*
 * Makes the game mode's screen-sized container sprites, two banks and one message container, and
 * files them in the host's sprite registry, which then owns them. Callers get raw pointers, so the
 * getters go back to the registry each time and rebuild a container that is gone. Without a host
 * they return null, while a failure of size, creation or filing throws a CString with that
 * container's text. The required style packages must be registered before the message container is
 * built.
 */
#include "extension/gamemode/containers.h"

#include <memory>

#include "core/app/vuma_win_app.h"
#include "core/app/vuma_win_doc.h"
#include "core/base/exceptions.h"
#include "core/base/system_info.h"
#include "extension/gamemode/template_context.h"
#include "modules/func_style.h"
#include "modules/module_args.h"
#include "modules/sprite_registry.h"
#include "ui/style_package.h"

namespace gamemode {

namespace {

constexpr const char kMissingPackage[] = "%s が見つかりません。";

// The packages the message container carries; the first three are required.
constexpr const char* kRequiredPackages[] = {"meswnd", "select", "sysmenu"};
// These are carried along when present and skipped without an error when not.
constexpr const char* kOptionalPackages[] = {"seek", "seek_thumb"};

// The number is the key in the sprite registry, the priority goes to the sprite's Create, and
// failure is the text thrown when any step fails.
struct ContainerDef {
  int32_t number;
  int32_t priority;
  const char* failure;
};

// The position in this array is the bank index that GetBank takes.
constexpr ContainerDef kBanks[] = {
    {kBank0ContainerNumber, kBank0ContainerPriority, kBank0ContainerFailed},
    {kBank1ContainerNumber, kBank1ContainerPriority, kBank1ContainerFailed},
};

std::unique_ptr<render::CContainerSprite> MakeContainer(const ContainerDef& def) {
  CSystemInfo& settings = CSystemInfo::Instance();
  const int32_t width = static_cast<int32_t>(settings.GetScreenSize("width"));
  const int32_t height = static_cast<int32_t>(settings.GetScreenSize("height"));
  // Checked before the sprite is made, so a screen size outside the allowed range never reaches
  // Create.
  if (!modules::IsPictureSizeAllowed(width, height)) throw CString(CStringUTF8(def.failure));
  auto container = std::make_unique<render::CContainerSprite>(render::CContainerSprite::kTexture);
  if (!container->Create(0, 0, width, height, def.priority, render::CContainerSprite::kTexture)) {
    throw CString(CStringUTF8(def.failure));
  }
  return container;
}

render::CContainerSprite* File(script::ScriptHost& host, const ContainerDef& def,
                               std::unique_ptr<render::CContainerSprite> container) {
  IdObjectMap* registry = modules::FindSpriteRegistry(host);
  // Taken before the move, which empties the unique_ptr. The caller may use it only while the
  // registry keeps the sprite.
  render::CContainerSprite* raw = container.get();
  if (registry == nullptr || !modules::FileRegistered(*registry, def.number, std::move(container))) {
    throw CString(CStringUTF8(def.failure));
  }
  return raw;
}

CStylePackage* FindPackage(script::ScriptHost& host, const char* name) {
  NamedObjectMap<CDocumentObject>* registry = modules::FindStyleRegistry(host);
  if (registry == nullptr) return nullptr;
  auto found = registry->find(CStringUTF8(name));
  // An object under this name that is not a style package counts as missing, the same as no entry.
  return found == registry->end() ? nullptr : dynamic_cast<CStylePackage*>(found->second.get());
}

// The host whose registries hold the containers: the template's, else the
// running document; null when it has no sprite registry.
script::ScriptHost* RegistryHost(const TemplateContext* context) {
  script::ScriptHost* host = context ? MessageHost(*context) : GetDocument();
  return host != nullptr && modules::FindSpriteRegistry(*host) != nullptr ? host : nullptr;
}

}  // namespace

render::CContainerSprite* FindGameContainer(script::ScriptHost& host, int32_t number) {
  IdObjectMap* registry = modules::FindSpriteRegistry(host);
  render::ISpriteLayer* sprite = registry ? modules::FindRegistered(*registry, number) : nullptr;
  // Gives null for a missing number and also for a sprite of another type, so callers treat both
  // as no container.
  return dynamic_cast<render::CContainerSprite*>(sprite);
}

// ---- BANK 0 and BANK 1 ----

void CSystemContainer::Create() {
  script::ScriptHost* host = RegistryHost(m_context);
  if (host == nullptr) return;
  // Both banks are made before either is filed, so a failure to make the second leaves the
  // registry untouched.
  auto bank0 = MakeContainer(kBanks[0]);
  auto bank1 = MakeContainer(kBanks[1]);
  File(*host, kBanks[0], std::move(bank0));
  File(*host, kBanks[1], std::move(bank1));
}

render::CContainerSprite* CSystemContainer::GetBank(int index) {
  script::ScriptHost* host = RegistryHost(m_context);
  if (index < 0 || index > 1 || host == nullptr) return nullptr;
  if (render::CContainerSprite* found = FindGameContainer(*host, kBanks[index].number)) {
    return found;
  }
  // Released by a script (or never made): made again under its number.
  IdObjectMap* registry = modules::FindSpriteRegistry(*host);
  // Frees the number first, since a sprite of another type may hold it; FindGameContainer reports
  // that case as null too.
  if (registry != nullptr) modules::ReleaseRegistered(*registry, kBanks[index].number);
  return File(*host, kBanks[index], MakeContainer(kBanks[index]));
}

// Returns the first bank that is not visible, trying bank 0 first, or null when both are showing.
// Going through GetBank means a released bank is made again on the way.
render::CContainerSprite* CSystemContainer::FreeSystemContainer() {
  for (int i = 0; i < 2; ++i) {
    render::CContainerSprite* bank = GetBank(i);
    if (bank != nullptr && !bank->IsVisible()) return bank;
  }
  return nullptr;
}

// ---- The message container ----

render::CContainerSprite* CMessageContainer::Build(bool hide_objects) {
  const ContainerDef def{kMessageContainerNumber, kMessageContainerPriority,
                           kMessageContainerFailed};
  script::ScriptHost* found_host = RegistryHost(m_context);
  if (found_host == nullptr) return nullptr;
  script::ScriptHost& host = *found_host;
  // Every required package is checked before anything is made.
  for (const char* name : kRequiredPackages) {
    if (FindPackage(host, name) == nullptr) {
      CStringUTF8 text(kMessageContainerFailed);
      text += "\n";
      text += FormatString(kMissingPackage, name);
      throw CString(text);
    }
  }
  render::CContainerSprite* container = File(host, def, MakeContainer(def));
  auto carry = [&](const char* name) {
    CStylePackage* package = FindPackage(host, name);
    // The required packages were checked above, so this skips only absent optional ones.
    if (package == nullptr) return;
    package->NotifyObjects(container);
    if (hide_objects) package->SetObjectsState(false);
  };
  for (const char* name : kRequiredPackages) carry(name);
  for (const char* name : kOptionalPackages) carry(name);
  container->SetVisible(1);
  host.SetRedrawFlag();  // the objects just hidden must leave the screen
  return container;
}

void CMessageContainer::Create() { Build(/*hide_objects=*/true); }

render::CContainerSprite* CMessageContainer::Get() {
  script::ScriptHost* host = RegistryHost(m_context);
  if (host == nullptr) return nullptr;
  if (render::CContainerSprite* found = FindGameContainer(*host, kMessageContainerNumber)) {
    return found;
  }
  // As in GetBank, the number is cleared before Build files a new container under it.
  IdObjectMap* registry = modules::FindSpriteRegistry(*host);
  if (registry != nullptr) modules::ReleaseRegistered(*registry, kMessageContainerNumber);
  // The objects keep the states the screens gave them.
  return Build(/*hide_objects=*/false);
}

}  // namespace gamemode
