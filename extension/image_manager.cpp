/*
 * Shows full pictures through two banks, one on screen and one hidden, that change places at each
 * transition. SetImage and the sub-image calls only record what is wanted; Compose draws base and
 * sub-images into the hidden bank, a transition brings that bank up over the visible one, and
 * FinishTransition settles priorities and allows the next round. Position and scale are kept in
 * m_x, m_y and m_scale and reach a bank only when a transition or move starts. Sprites are looked
 * up by registry number at each use, so a lookup can give null and the steps check for it.
 */
#include "extension/image_manager.h"

#include <algorithm>
#include <string_view>

#include "core/base/exceptions.h"
#include "core/base/profile_json.h"
#include "extension/cross_anime.h"
#include "modules/anime_values.h"
#include "modules/module_args.h"
#include "render/container_sprite.h"
#include "render/image_archive.h"
#include "render/sprite_layer.h"

namespace extension {

namespace {

using Step = render::SpriteAnimeStep;

void AddVisible(render::ISpriteLayer& sprite, uint32_t at, bool visible) {
  sprite.AddAnime(
      Step::Make(Step::kVisible, at, at, Step::Visible{visible ? uint8_t{1} : uint8_t{0}}));
}

CStringUTF8 WithPng(const CStringUTF8& name) { return CStringUTF8(name.str() + ".png"); }

}  // namespace

CImageManager::CImageManager() = default;

CImageManager::~CImageManager() = default;

void CImageManager::Execute(CScriptVM& vm, CScript& /*script*/) {
  // The methods below reach the host through m_host, so the scope comes before any of them. It
  // stands outside the try because the handler at the end uses m_host too.
  extension::HostSlot::Scope scope(m_host, vm.GetHost());
  const int32_t command = vm.PopInt();
  try {
    switch (command) {
      case 0: {
        const auto [priority, count, time] = modules::PopInts<3>(vm);
        const CScriptValue anime_value = vm.Pop();
        // The animation value is popped last, after priority, count and time. FindAnimeShare looks
        // for shared ownership of that animation, which CreateImageSprites passes on with the
        // pointer.
        ImageSetup setup{priority, count, time, modules::AnimeOf(anime_value), nullptr};
        setup.animation_share = extension::FindAnimeShare(setup.animation);
        CreateImageSprites(setup);
        return;
      }
      case 1:
        SetImage(vm.PopText());
        return;
      case 2: {
        const auto [x, y] = modules::PopInts<2>(vm);
        SetPosition(x, y);
        return;
      }
      case 3:
        SetScale(static_cast<float>(vm.PopInt()) / 100.0f);
        return;
      case 4: {
        // The name gets a statement of its own because C++ does not fix the order in which the
        // arguments of one call are evaluated; two pops inside the call could come out swapped.
        const CStringUTF8 name = vm.PopText();
        SetSubImage(name, vm.PopInt());
        return;
      }
      case 5: {
        const CStringUTF8 name = vm.PopText();
        const auto [x, y, slot] = modules::PopInts<3>(vm);
        SetSubImageAt(name, x, y, slot);
        return;
      }
      case 6:
        Compose();
        return;
      case 7:
        SwitchInstantly();
        return;
      case 8:
        StartBankTransition(vm.PopInt());
        return;
      case 9: {
        const CStringUTF8 mask = vm.PopText();
        StartMaskTransition(mask, vm.PopInt());
        return;
      }
      case 10: {
        const auto [x, y, percent, time] = modules::PopInts<4>(vm);
        // The target comes first: StartMoveScale compares it with where the bank stands now and
        // adds steps only for what differs. A percent of 150 becomes the scale 1.5.
        SetPosition(x, y);
        SetScale(static_cast<float>(percent) / 100.0f);
        StartMoveScale(time);
        return;
      }
      case 11: {
        const auto [dx, dy] = modules::PopInts<2>(vm);
        MoveVisibleBy(dx, dy);
        return;
      }
      case 12:
        Reset();
        return;
      case 13:
        vm.PushInt(FinishTransition() ? 1 : 0);
        return;
      case 14:
        ApplyToneFilter();
        return;
      case 15:
        StartFadeAnimation(vm.PopInt());
        return;
      case 16:
        RunAnimation();
        return;
      case 17:
        vm.Push(modules::MakeSpriteValue(GetHiddenBank()));
        return;
      case 18:
        vm.Push(modules::MakeSpriteValue(GetVisibleBank()));
        return;
      case 19:
        LoadFlagList(vm.PopText());
        return;
      case 20:
        UpdateFlags();
        return;
      // An unknown number does nothing, and its arguments stay on the stack.
      default:
        return;
    }
  } catch (const CString& message) {
    // Helpers throw plain messages as CString; here they gain the script position text and become
    // the exception type the script side gets.
    throw CExecException(m_host.Get().FormatScriptError(message));
  }
}

// ---- Sprites by number ----

std::unique_ptr<render::ISpriteLayer> CImageManager::MakeBank() const {
  auto bank = std::make_unique<render::CSpriteTexture>();
  bank->SetPriority(m_priority);
  return bank;
}

// Gives the bank filed under its number. If it is gone, a fresh one without a picture is filed,
// but only after setup and only while the number is free; a number in other hands gives null. An
// index of -1, which MarkTransition stores for "no bank", also gives null.
render::ISpriteLayer* CImageManager::GetBank(int index) {
  if (index < 0 || index > 1) return nullptr;
  IdObjectMap* registry = modules::FindSpriteRegistry(m_host.Get());
  if (render::ISpriteLayer* bank = m_banks[index].Get(registry, kBankIds[index])) return bank;
  if (!m_set_up || !extension::HeldSprite::IsFree(registry, kBankIds[index])) return nullptr;
  return m_banks[index].File(registry, kBankIds[index], MakeBank());
}

// Takes the first bank that is not visible, so bank 0 wins when both are hidden. While a mask
// transition runs over an older picture both banks are visible and the result is null: Compose and
// new transitions then do nothing until FinishTransition hides the old one.
render::ISpriteLayer* CImageManager::GetHiddenBank() {
  for (int i = 0; i < 2; ++i) {
    render::ISpriteLayer* bank = GetBank(i);
    if (bank != nullptr && !bank->IsVisible()) return bank;
  }
  return nullptr;
}

render::ISpriteLayer* CImageManager::GetVisibleBank() {
  for (int i = 0; i < 2; ++i) {
    render::ISpriteLayer* bank = GetBank(i);
    if (bank != nullptr && bank->IsVisible()) return bank;
  }
  return nullptr;
}

int CImageManager::IndexOf(const render::ISpriteLayer* bank) {
  if (bank == nullptr) return -1;
  for (int i = 0; i < 2; ++i)
    if (GetBank(i) == bank) return i;
  return -1;
}

// Index 0 holds the base picture, 1 the sub-image being drawn and 2 the result so far. The
// registry numbers count down, so index 2 is filed under kWorkSpriteId - 2.
render::ISpriteLayer* CImageManager::GetWorkSprite(int index) {
  return m_work[index].Get(modules::FindSpriteRegistry(m_host.Get()), kWorkSpriteId - index);
}

render::ISpriteLayer* CImageManager::CreateWorkSprite(int index, int32_t priority) {
  // A sprite that is still there is returned as it is; the priority counts only for a new one.
  if (render::ISpriteLayer* sprite = GetWorkSprite(index)) return sprite;
  IdObjectMap* registry = modules::FindSpriteRegistry(m_host.Get());
  // A work number held by the other manager's sprite is taken over: work
  // sprites live only inside one call.
  if (registry != nullptr) modules::ReleaseRegistered(*registry, kWorkSpriteId - index);
  auto sprite = std::make_unique<render::CSpriteLayer>();
  sprite->SetPriority(priority);
  render::ISpriteLayer* made = m_work[index].File(registry, kWorkSpriteId - index, std::move(sprite));
  if (made == nullptr) throw CString(FormatString(kWorkFailed, index));
  return made;
}

// Releases by number only while the registered sprite is still this manager's own. Once the other
// manager has taken the number over, only the handle is dropped, since a release would hit the
// other's sprite.
void CImageManager::ReleaseWorkSprite(int index) {
  IdObjectMap* registry = modules::FindSpriteRegistry(m_host.Get());
  if (GetWorkSprite(index) != nullptr) {
    m_work[index].Release(registry, kWorkSpriteId - index);
  } else {
    m_work[index].Forget();
  }
}

render::CContainerSprite* CImageManager::GetWorkContainer() {
  return dynamic_cast<render::CContainerSprite*>(
      m_container.Get(modules::FindContainerRegistry(m_host.Get()), kWorkContainerId));
}

// Makes a software container as large as the source picture, replacing one left from an earlier
// call. Every failure throws, so the caller gets a usable pointer.
render::CContainerSprite* CImageManager::CreateWorkContainer(render::ISpriteLayer& source) {
  IdObjectMap* registry = modules::FindContainerRegistry(m_host.Get());
  m_container.Release(registry, kWorkContainerId);
  const int w = source.GetWidth();
  const int h = source.GetHeight();
  auto container = std::make_unique<render::CContainerSprite>(render::CContainerSprite::kSoftware);
  // Taken before the move below empties the unique pointer.
  render::CContainerSprite* raw = container.get();
  if (!container->Create(0, 0, w, h, -1, render::CContainerSprite::kSoftware))
    throw CString(CStringUTF8(kContainerFailed));
  if (render::ILayer* picture = container->GetPixelLayer()) picture->FillAlpha(0, 0, w, h, 255);
  if (m_container.File(registry, kWorkContainerId, std::move(container)) == nullptr)
    throw CString(CStringUTF8(kContainerFailed));
  return raw;
}

void CImageManager::ReleaseWorkContainer() {
  if (GetWorkContainer() != nullptr) {
    m_container.Release(modules::FindContainerRegistry(m_host.Get()), kWorkContainerId);
  } else {
    m_container.Forget();
  }
}

// Replaces the target's picture with a copy of the source's, in a new layer of the target's own
// kind and the source's size. Position and priority of the target stay. If no layer can be made,
// the target keeps its old picture.
void CImageManager::CopyPicture(render::ISpriteLayer& source, render::ISpriteLayer& target) {
  render::ILayer* from = source.GetPixelLayer();
  const int w = from != nullptr ? from->GetWidth() : 0;
  const int h = from != nullptr ? from->GetHeight() : 0;
  std::unique_ptr<render::ILayer> layer = render::CreateLayer(target.GetLayerKind(), w, h, 0);
  if (!layer) return;
  if (from != nullptr) layer->Copy(0, 0, w, h, from, 0, 0, 1);
  const render::SpritePoint at = target.GetPosition();
  target.AttachLayer(std::move(layer), at.x, at.y, target.GetPriority());
}

// ---- Setup and pictures ----

void CImageManager::CreateImageSprites(const ImageSetup& setup) {
  m_pending = false;
  m_incoming = m_outgoing = -1;
  const int32_t count = std::max(setup.slot_count, 0);
  // Checked before the old banks are released, so too large a count throws while they still exist.
  // A negative count has already become 0, which leaves no slot to fill.
  if (count > kMaxSlots) throw CString(CStringUTF8(kBank0Failed));
  m_priority = setup.priority;
  m_slot_count = count;
  m_default_time = setup.default_time;
  m_animation.Reset();
  IdObjectMap* registry = modules::FindSpriteRegistry(m_host.Get());
  // Both numbers are freed before either new bank is filed under them.
  for (int i = 0; i < 2; ++i) m_banks[i].Release(registry, kBankIds[i]);
  // Set before filing, so that after a failure below GetBank may still make the missing bank once
  // its number is free.
  m_set_up = true;
  for (int i = 0; i < 2; ++i) {
    if (m_banks[i].File(registry, kBankIds[i], MakeBank()) == nullptr)
      throw CString(CStringUTF8(i == 0 ? kBank0Failed : kBank1Failed));
  }
  m_slots.resize(static_cast<size_t>(count));
  // Without an animation from the script the manager makes its own, so that the transitions have
  // one to work with.
  if (setup.animation != nullptr) {
    m_animation.Give(setup.animation, setup.animation_share);
  } else {
    m_animation.Own(std::make_shared<modules::CSpriteAnimeSync>());
  }
}

void CImageManager::SetImage(const CStringUTF8& name) {
  // The same name again skips only the load; the resets below still run, so a repeated call starts
  // a new picture with the same base and no sub-images.
  if (name != m_picture) {
    ReleaseWorkSprite(0);
    render::ISpriteLayer* sprite = CreateWorkSprite(0, 0);
    // The name is kept once the picture is in: a picture that failed is
    // tried again by the next call.
    m_picture = CStringUTF8();
    render::CImageArchive* archive = render::GetImageArchive();
    if (archive != nullptr && archive->LoadSprite(name, sprite->GetLayerKind(), 0, 0, *sprite) != nullptr)
      m_picture = name;
  }
  m_x = m_y = 0;
  m_scale = 1.0f;
  m_changed = true;
  for (SubImageSlot& slot : m_slots) slot.used = false;
}

void CImageManager::SetSubImage(const CStringUTF8& name, int32_t slot) {
  SetSubImageAt(name, 0, 0, slot);
}

// Only records the sub-image; loading waits for Compose. A slot out of range is ignored, and a
// second call for a slot replaces the first. Compose goes by slot number, not call order, so slot
// 1 is drawn over slot 0.
void CImageManager::SetSubImageAt(const CStringUTF8& name, int32_t x, int32_t y, int32_t slot) {
  if (slot < 0 || static_cast<size_t>(slot) >= m_slots.size()) return;
  m_slots[static_cast<size_t>(slot)] = {true, x, y, name};
}

// Flattens the picture step by step: the base is drawn into the container and copied to work
// sprite 2, then each sub-image is drawn over that copy and the result copied back. With
// sub-images A and B the copy holds base, then base+A, then base+A+B, which goes to the hidden
// bank.
void CImageManager::Compose() {
  // m_composed makes a second call harmless until FinishTransition clears it together with
  // m_changed; after that a new SetImage is needed before anything is composed.
  if (!m_changed || m_composed) return;
  render::ISpriteLayer* base = GetWorkSprite(0);
  render::ISpriteLayer* hidden = GetHiddenBank();
  // Without a base picture (it could not be loaded) nothing is made.
  if (base == nullptr || base->GetPixelLayer() == nullptr || hidden == nullptr) return;
  render::CContainerSprite* container = CreateWorkContainer(*base);
  container->AddChild(base);
  base->SetVisible(1);
  container->Compose();
  container->RemoveChild(base);
  base->SetVisible(0);

  render::ISpriteLayer* composed = CreateWorkSprite(2, 0);
  CopyPicture(*container, *composed);
  // The running result stays in the container at priority 0 for the whole loop, so that each
  // sub-image, at priority 10, lands on top of it.
  container->AddChild(composed);
  composed->SetVisible(1);
  for (const SubImageSlot& slot : m_slots) {
    if (!slot.used) continue;
    render::ISpriteLayer* sub = CreateWorkSprite(1, 10);
    render::CImageArchive* archive = render::GetImageArchive();
    // A sub-image that cannot be loaded is left out; the others are still drawn.
    if (archive == nullptr || archive->LoadSprite(slot.name, sub->GetLayerKind(), 0, 10, *sub) ==
                                  nullptr) {
      ReleaseWorkSprite(1);
      continue;
    }
    sub->SetPosition(slot.x, slot.y);
    sub->SetVisible(1);
    container->AddChild(sub);
    container->Compose();
    // Taken out before its release, so the container is not left with a child that no longer
    // exists.
    container->RemoveChild(sub);
    sub->SetVisible(0);
    ReleaseWorkSprite(1);
    // Without this copy the next sub-image would be drawn over a result that lacks this one.
    CopyPicture(*container, *composed);
  }
  CopyPicture(*container, *hidden);
  composed->SetVisible(0);
  container->RemoveChild(composed);
  ReleaseWorkSprite(2);
  ReleaseWorkContainer();
  // Flags are set here, when the picture is made, not when the transition shows it.
  UpdateFlags();
  m_composed = true;
}

// ---- Transitions ----

uint32_t CImageManager::TimeOf(int32_t time) const {
  if (time == -1) time = m_default_time;
  return static_cast<uint32_t>(std::max(time, 0));
}

void CImageManager::Place(render::ISpriteLayer& bank, int32_t priority, bool visible) {
  bank.SetPriority(priority);
  bank.SetVisible(visible ? 1 : 0);
  bank.SetAlpha(255);
  bank.SetPosition(m_x, m_y);
  bank.SetScale(m_scale, m_scale);
}

// Keeps indexes rather than pointers, so FinishTransition looks the banks up again and copes with
// one that has been remade since.
void CImageManager::MarkTransition(render::ISpriteLayer* incoming, render::ISpriteLayer* outgoing) {
  m_incoming = IndexOf(incoming);
  m_outgoing = IndexOf(outgoing);
  m_pending = true;
}

void CImageManager::AddBanksToLayerList() {
  for (int i = 0; i < 2; ++i) {
    if (render::ISpriteLayer* bank = GetBank(i)) bank->SetPriority(bank->GetPriority());
  }
  m_host.Get().SetRedrawFlag();
}

void CImageManager::SwitchInstantly() {
  render::ISpriteLayer* incoming = GetHiddenBank();
  if (incoming == nullptr) return;
  // Looked up before Place shows the incoming bank; afterwards both would be visible and the
  // first, perhaps the incoming one, would be returned.
  render::ISpriteLayer* outgoing = GetVisibleBank();
  Place(*incoming, m_priority + 1, true);
  if (outgoing != nullptr) Place(*outgoing, outgoing->GetPriority(), false);
  // With the old bank hidden the extra level is no longer needed; the next incoming bank needs
  // this one back at m_priority to rise above it.
  incoming->SetPriority(m_priority);
  m_host.Get().SetRedrawFlag();
  MarkTransition(incoming, outgoing);
}

void CImageManager::StartBankTransition(int32_t time) {
  render::ISpriteLayer* incoming = GetHiddenBank();
  render::ISpriteAnime* anime = m_animation.Get();
  if (incoming == nullptr || anime == nullptr) return;
  render::ISpriteLayer* outgoing = GetVisibleBank();
  // Placed hidden because Place sets full alpha: the picture would otherwise show at once, before
  // the fade begins. The step at time 0 makes it visible.
  Place(*incoming, m_priority + 1, false);
  const uint32_t end = TimeOf(time);
  AddVisible(*incoming, 0, true);
  incoming->AddAnime(Step::Make(Step::kAlpha, 0, end, Step::Alpha{0.0f, 1.0f}));
  anime->AddSprite(incoming);
  // The outgoing bank gets no fade step: it stays below as it is while the new picture covers it,
  // and FinishTransition hides it.
  if (outgoing != nullptr) anime->AddSprite(outgoing);
  MarkTransition(incoming, outgoing);
}

void CImageManager::StartMaskTransition(const CStringUTF8& mask, int32_t time) {
  render::ISpriteLayer* incoming = GetHiddenBank();
  render::ISpriteAnime* anime = m_animation.Get();
  if (incoming == nullptr || anime == nullptr) return;
  // As in SwitchInstantly, this lookup has to come before Place makes the incoming bank visible.
  render::ISpriteLayer* outgoing = GetVisibleBank();
  Place(*incoming, m_priority + 1, true);
  Step::Mask step;
  step.name = mask;
  step.appear = 1;
  incoming->AddAnime(Step::Make(Step::kMask, 0, TimeOf(time), std::move(step)));
  AddVisible(*incoming, 0, true);
  anime->AddSprite(incoming);
  if (outgoing != nullptr) anime->AddSprite(outgoing);
  MarkTransition(incoming, outgoing);
}

// Moves and scales the visible bank from its present values to m_x, m_y and m_scale. Values
// already at the target get no step.
void CImageManager::StartMoveScale(int32_t time) {
  render::ISpriteLayer* bank = GetVisibleBank();
  render::ISpriteAnime* anime = m_animation.Get();
  if (bank == nullptr || anime == nullptr) return;
  const uint32_t end = TimeOf(time);
  const render::SpritePoint at = bank->GetPosition();
  if (at.x != m_x || at.y != m_y)
    bank->AddAnime(Step::Make(Step::kMove, 0, end, Step::Move{at.x, at.y, m_x, m_y}));
  const render::SpritePointF scale = bank->GetScale();
  if (scale.x != m_scale || scale.y != m_scale) {
    bank->AddAnime(
        Step::Make(Step::kScale, 0, end, Step::Scale{scale.x, scale.y, m_scale, m_scale}));
  }
  anime->AddSprite(bank);
  // No banks change places in a move, so FinishTransition then returns false and leaves m_changed
  // and m_composed alone.
  m_pending = false;
}

// Fades the visible bank out and hides it at the end time. It is marked as incoming with no
// outgoing bank, so FinishTransition resets its priority and does not hide anything itself.
void CImageManager::StartFadeAnimation(int32_t time) {
  render::ISpriteLayer* bank = GetVisibleBank();
  render::ISpriteAnime* anime = m_animation.Get();
  if (bank == nullptr || anime == nullptr) return;
  const uint32_t end = TimeOf(time);
  AddVisible(*bank, end, false);
  bank->AddAnime(Step::Make(Step::kAlpha, 0, end, Step::Alpha{1.0f, 0.0f}));
  anime->AddSprite(bank);
  MarkTransition(bank, nullptr);
}

// The offset counts from m_x and m_y, not from where the bank stands, and does not add up: with
// m_x 100, two calls with dx 5 both give 105, and dx 0 puts it back.
void CImageManager::MoveVisibleBy(int32_t dx, int32_t dy) {
  if (render::ISpriteLayer* bank = GetVisibleBank()) {
    bank->SetPosition(m_x + dx, m_y + dy);
    m_host.Get().SetRedrawFlag();
  }
}

// Ends the round. With m_priority 10 the incoming bank has been at 11 to cover the old one; the
// old one is hidden first, then the new one drops to 10. A second call finds nothing pending and
// returns false, which command 13 pushes as 0.
bool CImageManager::FinishTransition() {
  if (!m_pending) return false;
  if (render::ISpriteLayer* outgoing = GetBank(m_outgoing)) outgoing->SetVisible(0);
  if (render::ISpriteLayer* incoming = GetBank(m_incoming)) incoming->SetPriority(m_priority);
  m_pending = false;
  m_changed = false;
  m_composed = false;
  m_host.Get().SetRedrawFlag();
  return true;
}

void CImageManager::Reset() {
  m_picture = CStringUTF8();
  for (SubImageSlot& slot : m_slots) slot.used = false;
  for (int i = 0; i < 2; ++i) {
    if (render::ISpriteLayer* bank = GetBank(i)) {
      bank->SetVisible(0);
      bank->SetAlpha(255);
      bank->SetPosition(0, 0);
      bank->SetScale(1.0f, 1.0f);
    }
  }
  m_x = m_y = 0;
  m_scale = 1.0f;
  m_changed = false;
  m_host.Get().SetRedrawFlag();
}

// Changes the hidden bank's pixels in place, so it belongs between Compose, which replaces that
// bank's picture, and the transition that shows it.
void CImageManager::ApplyToneFilter() {
  render::ISpriteLayer* bank = GetHiddenBank();
  render::ILayer* layer = bank != nullptr ? bank->GetPixelLayer() : nullptr;
  if (layer != nullptr) layer->Sepia(0, 0, layer->GetWidth(), layer->GetHeight());
}

void CImageManager::RunAnimation() {
  if (render::ISpriteAnime* anime = m_animation.Get()) anime->Run();
}

// ---- The flag list ----

void CImageManager::LoadFlagList(const CStringUTF8& file) {
  // The old list goes first, so a file that cannot be read or parsed leaves no list and
  // UpdateFlags does nothing.
  m_flag_list.reset();
  std::vector<uint8_t> bytes;
  if (!m_host.Get().ReadArchiveFile(file, bytes)) return;
  std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  // Skips a UTF-8 byte order mark so that the parser starts at the JSON itself.
  if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
  auto document = std::make_unique<CProfileJsonDocument>();
  document->Parse(CStringUTF8(std::string(text)));
  if (document->HasError()) {
    m_host.Get().ShowMessageBox(
        m_host.Get().FormatScriptError(FormatString("%s\n%s", document->GetErrorText(), file)), 0);
    return;
  }
  // Taken over only after the error check, so m_flag_list never holds a document that failed to
  // parse.
  m_flag_list = std::move(document);
}

// Looks for every used name among the entry's strings, in any order. The list has names without
// extension: "a" and "b" match the used "b.png" and "a.png".
bool CImageManager::MatchSubImages(const std::vector<CStringUTF8>& used, IProfileJson* subs) {
  const int32_t count = subs != nullptr ? subs->GetCount() : 0;
  for (const CStringUTF8& name : used) {
    bool found = false;
    for (int32_t i = 0; i < count && !found; ++i) {
      IProfileJson* sub = subs->GetAt(i);
      found = sub != nullptr && (sub->GetKind() & kJsonString) && WithPng(sub->GetString()) == name;
    }
    if (!found) return false;
  }
  return true;
}

// Finds the first list entry whose base and sub-images fit the present picture and sets its
// variable in bank1 to 1. Malformed entries are skipped.
void CImageManager::UpdateFlags() {
  if (m_flag_list == nullptr || m_flag_list->GetRoot() == nullptr) return;
  std::vector<CStringUTF8> used;
  for (const SubImageSlot& slot : m_slots)
    if (slot.used) used.push_back(slot.name);
  IProfileJson* entries = m_flag_list->GetRoot()->GetMember(CStringUTF8("flag"));
  if (entries == nullptr || !(entries->GetKind() & kJsonArray)) return;
  const int32_t count = entries->GetCount();
  for (int32_t i = 0; i < count; ++i) {
    IProfileJson* entry = entries->GetAt(i);
    if (entry == nullptr || !(entry->GetKind() & kJsonObject)) continue;
    IProfileJson* base = entry->GetMember(CStringUTF8("base"));
    IProfileJson* subs = entry->GetMember(CStringUTF8("sub"));
    IProfileJson* flag = entry->GetMember(CStringUTF8("flag"));
    if (base == nullptr || !(base->GetKind() & kJsonString) || subs == nullptr ||
        !(subs->GetKind() & kJsonArray) || flag == nullptr || !(flag->GetKind() & kJsonInt)) {
      continue;
    }
    if (WithPng(base->GetString()) != m_picture) continue;
    // Equal counts are required because MatchSubImages looks only from the used names to the list;
    // an entry with further sub-images would pass otherwise. With no sub-image in use, only an
    // entry with an empty "sub" fits.
    if (static_cast<size_t>(subs->GetCount()) != used.size()) continue;
    if (!MatchSubImages(used, subs)) continue;
    const int32_t number = flag->GetInt();
    if (m_host.Get().GetVariableTable() != nullptr && number >= 0 &&
        static_cast<size_t>(number) < m_host.Get().GetVariableTable()->bank1.size()) {
      m_host.Get().GetVariableTable()->bank1[static_cast<size_t>(number)].SetInt(1);
    }
    // The first fitting entry ends the search, even when its number lies outside bank1 and nothing
    // was set.
    return;
  }
}

}  // namespace extension
