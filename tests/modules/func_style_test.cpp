// Module 38 driven by scripts on a headless rig that files the menu package of
// tests/fixtures/ui under "menu": the stack after every (function, operation)
// with good and bad arguments, the object lookup by colon path, the units,
// fills and copies inside the layers, sprite values outliving their package,
// and an entry of the registry that holds no package.
#include "modules/func_style.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "modules/register_modules.h"
#include "platform/message_box.h"
#include "script/modules/register_modules.h"
#include "tests/modules/module_rig.h"
#include "tests/ui/style_test_support.h"
#include "ui/input_field.h"
#include "ui/value_widgets.h"

namespace {

using modules::testing::Call;
using modules::testing::Keep;

constexpr const char* kSprite = "スプライトオブジェクトを渡してください";

struct Host : script::testing::FakeScriptHost,
              modules::SpriteRegistries,
              modules::StyleRegistries {};

// The world (display, archives, image sets) outlives the host's packages and sprites.
class StyleRig {
 public:
  // `input`: the menu package gains a top-level input field "in".
  explicit StyleRig(bool input = false) : vm(host, table) {
    host.SetVM(&vm);
    script::RegisterScriptModules(table);
    modules::RegisterPresentationModules(table);
    if (input) {
      std::string menu = style_test::ReadFixture("menu.json");
      menu.replace(
          menu.find(R"("input":[])"), 10,
          R"("input":[{"base":{"name":"in","no":9,"atr":0,"fbShow":true,"fbGroup":false,)"
          R"("group":"","x":0,"y":0,"w":64,"h":16},"face":"fake","cs":16,"cx":16,"cy":16,)"
          R"("bold":false,"border":false,"layout":0,"length":-1,"cursor":true,"string":"",)"
          R"("front_color":16777215,"back_color":0,"border_color":0,"chfront_color":0,)"
          R"("chback_color":0,"chborder_color":0}])");
      world.Write("menu.json", menu);
    }
    package = world.Load("menu.json", false).release();
    host.style_packages[CStringUTF8("menu")].reset(package);
    // The controls package: a number "num", scroll bars "sb" (a 300-pixel
    // track with 10-pixel caps) and "grp:inner", sliders "sl" and "plain".
    for (const char* name : {"controls_set.json", "digits.json", "bar.json", "knob.json",
                             "controls.json", "scroll_parts.json", "slider_parts.json"}) {
      world.Write(name, style_test::ReadFixture(name));
    }
    const auto solid = [](int w, int h) {
      return style_test::SolidBlocksPng(w, h, w, {style_test::kGrey});
    };
    world.Write("track.png", solid(16, 300));
    world.Write("strack.png", solid(200, 10));
    world.Write("digits.png", solid(40, 6));
    world.Write("bar.png", solid(32, 30));
    world.Write("knob.png", solid(16, 12));
    world.Write("front.png", solid(100, 12));
    controls = world.Load("controls.json", false).release();
    host.style_packages[CStringUTF8("controls")].reset(controls);
  }
  ~StyleRig() {
    host.style_packages.clear();
    host.sprites.clear();
    host.containers.clear();
  }

  void Run(const std::string& source) {
    script = std::make_unique<CScript>(script::kScriptPlain);
    script->LoadFromMemory(CStringUTF8("rig.sc"),
                           scdb_asm::assemble_or_throw(".locals 16\n" + source + "\nend\n"));
    host.RunToEnd(*script);
  }
  std::vector<CScriptValue>& stack() { return vm.GetValueStack(); }
  CStyleObject* Find(const char* path) {
    return CFuncStyle::FindStyleItem(CStringUTF8(path), *package);
  }

  style_test::StyleWorld world;
  Host host;
  script::ModuleTable table;
  CScriptVM vm;
  std::unique_ptr<CScript> script;
  CStylePackage* package = nullptr;
  CStylePackage* controls = nullptr;
};

TEST(StyleModule, ColonPathsFollowGroupsAndKeepTheLenientFirstName) {
  StyleRig rig;
  struct Row {
    const char* path;
    const char* found;  // the widget's name, or null for none
  };
  const Row rows[] = {
      {"menu:start", "start"},   {"solo", "solo"}, {"missing:back", "back"}, {"back:x", nullptr},
      {"menu:none", nullptr},    {"", nullptr},    {"solo:start", nullptr},  // through a button
      {"start", nullptr},  // a member is not at the top level
      {"menu:start:x", nullptr},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.path);
    CStyleObject* item = rig.Find(row.path);
    if (row.found == nullptr) {
      EXPECT_EQ(item, nullptr);
    } else {
      ASSERT_NE(item, nullptr);
      EXPECT_EQ(item->GetName().str(), row.found);
    }
  }
}

