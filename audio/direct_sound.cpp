#include "audio/direct_sound.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>

#include "core/app/vuma_win_app.h"
#include "core/base/exceptions.h"

namespace audio {
namespace {

std::atomic<platform::SoundDevice*> g_device{nullptr};

std::mutex& MessageLock() {
  static std::mutex lock;
  return lock;
}
std::deque<SoundMessage>& Messages() {
  static std::deque<SoundMessage> messages;
  return messages;
}

}  // namespace

bool InitDirectSound(platform::SoundDevice& device, const WaveFormat& format) {
  if (!device.Open(format.ToSound())) return false;
  g_device.store(&device);
  return true;
}

void ReleaseDirectSound() {
  if (platform::SoundDevice* device = g_device.exchange(nullptr)) device->Close();
}

platform::SoundDevice* GetDirectSound() { return g_device.load(); }

void PostSoundMessage(SoundMessage message) {
  std::scoped_lock lock(MessageLock());
  // A stream that keeps failing must not flood the player with boxes.
  if (Messages().size() < 64) Messages().push_back(std::move(message));
}

std::deque<SoundMessage> TakeSoundMessages() {
  std::scoped_lock lock(MessageLock());
  std::deque<SoundMessage> taken;
  taken.swap(Messages());
  return taken;
}

void ShowSoundMessages(platform::MessageBox& box) {
  for (SoundMessage& m : TakeSoundMessages()) {
    if (m.caption.empty())
      ShowMessageBox(CStringUTF8(m.text), m.type);
    else
      box.show(m.text, m.caption, m.type);
  }
}

// ---- SoundSourceFile ----

bool SoundSourceFile::Attach(FileHandle handle) {
  Close();
  if (handle == kNullFileHandle) return false;
  const off_t at = ::lseek(handle, 0, SEEK_CUR);
  m_fd = ::fcntl(handle, F_DUPFD_CLOEXEC, 0);
  if (m_fd < 0) return false;
  m_pos = at < 0 ? 0 : static_cast<uint64_t>(at);
  return true;
}

void SoundSourceFile::Close() {
  if (m_fd >= 0) ::close(m_fd);
  m_fd = -1;
  m_pos = 0;
}

uint32_t SoundSourceFile::Read(void* buffer, uint32_t count) {
  if (m_fd < 0) return 0;
  uint32_t done = 0;
  while (done < count) {
    const ssize_t n = ::pread(m_fd, static_cast<uint8_t*>(buffer) + done, count - done,
                              static_cast<off_t>(m_pos));
    if (n <= 0) break;
    done += static_cast<uint32_t>(n);
    m_pos += static_cast<uint64_t>(n);
  }
  return done;
}

uint64_t SoundSourceFile::FileSize() const {
  struct stat st {};
  if (m_fd < 0 || ::fstat(m_fd, &st) != 0) return 0;
  return static_cast<uint64_t>(st.st_size);
}

// ---- CDirectSoundDevice ----

CDirectSoundDevice::CDirectSoundDevice(platform::SoundOutput& output,
                                       platform::MessageBox* message_box)
    : m_output(output), m_message_box(message_box), m_device(output.sync()) {}

CDirectSoundDevice::~CDirectSoundDevice() { Release(); }

void CDirectSoundDevice::Init(const Format& format) {
  if (m_open) return;
  // A setting the game leaves out (read as 0) takes the common format's value;
  // one that is given but cannot be played fails the start.
  WaveFormat wave;
  wave.channels = format.channels ? format.channels : 2;
  wave.samples_per_sec = format.sample_rate ? format.sample_rate : 44100;
  wave.bits_per_sample = format.bits ? format.bits : 16;
  wave.Recompute();
  std::string error;
  if (!InitDirectSound(m_device, wave)) throw CExecException("DirectSound initialization failed.");
  if (!m_output.start(m_device, wave.ToSound(), &error)) {
    ReleaseDirectSound();
    throw CExecException("DirectSound initialization failed.");
  }
  m_open = true;
  if (CVUMAWinApp* app = GetApp()) {
    m_task_list = app->GetTaskList();
    if (m_task_list) m_task_list->Add(&m_task);
  }
}

void CDirectSoundDevice::Release() {
  if (!m_open) return;
  m_open = false;
  // Only from the list of the application that is still running.
  CVUMAWinApp* app = GetApp();
  if (m_task_list && app && app->GetTaskList() == m_task_list) m_task_list->Remove(&m_task);
  m_task_list = nullptr;
  ShowMessages();
  m_output.stop();
  ReleaseDirectSound();
}

void CDirectSoundDevice::ShowMessages() {
  if (m_message_box) ShowSoundMessages(*m_message_box);
}

}  // namespace audio
