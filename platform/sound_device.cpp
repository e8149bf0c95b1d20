/*
 * Mixes playing sound buffers into blocks of samples and signals events as play positions reach
 * marked offsets. The device and its buffers share one MixerState, whose lock guards positions,
 * gains and rings. Mix() alternates fire_due(), frames_to_next() and render() to cut a block at
 * the next event; FireDue(), FramesToNextEvent() and Render() offer those steps singly. SoundSync
 * has a second mutex for events and the threads waiting on them. The mixer sets events while
 * holding its own lock, so code must not take the two locks in the opposite order.
 */
#include "platform/sound_device.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace platform {

// Held through a shared_ptr by the device and each buffer, so a buffer that outlives its device
// can still lock it and leave the list. The list does not own the buffers. The three methods take
// no lock themselves; the SoundDevice calls around them do.
struct MixerState {
  std::mutex lock;
  std::vector<SoundBuffer*> buffers;
  SoundFormat master;
  bool open = false;
  // Used for the write cursor in GetCurrentPosition; it does not limit how much is rendered.
  uint32_t chunk_frames = 441;
  bool vector_path = true;
  // Scratch of one render, kept to avoid allocating per call.
  std::vector<int32_t> acc, source, mapped;

  bool fire_due();
  uint32_t frames_to_next(uint32_t limit) const;
  void render(uint8_t* out, uint32_t frames);
};