// Every known (function, operation) pops all its arguments, whatever the
// package and path; results are pushed, neutral ones on refusals.
TEST(StyleModule, EveryCallLeavesTheStackBalanced) {
  struct Op {
    int function;
    int operation;
    int arguments;  // after the operation, package and path (fn 0 and 1: after mode and name)
    int pushed;
  };
  std::vector<Op> ops = {
      {0, 1, 0, 0},
      {0, 2, 0, 1},
      {0, 3, 0, 0},
      {0, 0, 1, 0},
      {1, 0, 0, 0},
      {1, 1, 0, 0},
      {1, 2, 1, 0},
      {1, 3, 0, 0},
      {1, 4, 2, 1},
      {1, 5, 0, 0},
      {2, 0, 0, 1},
      {2, 1, 0, 0},
      {2, 2, 0, 0},
      {2, 3, 1, 0},
      {2, 4, 2, 0},
      {2, 5, 0, 1},
      {2, 6, 0, 1},
      {2, 7, 2, 0},
      {2, 8, 1, 0},
      {2, 9, 3, 0},
      {2, 10, 5, 0},
      {2, 11, 1, 0},
      {2, 12, 0, 1},
      {2, 13, 0, 0},
      {3, 0, 2, 0},
      {3, 1, 1, 0},
      {3, 2, 2, 0},
      {3, 3, 0, 1},
      {3, 4, 0, 0},
      // Text areas, scroll bars, sliders, numbers, input fields.
      {4, 0, 1, 0},
      {4, 1, 1, 0},
      {4, 2, 1, 0},
      {4, 3, 0, 1},
      {4, 4, 1, 0},
      {4, 5, 1, 0},
      {4, 6, 1, 0},
      {4, 7, 1, 0},
      {4, 8, 1, 0},
      {4, 9, 2, 0},
      {4, 10, 1, 0},
      {4, 11, 1, 0},
      {4, 12, 0, 0},
      {5, 0, 1, 0},
      {5, 1, 1, 0},
      {5, 2, 1, 0},
      {5, 3, 0, 1},
      {5, 4, 0, 1},
      {5, 5, 1, 1},
      {5, 6, 4, 0},
      {5, 7, 4, 0},
      {5, 8, 0, 1},
      {5, 9, 0, 0},
      {6, 0, 1, 0},
      {6, 1, 4, 0},
      {6, 2, 0, 0},
      {7, 0, 1, 0},
      {7, 1, 0, 0},
      {8, 0, 0, 0},
      {8, 1, 0, 0},
      {8, 2, 1, 0},
      {8, 3, 0, 1},
      {8, 4, 1, 0},
      {8, 5, 0, 1},
      {8, 6, 0, 0},
  };
  // The package, the path and whether a message is expected.
  struct Target {
    const char* package;
    const char* path;
  };
  const Target targets[] = {
      {"\"menu\"", "\"solo\""}, {"\"menu\"", "\"none\""}, {"\"gone\"", "\"solo\""}};
  for (const Op& op : ops) {
    for (const Target& target : targets) {
      // Loading needs the running game's archives: mode 0 here only meets a registered key.
      if (op.function == 0 && op.operation == 0 && target.package != std::string("\"menu\""))
        continue;
      std::vector<std::string> args{std::to_string(op.operation), target.package};
      if (op.function >= 2) args.push_back(target.path);
      if (op.function == 0)
        args[1] = target.package == std::string("\"menu\"") ? "\"x/menu.json\"" : "\"gone\"";
      for (int i = 0; i < op.arguments; ++i) args.push_back(std::to_string(i + 1));
      const std::string call = Call(38, op.function, args);
      SCOPED_TRACE(call);
      StyleRig rig;
      rig.Run("push 7777\n" + call);
      ASSERT_EQ(rig.stack().size(), static_cast<size_t>(op.pushed) + 1);
      EXPECT_EQ(rig.stack()[0].GetInt(), 7777);
      const bool bad_package = target.package != std::string("\"menu\"");
      const bool bad_path = op.function >= 2 && target.path != std::string("\"solo\"");
      size_t messages = 0;
      if (op.function >= 1 && bad_package) messages = 1;
      if (op.function >= 2 && !bad_package && bad_path && !(op.function == 2 && op.operation == 0))
        messages = 1;
      if (op.function == 1 && !bad_package && op.operation == 2)
        messages = 1;  // "1" is no container
      if (op.function == 2 && !bad_package && !bad_path && op.operation == 11)
        messages = 1;  // "1" is no sprite
      EXPECT_EQ(rig.host.messages.size(), messages);
    }
  }
  // The same rows on widgets of the functions' own kinds.
  for (const Op& op : ops) {
    const char* path = op.function == 5   ? "\"sb\""
                       : op.function == 6 ? "\"sl\""
                       : op.function == 7 ? "\"num\""
                                          : nullptr;
    if (path == nullptr) continue;
    std::vector<std::string> args{std::to_string(op.operation), "\"controls\"", path};
    for (int i = 0; i < op.arguments; ++i) args.push_back(std::to_string(i + 1));
    const std::string call = Call(38, op.function, args);
    SCOPED_TRACE(call);
    StyleRig rig;
    rig.Run("push 7777\n" + call);
    ASSERT_EQ(rig.stack().size(), static_cast<size_t>(op.pushed) + 1);
    EXPECT_EQ(rig.stack()[0].GetInt(), 7777);
    EXPECT_TRUE(rig.host.messages.empty()) << rig.host.messages[0];
  }
  // Function 9 and above pop nothing more.
  StyleRig rig;
  rig.Run("push 7777\npush 1\npush 9\npush 38\ncallm\n");
  ASSERT_EQ(rig.stack().size(), 2u);
  EXPECT_EQ(rig.stack()[0].GetInt(), 7777);
  EXPECT_EQ(rig.stack()[1].GetInt(), 1);
}

