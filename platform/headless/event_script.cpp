/*
 * Parses a text script of timed input and plays it into a fake window. parse_event_script cuts the
 * text into lines, parse_line fills a ScriptedEvent by taking words off the front with next_word,
 * and the list is sorted by frame. EventScriptPlayer then walks the list once: inject_due converts
 * coordinates to client pixels and queues what is due, while dialog answers go to a queue of their
 * own. Parsing stops at the first bad line.
 */
#include "platform/headless/event_script.h"

#include <algorithm>
#include <charconv>
#include <limits>

#include "platform/headless/fake_window.h"

namespace platform::headless {
namespace {

using Kind = WindowEvent::Kind;

bool is_space(char c) { return c == ' ' || c == '\t'; }

// Splits off the next space-separated word; `rest` keeps what follows the one
// separating space, so texts may begin with further spaces.
std::string_view next_word(std::string_view& rest) {
  size_t start = 0;
  while (start < rest.size() && is_space(rest[start])) ++start;
  size_t end = start;
  while (end < rest.size() && !is_space(rest[end])) ++end;
  std::string_view word = rest.substr(start, end - start);
  // Drops exactly one separator: in "51 text  hi" the rest after "text" is " hi", with its second
  // space kept.
  rest = end < rest.size() ? rest.substr(end + 1) : std::string_view{};
  return word;
}

// Reads a decimal or 0x number with an optional sign; T's own range is the limit. The digits are
// read as 64-bit unsigned and the sign is applied afterwards, so 0x1C gives 28 and, for a signed
// T, -0x10 gives -16. An unsigned T refuses a minus even on 0. On failure `out` keeps its value.
template <typename T>
bool parse_number(std::string_view word, T& out) {
  bool negative = false;
  if (!word.empty() && (word[0] == '-' || word[0] == '+')) {
    negative = word[0] == '-';
    word.remove_prefix(1);
  }
  int base = 10;
  if (word.size() > 2 && word[0] == '0' && (word[1] == 'x' || word[1] == 'X')) {
    base = 16;
    word.remove_prefix(2);
  }
  if (word.empty()) return false;
  uint64_t value = 0;
  auto [ptr, ec] = std::from_chars(word.data(), word.data() + word.size(), value, base);
  // The whole word must be digits: "12a" stops early and fails, and so does a bare "0x", which is
  // read as decimal.
  if (ec != std::errc{} || ptr != word.data() + word.size()) return false;
  if (negative) {
    if constexpr (std::numeric_limits<T>::is_signed) {
      // The negative range reaches one further than the positive: a 32-bit T accepts 2147483648
      // here, which becomes -2147483648.
      if (value > static_cast<uint64_t>(std::numeric_limits<T>::max()) + 1) return false;
      out = static_cast<T>(-static_cast<int64_t>(value));
      return true;
    }
    return false;
  }
  if (value > static_cast<uint64_t>(std::numeric_limits<T>::max())) return false;
  out = static_cast<T>(value);
  return true;
}

std::string unescape(std::string_view text) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\\' && i + 1 < text.size()) {
      const char c = text[++i];
      out += c == 'n' ? '\n' : c == 't' ? '\t' : c;
    } else {
      out += text[i];
    }
  }
  return out;
}

// Coordinates in scripts stay well inside what a 16-bit message word carries.
bool parse_coordinate(std::string_view word, int32_t& out) {
  return parse_number(word, out) && out >= -32768 && out <= 32767;
}

bool parse_point(std::string_view& rest, WindowEvent& event, std::string& what) {
  const std::string_view x = next_word(rest);
  const std::string_view y = next_word(rest);
  if (!parse_coordinate(x, event.x) || !parse_coordinate(y, event.y)) {
    what = "expected two coordinates";
    return false;
  }
  return true;
}