namespace {

// The two roundings of the mix, each written once: gain (Q16) and the linear
// interpolation weight (16 bits). Both round half up.
inline int32_t apply_gain(int32_t s, int32_t g) {
  // The product needs 64 bits: a 24-bit sample times 65536 reaches 2^39. At half gain (32768) a
  // sample of 1 gives 1 and -1 gives 0, which is rounding half up.
  return static_cast<int32_t>((int64_t{s} * g + 32768) >> 16);
}
inline int32_t interpolate(int32_t a, int32_t b, uint32_t w16) {
  // With a = 0, b = 100 and a weight of 16384 (a quarter) this gives 25. A weight of 0 returns `a`
  // exactly.
  return a + static_cast<int32_t>((int64_t{b - a} * w16 + 32768) >> 16);
}
inline int32_t clamp24(int32_t v) { return std::clamp(v, -8388608, 8388607); }

// Turns hundredths of a decibel into a Q16 factor: -600 gives 65536 * 10^(-0.3), about 32846.
// Values from 0 up give unity, so nothing is amplified, and -10000 or lower is full silence.
int32_t gain_q16(int32_t hundredths_db) {
  if (hundredths_db <= -10000) return 0;
  if (hundredths_db >= 0) return 65536;
  return static_cast<int32_t>(std::lround(65536.0 * std::pow(10.0, hundredths_db / 2000.0)));
}

// Source frames of `count` from frame `first` of the ring (wrapping) as Q23
// samples, channels interleaved. Frames at or past the ring's end of a buffer
// that does not loop are silence.
void gather(const SoundBuffer& b, const std::vector<uint8_t>& ring, uint64_t first,
            uint32_t count, bool looping, uint32_t frames, int32_t* out) {
  const SoundFormat& f = b.format();
  const uint32_t ch = f.channels;
  const uint32_t align = f.block_align();
  uint64_t pos = first;
  uint32_t done = 0;
  // Each pass copies one unbroken stretch of the ring. With 100 frames, a looping read of 30 from
  // frame 90 takes 10, then 20 from the start.
  while (done < count) {
    uint32_t idx;
    uint32_t run;
    if (looping) {
      idx = static_cast<uint32_t>(pos % frames);
      run = std::min(count - done, frames - idx);
    } else if (pos >= frames) {
      std::fill(out + size_t{done} * ch, out + size_t{count} * ch, 0);
      return;
    } else {
      idx = static_cast<uint32_t>(pos);
      run = static_cast<uint32_t>(std::min<uint64_t>(count - done, frames - pos));
    }
    const uint8_t* p = ring.data() + size_t{idx} * align;
    int32_t* o = out + size_t{done} * ch;
    const size_t n = size_t{run} * ch;
    switch (f.bits) {
      case 8:
        // 8-bit samples are unsigned with silence at 128; the other widths are signed. All are
        // scaled to the same 24-bit range, so 255 becomes 127 * 65536 = 8323072.
        for (size_t i = 0; i < n; ++i) o[i] = (int32_t{p[i]} - 128) * 65536;
        break;
      case 16:
        for (size_t i = 0; i < n; ++i) {
          int16_t s;
          std::memcpy(&s, p + 2 * i, 2);
          o[i] = int32_t{s} * 256;
        }
        break;
      case 24:
        for (size_t i = 0; i < n; ++i) {
          const uint8_t* q = p + 3 * i;
          const uint32_t u = q[0] | uint32_t{q[1]} << 8 | uint32_t{q[2]} << 16;
          // Moving the 24 bits to the top and shifting back down as a signed value copies the sign
          // bit into the upper byte.
          o[i] = static_cast<int32_t>(u << 8) >> 8;
        }
        break;
      default:
        for (size_t i = 0; i < n; ++i) {
          int32_t s;
          std::memcpy(&s, p + 4 * i, 4);
          // Rounding can carry the largest 32-bit samples up to 8388608, one past the 24-bit
          // maximum, hence the cap.
          o[i] = static_cast<int32_t>(std::min<int64_t>((int64_t{s} + 128) >> 8, 8388607));
        }
        break;
    }
    done += run;
    pos += run;
  }
}

using v4i32 = int32_t __attribute__((vector_size(16)));
using v4i64 = int64_t __attribute__((vector_size(32)));

// Adds without clipping, so loud buffers may cancel each other out before the sum is limited in
// the output step.
void accumulate_scalar(int32_t* acc, const int32_t* s, size_t n, const int32_t* gain,
                       uint32_t channels) {
  if (channels == 2) {
    for (size_t i = 0; i + 1 < n; i += 2) {
      acc[i] += apply_gain(s[i], gain[0]);
      acc[i + 1] += apply_gain(s[i + 1], gain[1]);
    }
  } else {
    for (size_t i = 0; i < n; ++i) acc[i] += apply_gain(s[i], gain[0]);
  }
}

// Must give the same sums as accumulate_scalar, because set_vector_path() is meant to change only
// the speed. Samples are widened to 64 bits for the multiplication, with the same rounding as
// apply_gain.
void accumulate_vector(int32_t* acc, const int32_t* s, size_t n, const int32_t* gain,
                       uint32_t channels) {
  const int64_t g0 = gain[0], g1 = channels == 2 ? gain[1] : gain[0];
  // The gains repeat left, right, left, right to line up with interleaved stereo; for mono both
  // are the same.
  const v4i64 g = {g0, g1, g0, g1};
  const v4i64 half = {32768, 32768, 32768, 32768};
  size_t i = 0;
  if (g0 == 65536 && g1 == 65536) {
    // Unity gain adds the samples as they are (what apply_gain gives for them).
    for (; i + 4 <= n; i += 4) {
      v4i32 a, b;
      std::memcpy(&a, acc + i, 16);
      std::memcpy(&b, s + i, 16);
      a += b;
      std::memcpy(acc + i, &a, 16);
    }
  } else {
    for (; i + 4 <= n; i += 4) {
      v4i32 a, b;
      std::memcpy(&a, acc + i, 16);
      std::memcpy(&b, s + i, 16);
      const v4i64 w = (__builtin_convertvector(b, v4i64) * g + half) >> 16;
      a += __builtin_convertvector(w, v4i32);
      std::memcpy(acc + i, &a, 16);
    }
  }
  // `i` is a multiple of 4 when the tail begins, so its lowest bit still tells left from right.
  for (; i < n; ++i) acc[i] += apply_gain(s[i], gain[channels == 2 ? (i & 1) : 0]);
}

// Rounds half up when narrowing to 8 or 16 bits, then limits. For 16 bits, full scale 8388607
// rounds to 32768 and is cut to 32767. The 24-bit and 32-bit forms lose no precision and are only
// limited, the latter with its low byte zero.
void output_scalar(const int32_t* acc, size_t n, uint16_t bits, uint8_t* out) {
  switch (bits) {
    case 8:
      for (size_t i = 0; i < n; ++i)
        out[i] = static_cast<uint8_t>(std::clamp((acc[i] + 32768) >> 16, -128, 127) + 128);
      break;
    case 16:
      for (size_t i = 0; i < n; ++i) {
        const int16_t v = static_cast<int16_t>(std::clamp((acc[i] + 128) >> 8, -32768, 32767));
        std::memcpy(out + 2 * i, &v, 2);
      }
      break;
    case 24:
      for (size_t i = 0; i < n; ++i) {
        const uint32_t v = static_cast<uint32_t>(clamp24(acc[i]));
        out[3 * i] = static_cast<uint8_t>(v);
        out[3 * i + 1] = static_cast<uint8_t>(v >> 8);
        out[3 * i + 2] = static_cast<uint8_t>(v >> 16);
      }
      break;
    default:
      for (size_t i = 0; i < n; ++i) {
        const int32_t v = static_cast<int32_t>(static_cast<uint32_t>(clamp24(acc[i])) << 8);
        std::memcpy(out + 4 * i, &v, 4);
      }
      break;
  }
}

void output_vector(const int32_t* acc, size_t n, uint16_t bits, uint8_t* out) {
  // Just the 16-bit form has a vector loop; other widths go to the scalar code, as do the last one
  // to three samples.
  if (bits != 16) return output_scalar(acc, n, bits, out);
  const v4i32 lo = {-32768, -32768, -32768, -32768}, hi = {32767, 32767, 32767, 32767};
  const v4i32 half = {128, 128, 128, 128};
  size_t i = 0;
  for (; i + 4 <= n; i += 4) {
    v4i32 a;
    std::memcpy(&a, acc + i, 16);
    a = (a + half) >> 8;
    // On vectors, the comparison and ?: work on each element separately, so this limits four
    // samples at once.
    a = a < lo ? lo : a;
    a = a > hi ? hi : a;
    const int16_t v[4] = {static_cast<int16_t>(a[0]), static_cast<int16_t>(a[1]),
                          static_cast<int16_t>(a[2]), static_cast<int16_t>(a[3])};
    std::memcpy(out + 2 * i, v, 8);
  }
  output_scalar(acc + i, n - i, bits, out + 2 * i);
}

// The next source frame at or after `from` where the ring offset `frame` comes round.
uint64_t next_occurrence(uint64_t frame, uint64_t from, uint64_t ring) {
  // Positions keep counting upward over the laps of a loop instead of wrapping. In a ring of 100,
  // frame 10 seen from 11 comes round at 110; seen from 110 it is 110 itself, and from 111 it is
  // 210.
  if (from <= frame) return frame;
  const uint64_t laps = (from - frame + ring - 1) / ring;
  return frame + laps * ring;
}

}  // namespace

