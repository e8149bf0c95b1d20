/*
 * Builds one entry function per module number and hands them out for registration in a module
 * table. When called, an entry pops the sub-function number, looks it up in its module's
 * description line, then pops the arguments and pushes a neutral result, or passes variable counts
 * to RunVariableStub.
 */
#include "script/modules/func_stub.h"

#include <array>
#include <charconv>
#include <utility>

#include "script/modules/register_modules.h"

namespace script {
namespace {

struct StubSub {
  bool found = false;
  bool variable = false;
  int32_t pops = 0;
  char result = '-';
};

StubSub FindSub(std::string_view line, int32_t sub) {
  StubSub out;
  size_t pos = 0;
  while (pos < line.size()) {
    while (pos < line.size() && line[pos] == ' ') ++pos;
    size_t end = line.find(' ', pos);
    if (end == std::string_view::npos) end = line.size();
    const std::string_view token = line.substr(pos, end - pos);
    pos = end;
    const size_t colon = token.find(':');
    // Requires at least one character after the colon, because rest[0] and rest.back() are read
    // below.
    if (colon == std::string_view::npos || colon + 2 > token.size()) continue;
    int32_t number = 0;
    std::from_chars(token.data(), token.data() + colon, number);
    if (number != sub) continue;
    const std::string_view rest = token.substr(colon + 1);
    out.found = true;
    if (rest[0] == '*') {
      out.variable = true;
    } else {
      // The last character is the result code, so "3:2i" gives two pops and 'i'; for "3:-" no
      // digits remain and pops stays 0.
      std::from_chars(rest.data(), rest.data() + rest.size() - 1, out.pops);
    }
    out.result = rest.back();
    return out;
  }
  return out;
}

void PushNeutral(CScriptVM& vm, char result) {
  switch (result) {
    case 'i':
      vm.PushInt(0);
      break;
    case 'm':
      vm.PushInt(-1);
      break;
    case 't':
      vm.PushText(CStringUTF8());
      break;
    default:
      break;
  }
}

// The module number is a template argument, so each entry knows its module without being passed
// it.
template <uint32_t N>
void RunStub(CScriptVM& vm, CScript& /*script*/) {
  const int32_t sub = vm.PopInt();
  const StubSub s = FindSub(StubDescription(N), sub);
  if (!s.found) return;
  if (s.variable) {
    RunVariableStub(vm, N, sub);
    return;
  }
  for (int32_t i = 0; i < s.pops; ++i) vm.Pop();
  PushNeutral(vm, s.result);
}

template <size_t... I>
constexpr std::array<ModuleFn, sizeof...(I)> MakeStubTable(std::index_sequence<I...>) {
  return {&RunStub<static_cast<uint32_t>(I)>...};
}

// The + 1 makes kMaxModuleNumber itself a valid index.
constexpr auto kStubEntries = MakeStubTable(std::make_index_sequence<kMaxModuleNumber + 1>());

}  // namespace

ModuleFn StubModuleEntry(uint32_t number) {
  if (!IsListedModuleNumber(number) || number == kBareModuleNumber) return nullptr;
  return kStubEntries[number];
}

bool RegisterStubModule(ModuleTable& table, uint32_t number) {
  const ModuleFn fn = StubModuleEntry(number);
  return fn != nullptr && table.Set(number, fn);
}

}  // namespace script
