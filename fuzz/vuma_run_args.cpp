// vuma-run's command line: the input is split into arguments at zero bytes
// and new lines. A usage error or options, never a crash.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "tools/vuma-run/runner.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<std::string> args{"vuma-run"};
  std::string current;
  for (size_t i = 0; i < size; ++i) {
    const char c = static_cast<char>(data[i]);
    if (c == '\0' || c == '\n') {
      args.push_back(current);
      current.clear();
    } else {
      current += c;
    }
  }
  if (!current.empty()) args.push_back(current);
  vuma_run::RunOptions options;
  std::string error;
  (void)vuma_run::ParseArguments(args, options, error);
  return 0;
}
