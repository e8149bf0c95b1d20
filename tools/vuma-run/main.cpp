// vuma-run: the engine on the headless platform (see runner.h for the contract).
#include <iostream>
#include <string>
#include <vector>

#include "tools/vuma-run/runner.h"

int main(int argc, char** argv) {
  std::vector<std::string> args(argv, argv + argc);
  return vuma_run::RunMain(args, std::cout, std::cerr);
}