// Gatekeeper for Open and CreateBuffer. The mixing code relies on it: it handles one or two
// channels, treats any width other than 8, 16 or 24 as 32 bits, and divides by the rate.
bool SoundFormat::is_playable() const {
  if (tag != 1) return false;
  if (channels < 1 || channels > 2) return false;
  if (rate < 1 || rate > 192000) return false;
  return bits == 8 || bits == 16 || bits == 24 || bits == 32;
}

// ---- SoundEvent and SoundSync ----

SoundEvent::SoundEvent(SoundSync& sync, bool manual_reset) : m_sync(sync), m_manual(manual_reset) {}
SoundEvent::~SoundEvent() = default;

// The flag lives under the SoundSync's mutex, not one of its own, so a waiter cannot miss a change
// between checking its events and going to sleep.
void SoundEvent::set() {
  std::scoped_lock lock(m_sync.m_mutex);
  m_signalled = true;
  m_sync.m_changed.notify_all();
}
void SoundEvent::reset() {
  std::scoped_lock lock(m_sync.m_mutex);
  m_signalled = false;
}
bool SoundEvent::is_set() const {
  std::scoped_lock lock(m_sync.m_mutex);
  return m_signalled;
}

SoundSync::SoundSync(const Clock* clock) : m_clock(clock) {}

