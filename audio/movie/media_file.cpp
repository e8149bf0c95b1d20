#include "audio/movie/media_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

CMediaFile::~CMediaFile() { Close(); }

void CMediaFile::Close() {
  std::scoped_lock lock(m_lock);
  if (m_fd >= 0) ::close(m_fd);
  m_fd = -1;
}

void CMediaFile::Attach(int fd, uint64_t base, uint64_t size, CStringUTF8 name) {
  std::scoped_lock lock(m_lock);
  if (m_fd >= 0 && m_fd != fd) ::close(m_fd);
  m_fd = fd;
  m_base = base;
  m_size = static_cast<int64_t>(std::min<uint64_t>(size, INT64_MAX));
  m_position = 0;
  m_name = std::move(name);
}

bool CMediaFile::OpenFile(const std::string& path, CStringUTF8 name) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    return false;
  }
  Attach(fd, 0, static_cast<uint64_t>(st.st_size), std::move(name));
  return true;
}

bool CMediaFile::SetPointer(int64_t position) {
  std::scoped_lock lock(m_lock);
  if (position < 0 || position > m_size) return false;
  m_position = position;
  return true;
}

int64_t CMediaFile::Position() const {
  std::scoped_lock lock(m_lock);
  return m_position;
}

int64_t CMediaFile::Read(uint8_t* buffer, int64_t bytes) {
  std::scoped_lock lock(m_lock);
  if (m_fd < 0 || bytes < 0) return -1;
  const int64_t count = std::min(bytes, m_size - m_position);
  int64_t done = 0;
  while (done < count) {
    const ssize_t n =
        ::pread(m_fd, buffer + done, static_cast<size_t>(count - done),
                static_cast<off_t>(m_base + static_cast<uint64_t>(m_position + done)));
    if (n < 0 && errno == EINTR) continue;
    // The file ends before the movie should (a cut archive) or cannot be read.
    if (n <= 0) return -1;
    done += n;
  }
  m_position += count;
  return count;
}

std::unique_ptr<platform::ffmpeg::MovieByteStream> CMediaFile::Clone() const {
  std::scoped_lock lock(m_lock);
  if (m_fd < 0) return nullptr;
  const int fd = ::fcntl(m_fd, F_DUPFD_CLOEXEC, 0);
  if (fd < 0) return nullptr;
  auto copy = std::make_unique<CMediaFile>();
  copy->Attach(fd, m_base, static_cast<uint64_t>(m_size), m_name);
  return copy;
}
