#pragma once
// The unit the frame loop runs. The application keeps a stack of run objects;
// every frame calls Update on the top one only. The document is the bottom
// object; waits, screens and nested plug-in calls are pushed above it.
//
// Contract relied on by every caller:
// - Start is called once, by CVUMAWinApp::PushRunObject, after the object is
//   already on top of the stack; its result goes back to the pusher.
// - Update is called once per frame while the object is on top; false means
//   finished, and the frame then pops it.
// - End is called once, after the object has left the stack.
// - After End the frame deletes the object unless IsPersistent answers true.
//   From the push on, the frame owns a non-persistent object.
// Main thread only.

class CRunObject {
 public:
  CRunObject() = default;
  CRunObject(const CRunObject&) = delete;
  CRunObject& operator=(const CRunObject&) = delete;
  virtual ~CRunObject() = default;

  virtual bool Start() {
    m_running = true;
    return true;
  }
  virtual void End() {}
  virtual bool Update() { return m_running; }
  virtual bool IsPersistent() const { return m_persistent; }

  bool IsRunning() const { return m_running; }
  // Clearing the running flag makes a default Update answer false, so the
  // frame pops the object on its next update.
  void SetRunning(bool running) { m_running = running; }

 protected:
  bool m_running = false;
  bool m_persistent = false;
};