uint32_t SoundSync::now_ms() const {
  if (m_clock) return m_clock->now_ms();
  std::scoped_lock lock(m_mutex);
  return m_time;
}

// Takes no lock; callers hold m_mutex. For that reason it reads m_time directly, since now_ms()
// would lock the mutex a second time.
bool SoundSync::deadline_passed(uint32_t deadline) const {
  if (deadline == kNoDeadline) return false;
  const uint32_t now = m_clock ? m_clock->now_ms() : m_time;
  // The signed difference survives the wrap of the 32-bit counter: at 0xFFFFFFFB a deadline of 5
  // gives -10, not yet due. This holds for spans under 2^31 ms.
  return static_cast<int32_t>(now - deadline) >= 0;
}

bool SoundSync::runnable(const Waiter& w) const {
  for (SoundEvent* e : w.events)
    if (e && e->m_signalled) return true;
  return deadline_passed(w.deadline);
}

// Returns the index of the first signalled event in list order, or -1 once the deadline has
// passed. Events are checked before the deadline, so a deadline already past makes this a plain
// poll that never sleeps. Null entries are skipped but keep their index.
int SoundSync::wait_any(std::span<SoundEvent* const> events, uint32_t deadline_ms) {
  std::unique_lock lock(m_mutex);
  Waiter w{events, deadline_ms};
  bool listed = false;
  int result = -1;
  for (;;) {
    bool done = false;
    for (size_t i = 0; i < events.size(); ++i) {
      SoundEvent* e = events[i];
      if (e && e->m_signalled) {
        // An auto-reset event is used up by the one waiter that sees it; a manual one stays set
        // until reset().
        if (!e->m_manual) e->m_signalled = false;
        result = static_cast<int>(i);
        done = true;
        break;
      }
    }
    if (done || deadline_passed(deadline_ms)) break;
    if (!listed) {
      m_waiters.push_back(&w);
      listed = true;
      // Joining the list can be what makes the threads idle, so wait_idle() has to look again.
      m_changed.notify_all();
    }
    if (m_clock && deadline_ms != kNoDeadline) {
      const uint32_t left = deadline_ms - m_clock->now_ms();
      // Sleeps at most a second at a time and then checks the clock again. Without a clock the
      // thread sleeps until notified, and set_time() does that.
      m_changed.wait_for(lock, std::chrono::milliseconds(std::min<uint32_t>(left, 1000)));
    } else {
      m_changed.wait(lock);
    }
  }
  // The list holds a pointer to a local variable, so it has to come out before the function
  // returns.
  if (listed) m_waiters.erase(std::find(m_waiters.begin(), m_waiters.end(), &w));
  return result;
}

void SoundSync::begin_thread() {
  std::scoped_lock lock(m_mutex);
  ++m_threads;
}

void SoundSync::end_thread() {
  std::scoped_lock lock(m_mutex);
  --m_threads;
  // One thread fewer may be enough to meet wait_idle()'s condition. begin_thread() can only make
  // it harder to meet, so it wakes nobody.
  m_changed.notify_all();
}

void SoundSync::set_time(uint32_t ms) {
  std::scoped_lock lock(m_mutex);
  // Time set by hand does not go back; an earlier value is ignored.
  if (static_cast<int32_t>(ms - m_time) > 0) m_time = ms;
  m_changed.notify_all();
}

// True once as many waiters as counted threads are listed and none of them has a reason to run;
// false if `limit` runs out first.
bool SoundSync::wait_idle(std::chrono::milliseconds limit) {
  std::unique_lock lock(m_mutex);
  return m_changed.wait_for(lock, limit, [&] {
    if (static_cast<int>(m_waiters.size()) < m_threads) return false;
    // A waiter stays listed until it has actually woken, so the count alone would call a thread
    // idle when its event has just been set.
    for (const Waiter* w : m_waiters)
      if (runnable(*w)) return false;
    return true;
  });
}

