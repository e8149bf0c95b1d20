#pragma once
// The state of the input method as the window host last reported it: the text being
// composed (with the caret and the selected clause) and the text of the last
// finished composition. UTF-8 throughout; the caret and the clause count code
// points, the caret from the start of the composition, the clause's length from the
// caret (the clause the input method is converting; 0 when it marks none).
//
// Written by a backend's event translation, read by the engine's IME hook, both on
// the main thread. Reading strings and per-clause tables are not reported by any
// backend we have, so there is nothing to hold for them.
#include <cstdint>
#include <string>

namespace platform {

class ImeState {
 public:
  const std::string& composition() const { return m_composition; }
  int32_t cursor() const { return m_cursor; }
  int32_t selection_length() const { return m_selection; }
  const std::string& result() const { return m_result; }
  // True between the first composition text and the end of the composition.
  bool composing() const { return m_composing; }

  void set_composition(std::string text, int32_t cursor, int32_t selection_length = 0) {
    m_composition = std::move(text);
    m_cursor = cursor;
    m_selection = selection_length > 0 ? selection_length : 0;
  }
  void set_result(std::string text) { m_result = std::move(text); }
  void set_composing(bool on) { m_composing = on; }
  void clear() {
    m_composition.clear();
    m_result.clear();
    m_cursor = 0;
    m_selection = 0;
    m_composing = false;
  }

 private:
  std::string m_composition;
  std::string m_result;
  int32_t m_cursor = 0;
  int32_t m_selection = 0;
  bool m_composing = false;
};

}  // namespace platform
