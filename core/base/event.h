#pragma once
// CEvent: a signal one thread sets and others wait for, with manual reset
// (stays set until reset: wakes every waiter) or auto reset (one wait takes
// the signal and clears it). An event is "null" until created.
//
// Threading: every operation may be called from any thread. Closing or
// destroying an event while a thread waits on it is allowed: the waiter's
// wait runs out as if never signalled. Waits block on the system's monotonic
// time (they are thread waits, not game timing).
#include <cstdint>
#include <memory>
#include <span>

class CEvent {
 public:
  // A wait time-out that never runs out.
  static constexpr uint32_t kInfinite = 0xFFFFFFFFu;

  CEvent() = default;
  // Closes the event when there is one.
  virtual ~CEvent();
  CEvent(const CEvent&) = delete;
  CEvent& operator=(const CEvent&) = delete;

  // Creates the event (an event made before is closed first).
  void create(bool manual_reset, bool initially_set);
  bool is_created() const;
  void close();

  // False when the event is null.
  bool set();
  bool reset();
  // True when the event is (or becomes) set within `timeout_ms`; an
  // auto-reset event is cleared by the wait that takes it. False at once for
  // a null event.
  bool wait(uint32_t timeout_ms = kInfinite);
  // Waits until any of `events` is set: the index of the first one set (in
  // the order given), which is cleared when auto-reset; -1 on time-out or when
  // an event is null.
  static int wait_any(std::span<CEvent* const> events, uint32_t timeout_ms = kInfinite);

 private:
  struct State {
    bool manual_reset = false;
    bool signalled = false;
  };
  // The state this event's handle names. Read and replaced under the events'
  // lock; a waiter holds its own reference, so closing never pulls the state
  // from under it.
  std::shared_ptr<State> state() const;
  std::shared_ptr<State> m_state;
};