// Picks the waiter with the least time left, counting overdue ones as 0. Comparing time left and
// not the raw values keeps the choice right across the counter's wrap. Gives kNoDeadline when
// nobody waits with one.
uint32_t SoundSync::next_deadline() const {
  std::scoped_lock lock(m_mutex);
  const uint32_t now = m_clock ? m_clock->now_ms() : m_time;
  uint32_t best = kNoDeadline;
  uint32_t best_left = 0xFFFFFFFFu;
  for (const Waiter* w : m_waiters) {
    if (w->deadline == kNoDeadline) continue;
    const uint32_t left = static_cast<int32_t>(w->deadline - now) > 0 ? w->deadline - now : 0;
    if (left < best_left) {
      best_left = left;
      best = w->deadline;
    }
  }
  return best;
}

// ---- SoundBuffer ----

SoundBuffer::SoundBuffer(std::shared_ptr<MixerState> mixer, const SoundFormat& format,
                         uint32_t bytes, uint32_t flags)
    : m_mixer(std::move(mixer)),
      m_format(format),
      m_size(bytes),
      m_flags(flags),
      m_frames(bytes / format.block_align()),
      m_ring(bytes, format.bits == 8 ? 128 : 0) {
  // Source frames per output frame in Q32: 22050 Hz into 44100 Hz gives 2^31, half a frame. The
  // sum needs 64 bits.
  m_step = (uint64_t{format.rate} << 32) / m_mixer->master.rate;
}

// The mixer's list holds raw pointers, so the buffer must leave it under the lock before its
// memory goes.
SoundBuffer::~SoundBuffer() {
  std::scoped_lock lock(m_mixer->lock);
  auto& list = m_mixer->buffers;
  list.erase(std::remove(list.begin(), list.end(), this), list.end());
}

// Hands out a copy of the range, so the mixer is not blocked while the caller writes; nothing is
// heard until Unlock. A range past the end wraps: in 1000 bytes, offset 900 and length 300 give
// regions of 100 and 200. Fails on an empty or oversized range or while a lock is open.
bool SoundBuffer::Lock(uint32_t offset, uint32_t length, Regions& regions) {
  if (m_locked || length > m_size || offset >= m_size || length == 0) return false;
  m_scratch.resize(length);
  const uint32_t first = std::min(length, m_size - offset);
  {
    std::scoped_lock lock(m_mixer->lock);
    std::memcpy(m_scratch.data(), m_ring.data() + offset, first);
    if (first < length) std::memcpy(m_scratch.data() + first, m_ring.data(), length - first);
  }
  regions.first = m_scratch.data();
  regions.first_size = first;
  regions.second = first < length ? m_scratch.data() + first : nullptr;
  regions.second_size = length - first;
  m_locked = true;
  m_lock_offset = offset;
  m_lock_length = length;
  return true;
}

// Copies the entire locked range back, including bytes the caller left alone, which then return to
// their values at Lock time.
bool SoundBuffer::Unlock() {
  if (!m_locked) return false;
  m_locked = false;
  const uint32_t first = std::min(m_lock_length, m_size - m_lock_offset);
  std::scoped_lock lock(m_mixer->lock);
  std::memcpy(m_ring.data() + m_lock_offset, m_scratch.data(), first);
  if (first < m_lock_length)
    std::memcpy(m_ring.data(), m_scratch.data() + first, m_lock_length - first);
  return true;
}

bool SoundBuffer::Play(bool looping) {
  std::scoped_lock lock(m_mixer->lock);
  if (!m_mixer->open) return false;
  m_looping = looping;
  // On a buffer already playing, only the looping flag changes; the position and the pending
  // notifications stay as they are.
  if (!m_playing) {
    m_playing = true;
    m_notify_from = m_pos;
  }
  return true;
}

bool SoundBuffer::Stop() {
  std::scoped_lock lock(m_mixer->lock);
  if (m_playing) {
    m_playing = false;
    // The stop event is set only when the buffer was really playing, so a repeated Stop does not
    // signal again.
    if (m_stop_event) m_stop_event->set();
  }
  return true;
}