bool parse_line(std::string_view line, ScriptedEvent& out, std::string& what) {
  std::string_view rest = line;
  if (!parse_number(next_word(rest), out.frame)) {
    what = "expected a frame number";
    return false;
  }
  const std::string_view word = next_word(rest);
  WindowEvent& e = out.event;
  if (word == "keydown" || word == "keyup") {
    e.kind = word == "keydown" ? Kind::kKeyDown : Kind::kKeyUp;
    if (!parse_number(next_word(rest), e.dik)) {
      what = "expected a key code from 0 to 255";
      return false;
    }
    const std::string_view flag = next_word(rest);
    if (flag == "repeat" && e.kind == Kind::kKeyDown) {
      e.repeat = true;
    } else if (!flag.empty()) {
      what = "unexpected '" + std::string(flag) + "'";
      return false;
    }
  } else if (word == "mousemove") {
    e.kind = Kind::kMouseMove;
    if (!parse_point(rest, e, what)) return false;
  } else if (word == "mousedown" || word == "mouseup") {
    e.kind = word == "mousedown" ? Kind::kMouseDown : Kind::kMouseUp;
    const std::string_view button = next_word(rest);
    if (button == "left") {
      e.button = MouseButton::kLeft;
    } else if (button == "right") {
      e.button = MouseButton::kRight;
    } else if (button == "middle") {
      e.button = MouseButton::kMiddle;
    } else {
      what = "expected left, right or middle";
      return false;
    }
    while (!rest.empty() && is_space(rest.front())) rest.remove_prefix(1);
    // next_word took just one separator, so further spaces are stripped first; otherwise trailing
    // blanks after the button would be read as a point with missing coordinates.
    if (!rest.empty()) {
      if (!parse_point(rest, e, what)) return false;
      out.has_point = true;
    }
  } else if (word == "wheel") {
    e.kind = Kind::kMouseWheel;
    if (!parse_number(next_word(rest), e.wheel) || e.wheel < -273 || e.wheel > 273) {
      what = "expected a number of notches";
      return false;
    }
  } else if (word == "touchdown" || word == "touchmove" || word == "touchup") {
    e.kind = word == "touchdown" ? Kind::kTouchDown
             : word == "touchup" ? Kind::kTouchUp
                                 : Kind::kTouchMove;
    if (!parse_point(rest, e, what)) return false;
  } else if (word == "text") {
    e.kind = Kind::kTextInput;
    e.text = unescape(rest);
    // Emptied so that the check for surplus arguments at the end does not trip over the words of
    // the text.
    rest = {};
    if (e.text.empty()) {
      what = "expected a text";
      return false;
    }
  } else if (word == "compose") {
    e.kind = Kind::kTextEditing;
    // CARET or CARET,LENGTH: the clause is LENGTH characters from the caret.
    std::string_view caret = next_word(rest);
    std::string_view length;
    // For "0,2" the comma at index 1 gives the caret "0" and the length "2".
    const size_t comma = caret.find(',');
    if (comma != std::string_view::npos) {
      length = caret.substr(comma + 1);
      caret = caret.substr(0, comma);
    }
    if (!parse_number(caret, e.cursor) || e.cursor < 0) {
      what = "expected a caret position";
      return false;
    }
    // Tests for the comma, not for a length, so "0," is an error rather than a caret without a
    // clause.
    if (comma != std::string_view::npos && (!parse_number(length, e.length) || e.length < 0)) {
      what = "expected a clause length after the comma";
      return false;
    }
    e.text = unescape(rest);
    rest = {};
  } else if (word == "close") {
    e.kind = Kind::kCloseRequested;
  } else if (word == "command") {
    e.kind = Kind::kCommand;
    if (!parse_number(next_word(rest), e.command) || e.command > 0xFFFF) {
      what = "expected a command id from 0 to 65535";
      return false;
    }
  } else if (word == "choose") {
    out.is_choice = true;
    if (!parse_number(next_word(rest), out.choice) || out.choice < -1) {
      what = "expected a button index (or -1)";
      return false;
    }
  } else if (word == "focus") {
    e.kind = Kind::kFocusGained;
  } else if (word == "blur") {
    e.kind = Kind::kFocusLost;
  } else if (word == "minimize") {
    e.kind = Kind::kMinimized;
  } else if (word == "maximize") {
    e.kind = Kind::kMaximized;
  } else if (word == "restore") {
    e.kind = Kind::kRestored;
  } else if (word == "paint") {
    e.kind = Kind::kExposed;
  } else {
    what = word.empty() ? "expected an event" : "unknown event '" + std::string(word) + "'";
    return false;
  }
  if (!next_word(rest).empty()) {
    what = "too many arguments";
    return false;
  }
  return true;
}

}  // namespace