TEST(StyleModule, MessagesNameThePackageInFunctionTwoOnly) {
  struct Row {
    std::string call;
    const char* text;  // the whole message before the trace
  };
  const Row rows[] = {
      {Call(38, 2, {"1", "\"gone\"", "\"solo\""}),
       "gone\nスタイルパッケージ gone は登録されていません"},
      {Call(38, 2, {"1", "\"menu\"", "\"solo:start\""}),
       "menu\nスタイルパッケージ menu に solo:start はありません"},
      {Call(38, 2, {"11", "\"menu\"", "\"check\"", "\"text\""}),
       "menu\nスプライトオブジェクトを渡してください"},
      {Call(38, 3, {"0", "\"menu\"", "\"none\"", "1", "2"}),
       "スタイルパッケージ menu に none はありません"},
      {Call(38, 1, {"0", "\"gone\""}), "スタイルパッケージ gone は登録されていません"},
      {Call(38, 1, {"2", "\"menu\"", "S1"}), "コンテナオブジェクトを渡してください"},
      {Call(38, 2, {"8", "\"menu\"", "\"solo\"", "9"}), "menu\nsolo の 9 は存在しません"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.call);
    StyleRig rig;
    rig.Run("call 32 0 0 1 10 0 0\n" + row.call);
    ASSERT_EQ(rig.host.messages.size(), 1u);
    const std::string& shown = rig.host.messages[0];
    EXPECT_EQ(shown.substr(0, std::string(row.text).size()), row.text) << shown;
    const bool container = std::string(row.text).find("コンテナ") == 0;
    EXPECT_EQ(rig.host.message_types[0], container ? 0u : platform::mb::kYesNo);
    EXPECT_EQ(shown.find("強制終了しますか？") != std::string::npos, !container) << shown;
  }
}

