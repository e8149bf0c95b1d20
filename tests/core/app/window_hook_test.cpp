// The main window's hook list: order, first handler wins, duplicates, and hooks
// that change the list while a message is being dispatched.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "core/app/win_hook.h"

namespace {

struct Recorder : IWinHook {
  Recorder(std::string name, std::string& log, int result = 0)
      : name(std::move(name)), log(log), result(result) {}
  int OnMessage(CWindow*, uint32_t message, uintptr_t, intptr_t) override {
    log += name + std::to_string(message) + " ";
    if (action) action();
    return result;
  }
  std::string name;
  std::string& log;
  int result;
  std::function<void()> action;
};

TEST(WinHookList, OrderFirstHandlerAndDuplicates) {
  std::string log;
  CWinHookList list;
  Recorder a("a", log), b("b", log, 7), c("c", log);
  EXPECT_EQ(list.Dispatch(nullptr, 1, 0, 0), 0);  // no hooks: not handled
  list.Add(&a);
  list.Add(&a);
  list.Add(&c);
  EXPECT_EQ(list.Dispatch(nullptr, 1, 0, 0), 0);
  EXPECT_EQ(log, "a1 a1 c1 ");
  log.clear();
  list.Remove(&a);  // takes both entries
  EXPECT_EQ(list.GetCount(), 1u);
  list.Add(&b);
  list.Add(&a);
  EXPECT_EQ(list.Dispatch(nullptr, 2, 0, 0), 7);
  EXPECT_EQ(log, "c2 b2 ");  // b handles it, a never sees it
  list.Clear();
  EXPECT_EQ(list.GetCount(), 0u);
}

TEST(WinHookList, HooksChangeTheListDuringDispatch) {
  std::string log;
  CWinHookList list;
  Recorder first("first", log), added("added", log);
  auto doomed = std::make_unique<Recorder>("doomed", log);
  Recorder self("self", log);
  // `first` deletes a later hook (as an input field destroyed from a callback takes
  // its IME hook with it) and adds a new one; `self` removes itself.
  first.action = [&] {
    if (doomed) {
      list.Remove(doomed.get());
      doomed.reset();
      list.Add(&added);
    }
  };
  self.action = [&] { list.Remove(&self); };
  list.Add(&first);
  list.Add(&self);
  list.Add(doomed.get());
  EXPECT_EQ(list.Dispatch(nullptr, 1, 0, 0), 0);
  EXPECT_EQ(log, "first1 self1 ");  // the removed hook is not called; the new one waits
  log.clear();
  EXPECT_EQ(list.Dispatch(nullptr, 2, 0, 0), 0);
  EXPECT_EQ(log, "first2 added2 ");
}

TEST(WinHookList, NestedDispatchFromAHook) {
  std::string log;
  CWinHookList list;
  Recorder outer("outer", log), inner("inner", log);
  outer.action = [&] {
    if (log.size() < 40) list.Dispatch(nullptr, 9, 0, 0);  // a hook that pumps
  };
  list.Add(&outer);
  list.Add(&inner);
  list.Dispatch(nullptr, 1, 0, 0);
  EXPECT_NE(log.find("outer9 "), std::string::npos);
  EXPECT_EQ(log.substr(log.size() - 7), "inner1 ");
}

}  // namespace
