/*
 * Carries a comic page from its package file to the screen and away again, as script sub-commands
 * ask. LoadPage files the package under its name and hangs its hidden elements in the container
 * off screen; TurnPage then swaps the two containers, releases the page before and records the new
 * one as shown. Three names hold the state between calls: the current page, the one it follows and
 * the one on screen. An empty previous name marks a first page, which fades in instead of sliding.
 * Container roles are read from positions at each call, so code that moves a container also
 * changes what the next lookup answers.
 */
#include "gamemode/play/comic_pages.h"

#include <algorithm>
#include <vector>

#include "core/app/vuma_win_app.h"
#include "core/app/vuma_win_doc.h"
#include "core/base/exceptions.h"
#include "core/base/system_info.h"
#include "extension/gamemode/containers.h"
#include "extension/gamemode/sys_info.h"
#include "extension/gamemode/temp_manager.h"
#include "extension/gamemode/template_context.h"
#include "extension/image_manager.h"
#include "gamemode/play/play_screen_common.h"
#include "gamemode/play/sys_menu.h"
#include "modules/func_style.h"
#include "modules/module_args.h"
#include "modules/sprite_anime_sync.h"
#include "modules/sprite_registry.h"
#include "render/container_sprite.h"
#include "render/sprite.h"
#include "script/script_vm.h"
#include "ui/style_object.h"
#include "ui/style_package.h"