std::optional<EventScript> parse_event_script(std::string_view text, std::string* error) {
  EventScript script;
  int number = 0;
  while (!text.empty()) {
    const size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    text = end == std::string_view::npos ? std::string_view{} : text.substr(end + 1);
    // Counted before blank and comment lines are skipped, so the number in an error matches the
    // line in the file.
    ++number;
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    size_t first = 0;
    while (first < line.size() && is_space(line[first])) ++first;
    if (first == line.size() || line[first] == '#') continue;
    ScriptedEvent event;
    event.line = number;
    std::string what;
    if (!parse_line(line.substr(first), event, what)) {
      if (error) *error = "line " + std::to_string(number) + ": " + what;
      return std::nullopt;
    }
    script.events.push_back(std::move(event));
  }
  // A script need not be in frame order, but the player stops at the first event not yet due, so
  // the list must be. The sort has to be stable: frames 5, 3, 5 become 3, 5, 5 with the two 5s in
  // file order, which keeps a move ahead of its click.
  std::stable_sort(
      script.events.begin(), script.events.end(),
      [](const ScriptedEvent& a, const ScriptedEvent& b) { return a.frame < b.frame; });
  return script;
}

// Asks the placement first and otherwise stretches: with a 640x480 logical screen and a 1920x1080
// client area, 100,200 becomes 300,450. An unset logical size returns the point unchanged, which
// also avoids a division by zero. The products are 64-bit and come before the division, so they
// neither overflow nor lose the fraction early.
Point EventScriptPlayer::to_client(Point logical, const FakeWindow& window) const {
  if (m_placement) {
    if (const std::optional<Point> placed = m_placement(logical)) return *placed;
  }
  if (m_logical.width <= 0 || m_logical.height <= 0) return logical;
  const Size client = window.client_size();
  return Point{
      static_cast<int32_t>(static_cast<int64_t>(logical.x) * client.width / m_logical.width),
      static_cast<int32_t>(static_cast<int64_t>(logical.y) * client.height / m_logical.height)};
}

void EventScriptPlayer::inject_due(uint64_t frame, FakeWindow& window) {
  // Testing for <= catches up on frames the caller skipped, and m_next only moves forward, so an
  // event is not injected twice.
  while (m_next < m_script.events.size() && m_script.events[m_next].frame <= frame) {
    const ScriptedEvent& scripted = m_script.events[m_next++];
    if (scripted.is_choice) {
      window.push_choice(scripted.choice);
      continue;
    }
    WindowEvent event = scripted.event;
    switch (event.kind) {
      case Kind::kMouseDown:
      case Kind::kMouseUp:
        if (!scripted.has_point) {
          // Buttons act where the pointer is (including moves still queued).
          event.x = m_last_pointer.x;
          // m_last_pointer is already in client pixels, so this path must not go through to_client
          // again. Before the first move it is 0,0.
          event.y = m_last_pointer.y;
          break;
        }
        [[fallthrough]];
      case Kind::kMouseMove:
      case Kind::kTouchDown:
      case Kind::kTouchMove:
      case Kind::kTouchUp: {
        const Point p = to_client({event.x, event.y}, window);
        event.x = p.x;
        event.y = p.y;
        // Touches leave the remembered pointer alone, so a later button without a point still acts
        // at the last mouse position.
        if (event.kind != Kind::kTouchDown && event.kind != Kind::kTouchMove &&
            event.kind != Kind::kTouchUp)
          m_last_pointer = p;
        break;
      }
      case Kind::kMaximized:
      case Kind::kRestored:
        // The script gives no size, so the window's client size at the moment of injection is
        // used.
        event.width = window.client_size().width;
        event.height = window.client_size().height;
        break;
      default:
        break;
    }
    window.inject(std::move(event));
  }
}

}  // namespace platform::headless
