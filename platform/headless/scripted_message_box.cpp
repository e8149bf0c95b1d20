/*
 * Answers a box at once, without blocking, from the queued ids or the box's own button set.
 */
#include "platform/headless/scripted_message_box.h"

namespace platform::headless {

ScriptedMessageBox::ScriptedMessageBox(std::vector<int> answers)
    : m_answers(answers.begin(), answers.end()) {}

int ScriptedMessageBox::show(std::string_view text, std::string_view caption, uint32_t type) {
  int answer = buttons_of(type).ids[0];
  if (!m_answers.empty()) {
    answer = m_answers.front();
    m_answers.pop_front();
  }
  MessageBoxRecord record{std::string(text), std::string(caption), type, answer};
  // The observer runs first because the move below empties the record's strings.
  if (m_observer) m_observer(record);
  m_log.push_back(std::move(record));
  return answer;
}

}  // namespace platform::headless
