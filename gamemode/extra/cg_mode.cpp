/*
 * Runs the CG gallery page of the extra menu, from filling its entries with thumbnails to opening
 * the modal variation grid for a chosen CG. CExCgMode owns the page, the grid and the view; its
 * Open reads the CG list, has the page fill its entries and then starts the reveal. CreateObjects
 * must come first, and the thumbnail set must be in place before Open because the pictures are
 * copied while filling. Input ends up in OnButtonEvent, where a press picks the focus and the
 * release acts on it. Leaving the page pushes a number on the script machine's stack before the
 * run loop is stopped.
 */
#include "gamemode/extra/cg_mode.h"

#include <algorithm>
#include <string>
#include <string_view>

#include "audio/func_audio.h"
#include "core/app/input_devices.h"
#include "core/app/mouse.h"
#include "core/app/vuma_win_app.h"
#include "core/app/vuma_win_doc.h"
#include "extension/fade_manager.h"
#include "extension/gamemode/audio_manager.h"
#include "extension/gamemode/template_context.h"
#include "extension/gamemode/temp_manager.h"
#include "gamemode/extra/cg_sub_select.h"
#include "gamemode/extra/cg_view.h"
#include "gamemode/extra/extra_data.h"
#include "modules/sprite_anime_sync.h"
#include "render/container_sprite.h"
#include "render/image_pack.h"
#include "render/package_image_set.h"
#include "script/script_vm.h"
#include "ui/style_object.h"
#include "ui/style_package.h"