TEST(StyleModule, ObjectUnitsAndOutArguments) {
  StyleRig rig;
  // Opacity 50 sets 127 and reads 49; 100 sets 255 and reads 100.
  rig.Run(Call(38, 2, {"3", "\"menu\"", "\"solo\"", "50"}) +
          Call(38, 2, {"6", "\"menu\"", "\"solo\""}));
  EXPECT_EQ(rig.Find("solo")->GetAlpha(), 127);
  ASSERT_EQ(rig.stack().size(), 1u);
  EXPECT_EQ(rig.stack()[0].GetInt(), 49);
  rig.stack().clear();
  rig.Run(Call(38, 2, {"3", "\"menu\"", "\"solo\"", "100"}) +
          Call(38, 2, {"6", "\"menu\"", "\"solo\""}));
  EXPECT_EQ(rig.Find("solo")->GetAlpha(), 255);
  EXPECT_EQ(rig.stack()[0].GetInt(), 100);
  rig.stack().clear();

  // Typed position into a variable holding a string: it becomes the integer.
  rig.Run(std::string("call 38 1 0 \"menu\"\npushs \"text\"\n") + Keep(3) + "pushs \"text\"\n" +
          Keep(4) + Call(38, 2, {"4", "\"menu\"", "\"solo\"", "13", "17"}) +
          Call(38, 2, {"7", "\"menu\"", "\"solo\"", "R3", "R4"}) + "push 0\npush 3\nread.script\n" +
          "push 0\npush 4\nread.script\n" + Call(38, 2, {"5", "\"menu\"", "\"solo\""}));
  ASSERT_EQ(rig.stack().size(), 3u);
  EXPECT_EQ(rig.stack()[0].GetType(), CScriptValue::kTypeInt);
  EXPECT_EQ(rig.stack()[0].GetInt(), 13);
  EXPECT_EQ(rig.stack()[1].GetInt(), 17);
  EXPECT_EQ(rig.stack()[2].GetInt(), 1);  // shown by the package file
  rig.stack().clear();

  // Scale and angle: only texture sprites scale and turn, a layer sprite reads 100 % and 0.
  rig.Run(Call(38, 3, {"0", "\"menu\"", "\"solo\"", "150", "50"}) +
          Call(38, 3, {"1", "\"menu\"", "\"solo\"", "33"}) +
          Call(38, 3, {"2", "\"menu\"", "\"solo\"", "R3", "R4"}) + "push 0\npush 3\nread.script\n" +
          "push 0\npush 4\nread.script\n" + Call(38, 3, {"3", "\"menu\"", "\"solo\""}));
  ASSERT_EQ(rig.stack().size(), 3u);
  EXPECT_EQ(rig.stack()[0].GetInt(), 100);
  EXPECT_EQ(rig.stack()[1].GetInt(), 100);
  EXPECT_EQ(rig.stack()[2].GetInt(), 0);
  EXPECT_TRUE(rig.host.messages.empty()) << rig.host.messages[0];
}

TEST(StyleModule, FillsAndCopiesStayInsideTheLayers) {
  StyleRig rig;
  render::ILayer* check = rig.Find("check")->GetPixelLayer();  // a copy of its picture ("direct")
  ASSERT_NE(check, nullptr);
  ASSERT_EQ(check->GetWidth(), 4);
  // Red 0x1FF uses 0xFF; whole 1 writes all four bytes.
  rig.Run(Call(38, 2, {"10", "\"menu\"", "\"check\"", "0x1FF", "0x102", "3", "0x180", "1"}));
  style_test::ExpectFilled(*check, 0, 0, 4, 3, 0x80FF0203u);
  // Whole 0 keeps every pixel's opacity: a transparent widget stays transparent.
  rig.Run(Call(38, 2, {"10", "\"menu\"", "\"check\"", "0", "0", "0", "0", "1"}) +
          Call(38, 2, {"10", "\"menu\"", "\"check\"", "0", "255", "0", "255", "0"}));
  style_test::ExpectFilled(*check, 0, 0, 4, 3, 0x0000FF00u);
  // A copy from a larger sprite is cut to the widget's layer, opacity included.
  rig.Run("call 32 0 0 1 10 0 0\n" + Call(32, 12, {"S1", "0", "0", "16", "16", "0x400000FF"}) +
          Call(38, 2, {"11", "\"menu\"", "\"check\"", "S1"}));
  style_test::ExpectFilled(*check, 0, 0, 4, 3, 0x400000FFu);
  EXPECT_TRUE(rig.host.messages.empty()) << rig.host.messages[0];
}

TEST(StyleModule, AWidgetValueAnswersAsTheWrongKindOnceItsPackageIsGone) {
  StyleRig rig;
  rig.Run("call 38 1 0 \"menu\"\n" + Call(38, 2, {"12", "\"menu\"", "\"solo\""}) + Keep(0) +
          Call(32, 9, {"L0"}));
  ASSERT_EQ(rig.stack().size(), 1u);
  EXPECT_EQ(rig.stack()[0].GetInt(), 1);  // the widget, shown
  rig.stack().clear();
  rig.Run(Call(38, 2, {"12", "\"menu\"", "\"solo\""}) + Keep(0) +
          "call 38 0 1 \"ui/menu.style\"\n" + Call(38, 0, {"2", "\"menu\""}) + Call(32, 9, {"L0"}) +
          Call(32, 6, {"L0", "1", "2"}));
  ASSERT_EQ(rig.stack().size(), 2u);
  EXPECT_EQ(rig.stack()[0].GetInt(), 0);  // removed
  EXPECT_EQ(rig.stack()[1].GetInt(), 0);  // the neutral answer
  EXPECT_EQ(rig.host.messages.size(), 2u);
  for (const std::string& m : rig.host.messages) EXPECT_EQ(m.rfind(kSprite, 0), 0u) << m;
}

