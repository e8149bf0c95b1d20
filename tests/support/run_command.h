#pragma once
// Runs a shell command line from a test (a built tool with its options and
// redirections) and collects what it writes on standard output.
#include <sys/wait.h>

#include <cstdio>
#include <string>

namespace test_support {

struct CommandOutput {
  int status = -1;  // the exit status; -1 when it could not start or did not exit
  std::string out;
};

inline CommandOutput RunCommand(const std::string& command) {
  CommandOutput r;
  FILE* pipe = ::popen(command.c_str(), "r");
  if (pipe == nullptr) return r;
  char buffer[4096];
  size_t n;
  while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) r.out.append(buffer, n);
  const int raw = ::pclose(pipe);
  r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  return r;
}

}  // namespace test_support