namespace gamemode {

namespace {

using Step = render::SpriteAnimeStep;

constexpr int32_t kContainerNumbers[2] = {kComicContainer1Number, kComicContainer2Number};

struct ScreenSize {
  int32_t w;
  int32_t h;
};

ScreenSize ScreenDimensions() {
  CSystemInfo& settings = CSystemInfo::Instance();
  return {static_cast<int32_t>(settings.GetScreenSize("width")),
          static_cast<int32_t>(settings.GetScreenSize("height"))};
}

// The host whose registries hold the pages: the template's, else the running
// document.
script::ScriptHost* PageHost(const TemplateContext& context) {
  script::ScriptHost* host = MessageHost(context);
  return host != nullptr ? host : GetDocument();
}

// A missing manager or settings object reads as 0, which means an instant page switch for
// "Comic:PageAnime" and full opacity for "Text:WndAlpha".
int32_t Setting(const char* path) {
  CExTempManager* manager = CurrentTempManager();
  CExSysInfo* info = manager != nullptr ? manager->GetSysInfo() : nullptr;
  return info != nullptr ? info->GetInt(CStringUTF8(path)) : 0;
}

extension::CImageManager* ImageManager() {
  CExTempManager* manager = CurrentTempManager();
  return manager != nullptr ? manager->GetImageManager() : nullptr;
}

void RequestRedraw(const TemplateContext& context) {
  if (script::ScriptHost* host = PageHost(context)) host->SetRedrawFlag();
}

// Queues the move but does not start it: the sprite moves once the caller runs the sync.
void QueueMove(render::ISpriteLayer& sprite, render::ISpriteAnime& anime, int32_t x0, int32_t y0,
               int32_t x1, int32_t y1, uint32_t time) {
  sprite.AddAnime(Step::Make(Step::kMove, 0, time, Step::Move{x0, y0, x1, y1}));
  anime.AddSprite(&sprite);
}

// Null covers a missing registry, an empty name, an unknown name and an entry that is not a style
// package, so callers need a single test.
CStylePackage* FindPackage(NamedObjectMap<CDocumentObject>* registry, const CStringUTF8& name) {
  if (registry == nullptr || name.IsEmpty()) return nullptr;
  auto found = registry->find(name);
  return found == registry->end() ? nullptr : dynamic_cast<CStylePackage*>(found->second.get());
}

}  // namespace

AlphaRect ScreenPartOfPicture(int32_t px, int32_t py, int32_t w, int32_t h, int32_t screen_w,
                              int32_t screen_h) {
  // The screen's span in the picture's coordinates, met with the picture's own.
  auto span = [](int32_t at, int32_t size, int32_t screen, int32_t& from, int32_t& length) {
    // Worked in 64 bits so that negating or subtracting an extreme position cannot overflow. A 900
    // wide picture at x = -100 on an 800 wide screen gives first 100 and last 900, so 800 columns
    // from column 100 are visible.
    const int64_t first = std::max<int64_t>(0, -static_cast<int64_t>(at));
    const int64_t last = std::min<int64_t>(size, static_cast<int64_t>(screen) - at);
    from = static_cast<int32_t>(first);
    length = last > first ? static_cast<int32_t>(last - first) : 0;
  };
  AlphaRect rect;
  span(px, w, screen_w, rect.x, rect.w);
  span(py, h, screen_h, rect.y, rect.h);
  // A miss on one axis empties the whole rectangle, which lets MaskImageToScreen test the width
  // alone.
  if (rect.w == 0 || rect.h == 0) rect = AlphaRect{};
  return rect;
}

// The setting is a transparency, so the scale is reversed: 0 gives 255, 50 gives 127 (127.5 cut
// down) and 100 gives 0. Values outside 0 to 100 are clamped first.
int32_t ComicWindowAlpha(int32_t wnd_alpha_percent) {
  const float percent = static_cast<float>(std::clamp(wnd_alpha_percent, 0, 100));
  return static_cast<int32_t>((100.0f - percent) / 100.0f * 255.0f);
}

CExComicFunc::CExComicFunc(TemplateContext& context) : m_context(context) {}

CExComicFunc::~CExComicFunc() = default;

// Has to succeed before Execute is used, since sub-commands 2 and 5 use the screen without a null
// test.
void CExComicFunc::CreateObject(const ComicScreenMaker& make) {
  if (make) m_screen = make(m_context, *this);
  if (!m_screen) throw CString(CStringUTF8(kComicObjectFailed));
  // A host without a sprite registry (a module test) gets no containers.
  script::ScriptHost* host = PageHost(m_context);
  if (host == nullptr || modules::FindSpriteRegistry(*host) == nullptr) return;
  const ScreenSize screen = ScreenDimensions();
  if (!modules::IsPictureSizeAllowed(screen.w, screen.h)) {
    throw CString(CStringUTF8(kComicContainerFailed));
  }
  for (int i = 0; i < 2; ++i) {
    // Creation goes through GetContainer, the same path that later replaces a released container,
    // so both get the same size, priority and first place.
    if (GetContainer(i) == nullptr) throw CString(CStringUTF8(kComicContainerFailed));
  }
}

render::CContainerSprite* CExComicFunc::GetContainer(int index) {
  script::ScriptHost* host = PageHost(m_context);
  if (index < 0 || index > 1 || host == nullptr) return nullptr;
  IdObjectMap* registry = modules::FindSpriteRegistry(*host);
  if (registry == nullptr) return nullptr;
  if (render::CContainerSprite* found = FindGameContainer(*host, kContainerNumbers[index])) {
    return found;
  }
  // Released by a script (or never made): made again under its number, at
  // its first place.
  modules::ReleaseRegistered(*registry, kContainerNumbers[index]);
  const ScreenSize screen = ScreenDimensions();
  // On an 800 wide screen container 2 starts at x = -800. Container 1 at 0 therefore counts as on
  // screen, and the first page loads into container 2.
  const int32_t x = index == 0 ? 0 : -screen.w;
  auto container = std::make_unique<render::CContainerSprite>(render::CContainerSprite::kTexture);
  if (!container->Create(x, 0, screen.w, screen.h, kComicContainerPriority,
                         render::CContainerSprite::kTexture)) {
    return nullptr;
  }
  container->SetClipRect(0, 0, screen.w, screen.h);
  container->SetVisible(1);
  // Taken before the move hands ownership to the registry. The pointer holds only as long as the
  // registry keeps the container, so callers look it up again rather than store it.
  render::CContainerSprite* raw = container.get();
  if (!modules::FileRegistered(*registry, kContainerNumbers[index], std::move(container))) {
    return nullptr;
  }
  return raw;
}

// Tests container 1 alone, for exactly x = 0; -W and +W both count as off screen.
// OnScreenContainer makes the same test with the opposite answer, so the two never name the same
// container.
render::CContainerSprite* CExComicFunc::OffScreenContainer() {
  render::CContainerSprite* first = GetContainer(0);
  if (first != nullptr && first->GetPosition().x == 0) return GetContainer(1);
  return first;
}

render::CContainerSprite* CExComicFunc::OnScreenContainer() {
  render::CContainerSprite* first = GetContainer(0);
  if (first != nullptr && first->GetPosition().x == 0) return first;
  return GetContainer(1);
}

CStylePackage* CExComicFunc::CurrentPackage() const {
  script::ScriptHost* host = PageHost(m_context);
  return host != nullptr ? FindPackage(modules::FindStyleRegistry(*host), m_current_name) : nullptr;
}

bool CExComicFunc::SeekAllows(int32_t page) const {
  const int32_t target = m_seek.seek_target ? m_seek.seek_target() : -1;
  return target == -1 || target == page;
}

// Arguments are popped inside each case because their number and types differ. Sub-command 4 is
// the one that pushes a result, and an unknown number pops nothing further.
void CExComicFunc::Execute(CScriptVM& vm, CScript& /*script*/) {
  const int32_t sub = vm.PopInt();
  switch (sub) {
    case 0: {
      const int32_t page = vm.PopInt();
      const CStringUTF8 path = vm.PopText();
      LoadPage(vm, page, path);
      return;
    }
    case 1:
      TurnPage();
      return;
    case 2:
      // The screen is pushed and the call returns without waiting for it here, unlike sub-command
      // 1, which runs its animation to the end.
      if (CVUMAWinApp* app = GetApp()) app->PushRunObject(&m_screen->RunObject());
      return;
    case 3:
      ClosePages();
      return;
    case 4: {
      const int32_t page = vm.PopInt();
      vm.PushInt(SeekAllows(page) ? 1 : 0);
      return;
    }
    case 5:
      m_screen->SetSeekPending(vm.PopInt() == 1);
      return;
    default:
      return;
  }
}

void CExComicFunc::LoadPage(CScriptVM& vm, int32_t page, const CStringUTF8& path) {
  render::CContainerSprite* target = OffScreenContainer();
  // The page number and the seek bar's start are set before any check, so they change even when
  // the load below is refused or fails.
  m_page = page;
  if (m_seek.set_start_index) m_seek.set_start_index(page);
  script::ScriptHost* host = PageHost(m_context);
  NamedObjectMap<CDocumentObject>* registry =
      host != nullptr ? modules::FindStyleRegistry(*host) : nullptr;
  if (target == nullptr || registry == nullptr) return;

  const CStringUTF8 name = modules::StylePackageKey(path);
  // The page on screen keeps its package: loading over it would drive the
  // elements the player sees from a package about to go.
  if (!m_shown_name.IsEmpty() && name == m_shown_name && registry->count(name) != 0) {
    vm.GetHost().ShowMessageBox(
        vm.GetHost().FormatScriptError(FormatString(kComicPageOnScreen, name)), 0);
    return;
  }
  // The file is loaded before the registry or the names are touched, so a failed load leaves the
  // earlier pages as they were.
  auto package = std::make_unique<CStylePackage>();
  if (!package->Load(path, false)) return;  // the loader reported why
  // Another package under that name goes first (a page loaded again before
  // its turn, or a script's package), so the new one is the one filed.
  if (registry->count(name) != 0) ReleasePage(name, /*erase_set=*/false);

  std::vector<CStyleObject*> panels;
  package->CollectObjectsByKind(0, panels);
  // The container itself is visible, so each element is hidden here; otherwise the page would show
  // as soon as its container came on screen.
  for (CStyleObject* panel : panels) panel->SetPriority(kComicPanelPriority);
  for (const auto& element : package->GetObjects()) {
    element->SetParent(target);
    element->SetVisible(0);
  }
  // Ownership moves to the registry's base type and `package` is null from here on, so work on its
  // elements has to come before this line.
  std::unique_ptr<CDocumentObject> entry = std::move(package);
  modules::EnsureNamedPackage(*registry, name, entry);

  // A page loaded again before its turn keeps the page it follows.
  if (name != m_current_name) m_previous_name = m_current_name;
  // With A on screen, loading B sets previous to A; loading B again leaves it at A, so TurnPage
  // releases A and not the new B. The name must be set before ApplyWindowAlpha, which finds the
  // package by it.
  m_current_name = name;
  ApplyWindowAlpha();
}

// Runs the sync modally, so TurnPage's clean-up comes after the animation. Without a sync it
// returns at once.
void CExComicFunc::RunSharedSync() {
  modules::CSpriteAnimeSync* sync = m_context.SharedAnimeSync.get();
  if (sync != nullptr) RunObjectModal(sync);
}

void CExComicFunc::MaskImageToScreen(render::ISpriteLayer& sprite, int32_t screen_w,
                                     int32_t screen_h) {
  render::ILayer* layer = sprite.GetPixelLayer();
  if (layer == nullptr) return;
  const int32_t w = layer->GetWidth();
  const int32_t h = layer->GetHeight();
  // The mask depends on where the sprite stands now, so call this while it is at its resting
  // place, before it is moved aside for a slide. Without the mask, picture parts beyond the screen
  // edge would slide into view.
  const render::SpritePoint at = sprite.GetPosition();
  // Wipes the whole alpha, then sets the visible part to 255, so the picture's own alpha values
  // are lost. A picture entirely off screen stays fully clear.
  layer->FillAlpha(0, 0, w, h, 0);
  const AlphaRect part = ScreenPartOfPicture(at.x, at.y, w, h, screen_w, screen_h);
  if (part.w > 0) layer->FillAlpha(part.x, part.y, part.w, part.h, 255);
}

void CExComicFunc::TurnPage() {
  extension::CImageManager* images = ImageManager();
  render::ISpriteLayer* hidden = nullptr;
  render::ISpriteLayer* shown = nullptr;
  if (images != nullptr) {
    render::ISpriteLayer* a = images->GetBank(0);
    render::ISpriteLayer* b = images->GetBank(1);
    // Bank 0 is preferred for either role. Either pointer can stay null, when both banks are
    // visible or both hidden, so each later use tests it.
    if (a != nullptr && !a->IsVisible()) {
      hidden = a;
    } else if (b != nullptr && !b->IsVisible()) {
      hidden = b;
    }
    if (a != nullptr && a->IsVisible()) {
      shown = a;
    } else if (b != nullptr && b->IsVisible()) {
      shown = b;
    }
  }
  // Both roles are settled before anything moves: asked again after a SetPosition, the lookups
  // could answer the other way round.
  render::CContainerSprite* incoming = OffScreenContainer();
  render::CContainerSprite* outgoing = OnScreenContainer();
  const ScreenSize screen = ScreenDimensions();
  const int32_t time = m_context.PageAnimeTime;
  // Clamped because a negative time would turn into a huge unsigned duration.
  const uint32_t end = static_cast<uint32_t>(std::max(time, 0));
  modules::CSpriteAnimeSync* sync = m_context.SharedAnimeSync.get();
  if (images != nullptr) images->Compose();

  if (m_previous_name.IsEmpty()) {
    // The first page: its background fades in, the page is in place at once.
    if (images != nullptr) images->StartBankTransition(time);
    if (hidden != nullptr) MaskImageToScreen(*hidden, screen.w, screen.h);
    if (incoming != nullptr) incoming->SetPosition(0, 0);
    // The other container is moved away from x = 0 so that the new page's container is the one
    // found on screen next time.
    if (outgoing != nullptr && outgoing != incoming) outgoing->SetPosition(-screen.w, 0);
    RequestRedraw(m_context);
    RunSharedSync();
    if (images != nullptr) images->FinishTransition();
  } else {
    render::SpritePoint new_at{0, 0};
    render::SpritePoint old_at{0, 0};
    if (hidden != nullptr && images != nullptr) {
      hidden->SetVisible(1);
      hidden->SetAlpha(255);
      hidden->SetPosition(images->GetX(), images->GetY());
      hidden->SetScale(images->GetScale(), images->GetScale());
      hidden->SetPriority(images->GetPriority());
      images->MarkTransition(hidden, shown);
      MaskImageToScreen(*hidden, screen.w, screen.h);
      // The resting place is kept before the picture is parked one screen to the left: on an 800
      // wide screen, a picture resting at 0 waits at -800 and slides back to 0.
      new_at = hidden->GetPosition();
      hidden->SetPosition(new_at.x - screen.w, new_at.y);
    }
    if (shown != nullptr) {
      MaskImageToScreen(*shown, screen.w, screen.h);
      old_at = shown->GetPosition();
    }
    RequestRedraw(m_context);
    if (Setting("Comic:PageAnime") == 0 || sync == nullptr) {
      if (outgoing != nullptr) outgoing->SetPosition(screen.w, 0);
      if (incoming != nullptr) incoming->SetPosition(0, 0);
      // The new background comes into place with its page.
      if (hidden != nullptr) hidden->SetPosition(new_at.x, new_at.y);
      RequestRedraw(m_context);
    } else {
      if (shown != nullptr) QueueMove(*shown, *sync, old_at.x, old_at.y, old_at.x + screen.w, old_at.y, end);
      if (outgoing != nullptr) QueueMove(*outgoing, *sync, 0, 0, screen.w, 0, end);
      // After an earlier turn this container rests at +W, on the right. It is put on the left
      // before the sync runs, so the slide starts from the correct side.
      if (incoming != nullptr) incoming->SetPosition(-screen.w, 0);
      if (hidden != nullptr) {
        QueueMove(*hidden, *sync, new_at.x - screen.w, new_at.y, new_at.x, new_at.y, end);
      }
      if (incoming != nullptr) QueueMove(*incoming, *sync, -screen.w, 0, 0, 0, end);
      RunSharedSync();
    }
    if (images != nullptr) images->FinishTransition();
    // Released after the slide, since the old page is drawn until then. Its container is emptied
    // next, ready for the following LoadPage.
    ReleasePage(m_previous_name, /*erase_set=*/true);
    if (outgoing != nullptr && outgoing != incoming) outgoing->RemoveAllChildren();
  }
  m_shown_name = m_current_name;
  // The capture is renewed after the turn, so it holds the new page and not the one that left.
  if (CExTempManager* manager = CurrentTempManager()) {
    manager->ClearCapture();
    manager->CaptureScreen();
  }
}

void CExComicFunc::ReleasePage(const CStringUTF8& name, bool erase_set) {
  script::ScriptHost* host = PageHost(m_context);
  NamedObjectMap<CDocumentObject>* registry =
      host != nullptr ? modules::FindStyleRegistry(*host) : nullptr;
  CStylePackage* package = FindPackage(registry, name);
  if (package == nullptr) return;
  package->NotifyNamedObjects();
  // Copied before the removal, as the package may be gone after it.
  const CStringUTF8 set_name = package->GetImageSetName();
  modules::RemoveNamedPackage(*registry, name);
  if (!erase_set || set_name.IsEmpty()) return;
  // The set stays while another registered package draws from it (the next
  // page on the same sheet).
  for (const auto& [other_name, object] : *registry) {
    // The released package has already left the registry, so it cannot count as a user of its own
    // set. Entries that are not style packages are passed over.
    auto* other = dynamic_cast<CStylePackage*>(object.get());
    if (other != nullptr && other->GetImageSetName() == set_name) return;
  }
  if (CVUMAWinDoc* document = GetDocument()) {
    CStylePackage::EraseNamedEntry(document->GetPackageImageSets(), set_name);
  }
}

void CExComicFunc::ClosePages() {
  // The page leaves the screen before its package goes.
  CExSysMenuObject* menu = CurrentSysMenuObject();
  // An open child of the system menu also calls for the hide, even when the page's panels are not
  // shown.
  const bool child_open = menu != nullptr && menu->m_child_open;
  if (m_screen && (m_screen->IsPageShown() || child_open)) m_screen->HidePageAndWait();
  // The screen lets go of the page before ReleasePage takes the package away, so that it keeps no
  // elements of a released page.
  if (m_screen) m_screen->ForgetPage();
  if (!m_current_name.IsEmpty()) ReleasePage(m_current_name, /*erase_set=*/false);
  for (int i = 0; i < 2; ++i) {
    if (render::CContainerSprite* container = GetContainer(i)) {
      container->RemoveAllChildren();
      // With both at x = 0, container 1 counts as on screen and the next page loads into container
      // 2. The first-page branch of TurnPage then moves container 1 out to -W.
      container->SetPosition(0, 0);
    }
  }
  // Cleared after the release, which needs the current name. The empty names send the next
  // TurnPage down the first-page branch and let LoadPage accept the page just closed.
  m_current_name = CStringUTF8();
  m_previous_name = CStringUTF8();
  m_shown_name = CStringUTF8();
  RequestRedraw(m_context);
}

// LoadPage calls this for each new page; for a change of the setting while a page is loaded, it
// has to be called again. Without a current package it does nothing.
void CExComicFunc::ApplyWindowAlpha() {
  if (m_current_name.IsEmpty()) return;
  CStylePackage* package = CurrentPackage();
  if (package == nullptr) return;
  const int32_t alpha = ComicWindowAlpha(Setting("Text:WndAlpha"));
  std::vector<CStyleObject*> windows;
  package->CollectObjectsByKind(1, windows);
  for (CStyleObject* window : windows) window->SetAlpha(alpha);
  RequestRedraw(m_context);
}

}  // namespace gamemode