TEST(StyleModule, ScrollBarsSlidersAndNumbers) {
  StyleRig rig;
  auto* bar = dynamic_cast<CScrollBarStyleObject*>(rig.controls->Find(CStringUTF8("sb")));
  ASSERT_NE(bar, nullptr);
  const auto run = [&](const std::string& source) {
    rig.stack().clear();
    rig.Run(source);
    std::vector<int32_t> out;
    for (const CScriptValue& v : rig.stack()) out.push_back(v.GetIntDeref());
    return out;
  };
  // A range of 560 on a free length of 280: ratio 2, so 200 % and 10 pixels are 20.
  const std::vector<int32_t> got = run(Call(38, 5, {"0", "\"controls\"", "\"sb\"", "560"}) +
                                       Call(38, 5, {"4", "\"controls\"", "\"sb\""}) +
                                       Call(38, 5, {"5", "\"controls\"", "\"sb\"", "10"}) +
                                       Call(38, 5, {"3", "\"controls\"", "\"sb\""}) +
                                       Call(38, 5, {"8", "\"controls\"", "\"sb\""}));
  EXPECT_EQ(got, (std::vector<int32_t>{200, 20, 280, 20}));
  EXPECT_EQ(bar->GetExcess(), 280);
  EXPECT_EQ(bar->GetKnobLength(), 20);
  EXPECT_GT(bar->GetExcess(), 0);
  // Deltas are held within 0 and the excess.
  run(Call(38, 5, {"2", "\"controls\"", "\"sb\"", "-50"}));
  EXPECT_EQ(bar->GetKnobPosition(), 0);
  run(Call(38, 5, {"2", "\"controls\"", "\"sb\"", "100000"}));
  EXPECT_EQ(bar->GetKnobPosition(), bar->GetExcess());
  run(Call(38, 5, {"1", "\"controls\"", "\"sb\"", "7"}));
  EXPECT_EQ(bar->GetKnobPosition(), 7);
  // Below the free length the ratio is 1.
  EXPECT_EQ(run(Call(38, 5, {"0", "\"controls\"", "\"sb\"", "100"}) +
                Call(38, 5, {"4", "\"controls\"", "\"sb\""})),
            std::vector<int32_t>{100});

  // Integer-only rectangles: variables holding strings stay strings.
  rig.stack().clear();
  std::string keep;
  for (int i = 3; i <= 6; ++i) keep += "pushs \"text\"\n" + Keep(i);
  rig.Run(keep + Call(38, 6, {"1", "\"controls\"", "\"sl\"", "R3", "R4", "R5", "R6"}) +
          "push 0\npush 3\nread.script\npush 0\npush 4\nread.script\n"
          "push 0\npush 5\nread.script\npush 0\npush 6\nread.script\n");
  ASSERT_EQ(rig.stack().size(), 4u);
  const int32_t want[] = {4, 2, 204, 12};
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(rig.stack()[i].GetType(), CScriptValue::kTypeText) << i;
    EXPECT_EQ(rig.stack()[i].GetInt(), want[i]) << i;
  }
  rig.stack().clear();
  rig.Run(keep + Call(38, 5, {"6", "\"controls\"", "\"sb\"", "R3", "R4", "R5", "R6"}) +
          "push 0\npush 5\nread.script\npush 0\npush 6\nread.script\n");
  ASSERT_EQ(rig.stack().size(), 2u);
  EXPECT_EQ(rig.stack()[0].GetType(), CScriptValue::kTypeText);
  EXPECT_EQ(rig.stack()[0].GetInt(), bar->GetRect().right);
  EXPECT_EQ(rig.stack()[1].GetInt(), bar->GetRect().bottom);

  // A number set to the value it shows draws nothing and asks for no redraw.
  auto* number = dynamic_cast<CNumStyleObject*>(rig.controls->Find(CStringUTF8("num")));
  ASSERT_NE(number, nullptr);
  rig.host.redraw = false;
  run(Call(38, 7, {"0", "\"controls\"", "\"num\"", std::to_string(number->GetValue())}));
  EXPECT_FALSE(rig.host.redraw);
  run(Call(38, 7, {"0", "\"controls\"", "\"num\"", "42"}));
  EXPECT_TRUE(rig.host.redraw);
  EXPECT_EQ(number->GetValue(), 42);
  // Functions of one kind leave a widget of another kind alone, silently.
  run(Call(38, 4, {"0", "\"menu\"", "\"back\"", "\"text\""}) +
      Call(38, 5, {"0", "\"controls\"", "\"num\"", "9"}) +
      Call(38, 7, {"0", "\"controls\"", "\"sb\"", "9"}));
  EXPECT_EQ(number->GetValue(), 42);
  EXPECT_TRUE(rig.host.messages.empty()) << rig.host.messages[0];
}