bool SoundBuffer::SetCurrentPosition(uint32_t offset) {
  std::scoped_lock lock(m_mixer->lock);
  // Limits the offset to the last byte and rounds down to a whole frame: with 4-byte frames,
  // offset 10 becomes frame 2.
  m_pos = std::min(offset, m_size - 1) / m_format.block_align();
  m_frac = 0;
  // Marks between the old and the new place are skipped, while one exactly at the new place can
  // still fire.
  m_notify_from = m_pos;
  return true;
}

bool SoundBuffer::GetCurrentPosition(uint32_t& play, uint32_t& write) const {
  std::scoped_lock lock(m_mixer->lock);
  // The write cursor runs one chunk ahead, rounded up to whole source frames: 441 output frames at
  // half speed are 220.5, so 221.
  const uint64_t lead = (uint64_t{m_mixer->chunk_frames} * m_step + 0xFFFFFFFFu) >> 32;
  play = static_cast<uint32_t>(m_pos % m_frames) * m_format.block_align();
  write = static_cast<uint32_t>((m_pos + lead) % m_frames) * m_format.block_align();
  return true;
}

uint32_t SoundBuffer::GetStatus() const {
  std::scoped_lock lock(m_mixer->lock);
  if (!m_playing) return 0;
  return sound_status::kPlaying | (m_looping ? sound_status::kLooping : 0);
}

bool SoundBuffer::SetVolume(int32_t hundredths_db) {
  std::scoped_lock lock(m_mixer->lock);
  m_volume = std::clamp(hundredths_db, -10000, 0);
  // Pan only ever lowers one side: a positive value takes from the left, a negative one from the
  // right. Sums below -10000 are plain silence in gain_q16.
  const int32_t left = m_volume - std::max(0, m_pan), right = m_volume - std::max(0, -m_pan);
  if (m_mixer->master.channels == 2) {
    m_gain[0] = gain_q16(left);
    m_gain[1] = gain_q16(right);
  } else {
    // A mono output ignores the pan.
    m_gain[0] = m_gain[1] = gain_q16(m_volume);
  }
  return true;
}

int32_t SoundBuffer::GetVolume() const {
  std::scoped_lock lock(m_mixer->lock);
  return m_volume;
}

bool SoundBuffer::SetPan(int32_t pan) {
  {
    std::scoped_lock lock(m_mixer->lock);
    m_pan = std::clamp(pan, -10000, 10000);
  }
  // SetVolume works out the gains again from the new pan. It locks the same non-recursive mutex,
  // so the block above has to end first.
  return SetVolume(GetVolume());
}

int32_t SoundBuffer::GetPan() const {
  std::scoped_lock lock(m_mixer->lock);
  return m_pan;
}

// Replaces the earlier list as a whole, and is refused while playing. The new list is built aside,
// so a bad entry leaves the old one in force.
bool SoundBuffer::SetNotificationPositions(std::span<const SoundNotification> positions) {
  if (!(m_flags & sound_caps::kCtrlPositionNotify)) return false;
  std::scoped_lock lock(m_mixer->lock);
  if (m_playing) return false;
  std::vector<SoundNotification> list;
  SoundEvent* stop_event = nullptr;
  for (const SoundNotification& n : positions) {
    // Tested before the range check, so this marker need not be a valid offset. Its event may be
    // null, which means no stop event.
    if (n.offset == kNotifyOnStop) {
      stop_event = n.event;
    } else if (n.offset >= m_size || !n.event) {
      return false;
    } else {
      list.push_back(n);
    }
  }
  m_notify = std::move(list);
  m_stop_event = stop_event;
  return true;
}

// ---- SoundDevice ----

SoundDevice::SoundDevice(SoundSync& sync) : m_sync(sync), m_state(std::make_shared<MixerState>()) {}

SoundDevice::~SoundDevice() { Close(); }

bool SoundDevice::Open(const SoundFormat& master) {
  // The output needs at least 8000 Hz, though buffers may be slower.
  if (!master.is_playable() || master.rate < 8000) return false;
  std::scoped_lock lock(m_state->lock);
  m_master = master;
  m_state->master = master;
  m_state->open = true;
  return true;
}

