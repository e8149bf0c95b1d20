/*
 * Runs a list of sprite animations as an entry of the run-object stack. Run pushes the object,
 * RunStart prepares the steps and stamps the clock, and RunUpdate advances them until they finish
 * or the player's input cuts them short. End and Abort both go through ClearSprites, which leaves
 * a fresh inner list, so sprites have to be added again before another run.
 */
#include "modules/sprite_anime_sync.h"

#include "core/app/input_devices.h"
#include "core/app/vuma_win_app.h"

namespace modules {

namespace {
// DirectInput codes and virtual keys the wait reads.
constexpr uint8_t kLeftCtrl = 0x1D;
constexpr uint8_t kRightCtrl = 0x9D;
constexpr uint8_t kEscapeCode = 0x01;
constexpr uint8_t kDeleteCode = 0xD3;
constexpr uint32_t kVirtualEscape = 0x1B;
constexpr uint32_t kVirtualDelete = 0x2E;
}  // namespace

CSpriteAnimeSync::CSpriteAnimeSync() : m_inner(std::make_unique<render::ISpriteAnime>()) {
  m_persistent = true;
}

CSpriteAnimeSync::~CSpriteAnimeSync() = default;

int CSpriteAnimeSync::AnimeStart() {
  // Both bases have an m_running, so the name is qualified: this one follows the animation, while
  // CRunObject's is set by RunStart and cleared by ClearSprites.
  SyncAnimePart::m_running = 1;
  return m_inner->Start();
}

bool CSpriteAnimeSync::AnimeUpdate() {
  const bool running = m_inner->Update();
  SyncAnimePart::m_running = running ? 1 : 0;
  return running;
}

void CSpriteAnimeSync::Run() {
  if (CVUMAWinApp* app = GetApp()) (void)app->PushRunObject(this);
}

bool CSpriteAnimeSync::RunStart() {
  CRunObject::m_running = true;
  AnimeStart();
  m_started_at = GetTickTime();
  // Due at once: the first RunUpdate makes a step without waiting 15 ms.
  m_next_update = m_started_at;
  return true;
}

bool CSpriteAnimeSync::RunUpdate() {
  bool result = true;
  const uint32_t now = GetTickTime();
  // The signed difference survives a wrap of the tick counter: now = 5 and a due time of
  // 0xFFFFFFFB give 10, which counts as due.
  if (static_cast<int32_t>(now - m_next_update) >= 0) {
    result = AnimeUpdate();
    // Counted from now, not from the old due time, so a late frame is not followed by a burst of
    // catch-up steps.
    m_next_update = now + kStepIntervalMs;
  }
  if (SkippedOrCancelled()) result = false;
  return result;
}

bool CSpriteAnimeSync::SkippedOrCancelled() const {
  CInputDevices* input = GetInputDevices();
  if (input == nullptr) return false;
  IKeyboard* keyboard = input->GetKeyboard();
  // The input devices read the document's flag word.
  if ((input->GetFlagWord() & kCtrlSkipFlag) != 0) {
    if (keyboard != nullptr && (keyboard->IsKeyDown(kLeftCtrl) || keyboard->IsKeyDown(kRightCtrl))) {
      return true;
    }
    if (input->GetSecondModeFlag() || input->GetSkipFlag()) return true;
  }
  if (input->GetCompositionFlag() || keyboard == nullptr) return false;
  if (keyboard->IsKeyDown(kEscapeCode) || keyboard->IsKeyDown(kDeleteCode)) return true;
  if (IMouse* mouse = input->GetMouse(); mouse != nullptr && mouse->IsRightDown()) return true;
  // Only presses made since the wait began: an earlier Escape was meant for
  // something else.
  return keyboard->WasKeyPressedSince(kVirtualEscape, m_started_at) ||
         keyboard->WasKeyPressedSince(kVirtualDelete, m_started_at);
}

void CSpriteAnimeSync::ClearSprites(bool finish) {
  const int count = m_inner->GetSpriteCount();
  for (int i = 0; i < count; ++i) {
    render::ISpriteLayer* sprite = m_inner->GetSprite(i);
    if (sprite == nullptr) continue;
    // Finishing has to come before clearing, which drops the very steps whose end states are
    // wanted.
    if (finish) sprite->FinishAnimes();
    sprite->ClearAnimes();
  }
  m_inner = std::make_unique<render::ISpriteAnime>();
  SyncAnimePart::m_running = 0;
  CRunObject::m_running = false;
}

void CSpriteAnimeSync::End() {
  ClearSprites(/*finish=*/true);
  SetRedrawFlag();
}

void CSpriteAnimeSync::Abort() { ClearSprites(/*finish=*/false); }

}  // namespace modules
