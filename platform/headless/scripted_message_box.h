#pragma once
// Message boxes answered from a script of button ids: each box takes the next
// answer; when they run out, the first button of the box answers. Every box is
// kept in a log (and handed to an optional observer) so a runner can print it.
#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "platform/message_box.h"

namespace platform::headless {

struct MessageBoxRecord {
  std::string text;
  std::string caption;
  uint32_t type = 0;
  int answer = 0;
};

class ScriptedMessageBox final : public MessageBox {
 public:
  using Observer = std::function<void(const MessageBoxRecord&)>;

  explicit ScriptedMessageBox(std::vector<int> answers = {});

  int show(std::string_view text, std::string_view caption, uint32_t type) override;

  void set_observer(Observer observer) { m_observer = std::move(observer); }
  void push_answer(int answer) { m_answers.push_back(answer); }
  const std::vector<MessageBoxRecord>& log() const { return m_log; }

 private:
  std::deque<int> m_answers;
  std::vector<MessageBoxRecord> m_log;
  Observer m_observer;
};

}  // namespace platform::headless
