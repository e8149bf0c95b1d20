/*
 * Composes character pictures from pack items and shows, moves and hides them through steps queued
 * on one sprite animation. Execute pops a command and calls the method of that number. SetChar
 * fills a cell and counts a use of its pack, AddSubPicture lists the sub items, Build flattens
 * base and subs into the entry's work container, and Show brings that picture into the display
 * container, so a new character needs them in that order. Unless the screen is covered, Show, Hide
 * and MoveTo just queue steps, which wait for RunAnimation or for the modal run inside SetChar.
 * Collect ends a round by dropping work containers and characters not on view.
 */
#include "extension/char_manager.h"

#include <algorithm>
#include <string>
#include <string_view>

#include "core/app/vuma_win_app.h"
#include "core/app/vuma_win_doc.h"
#include "core/base/exceptions.h"
#include "core/base/profile_json.h"
#include "extension/cross_anime.h"
#include "extension/fade_manager.h"
#include "modules/anime_values.h"
#include "modules/base_name.h"
#include "modules/func_image_pack.h"
#include "modules/module_args.h"
#include "render/image_archive.h"
#include "render/sprite_layer.h"

namespace extension {

namespace {

using Step = render::SpriteAnimeStep;

// A memory sprite holding a copy of `source`'s picture.
std::unique_ptr<render::ISpriteLayer> CopyToMemorySprite(render::ISpriteLayer& source,
                                                         int32_t priority) {
  render::ILayer* from = source.GetPixelLayer();
  // A source without a pixel layer counts as 0 by 0: a sprite is still made if CreateLayer accepts
  // that size, with nothing copied into it.
  const int w = from != nullptr ? from->GetWidth() : 0;
  const int h = from != nullptr ? from->GetHeight() : 0;
  auto copy = std::make_unique<render::CSpriteLayer>(0);
  std::unique_ptr<render::ILayer> layer = render::CreateLayer(0, w, h, 0);
  if (!layer) return nullptr;
  if (from != nullptr) layer->Copy(0, 0, w, h, from, 0, 0, 1);
  copy->AttachLayer(std::move(layer), 0, 0, -1);
  copy->SetPriority(priority);
  return copy;
}

// `target` takes a new memory layer holding `source`'s picture.
void CopyPictureInto(render::ILayer* source, render::ISpriteLayer& target) {
  const int w = source != nullptr ? source->GetWidth() : 0;
  const int h = source != nullptr ? source->GetHeight() : 0;
  std::unique_ptr<render::ILayer> layer = render::CreateLayer(target.GetLayerKind(), w, h, 0);
  // Without a new layer the target keeps the picture it had.
  if (!layer) return;
  if (source != nullptr) layer->Copy(0, 0, w, h, source, 0, 0, 1);
  // AttachLayer takes a position and a priority along with the layer, so the target's own values
  // are handed back to leave it where it was.
  const render::SpritePoint at = target.GetPosition();
  target.AttachLayer(std::move(layer), at.x, at.y, target.GetPriority());
}

// The host's character-pack registry, or null when the host is not a CVUMAWinDoc; packs then live
// in m_packs alone.
NamedObjectMap<CDocumentObject>* PackRegistry(script::ScriptHost& host) {
  auto* doc = dynamic_cast<CVUMAWinDoc*>(&host);
  return doc != nullptr ? &doc->GetCharacterPacks() : nullptr;
}

}  // namespace

// ---- CharEntry ----

CharEntry::~CharEntry() { FreeCharEntry(*this); }

void FreeCharEntry(CharEntry& entry) {
  // The picture is a child of the display container: it goes first.
  entry.work.reset();
  // The display container knows the picture through a bare pointer while the entry owns it, hence
  // the order of these resets.
  entry.picture.reset();
  entry.display.reset();
  // Gives up this entry's share but does not lower the manager's use count. Callers copy pack_name
  // before they destroy an entry and pass the copy to ReleaseCharPack.
  entry.pack.reset();
  entry.pack_name = CStringUTF8();
  entry.spec = CharPictureSpec();
}

// The old work container goes first, so a build that fails leaves IsBuilt false and Show does
// nothing. The subs are flattened one at a time in list order: with subs A and B, base becomes
// base+A, then B is composed with that result.
bool CharEntry::BuildPicture() {
  work.reset();
  if (!pack) return false;
  render::ISpriteLayer* base_item = pack->GetBaseSprite(CStringUTF8(std::to_string(spec.base_id)));
  if (base_item == nullptr) return false;
  std::unique_ptr<render::ISpriteLayer> base = CopyToMemorySprite(*base_item, 0);
  if (!base) return false;
  const int w = base->GetWidth();
  const int h = base->GetHeight();
  auto container = std::make_unique<render::CContainerSprite>(render::CContainerSprite::kSoftware);
  if (!container->Create(0, 0, w, h, -1, render::CContainerSprite::kSoftware)) return false;
  container->AddChild(base.get());
  base->SetVisible(1);
  for (const CharSubPicture& sub : spec.subs) {
    render::SpritePoint offset;
    render::ISpriteLayer* item = pack->GetSubSprite(sub.sub_id, sub.index, &offset);
    // A missing sub item is skipped and the build goes on; a missing base item ends it with false.
    if (item == nullptr) continue;
    std::unique_ptr<render::ISpriteLayer> copy = CopyToMemorySprite(*item, 1);
    if (!copy) continue;
    container->AddChild(copy.get());
    copy->SetVisible(1);
    copy->SetPosition(offset.x, offset.y);
    container->Compose();
    // The container was given a bare pointer, so the child is taken out before its sprite is
    // destroyed.
    container->RemoveChild(copy.get());
    copy.reset();
    // The composed result becomes the base's picture, which is what lets the sub's sprite go and
    // the next sub build on it.
    CopyPictureInto(container->GetPixelLayer(), *base);
  }
  // The last picture composed once more: a base without sub-pictures is
  // composed here and nowhere else.
  container->Compose();
  container->RemoveChild(base.get());
  base.reset();
  work = std::move(container);
  CreateDisplaySprite(w, h, spec.priority);
  spec.built = 1;
  return true;
}

// Makes just what is missing. A character built again keeps its display container with its place
// and visibility, so Show can cross-fade; width, height and priority therefore count only when the
// container is created. If that creation fails, display stays null and Show returns early.
void CharEntry::CreateDisplaySprite(int width, int height, int32_t priority) {
  if (!display) {
    auto container = std::make_unique<render::CContainerSprite>(render::CContainerSprite::kTexture);
    if (!container->Create(0, 0, width, height, priority, render::CContainerSprite::kTexture))
      return;
    display = std::move(container);
  }
  if (!picture) {
    auto sprite = std::make_unique<render::CSpriteLayer>(0);
    sprite->SetPriority(0);
    sprite->SetVisible(1);
    display->AddChild(sprite.get());
    picture = std::move(sprite);
  }
}

// A hidden character is placed straight at the spec's values and then faded in or switched on. A
// visible one takes the new picture, scale and position at once when covered, else by a cross-fade
// with scale and move steps. It needs a work container, so after Collect has dropped it, Build
// must come before the next Show.
void CharEntry::Show(render::ISpriteAnime* anime, uint32_t time, bool covered) {
  if (!IsBuilt() || !display || !picture) return;
  render::ILayer* built = work->GetPixelLayer();
  const int w = built != nullptr ? built->GetWidth() : 0;
  if (!display->IsVisible()) {
    shown_x = spec.x;
    shown_y = spec.y;
    scale = spec.scale;
    CopyPictureInto(built, *picture);
    // The centre is the middle of the top edge: a picture 640 wide gives 320, 0. Scales are per
    // cent, so 150 becomes 1.5 on both axes.
    display->SetCenter(static_cast<float>(w) * 0.5f, 0.0f);
    display->SetPosition(shown_x, shown_y);
    display->SetScale(static_cast<float>(scale) / 100.0f, static_cast<float>(scale) / 100.0f);
    if (covered || anime == nullptr) {
      display->SetVisible(1);
      // An earlier fade-out ended at alpha 0, so full opacity has to be set again here.
      display->SetAlpha(255);
      return;
    }
    // The container is not made visible here: the step at time 0 does it once the animation runs,
    // together with the start of the alpha ramp.
    display->AddAnime(Step::Make(Step::kVisible, 0, 0, Step::Visible{1}));
    display->AddAnime(Step::Make(Step::kAlpha, 0, time, Step::Alpha{0.0f, 1.0f}));
    anime->AddSprite(display.get());
    return;
  }
  if (covered || anime == nullptr) {
    CopyPictureInto(built, *picture);
    display->SetScale(static_cast<float>(spec.scale) / 100.0f,
                      static_cast<float>(spec.scale) / 100.0f);
    display->SetPosition(spec.x, spec.y);
  } else {
    Step::CrossFade fade;
    fade.other = work.get();
    // The step refers to the work container by a bare pointer, and a later Build or Collect may
    // free that container; its liveness is handed over for this reason.
    fade.other_life = work->GetLiveness();
    fade.a0 = 0.0f;
    fade.a1 = 1.0f;
    fade.rect = {0, 0, picture->GetWidth(), picture->GetHeight()};
    // The cross-fade runs on the inner picture, while scale and move run on the display container
    // around it, so both sprites join the animation.
    picture->AddAnime(Step::Make(Step::kCrossFade, 0, time, std::move(fade)));
    anime->AddSprite(picture.get());
    // Steps are queued just for what changes: going from 100 to 150 scales from 1.0 to 1.5, and an
    // equal scale or position adds no step.
    if (scale != spec.scale) {
      const float from = static_cast<float>(scale) / 100.0f;
      const float to = static_cast<float>(spec.scale) / 100.0f;
      display->AddAnime(Step::Make(Step::kScale, 0, time, Step::Scale{from, from, to, to}));
    }
    if (shown_x != spec.x || shown_y != spec.y) {
      display->AddAnime(
          Step::Make(Step::kMove, 0, time, Step::Move{shown_x, shown_y, spec.x, spec.y}));
    }
    anime->AddSprite(display.get());
  }
  // Recorded when the steps are queued, not when they end, so the next change starts from where
  // this one will finish.
  shown_x = spec.x;
  shown_y = spec.y;
  scale = spec.scale;
}

// Hiding does not free anything; the entry stays in its cell until Collect or a change of
// character takes it.
void CharEntry::Hide(render::ISpriteAnime* anime, uint32_t time, bool covered) {
  if (!display) return;
  if (covered || anime == nullptr) {
    display->SetVisible(0);
    return;
  }
  // Visibility drops at the very end of the fade: with time 500, alpha runs from 1 to 0 over 0 to
  // 500 and the container is switched off at 500.
  display->AddAnime(Step::Make(Step::kVisible, time, time, Step::Visible{0}));
  display->AddAnime(Step::Make(Step::kAlpha, 0, time, Step::Alpha{1.0f, 0.0f}));
  anime->AddSprite(display.get());
}

// The target is recorded even without a display, but the spec stays as it was. With x 100 in the
// spec and a move to 300, a later Show of the visible character takes it back from 300 to 100.
void CharEntry::MoveTo(render::ISpriteAnime* anime, int32_t x0, int32_t y0, int32_t x1, int32_t y1,
                       uint32_t start, uint32_t end, bool covered) {
  if (display) {
    if (covered || anime == nullptr) {
      display->SetPosition(x1, y1);
    } else {
      display->AddAnime(Step::Make(Step::kMove, start, end, Step::Move{x0, y0, x1, y1}));
      anime->AddSprite(display.get());
    }
  }
  shown_x = x1;
  shown_y = y1;
}

// ---- CCharManager ----

CCharManager::CCharManager() = default;

CCharManager::~CCharManager() {
  // The document may be gone already: its registry entries went with it.
  m_leaving = true;
  FreeAll();
}

void CCharManager::Execute(CScriptVM& vm, CScript& /*script*/) {
  // The helpers reach the host through m_host, which is set for this call. The scope stands
  // outside the try so that the handler below can still use it.
  extension::HostSlot::Scope scope(m_host, vm.GetHost());
  const int32_t command = vm.PopInt();
  try {
    switch (command) {
      case 0: {
        const auto [count, priority, time] = modules::PopInts<3>(vm);
        const CScriptValue anime_value = vm.Pop();
        CharSetup setup{count, priority, time, modules::AnimeOf(anime_value), nullptr};
        // The share is null unless the animation is a sync made by CCrossAnime.
        setup.animation_share = extension::FindAnimeShare(setup.animation);
        Initialize(setup);
        return;
      }
      case 1:
        LoadNameList(vm.PopText());
        return;
      case 2: {
        CharPictureSpec description;
        description.name = vm.PopText();
        const auto [base, scale, x, y, id] = modules::PopInts<5>(vm);
        description.base_id = base;
        description.scale = scale;
        description.x = x;
        description.y = y;
        SetChar(description, id);
        return;
      }
      case 3: {
        const CStringUTF8 sub = vm.PopText();
        const auto [index, id] = modules::PopInts<2>(vm);
        AddSubPicture(sub, index, id);
        return;
      }
      case 4:
        Build(vm.PopInt());
        return;
      case 5: {
        const auto [id, time] = modules::PopInts<2>(vm);
        Show(id, time);
        return;
      }
      case 6: {
        const auto [id, time] = modules::PopInts<2>(vm);
        Hide(id, time);
        return;
      }
      case 7:
        HideAll(vm.PopInt());
        return;
      case 8: {
        const auto [id, x0, y0, x1, y1, start, end] = modules::PopInts<7>(vm);
        MoveTo(id, x0, y0, x1, y1, start, end);
        return;
      }
      case 9: {
        const auto [id, dx, dy, time] = modules::PopInts<4>(vm);
        MoveBy(id, dx, dy, time);
        return;
      }
      case 10: {
        const auto [id, dx, dy] = modules::PopInts<3>(vm);
        OffsetBy(id, dx, dy);
        return;
      }
      case 11:
        RunAnimation();
        return;
      case 12:
        Collect();
        return;
      default:
        return;
    }
  } catch (const CString& message) {
    throw CExecException(m_host.Get().FormatScriptError(message));
  }
}

// Only -1 stands for the default; other negative values, and a negative default, become 0. With a
// default of 500, -1 gives 500, -7 gives 0 and 200 stays 200.
uint32_t CCharManager::TimeOf(int32_t time) const {
  if (time == -1) time = m_default_time;
  return static_cast<uint32_t>(std::max(time, 0));
}

bool CCharManager::IsCovered() const {
  CFadeManager* fade = m_fade_source ? m_fade_source() : nullptr;
  return fade != nullptr && fade->IsCovered();
}

void CCharManager::NotRegistered() {
  m_host.Get().ShowMessageBox(m_host.Get().FormatScriptError(CStringUTF8(kNotRegistered)), 0);
}

// Empty cells are passed over. Cells own their entries by pointer, so the result holds until that
// cell is reset, which Collect, SetChar and Initialize can do.
CharEntry* CCharManager::FindEntry(int32_t id) const {
  for (const auto& entry : m_entries)
    if (entry && entry->id == id) return entry.get();
  return nullptr;
}

int32_t CCharManager::GetUseCount(const CStringUTF8& name) const {
  const auto found = m_packs.find(name);
  return found != m_packs.end() ? found->second.uses : 0;
}

void CCharManager::FreeAll() {
  m_current = nullptr;
  for (auto& entry : m_entries) {
    if (!entry) continue;
    // The name is copied because the entry dies before its pack use is released.
    const CStringUTF8 name = entry->pack_name;
    entry.reset();
    ReleaseCharPack(name);
  }
  m_entries.clear();
  // Whatever the entries did not hold any more.
  while (!m_packs.empty()) {
    // Name and share are copied out first: erasing the map node destroys both, and ErasePack needs
    // them to find and compare the registry entry.
    const auto first = m_packs.begin();
    const CStringUTF8 name = first->first;
    const std::shared_ptr<render::CImagePack> pack = first->second.pack;
    m_packs.erase(first);
    ErasePack(name, pack);
  }
}

void CCharManager::Initialize(const CharSetup& setup) {
  const int32_t count = std::max(setup.entry_count, 0);
  // Tested before any member changes, so a refused setup leaves the present characters and
  // animation in place. A negative count gives no cells at all.
  if (count > kMaxEntries) throw CString(CStringUTF8(kSetupFailed));
  m_entry_count = count;
  m_priority = setup.priority;
  m_default_time = setup.default_time;
  FreeAll();
  m_animation.Reset();
  m_entries.resize(static_cast<size_t>(count));
  if (setup.animation != nullptr) {
    m_animation.Give(setup.animation, setup.animation_share);
  } else {
    // Without an animation from the script the manager owns a sync, which also gives SetChar
    // something it can run modally.
    m_animation.Own(std::make_shared<modules::CSpriteAnimeSync>());
  }
}

void CCharManager::LoadNameList(const CStringUTF8& file) {
  if (auto* doc = dynamic_cast<CVUMAWinDoc*>(&m_host.Get())) {
    // A base name already in the JSON registry ends the call here, with m_list left as it is.
    if (doc->FindJson(modules::RegistryBaseName(file)) != nullptr) return;
  }
  // From here on the old list is gone, so an unreadable file or a parse error leaves no list and
  // PackIdOf answers -1 for every name.
  m_list.reset();
  std::vector<uint8_t> bytes;
  if (!m_host.Get().ReadArchiveFile(file, bytes)) return;
  std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  // Drops a UTF-8 byte order mark, three bytes, before parsing.
  if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
  auto document = std::make_unique<CProfileJsonDocument>();
  document->Parse(CStringUTF8(std::string(text)));
  if (document->HasError()) {
    m_host.Get().ShowMessageBox(
        m_host.Get().FormatScriptError(FormatString("%s\n%s", document->GetErrorText(), file)), 0);
    return;
  }
  m_list = std::move(document);
}

// Names that share an id are pictures of one character: if two packs both have id 3, SetChar
// changes from one to the other in place. Without a list all names give -1 and so count as the
// same character too.
int32_t CCharManager::PackIdOf(const CStringUTF8& name) const {
  if (m_list == nullptr || m_list->GetRoot() == nullptr) return -1;
  IProfileJson* character = m_list->GetRoot()->GetMember(name);
  if (character == nullptr || !(character->GetKind() & kJsonObject)) return -1;
  IProfileJson* id = character->GetMember(CStringUTF8("id"));
  if (id == nullptr || !(id->GetKind() & kJsonInt)) return -1;
  return id->GetInt();
}

// The first use loads the pack, later ones just raise the count. m_packs is keyed by the full name
// and the registry by the base name; when that base name is taken, the registry entry stays and
// this pack is kept in m_packs alone.
void CCharManager::AcquireCharPack(const CStringUTF8& name) {
  auto found = m_packs.find(name);
  if (found == m_packs.end()) {
    auto pack = std::make_shared<render::CImagePack>();
    const bool loaded = pack->Load(name, false);
    // A pack that did not load is used by its characters (who show nothing)
    // but never filed: module 36 would take it for a loaded one.
    if (loaded) {
      if (NamedObjectMap<CDocumentObject>* registry = PackRegistry(m_host.Get())) {
        const CStringUTF8 key = modules::RegistryBaseName(name);
        if (registry->count(key) == 0)
          registry->emplace(key, std::make_unique<modules::ImagePackObject>(pack));
      }
    }
    found = m_packs.emplace(name, PackUse{std::move(pack), 0}).first;
  }
  ++found->second.uses;
}

void CCharManager::ErasePack(const CStringUTF8& name,
                             const std::shared_ptr<render::CImagePack>& pack) {
  if (m_leaving) return;
  NamedObjectMap<CDocumentObject>* registry = PackRegistry(m_host.Get());
  if (registry == nullptr) return;
  const auto filed = registry->find(modules::RegistryBaseName(name));
  if (filed == registry->end()) return;
  auto* object = dynamic_cast<modules::ImagePackObject*>(filed->second.get());
  // Another user's pack under the same base name stays.
  if (object != nullptr && object->share() == pack) registry->erase(filed);
}

void CCharManager::ReleaseCharPack(const CStringUTF8& name) {
  const auto found = m_packs.find(name);
  if (found == m_packs.end()) return;
  // Two characters on one pack give 2 uses: the first release leaves 1 and returns, the second
  // reaches 0 and removes the pack. An unknown name is ignored.
  if (--found->second.uses > 0) return;
  const std::shared_ptr<render::CImagePack> pack = found->second.pack;
  m_packs.erase(found);
  ErasePack(name, pack);
}

// With the same pack id the cell and its display stay, so the next Show cross-fades. With another
// id the old character is hidden and freed first, and the new one takes the first empty cell.
void CCharManager::SetChar(const CharPictureSpec& description, int32_t id) {
  CharEntry* entry = FindEntry(id);
  const int32_t pack_id = PackIdOf(description.name);
  bool acquire = true;
  if (entry != nullptr && entry->pack_id == pack_id) {
    m_current = entry;
    if (entry->pack_name != description.name) {
      // The entry's own share keeps the old pack alive until it is replaced further down.
      ReleaseCharPack(entry->pack_name);
    } else {
      // Same pack as before: its use is already counted, and counting it again would keep the pack
      // from ever reaching 0.
      acquire = false;
    }
  } else {
    if (entry != nullptr) {
      // The leaving character is taken out of its cell first: a script
      // running in the nested frames below cannot reach it any more.
      std::unique_ptr<CharEntry> leaving;
      for (auto& cell : m_entries) {
        if (cell.get() == entry) leaving = std::move(cell);
      }
      if (m_current == entry) m_current = nullptr;
      render::ISpriteAnime* anime = m_animation.Get();
      auto* sync = dynamic_cast<modules::CSpriteAnimeSync*>(anime);
      CVUMAWinApp* app = GetApp();
      // With no sync that can be run modally, no application or a covered screen, the old
      // character vanishes without a fade.
      if (sync == nullptr || app == nullptr || IsCovered()) {
        if (leaving->display) leaving->display->SetVisible(0);
      } else {
        leaving->Hide(sync, TimeOf(m_default_time), false);
        // The sync may be shared: held across the nested frames.
        std::shared_ptr<render::ISpriteAnime> hold = extension::FindAnimeShare(sync);
        if (app->PushRunObject(sync)) app->RunModal();
      }
      const CStringUTF8 name = leaving->pack_name;
      leaving.reset();
      ReleaseCharPack(name);
      // Runs before the new cell is filled, since Collect would free a character not yet visible.
      // It also drops the work containers of the others on view, so a picture built for them but
      // not shown needs a new Build.
      Collect();
    }
    entry = nullptr;
    for (auto& cell : m_entries) {
      if (!cell) {
        cell = std::make_unique<CharEntry>();
        entry = cell.get();
        break;
      }
    }
    // With all cells taken the call ends without a message, and the id stays unknown to later
    // commands.
    if (entry == nullptr) return;
    m_current = entry;
  }
  if (acquire) AcquireCharPack(description.name);
  entry->id = id;
  entry->pack_id = pack_id;
  entry->pack_name = description.name;
  const auto found = m_packs.find(description.name);
  entry->pack = found != m_packs.end() ? found->second.pack : nullptr;
  // The spec starts afresh with no subs and with the manager's priority, so AddSubPicture has to
  // follow SetChar. An existing work container is left alone and holds the previous picture until
  // Build runs.
  entry->spec = CharPictureSpec{0,          description.name, description.base_id, description.scale,
                                description.x, description.y, m_priority,          {}};
}

void CCharManager::AddSubPicture(const CStringUTF8& sub_id, int32_t index, int32_t id) {
  CharEntry* entry = FindEntry(id);
  if (entry == nullptr) return NotRegistered();
  entry->spec.subs.push_back({sub_id, index});
  entry->spec.built = 0;
}

void CCharManager::Build(int32_t id) {
  CharEntry* entry = FindEntry(id);
  if (entry == nullptr) return NotRegistered();
  // The result is not passed on: a failed build shows itself by the missing work container.
  entry->BuildPicture();
  m_host.Get().SetRedrawFlag();
}

void CCharManager::Show(int32_t id, int32_t time) {
  // An unknown id is ignored here and in the hide and move commands, unlike AddSubPicture and
  // Build, which show a message.
  if (CharEntry* entry = FindEntry(id)) {
    entry->Show(m_animation.Get(), TimeOf(time), IsCovered());
    m_host.Get().SetRedrawFlag();
  }
}

void CCharManager::Hide(int32_t id, int32_t time) {
  if (CharEntry* entry = FindEntry(id)) {
    entry->Hide(m_animation.Get(), TimeOf(time), IsCovered());
    m_host.Get().SetRedrawFlag();
  }
}

void CCharManager::HideAll(int32_t time) {
  const bool covered = IsCovered();
  for (const auto& entry : m_entries) {
    if (entry && entry->display && entry->display->IsVisible())
      entry->Hide(m_animation.Get(), TimeOf(time), covered);
  }
  m_host.Get().SetRedrawFlag();
}

void CCharManager::MoveTo(int32_t id, int32_t x0, int32_t y0, int32_t x1, int32_t y1,
                          int32_t start, int32_t end) {
  if (CharEntry* entry = FindEntry(id)) {
    entry->MoveTo(m_animation.Get(), x0, y0, x1, y1, static_cast<uint32_t>(std::max(start, 0)),
                  static_cast<uint32_t>(std::max(end, 0)), IsCovered());
    m_host.Get().SetRedrawFlag();
  }
}

// Starts from the recorded position, so calls add up even before the animation runs: from x 100,
// two calls with dx 50 queue 100 to 150 and 150 to 200.
void CCharManager::MoveBy(int32_t id, int32_t dx, int32_t dy, int32_t time) {
  if (CharEntry* entry = FindEntry(id)) {
    entry->MoveTo(m_animation.Get(), entry->shown_x, entry->shown_y, entry->shown_x + dx,
                  entry->shown_y + dy, 0, static_cast<uint32_t>(std::max(time, 0)), IsCovered());
    m_host.Get().SetRedrawFlag();
  }
}

void CCharManager::OffsetBy(int32_t id, int32_t dx, int32_t dy) {
  CharEntry* entry = FindEntry(id);
  if (entry == nullptr || !entry->display) return;
  // The offset is not recorded: two calls with dx 10 leave the character 10 from its shown place,
  // not 20, and an offset of 0, 0 puts it back. A Collect in between reads the display's position
  // and makes the offset lasting.
  entry->display->SetPosition(entry->shown_x + dx, entry->shown_y + dy);
  m_host.Get().SetRedrawFlag();
}

void CCharManager::RunAnimation() {
  if (render::ISpriteAnime* anime = m_animation.Get()) anime->Run();
}

// Frees the cells of characters that are hidden or were never shown, so it must not come between
// SetChar and the Show that makes a character visible.
void CCharManager::Collect() {
  for (auto& cell : m_entries) {
    if (!cell) continue;
    if (cell->display && cell->display->IsVisible()) {
      cell->work.reset();
      // The recorded position is taken from the sprite itself, so it matches where the character
      // really stands after animations and offsets.
      const render::SpritePoint at = cell->display->GetPosition();
      cell->shown_x = at.x;
      cell->shown_y = at.y;
      continue;
    }
    if (m_current == cell.get()) m_current = nullptr;
    const CStringUTF8 name = cell->pack_name;
    cell.reset();
    ReleaseCharPack(name);
  }
  m_host.Get().SetRedrawFlag();
}

}  // namespace extension