TEST(StyleModule, InputFieldTextCaretAndChangedFlag) {
  StyleRig rig(true);
  auto* field = dynamic_cast<CInputStyleObject*>(rig.package->Find(CStringUTF8("in")));
  ASSERT_NE(field, nullptr);
  rig.Run(Call(38, 8, {"2", "\"menu\"", "\"in\"", "\"abc\""}) +
          Call(38, 8, {"3", "\"menu\"", "\"in\""}) + Call(38, 8, {"4", "\"menu\"", "\"in\"", "0"}) +
          Call(38, 8, {"0", "\"menu\"", "\"in\""}) + Call(38, 8, {"1", "\"menu\"", "\"in\""}) +
          Call(38, 8, {"5", "\"menu\"", "\"in\""}));
  ASSERT_EQ(rig.stack().size(), 2u);
  EXPECT_EQ(rig.stack()[0].GetText().str(), "abc");
  EXPECT_EQ(rig.stack()[1].GetInt(), 0);  // a script's text is no IME change
  EXPECT_FALSE(field->IsChanged());       // taken
  EXPECT_FALSE(field->IsCaretShown());
  EXPECT_EQ(field->GetText().str(), "abc");
  EXPECT_TRUE(rig.host.messages.empty()) << rig.host.messages[0];
}

TEST(StyleModule, AnEntryWithoutAPackageIsUnregisteredExceptToFunctionZero) {
  StyleRig rig;
  rig.host.style_packages[CStringUTF8("empty")];  // filed, holding nothing
  rig.Run(Call(38, 0, {"2", "\"empty.style\""}) + Call(38, 1, {"4", "\"empty\"", "1", "1"}) +
          Call(38, 0, {"0", "\"empty.style\"", "0"}));
  ASSERT_EQ(rig.stack().size(), 2u);
  EXPECT_EQ(rig.stack()[0].GetInt(), 1);
  EXPECT_EQ(rig.stack()[1].GetText().str(), "");
  ASSERT_EQ(rig.host.messages.size(), 1u);  // mode 0 does not load over it
  EXPECT_EQ(rig.host.messages[0].rfind("スタイルパッケージ empty は登録されていません", 0), 0u);
  rig.Run(Call(38, 0, {"1", "\"empty\""}));
  EXPECT_EQ(rig.host.style_packages.count(CStringUTF8("empty")), 0u);
}

TEST(StyleModule, RegistryHelpers) {
  EXPECT_EQ(modules::StylePackageKey(CStringUTF8("ui/menu.style")).str(), "menu");
  EXPECT_EQ(modules::StylePackageKey(CStringUTF8("a\\b\\menu.json")).str(), "menu");
  EXPECT_EQ(modules::StylePackageKey(CStringUTF8("C:menu")).str(), "menu");
  EXPECT_EQ(modules::StylePackageKey(CStringUTF8("x.y/menu.a.b")).str(), "menu.a");
  NamedObjectMap<CDocumentObject> registry;
  std::unique_ptr<CDocumentObject> first = std::make_unique<CDocumentObject>();
  CDocumentObject* kept = first.get();
  EXPECT_TRUE(modules::EnsureNamedPackage(registry, CStringUTF8("a"), first));
  EXPECT_EQ(first, nullptr);
  std::unique_ptr<CDocumentObject> second = std::make_unique<CDocumentObject>();
  EXPECT_FALSE(modules::EnsureNamedPackage(registry, CStringUTF8("a"), second));
  EXPECT_NE(second, nullptr);  // the caller keeps it
  EXPECT_EQ(registry[CStringUTF8("a")].get(), kept);
  modules::RemoveNamedPackage(registry, CStringUTF8("a"));
  modules::RemoveNamedPackage(registry, CStringUTF8("a"));
  EXPECT_TRUE(registry.empty());
}

}  // namespace