namespace gamemode {

namespace {

using render::SpriteAnimeStep;

CScriptVM* Machine() {
  CVUMAWinDoc* document = GetDocument();
  return document != nullptr ? document->GetVM() : nullptr;
}

const CVariableTable* GlobalTable() {
  CVUMAWinDoc* document = GetDocument();
  return document != nullptr ? document->GetVariableTable() : nullptr;
}

IMouse* Mouse() {
  CInputDevices* input = GetInputDevices();
  return input != nullptr ? input->GetMouse() : nullptr;
}

// Without a mouse device the cursor counts as shown, so the hover state in SetElementState is not
// suppressed.
bool CursorShown() {
  IMouse* mouse = Mouse();
  return mouse == nullptr || mouse->IsCursorShown();
}

// Gives the text before the first colon: "base:scene" yields "base". With no colon, find returns
// npos and substr keeps the whole path, so "3" stays "3".
std::string_view FirstPart(std::string_view path) { return path.substr(0, path.find(':')); }

// The clamp comes before the cast because a time of -1 would otherwise wrap to 4294967295.
uint32_t FadeTime(const TemplateContext& context) {
  return static_cast<uint32_t>(std::max(0, context.ScreenFadeTime));
}

// The fade manager's sprite exists and is shown.
bool FadeSpriteShown() {
  CExTempManager* manager = CurrentTempManager();
  extension::CFadeManager* fade = manager != nullptr ? manager->GetFadeManager() : nullptr;
  render::ISpriteLayer* sprite = fade != nullptr ? fade->GetFadeSprite() : nullptr;
  return sprite != nullptr && sprite->IsVisible();
}

void PlayCursorOver(const TemplateContext& context) {
  if (!IsAdvPresentation(context)) return;
  if (CScriptVM* vm = Machine()) audio::CFuncEffect(*vm).Play(context.CursorOverSound, 0, 0, true);
}

CAdvComicAudioManager* AudioManager() {
  CExTempManager* manager = CurrentTempManager();
  return manager != nullptr ? manager->GetAudioManager() : nullptr;
}

}  // namespace

CExExtra* CurrentExtraMenu() {
  CExTempManager* manager = CurrentTempManager();
  return manager != nullptr ? manager->GetExtra() : nullptr;
}

// Paints the item's picture into the thumb's existing pixel layer, so the element itself stays and
// only its pixels change. A null thumb, item or layer leaves the thumb as it is.
void CopyThumbnail(CStyleObject* thumb, const render::ImagePackItem* item) {
  if (thumb == nullptr) return;
  render::ILayer* target = thumb->GetPixelLayer();
  const StyleItemDesc* own = thumb->GetDefinition();
  const render::ImagePackItem* face = own != nullptr ? own->image : nullptr;
  render::ILayer* source = item != nullptr ? item->layer.get() : nullptr;
  if (target == nullptr || source == nullptr) return;
  // A thumb that draws straight from its package's picture shares it: a copy
  // would paint every element over that picture, so it is left alone (the
  // package marks its thumbs "direct").
  if (face != nullptr && (target == face->layer.get() ||
                          (face->sprite != nullptr && target == face->sprite->GetPixelLayer()))) {
    return;
  }
  if (target == source) return;
  // The copy clips to both layers: a larger thumbnail stays inside.
  target->Copy(0, 0, item->width, item->height, source, 0, 0, 1);
  SetRedrawFlag();
}

// Undoes an earlier CopyThumbnail by copying the picture of the thumb's own definition back.
// FillEntries uses it for locked CGs, which would otherwise keep showing a picture copied in
// before.
void RestoreOwnFace(CStyleObject* thumb) {
  if (thumb == nullptr) return;
  const StyleItemDesc* own = thumb->GetDefinition();
  CopyThumbnail(thumb, own != nullptr ? own->image : nullptr);
}

// ---- CExCgModeObject: what every extra screen shares ----

CStringUTF8 CExCgModeObject::HitTestElement(const CStylePackage* own, int32_t x, int32_t y) {
  // The screen's own package is asked first, so its elements win where they overlap those of the
  // menu's shared package.
  CStringUTF8 name = own != nullptr ? own->HitTestName(x, y) : CStringUTF8();
  if (!name.str().empty()) return name;
  CExExtra* menu = CurrentExtraMenu();
  if (menu != nullptr && menu->GetPackage() != nullptr) return menu->GetPackage()->HitTestName(x, y);
  return CStringUTF8();
}

// Chooses one of three reveals: under a shown fade sprite everything is made opaque at once, with
// the container already visible only the entries fade in, and otherwise the whole container does.
void CExCgModeObject::PlayShowAnime(CExScreenObject& screen) {
  const uint32_t d = FadeTime(screen.Context());
  const bool fade_shown = FadeSpriteShown();
  CExExtra* menu = CurrentExtraMenu();
  render::CContainerSprite* container = menu != nullptr ? menu->GetContainer() : nullptr;
  const bool container_shown = container != nullptr && container->IsVisible();
  std::vector<CStyleObject*> groups;
  for (int32_t i = 0; i < kGalleryEntryCount; ++i) {
    CStyleObject* group = screen.Find(CStringUTF8(std::to_string(i)));
    // Only visible groups take part, so FillEntries has to run before this: it hides every group
    // and shows those that have a CG.
    if (group != nullptr && group->IsVisible()) groups.push_back(group);
  }
  modules::CSpriteAnimeSync& sync = screen.GetSync();
  if (!fade_shown && container_shown) {
    // From another extra mode: only the entries fade in.
    for (CStyleObject* group : groups) {
      group->AddAnime(SpriteAnimeStep::Make(SpriteAnimeStep::kAlpha, 0, d, SpriteAnimeStep::Alpha{0.0f, 1.0f}));
      sync.AddSprite(group);
    }
    screen.RunSync();
    return;
  }
  // FillEntries leaves the groups at alpha 0 when the fade sprite is shown; without this reset
  // they would stay transparent after the fade.
  for (CStyleObject* group : groups) group->SetAlpha(255);
  if (menu != nullptr) {
    if (CStyleObject* base = FindObjectByPath(CStringUTF8("base"), menu->GetPackage())) {
      base->SetVisible(1);
      base->SetAlpha(255);
    }
  }
  if (container == nullptr) return;
  if (fade_shown) {
    // The fade manager reveals the screen.
    container->SetVisible(1);
    container->SetAlpha(255);
    SetRedrawFlag();
    return;
  }
  // The container is still hidden on this path, so it is switched visible at time 0, together with
  // the start of the alpha ramp.
  container->AddAnime(SpriteAnimeStep::Make(SpriteAnimeStep::kVisible, 0, 0, SpriteAnimeStep::Visible{1}));
  container->AddAnime(SpriteAnimeStep::Make(SpriteAnimeStep::kAlpha, 0, d, SpriteAnimeStep::Alpha{0.0f, 1.0f}));
  sync.AddSprite(container);
  screen.RunSync();
}

// Fades out the entries but leaves the container visible, which is what makes the next screen's
// PlayShowAnime take its entries-only path.
void CExCgModeObject::PlayHideAnime(CExScreenObject& screen) {
  const uint32_t d = FadeTime(screen.Context());
  modules::CSpriteAnimeSync& sync = screen.GetSync();
  bool any = false;
  for (int32_t i = 0; i < kGalleryEntryCount; ++i) {
    CStyleObject* group = screen.Find(CStringUTF8(std::to_string(i)));
    if (group == nullptr || !group->IsVisible()) continue;
    // Visibility is dropped at time d, when the alpha ramp ends; dropping it at 0 would hide the
    // group before it could fade.
    group->AddAnime(SpriteAnimeStep::Make(SpriteAnimeStep::kVisible, d, d, SpriteAnimeStep::Visible{0}));
    group->AddAnime(SpriteAnimeStep::Make(SpriteAnimeStep::kAlpha, 0, d, SpriteAnimeStep::Alpha{1.0f, 0.0f}));
    sync.AddSprite(group);
    any = true;
  }
  if (any) screen.RunSync();
}

void CExCgModeObject::LeaveWithFade(CExScreenObject& screen) {
  // The script gets -1 for leaving the menu, where a switch to another tab pushes that mode's
  // number.
  if (CScriptVM* vm = Machine()) vm->PushInt(-1);
  CExTempManager* manager = CurrentTempManager();
  if (extension::CFadeManager* fade = manager != nullptr ? manager->GetFadeManager() : nullptr) {
    fade->RunFade(0xFF000000u, screen.Context().ScreenFadeTime, true);
  }
  screen.SetRunning(false);
}

// The press only plays the sound; the screen is left on the event that follows with another value,
// the release.
void CExCgModeObject::SharedCancel(CExScreenObject& screen, uint8_t pressed) {
  if (pressed == 1) {
    if (CAdvComicAudioManager* audio = AudioManager()) audio->PlayPresetEffect2();
    return;
  }
  LeaveWithFade(screen);
}

void CExCgModeObject::SharedStart(CExScreenObject& screen) {
  // The qualified call skips virtual dispatch. CExCgModeObject::Start calls this function, so a
  // plain screen.Start() would recurse without end.
  screen.CExPackageRunObject::Start();
  ClearSystemFlags(kClickLatchFlag);
  if (IMouse* mouse = Mouse()) mouse->SetWheelCount(0);
  CExTempManager* manager = CurrentTempManager();
  if (manager == nullptr) return;
  manager->ClearCapture();
  // Start has emptied the focus, so once the pointer is on the first entry, OnIdle sees a change
  // and highlights it.
  if (CStyleObject* first = screen.Find(CStringUTF8("0:bt"))) {
    const platform::Point at = ElementAnchor(*first);
    manager->WarpMouse(at.x, at.y);
  }
}

void CExCgModeObject::SharedMouseWheel() {
  if (IMouse* mouse = Mouse()) {
    mouse->SetWheelCount(0);
    mouse->SetWheelCount(0);
  }
}

// ---- CExCgModeObject ----

CExCgModeObject::CExCgModeObject(TemplateContext& context, CStylePackage* package, CExCgMode& mode)
    : CExScreenObject(context, package, true), m_mode(mode) {}

CExCgModeObject::~CExCgModeObject() = default;

int32_t CExCgModeObject::ShownCount() const {
  return static_cast<int32_t>(std::min<size_t>(m_mode.GetCgList().size(), kGalleryEntryCount));
}

bool CExCgModeObject::IsCgUnlocked(IProfileJson* cg) const {
  // The qualifier is needed: inside the class the bare name finds this one-argument member and
  // hides the free function.
  return gamemode::IsCgUnlocked(GlobalTable(), cg);
}

void CExCgModeObject::FillEntries(bool fade_shown) {
  for (int32_t i = 0; i < kGalleryEntryCount; ++i) {
    if (CStyleObject* group = Find(CStringUTF8(std::to_string(i)))) group->SetVisible(0);
  }
  const std::vector<IProfileJson*>& cgs = m_mode.GetCgList();
  render::CPackageImageSet* thumbnails = m_mode.GetThumbnailSet();
  // ShownCount is capped by the size of the same list, so indexing cgs with n stays in range.
  for (int32_t n = 0; n < ShownCount(); ++n) {
    const std::string name = std::to_string(n);
    CStyleObject* group = Find(CStringUTF8(name));
    // An entry beyond the package's groups is not shown.
    if (group == nullptr) continue;
    SetElementState(CStringUTF8(name), 0);
    group->SetVisible(1);
    group->SetAlpha(fade_shown ? 0 : 255);
    // SetElementState returns early for a locked CG, so the button face is set directly to reset
    // locked entries too.
    SetFace(CStringUTF8(name + ":bt"), 0);
    CStyleObject* thumb = Find(CStringUTF8(name + ":thumb"));
    IProfileJson* cg = cgs[static_cast<size_t>(n)];
    if (IsCgUnlocked(cg)) {
      // A CG without a thumbnail item keeps whatever its thumb shows.
      if (thumbnails != nullptr) CopyThumbnail(thumb, thumbnails->GetBaseItem(cg->GetName()));
    } else {
      RestoreOwnFace(thumb);
    }
  }
}

bool CExCgModeObject::Start() {
  // The page object is reused each time the gallery opens, so focus and button state from the last
  // visit are cleared.
  m_focus = CStringUTF8();
  m_held = 0;
  SharedStart(*this);
  return true;
}

void CExCgModeObject::End() {
  CExPackageRunObject::End();
  if (m_package != nullptr) m_package->NotifyNamedObjects();
  // The thumbnail set goes with the page, so SetThumbnailSet is needed again before the next Open;
  // without a set, unlocked thumbs keep what they show.
  m_mode.DeleteThumbnailSet();
  SetRunning(false);
}

void CExCgModeObject::OnIdle() {
  // While a button is held the focus is frozen, so the pressed element remains the target even if
  // the pointer slides off it.
  if (m_held == 0) {
    const platform::Point at = LogicalPointer();
    const CStringUTF8 path = HitTestElement(m_package, at.x, at.y);
    if (!(path == m_focus)) {
      if (!m_focus.str().empty()) SetElementState(m_focus, 0);
      m_focus = path;
      if (!m_focus.str().empty()) SetElementState(m_focus, 1);
      SetRedrawFlag();
    }
  }
  if (CVUMAWinApp* app = GetApp()) app->Sleep(1);
}

// State 0 is normal, 1 hovered and 2 pressed. The menu is told about every path that gets past the
// first two checks; "base:music" stops there, while "3:bt" goes on to change its face if CG 3
// exists and is unlocked.
void CExCgModeObject::SetElementState(const CStringUTF8& path, int32_t state) {
  if (path.str().empty()) return;
  // A hidden cursor suppresses only the hover state; resets and presses still go through.
  if (state == 1 && !CursorShown()) return;
  if (CExExtra* menu = CurrentExtraMenu()) menu->SetTabState(path.str(), state);
  if (FirstPart(path.str()) == "base") return;
  const int32_t index = LeadingNumber(path.str());
  const std::vector<IProfileJson*>& cgs = m_mode.GetCgList();
  if (index < 0 || static_cast<size_t>(index) >= cgs.size()) return;
  if (!IsCgUnlocked(cgs[static_cast<size_t>(index)])) return;
  if (state == 1) PlayCursorOver(m_context);
  SetFace(path, state);
}

// A press stores its path in m_focus, and the release acts on m_focus and ignores its own path.
// Releasing elsewhere therefore still triggers the element that was pressed.
void CExCgModeObject::OnButtonEvent(const CStringUTF8& path, uint8_t pressed) {
  m_held = pressed;
  const std::vector<IProfileJson*>& cgs = m_mode.GetCgList();
  auto unlocked_entry = [&](std::string_view p) {
    const int32_t index = LeadingNumber(p);
    return index >= 0 && index < ShownCount() && IsCgUnlocked(cgs[static_cast<size_t>(index)]);
  };
  if (pressed == 1) {
    if (path.str().empty() || path.str() == "base:gallery") return;
    // A press on a locked entry returns before m_focus is replaced and before any sound.
    if (FirstPart(path.str()) != "base" && !unlocked_entry(path.str())) return;
    if (CAdvComicAudioManager* audio = AudioManager()) audio->PlayPresetEffect1();
    m_focus = path;
    SetElementState(m_focus, 2);
    SetRedrawFlag();
    return;
  }
  if (m_focus.str().empty()) return;
  const std::string focus = m_focus.str();
  if (focus == "base:gallery") return;
  CScriptVM* vm = Machine();
  if (focus == "base:scene" || focus == "base:music") {
    if (vm != nullptr) vm->PushInt(focus == "base:scene" ? kExtraModeScene : kExtraModeMusic);
    PlayHideAnime();
    SetRunning(false);
  } else if (focus == "base:back") {
    LeaveWithFade(*this);
  } else if (FirstPart(focus) != "base" && unlocked_entry(focus)) {
    const int32_t index = LeadingNumber(focus);
    if (CExCgSubSelect* grid = m_mode.GetSubSelect()) {
      // The grid must know its CG and variation file before the modal run starts. The entry's face
      // is reset first so that it does not stay pressed behind the grid.
      grid->Prepare(index, m_mode.FindVariationSet(m_mode.CgName(index)));
      SetFace(m_focus, 0);
      RunObjectModal(grid);
      SetRedrawFlag();
    }
  }
  // With the focus empty, the next OnIdle hit-tests afresh and highlights whatever lies under the
  // pointer by then.
  m_focus = CStringUTF8();
}

void CExCgModeObject::OnDecide(uint8_t pressed) {
  const platform::Point at = LogicalPointer();
  OnButtonEvent(HitTestElement(m_package, at.x, at.y), pressed);
}

void CExCgModeObject::OnTap(int32_t x, int32_t y, uint8_t pressed) {
  OnButtonEvent(HitTestElement(m_package, x, y), pressed);
}

// Arrows move the pointer, not the focus. OnIdle picks up the new element once an event with
// pressed 0 has cleared m_held.
void CExCgModeObject::OnArrow(ArrowKey key, uint8_t pressed) {
  m_held = pressed;
  if (pressed != 1) return;
  const CStringUTF8 target = GalleryArrowTarget(m_focus.str(), key, ShownCount());
  if (target.str().empty()) return;
  MovePointerToExtraTarget(CurrentExtraMenu(), m_package, target);
}

// Rebuilds the grid for a CG and shows it directly, without entering a modal run as OnButtonEvent
// does.
void CExCgModeObject::ReopenSubSelect(int32_t cg) {
  CExCgSubSelect* grid = m_mode.GetSubSelect();
  if (grid == nullptr) return;
  grid->Prepare(cg, m_mode.FindVariationSet(m_mode.CgName(cg)));
  grid->LayoutVariations();
  grid->ShowAtOnce();
}

// ---- CExCgMode ----

CStringUTF8 LowerCgName(const CStringUTF8& name) {
  // Only ASCII letters are folded, so the bytes of multi-byte UTF-8 characters pass unchanged:
  // "EV_01A" becomes "ev_01a".
  std::string text = name.str();
  for (char& c : text) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return CStringUTF8(text);
}

CExCgMode::CExCgMode(TemplateContext& context) : m_context(context) {}

CExCgMode::~CExCgMode() = default;

void CExCgMode::CreateObjects() {
  m_page = std::make_unique<CExCgModeObject>(
      m_context, FindScreenPackage(m_context, CExCgModeObject::kPackageName), *this);
  m_sub_select = std::make_unique<CExCgSubSelect>(
      m_context, FindScreenPackage(m_context, CExCgSubSelect::kPackageName));
  m_view = std::make_unique<CExCgView>(m_context);
  // The grid gets a plain pointer to the view, and the view one to the page, while this object
  // keeps ownership. Replacing one of the three means linking them again.
  m_sub_select->SetView(m_view.get());
  m_view->SetPage(m_page.get());
}

CRunObject* CExCgMode::GetRunObject() { return m_page.get(); }

std::vector<IProfileJson*> CExCgMode::ReadCgList() const {
  return GalleryCgList(m_context.GalleryDocument.get());
}

CStringUTF8 CExCgMode::CgName(int32_t index) const {
  // The name comes from the gallery document and not from m_cgs, so it does not depend on Open
  // having run. An index out of range gives an empty name.
  const std::vector<IProfileJson*> cgs = ReadCgList();
  if (index < 0 || static_cast<size_t>(index) >= cgs.size()) return CStringUTF8();
  return cgs[static_cast<size_t>(index)]->GetName();
}

void CExCgMode::Open() {
  const bool fade_shown = FadeSpriteShown();
  m_cgs = ReadCgList();
  if (!m_context.GalleryDocument) ShowGameModeError(m_context, CStringUTF8(kNoGalleryData));
  if (m_page == nullptr) return;
  CStylePackage* package = m_page->GetPackage();
  CExExtra* menu = CurrentExtraMenu();
  if (package != nullptr && menu != nullptr && menu->GetContainer() != nullptr) {
    package->NotifyObjects(menu->GetContainer());
  }
  m_page->FillEntries(fade_shown);
  m_page->PlayShowAnime();
}

void CExCgMode::SetThumbnailSet(const CStringUTF8& file) {
  // The old set is released before the new one loads, so the two are never held together.
  m_thumbnails.reset();
  auto set = std::make_unique<render::CPackageImageSet>();
  set->Load(file, false);
  m_thumbnails = std::move(set);
  // Variation files belong to the current thumbnail set, so SetVariationSet calls must follow this
  // one or their entries are lost.
  m_variation_sets.clear();
}

void CExCgMode::DeleteThumbnailSet() { m_thumbnails.reset(); }

void CExCgMode::SetVariationSet(const CStringUTF8& name, const CStringUTF8& file) {
  // Keys are stored in lower case and looked up the same way, so "CG01" and "cg01" share one entry
  // and the later file replaces the earlier.
  m_variation_sets[LowerCgName(name).str()] = file;
}

CStringUTF8 CExCgMode::FindVariationSet(const CStringUTF8& name) const {
  auto found = m_variation_sets.find(LowerCgName(name).str());
  return found == m_variation_sets.end() ? CStringUTF8() : found->second;
}

}  // namespace gamemode