void SoundDevice::Close() {
  std::scoped_lock lock(m_state->lock);
  m_state->open = false;
  for (SoundBuffer* b : m_state->buffers) b->m_playing = false;
}

bool SoundDevice::is_open() const {
  std::scoped_lock lock(m_state->lock);
  return m_state->open;
}

std::unique_ptr<SoundBuffer> SoundDevice::CreateBuffer(const SoundFormat& format, uint32_t bytes,
                                                       uint32_t flags) {
  if (!format.is_playable()) return nullptr;
  const uint32_t align = format.block_align();
  // Whole frames only, at least one and at most 64 MiB. The lower limit keeps m_frames above zero,
  // which the modulo operations on the ring depend on.
  if (bytes < align || bytes % align != 0 || bytes > (64u << 20)) return nullptr;
  {
    std::scoped_lock lock(m_state->lock);
    if (!m_state->open) return nullptr;
  }
  std::unique_ptr<SoundBuffer> buffer(new SoundBuffer(m_state, format, bytes, flags));
  std::scoped_lock lock(m_state->lock);
  m_state->buffers.push_back(buffer.get());
  return buffer;
}

void SoundDevice::set_chunk_frames(uint32_t frames) {
  std::scoped_lock lock(m_state->lock);
  m_state->chunk_frames = std::max<uint32_t>(frames, 1);
}

void SoundDevice::set_vector_path(bool on) {
  std::scoped_lock lock(m_state->lock);
  m_state->vector_path = on;
}

// Signals what is due at the present positions without moving them. Each buffer covers the span
// from m_notify_from to m_pos, both included.
bool MixerState::fire_due() {
  MixerState& m = *this;
  bool fired = false;
  // A stop may remove nothing from the list, so a plain walk is safe.
  for (SoundBuffer* b : m.buffers) {
    if (!b->m_playing) continue;
    // A one-shot buffer that has run out is stopped here and not in render(), which merely fills
    // the rest with silence.
    if (!b->m_looping && b->m_pos >= b->m_frames) {
      b->m_playing = false;
      if (b->m_stop_event) b->m_stop_event->set();
      fired = true;
      continue;
    }
    const uint32_t align = b->m_format.block_align();
    for (const SoundNotification& n : b->m_notify) {
      const uint64_t at = next_occurrence(n.offset / align, b->m_notify_from, b->m_frames);
      if (at <= b->m_pos) {
        n.event->set();
        fired = true;
      }
    }
    // Starts one past the present frame, so the same mark does not fire again if this runs twice
    // without rendering between.
    b->m_notify_from = b->m_pos + 1;
  }
  return fired;
}

// Counts how many output frames can be rendered before some buffer reaches a mark or its end, up
// to `limit`.
uint32_t MixerState::frames_to_next(uint32_t limit) const {
  const MixerState& m = *this;
  uint64_t best = limit;
  for (const SoundBuffer* b : m.buffers) {
    if (!b->m_playing) continue;
    auto frames_until = [&](uint64_t at) -> uint64_t {
      if (at <= b->m_pos) return 0;
      const uint64_t distance = ((at - b->m_pos) << 32) - b->m_frac;
      // Rounds up, so the position has reached the mark after that many frames. At half speed, 3
      // source frames away takes 6 output frames.
      return (distance + b->m_step - 1) / b->m_step;
    };
    const uint32_t align = b->m_format.block_align();
    for (const SoundNotification& n : b->m_notify)
      best = std::min(best, frames_until(next_occurrence(n.offset / align, b->m_notify_from,
                                                         b->m_frames)));
    if (!b->m_looping) best = std::min(best, frames_until(b->m_frames));
  }
  // At least 1, since Mix() would otherwise loop without moving forward.
  return static_cast<uint32_t>(std::max<uint64_t>(best, 1));
}

