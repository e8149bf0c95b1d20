/*
 * Passes a channel's requests on to its player and finds sounds in its archive; the three
 * subclasses supply the player type and the way a sound is opened on it. CreatePlayer has to run
 * before StartPlayer, and StartPlayer before Play; without a player the playback calls do nothing
 * or return 0 or false. Play stops the running sound, gets a handle, offset and size from
 * OpenSoundHandle, hands the player what it needs and starts it. Volume takes two steps: SetVolume
 * stores a percent, and ApplyVolume turns it into an attenuation for the player.
 */
#include "audio/wave_manager.h"

#include "audio/mp3_sound.h"
#include "audio/ogg_sound.h"
#include "audio/sound_notify.h"
#include "core/app/vuma_win_app.h"
#include "core/app/vuma_win_doc.h"
#include "core/base/exceptions.h"
#include "core/base/profile_json.h"
#include "core/base/system_info.h"

namespace audio {

IWaveManager::~IWaveManager() {
  if (m_player) {
    m_player->Stop();
    m_player->Shutdown();
    m_player.reset();
  }
  m_archive.reset();
}

bool IWaveManager::StartPlayer(const WaveFormat& format, uint32_t staging_size) {
  return m_player && m_player->Start(format, staging_size);
}

void IWaveManager::ClosePlayer() {
  if (m_player) {
    m_player->Stop();
    m_player->Shutdown();
    m_player.reset();
  }
  m_archive.reset();
}

void IWaveManager::OpenArchive(const CStringUTF8& archive, bool encoded, bool enabled) {
  m_archive = std::make_unique<CArchiveFile>(archive, encoded, enabled);
  if (!m_archive) throw CExecException("Failed to create sound archive class.");
}

void IWaveManager::PlayNext() {
  if (m_queue.empty()) return;
  // A copy, because the erase below would leave a reference to the front dangling while Play still
  // needs the name.
  const QueueEntry front = m_queue.front();
  // The entry goes even when its sound is missing, so the queue moves on.
  m_queue.erase(m_queue.begin());
  Play(front.name, front.loop);
}

void IWaveManager::Enqueue(const CStringUTF8& name, uint8_t flag) {
  m_queue.push_back({name, flag});
}

void IWaveManager::Stop(bool clear_queue) {
  if (m_player) m_player->Stop();
  if (clear_queue) ClearQueue();
}

uint32_t IWaveManager::GetPlayTime() { return m_player ? m_player->GetPlayTime() : 0; }

int32_t IWaveManager::GetLength() { return m_player ? m_player->GetLength() : 0; }

// The queue is emptied even when there is no player, or when the player refuses the fade because
// nothing is playing.
void IWaveManager::Fade(uint32_t duration, int32_t target, uint8_t stop_after) {
  if (m_player) m_player->Fade(duration, target, stop_after);
  ClearQueue();
}

void IWaveManager::SetPlayerVolume(int32_t attenuation) {
  if (m_player) m_player->SetVolume(attenuation);
}

void IWaveManager::ApplyVolume() { SetPlayerVolume(ComputeAttenuation()); }

int32_t IWaveManager::MinVolume() {
  IProfileJson* node = CSystemInfo::Instance().GetValueByPath("Audio:minVolume");
  if (node == nullptr || (node->GetKind() & kJsonInt) == 0) return kSilentVolume;
  return node->GetInt();
}

// Volume 75 with a minimum of -10000 gives a level of 0.25 and so -2500; volume 100 gives 0. Above
// 100 a negative minimum yields a positive result, which CWaveSoundThread::SetVolume clamps to 0.
// A muted channel gets kSilentVolume whatever the minimum, so with -4000 configured it is quieter
// than volume 0.
int32_t IWaveManager::Attenuation(uint8_t on, int32_t percent, int32_t min_volume) {
  if (on == 0 || percent < 0) return kSilentVolume;
  const float level = 1.0f - static_cast<float>(percent) / 100.0f;
  return static_cast<int32_t>(level * static_cast<float>(min_volume));
}

int32_t IWaveManager::ComputeAttenuation() { return Attenuation(m_mode[0], m_volume, MinVolume()); }

void IWaveManager::SetVolume(int32_t percent) { m_volume = percent; }

int32_t IWaveManager::GetVolume() { return m_volume; }

bool IWaveManager::IsPlaying() {
  return m_player && (m_player->GetStatus() & platform::sound_status::kPlaying) != 0;
}

// IsPlaying comes first because it proves m_player is set, and because the player keeps the loop
// state of its last sound after a stop.
bool IWaveManager::IsPlayingCheck() { return IsPlaying() && m_player->IsLooping(); }

int32_t IWaveManager::GetFadeState() { return m_player ? m_player->GetFadeState() : 0; }

bool IWaveManager::Exists(const CStringUTF8& name) { return m_archive && m_archive->Exists(name); }

// Callers get the live array, so a byte written through it counts in the next ComputeAttenuation.
uint8_t* IWaveManager::GetMode() { return m_mode; }

bool IWaveManager::HasQueue() { return !m_queue.empty(); }

IWaveManager::QueueEntry IWaveManager::GetQueueFront() {
  return m_queue.empty() ? QueueEntry{} : m_queue.front();
}

std::vector<IWaveManager::QueueEntry> IWaveManager::GetQueue() { return m_queue; }

CStringUTF8 IWaveManager::GetQueueFrontName() {
  return m_queue.empty() ? CStringUTF8() : m_queue.front().name;
}

void IWaveManager::ClearQueue() { m_queue.clear(); }

std::unique_ptr<CFile> IWaveManager::OpenSoundHandle(const CStringUTF8& name, uint64_t& start,
                                                     uint64_t& size) {
  bool found = false;
  try {
    // With no archive open the sound counts as not found and the throw below follows. The offset,
    // size and handle calls further down take no name, so they depend on the entry opened here.
    found = m_archive && m_archive->OpenEntry(name);
  } catch (const CFileException& e) {
    ShowError(CStringUTF8(e.utf8_text()));
    return nullptr;
  }
  if (!found) throw CString(FormatString("%sが見つかりません。", name));
  try {
    // Both outputs are written before the handle is tested, so a caller has to go by the returned
    // pointer alone.
    start = m_archive->GetEntryOffset();
    size = m_archive->GetSize();
    std::unique_ptr<CFile> handle = m_archive->GetHandle();
    if (!handle || !handle->is_open()) {
      ShowError(FormatString("%sが開けません。", name));
      return nullptr;
    }
    return handle;
  } catch (const CFileException& e) {
    ShowError(CStringUTF8(e.utf8_text()));
    return nullptr;
  }
}

// With neither a document nor an application the message is dropped.
void IWaveManager::ShowError(const CStringUTF8& message) {
  if (CVUMAWinDoc* document = GetDocument()) {
    document->ShowMessageBox(document->FormatScriptError(message), 0);
  } else if (GetApp() != nullptr) {
    ::ShowMessageBox(message, 0);
  }
}

// ---- The three classes ----

void CWavePcmManager::CreatePlayer(const CStringUTF8& archive, bool encoded, bool enabled) {
  // If OpenArchive throws, the new player stays in place beside whatever archive was open before.
  m_player = std::make_unique<CWaveSoundNotify>();
  OpenArchive(archive, encoded, enabled);
}

void CWavePcmManager::Play(const CStringUTF8& name, uint8_t loop_flag) {
  if (!m_player) return;
  m_player->Stop();
  uint64_t start = 0, size = 0;
  std::unique_ptr<CFile> handle = OpenSoundHandle(name, start, size);
  if (!handle) return;
  // A bad header leaves the player without a buffer, since Stop released the old one, and Play
  // then just returns false. The player reads on through its own m_file after the local handle is
  // destroyed at the end of this method.
  m_player->SetSource(loop_flag != 0, handle->handle(), size);
  m_player->Play();
}

void CWaveOggManager::CreatePlayer(const CStringUTF8& archive, bool encoded, bool enabled) {
  m_player = std::make_unique<COggSoundNotify>();
  OpenArchive(archive, encoded, enabled);
}

void CWaveOggManager::Play(const CStringUTF8& name, uint8_t loop_flag) {
  if (!m_player) return;
  m_player->Stop();
  uint64_t start = 0, size = 0;
  std::unique_ptr<CFile> handle = OpenSoundHandle(name, start, size);
  if (!handle) return;
  // The cast holds because CreatePlayer of this class makes the player; the two must keep naming
  // the same type.
  auto* player = static_cast<COggSoundNotify*>(m_player.get());
  player->SetName(name.str());
  player->SetSourceRange(loop_flag != 0, handle->handle(), start, size);
  player->Play();
}

void CWaveMp3Manager::CreatePlayer(const CStringUTF8& archive, bool encoded, bool enabled) {
  m_player = std::make_unique<CMp3SoundNotify>();
  OpenArchive(archive, encoded, enabled);
}

void CWaveMp3Manager::Play(const CStringUTF8& name, uint8_t loop_flag) {
  if (!m_player) return;
  m_player->Stop();
  uint64_t start = 0, size = 0;
  std::unique_ptr<CFile> handle = OpenSoundHandle(name, start, size);
  if (!handle) return;
  auto* player = static_cast<CMp3SoundNotify*>(m_player.get());
  // The sound is one range of a larger file, so its offset and size go along with the handle.
  player->SetSourceRange(loop_flag != 0, handle->handle(), start, size);
  player->Play();
}

}  // namespace audio
