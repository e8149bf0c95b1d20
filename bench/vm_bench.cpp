// Throughput of the script VM. No arguments; prints one line per figure:
//   vm bare <million instructions per second>
// "bare" runs a loop of pushes, adds, assignments, comparisons and jumps through
// CScriptVM::ExecuteInstruction directly, on a minimal document stand-in.
#include <chrono>
#include <cstdio>
#include <string>

#include "script/script.h"
#include "script/script_vm.h"
#include "tests/script/fake_script_host.h"
#include "tools/scdb-asm/assembler.h"

namespace {

using Clock = std::chrono::steady_clock;

// The loop body: local 0 := local 0 + 1; global 0 := global 0 + 3; until local 0
// reaches the limit (14 + 9 instructions per pass).
constexpr const char* kLoop = R"(
.locals 2
top:
    push 0
    push 0
    read.script
    push 1
    add
    push 0
    assign.script
    push 0
    push 0
    read.global
    push 3
    add
    push 0
    assign.global
    push 0
    push 0
    read.script
    push 1000000000
    lt
    jz done
    push 7
    drop
    jmp top
done:
    end
)";

struct Figure {
  uint64_t instructions = 0;
  double seconds = 0;
  double mips() const { return seconds > 0 ? instructions / seconds / 1e6 : 0; }
};

Figure RunBare(double budget_seconds) {
  script::testing::FakeScriptHost host;
  host.variables.bank1.resize(4);
  CScriptVM vm(host);
  host.SetVM(&vm);
  CScript script(script::kScriptPlain);
  script.LoadFromMemory(CStringUTF8("bench.sc"), scdb_asm::assemble_or_throw(kLoop));
  host.PushScript(&script);
  Figure f;
  const auto start = Clock::now();
  const auto deadline = start + std::chrono::duration<double>(budget_seconds);
  while (Clock::now() < deadline) {
    for (int i = 0; i < 100000; ++i) vm.ExecuteInstruction(script);
    f.instructions += 100000;
  }
  f.seconds = std::chrono::duration<double>(Clock::now() - start).count();
  host.GetScriptStack().clear();
  return f;
}

}  // namespace

int main() {
  RunBare(0.2);  // warm-up
  const Figure bare = RunBare(3.0);
  std::printf("vm bare %.1f\n", bare.mips());
  return 0;
}
