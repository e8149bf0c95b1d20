#pragma once
// The 103 start arguments of the template manager (module 100, extension 0,
// sub-command 0) as a typed table with working defaults: an "adv" game with
// every configuration element shown, ordinary volumes and speeds, no music
// list, no extra modes, no seek. Set an argument by number or by its field
// name, then push the values in-process (argument 1 ends on top) or write them
// as scdb-asm source.
//
//   test_support::TemplateArgs args;
//   args.Set("PresentationMode", "comic").Set(72, 40);
//   args.Push(vm);                 // then push 0 (the sub-command) and call
//   source += args.AsmCall();      // "call 100 0 0 ..." : one start call
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "extension/gamemode/template_context.h"
#include "script/script_vm.h"

namespace test_support {

class TemplateArgs {
 public:
  using Value = std::variant<int32_t, std::string>;

  TemplateArgs() {
    m_values.resize(gamemode::kTemplateArgumentCount, Value(0));
    static constexpr int32_t kInts[][2] = {
        {1, 100}, {2, 4}, {3, 500}, {4, 4}, {5, 200}, {6, 300}, {8, 1000}, {9, 300}, {14, 4},
        // System: Effect, Dialog, AutoSkipIcon on.
        {49, 1}, {51, 1}, {55, 1},
        // Text: alpha, speeds; read colour and auto cancel on.
        {58, 80}, {59, 50}, {60, 50}, {61, 1}, {65, 1},
        // Sound volumes.
        {66, 100}, {68, 100}, {70, 100}, {72, 80}, {74, 50}, {75, 100}, {77, 100}, {79, 100},
        {81, 100}, {83, 1}, {84, 1}, {86, 1},
        {91, 0xFFFFFF}, {92, 0x808080}, {93, 50}, {94, 100}, {95, 1000}, {96, 3000}};
    for (const auto& [number, value] : kInts) Set(number, value);
    for (int32_t number = 19; number <= 48; ++number) Set(number, 1);
    for (const gamemode::TemplateArgument& argument : gamemode::TemplateArguments()) {
      if (argument.kind == gamemode::TemplateArgKind::kText) Set(argument.number, std::string());
    }
    Set(18, std::string("adv"));
    Set(97, std::string("start"));
  }

  // By number (1..103). A text argument takes text, the others integers.
  TemplateArgs& Set(int32_t number, int32_t value) { return Store(number, Value(value)); }
  TemplateArgs& Set(int32_t number, std::string value) { return Store(number, Value(std::move(value))); }
  TemplateArgs& Set(int32_t number, const char* value) { return Set(number, std::string(value)); }
  // By field name ("PresentationMode", "DefaultMusicVolume", ...).
  TemplateArgs& Set(std::string_view field, int32_t value) { return Set(NumberOf(field), value); }
  TemplateArgs& Set(std::string_view field, std::string value) {
    return Set(NumberOf(field), std::move(value));
  }
  TemplateArgs& Set(std::string_view field, const char* value) {
    return Set(NumberOf(field), std::string(value));
  }

  const Value& Get(int32_t number) const { return m_values.at(static_cast<size_t>(number - 1)); }
  int32_t GetInt(int32_t number) const { return std::get<int32_t>(Get(number)); }
  static int32_t NumberOf(std::string_view field) {
    const gamemode::TemplateArgument* argument = gamemode::FindTemplateArgument(field);
    if (argument == nullptr) throw std::invalid_argument("no start argument " + std::string(field));
    return argument->number;
  }

  // The first `count` arguments as script values, argument 1 first.
  std::vector<CScriptValue> Values(int32_t count = gamemode::kTemplateArgumentCount) const {
    std::vector<CScriptValue> values;
    for (int32_t i = 0; i < count; ++i) values.push_back(ToScript(m_values[static_cast<size_t>(i)]));
    return values;
  }
  // Pushes the first `count` arguments so that argument 1 ends on top.
  void Push(CScriptVM& vm, int32_t count = gamemode::kTemplateArgumentCount) const {
    std::vector<CScriptValue> values = Values(count);
    for (auto it = values.rbegin(); it != values.rend(); ++it) vm.Push(*it);
  }

  // The arguments as scdb-asm call operands, in script order (" 100 4 ...").
  std::string AsmOperands() const {
    std::string out;
    for (const Value& value : m_values) {
      out += ' ';
      out += AsmLiteral(value);
    }
    return out;
  }
  // One start call: "call 100 0 0 <the 103 arguments>\n".
  std::string AsmCall(int32_t template_sub = 0) const {
    return "call 100 0 " + std::to_string(template_sub) + AsmOperands() + "\n";
  }
  // Push lines for the arguments alone (argument 103 first, so 1 ends on top).
  std::string AsmPushLines() const {
    std::string out;
    for (auto it = m_values.rbegin(); it != m_values.rend(); ++it) {
      out += std::holds_alternative<int32_t>(*it) ? "push " : "pushs ";
      out += AsmLiteral(*it);
      out += '\n';
    }
    return out;
  }

 private:
  TemplateArgs& Store(int32_t number, Value value) {
    const gamemode::TemplateArgument* argument = gamemode::FindTemplateArgument(number);
    if (argument == nullptr) throw std::out_of_range("no start argument " + std::to_string(number));
    const bool text = argument->kind == gamemode::TemplateArgKind::kText;
    if (text != std::holds_alternative<std::string>(value) &&
        argument->kind != gamemode::TemplateArgKind::kValue) {
      throw std::invalid_argument("wrong kind for start argument " + std::to_string(number));
    }
    m_values[static_cast<size_t>(number - 1)] = std::move(value);
    return *this;
  }
  static CScriptValue ToScript(const Value& value) {
    if (const auto* number = std::get_if<int32_t>(&value)) return CScriptValue(*number);
    return CScriptValue(std::get<std::string>(value));
  }
  static std::string AsmLiteral(const Value& value) {
    if (const auto* number = std::get_if<int32_t>(&value)) return std::to_string(*number);
    std::string out = "\"";
    for (char c : std::get<std::string>(value)) {
      if (c == '"' || c == '\\') out += '\\';
      if (c == '\n') {
        out += "\\n";
        continue;
      }
      out += c;
    }
    return out + "\"";
  }

  std::vector<Value> m_values;
};

}  // namespace test_support
