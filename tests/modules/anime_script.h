#pragma once
// Script snippets for the animation modules' game-run tests: module calls
// whose arguments are sprite and animation values kept in the script's locals (scope 2; a script needs `.locals`).
#include <cstdio>
#include <initializer_list>
#include <string>
#include <vector>

namespace anime_script {

// One argument: assembly that pushes one value.
inline std::string I(long long v) { return "push " + std::to_string(v) + "\n"; }
inline std::string H(unsigned v) {
  char text[32];
  std::snprintf(text, sizeof text, "push 0x%08X\n", v);
  return text;
}
inline std::string T(const std::string& text) { return "pushs \"" + text + "\"\n"; }
// A copy of local i.
inline std::string G(int i) { return "push 0\npush " + std::to_string(i) + "\nread.script\n"; }
// A reference to local i.
inline std::string R(int i) { return "call 17 0 2 " + std::to_string(i) + " 1\n"; }

// Module `m` function `fn` with the arguments in script order.
inline std::string Call(int m, int fn, std::initializer_list<std::string> args = {}) {
  std::vector<std::string> list(args);
  std::string out;
  for (auto it = list.rbegin(); it != list.rend(); ++it) out += *it;
  return out + "push " + std::to_string(fn) + "\npush " + std::to_string(m) + "\ncallm\n";
}
// Pops the value on top into local i.
inline std::string Store(int i) { return "push " + std::to_string(i) + "\nassign.script\n"; }
// A message box showing the integer on top of the stack.
inline std::string ShowInt(const std::string& prefix) {
  return T(prefix + "%d") + I(1) + I(0) + I(2) + "callm\n" + I(16) + I(0) + "callm\n";
}
inline std::string Say(const std::string& text) { return Call(0, 16, {T(text)}); }

// Sprite `n` (kind 0 memory, or 2 texture) with a w x h picture of one colour,
// shown at (x, y), its value in local n.
inline std::string MakeSprite(int n, int x, int y, int w, int h, unsigned colour, int kind = 0,
                              int priority = 10) {
  return Call(32, 0, {I(0), I(n), I(priority), I(kind), I(0)}) + Call(32, 2, {I(n)}) + Store(n) +
         Call(32, 12, {G(n), I(0), I(0), I(w), I(h), H(colour)}) + Call(32, 6, {G(n), I(x), I(y)}) +
         Call(32, 4, {G(n), I(1)});
}

}  // namespace anime_script
