/*
 * Signals pass between threads through small State records that the event objects point to. set()
 * flags the record and wakes the sleepers, and each sleeper rechecks its own records under the
 * shared lock before it takes a signal. wait() is wait_any() with a single event, so the rules for
 * taking and clearing a signal live in one place.
 */
#include "core/base/event.h"

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <vector>

namespace {

// One lock and one condition for every event: a waiter for several events
// needs to hear all of them, and the engine has few events and few waiters.
std::mutex& event_mutex() {
  // Never deleted, so an event destroyed during program exit can still lock it in close().
  static std::mutex* mutex = new std::mutex;
  return *mutex;
}

std::condition_variable& event_condition() {
  static std::condition_variable* condition = new std::condition_variable;
  return *condition;
}

}  // namespace

CEvent::~CEvent() { close(); }

std::shared_ptr<CEvent::State> CEvent::state() const {
  std::scoped_lock lock(event_mutex());
  return m_state;
}

bool CEvent::is_created() const { return state() != nullptr; }

void CEvent::close() {
  // Declared before the lock so that it is destroyed after it: the last reference to the record is
  // then dropped with the mutex already free.
  std::shared_ptr<State> old;
  std::scoped_lock lock(event_mutex());
  old.swap(m_state);
}

void CEvent::create(bool manual_reset, bool initially_set) {
  auto state = std::make_shared<State>();
  state->manual_reset = manual_reset;
  state->signalled = initially_set;
  std::scoped_lock lock(event_mutex());
  // A waiter that began before this call keeps the replaced record, so a later set() on the new
  // one does not wake it.
  m_state = std::move(state);
}

bool CEvent::set() {
  // state() takes the same non-recursive mutex, so it has to return before the lock below is
  // taken; holding the lock across the call would deadlock.
  std::shared_ptr<State> state = this->state();
  if (!state) return false;
  {
    std::scoped_lock lock(event_mutex());
    state->signalled = true;
  }
  // All are woken because the condition is shared: waking just one could pick a thread that waits
  // for a different event, and the signal would go unheard.
  event_condition().notify_all();
  return true;
}

bool CEvent::reset() {
  std::shared_ptr<State> state = this->state();
  if (!state) return false;
  std::scoped_lock lock(event_mutex());
  state->signalled = false;
  return true;
}

bool CEvent::wait(uint32_t timeout_ms) {
  CEvent* const self[] = {this};
  return wait_any(self, timeout_ms) == 0;
}

int CEvent::wait_any(std::span<CEvent* const> events, uint32_t timeout_ms) {
  // The states are held here, so an event closed meanwhile stays valid to look at.
  std::vector<std::shared_ptr<State>> states;
  states.reserve(events.size());
  std::unique_lock lock(event_mutex());
  for (CEvent* event : events) {
    // Checked for the whole list before any signal is taken, so a null entry never costs another
    // event its signal.
    if (event == nullptr || !event->m_state) return -1;
    states.push_back(event->m_state);
  }
  if (states.empty()) return -1;
  auto take = [&states]() -> int {
    for (size_t i = 0; i < states.size(); ++i) {
      if (states[i]->signalled) {
        // Only the returned event is cleared. With A unset and B and C set, both auto-reset, the
        // answer is 1, B is cleared and C stays set for the next wait.
        if (!states[i]->manual_reset) states[i]->signalled = false;
        return static_cast<int>(i);
      }
    }
    return -1;
  };
  int index = take();
  if (index >= 0 || timeout_ms == 0) return index;
  if (timeout_ms == kInfinite) {
    event_condition().wait(lock, [&] { return (index = take()) >= 0; });
    return index;
  }
  // A fixed end time, so wake-ups for other events do not prolong the wait: with 50 ms, a wake-up
  // after 30 leaves 20.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
  event_condition().wait_until(lock, deadline, [&] { return (index = take()) >= 0; });
  return index;
}