void MixerState::render(uint8_t* out, uint32_t frames) {
  MixerState& m = *this;
  const uint32_t co = m.master.channels;
  const size_t n = size_t{frames} * co;
  m.acc.assign(n, 0);
  for (SoundBuffer* b : m.buffers) {
    if (!b->m_playing) continue;
    const uint32_t ci = b->m_format.channels;
    const bool same_rate = b->m_step == (uint64_t{1} << 32) && b->m_frac == 0;
    // Interpolation also reads the frame after the last one, hence the 2. At half speed, 4 output
    // frames use source frames 0, 0, 1, 1 and the neighbour 2: (3 * 0.5) cut to 1, plus 2, is 3.
    const uint32_t count =
        same_rate ? frames
                  : static_cast<uint32_t>((b->m_frac + uint64_t{frames - 1} * b->m_step) >> 32) + 2;
    m.source.resize(size_t{count} * ci);
    gather(*b, b->m_ring, b->m_pos, count, b->m_looping, b->m_frames, m.source.data());
    const int32_t* samples = m.source.data();
    if (!same_rate || ci != co) {
      m.mapped.resize(n);
      uint64_t phase = b->m_frac;
      for (uint32_t i = 0; i < frames; ++i) {
        uint32_t idx = i;
        uint32_t w = 0;
        if (!same_rate) {
          idx = static_cast<uint32_t>(phase >> 32);
          // The top 16 bits of the fraction are the weight: a phase of 1.25 gives index 1 and
          // weight 16384.
          w = static_cast<uint32_t>(phase >> 16) & 0xFFFF;
          phase += b->m_step;
        }
        const int32_t* a = m.source.data() + size_t{idx} * ci;
        const int32_t* c = same_rate ? a : a + ci;
        int32_t l = interpolate(a[0], c[0], w);
        int32_t r = ci == 2 ? interpolate(a[1], c[1], w) : l;
        if (co == 2) {
          m.mapped[2 * size_t{i}] = l;
          m.mapped[2 * size_t{i} + 1] = r;
        } else {
          m.mapped[i] = ci == 2 ? (l + r) >> 1 : l;
        }
      }
      samples = m.mapped.data();
    }
    if (m.vector_path)
      accumulate_vector(m.acc.data(), samples, n, b->m_gain, co);
    else
      accumulate_scalar(m.acc.data(), samples, n, b->m_gain, co);
    if (same_rate) {
      b->m_pos += frames;
    } else {
      // The fraction is carried into the next block, so cutting a block into pieces does not shift
      // the playback.
      const uint64_t total = b->m_frac + uint64_t{frames} * b->m_step;
      b->m_pos += total >> 32;
      b->m_frac = static_cast<uint32_t>(total);
    }
  }
  if (m.vector_path)
    output_vector(m.acc.data(), n, m.master.bits, out);
  else
    output_scalar(m.acc.data(), n, m.master.bits, out);
}

bool SoundDevice::FireDue() {
  std::scoped_lock lock(m_state->lock);
  if (!m_state->open) return false;
  return m_state->fire_due();
}

uint32_t SoundDevice::FramesToNextEvent(uint32_t limit) {
  std::scoped_lock lock(m_state->lock);
  if (!m_state->open) return limit;
  return std::min(limit, m_state->frames_to_next(limit));
}

void SoundDevice::Render(uint8_t* out, uint32_t frames) {
  std::scoped_lock lock(m_state->lock);
  if (!m_state->open) {
    std::memset(out, m_master.bits == 8 ? 128 : 0, size_t{frames} * m_master.block_align());
    return;
  }
  m_state->render(out, frames);
}

// Renders a whole block under one lock, cut where events fall, so an event is set when the mix
// reaches its place and not just at block ends.
void SoundDevice::Mix(uint8_t* out, uint32_t frames) {
  std::scoped_lock lock(m_state->lock);
  const uint32_t align = m_state->master.block_align();
  if (!m_state->open) {
    std::memset(out, m_state->master.bits == 8 ? 128 : 0, size_t{frames} * align);
    return;
  }
  while (frames > 0) {
    m_state->fire_due();
    const uint32_t n = std::min(frames, m_state->frames_to_next(frames));
    m_state->render(out, n);
    out += size_t{n} * align;
    frames -= n;
  }
  // A mark that falls exactly on the end of the block is signalled now, not with the next block.
  m_state->fire_due();
}

}  // namespace platform
