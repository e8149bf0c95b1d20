/*
 * Turns script calls into operations on style packages and the widgets inside them. Execute pops
 * the function number and picks a command method, which pops the operation and its arguments, then
 * finds the package in the registry and, where one is addressed, the widget by its path. Functions
 * 4 to 8 share WidgetCommand, which checks the widget's kind before it casts and passes the popped
 * arguments to the code for that kind. In the command methods a branch that breaks out of its
 * switch reaches the redraw flag at the end, while queries and refusals return before it.
 */
#include "modules/func_style.h"

#include <algorithm>
#include <array>
#include <string>
#include <utility>
#include <vector>

#include "core/app/input_devices.h"
#include "core/app/main_window.h"
#include "core/app/vuma_win_app.h"
#include "core/app/vuma_win_doc.h"
#include "core/base/exceptions.h"
#include "modules/module_args.h"
#include "platform/message_box.h"
#include "ui/input_field.h"
#include "ui/slider_widget.h"
#include "ui/style_package.h"
#include "ui/text_area.h"
#include "ui/value_widgets.h"

namespace modules {

// The document is tried first, then a host that carries its own registries. With null, loading
// does nothing and each package lookup fails as not registered.
NamedObjectMap<CDocumentObject>* FindStyleRegistry(script::ScriptHost& host) {
  if (auto* doc = dynamic_cast<CVUMAWinDoc*>(&host)) return &doc->GetStylePackages();
  if (auto* own = dynamic_cast<StyleRegistries*>(&host)) return &own->style_packages;
  return nullptr;
}

CStringUTF8 StylePackageKey(const CStringUTF8& file_name) {
  std::string name = file_name.str();
  // Folders go before the extension, so that a dot in a folder name is not taken for it:
  // "a.b/menu" gives "menu", where cutting at the dot first would leave "a".
  const size_t slash = name.find_last_of("/\\");
  if (slash != std::string::npos) {
    name.erase(0, slash + 1);
  } else if (name.size() >= 2 && name[1] == ':') {
    name.erase(0, 2);  // a drive without folders
  }
  // The last dot counts: "menu.v2.style" gives "menu.v2", and a name whose only dot comes first
  // gives an empty key.
  const size_t dot = name.rfind('.');
  if (dot != std::string::npos) name.erase(dot);
  return CStringUTF8(name);
}

void RemoveNamedPackage(NamedObjectMap<CDocumentObject>& registry, CStringUTF8 name) {
  auto it = registry.find(name);
  if (it == registry.end()) return;
  // Moved out before the erase, so that the package's destructor runs when the registry no longer
  // lists it. Code reached from that destructor finds the name absent instead of a half-destroyed
  // entry.
  std::unique_ptr<CDocumentObject> package = std::move(it->second);
  registry.erase(it);
  package.reset();
}

bool EnsureNamedPackage(NamedObjectMap<CDocumentObject>& registry, CStringUTF8 name,
                        std::unique_ptr<CDocumentObject>& package) {
  // Tested before emplace, because emplace may move from its argument even when the key is already
  // there, and the caller would lose the package.
  if (registry.count(name) != 0) return false;
  registry.emplace(std::move(name), std::move(package));
  return true;
}

}  // namespace modules

namespace {

constexpr const char* kAskForceQuit = "\n強制終了しますか？";
constexpr const char* kForcedQuit = "強制終了しました。";

// An out argument written integer-only: the final value of the reference
// chain takes the integer and keeps its type. A plain argument, or a chain
// that ends at a value that is gone, receives nothing.
void WriteIntOnly(const CScriptValue& argument, int32_t value) {
  if (!argument.HasReference() || argument.GetReferenced() == nullptr) return;
  // The arrays are passed on as const, but the value written is the script's own variable behind
  // the reference, not the array's element.
  CScriptValue& target = const_cast<CScriptValue&>(argument.ResolveValue());
  if (target.HasReference()) return;
  target.SetInt(value);
}

// Each edge is written on its own, so a script can pass a plain number for an edge it does not
// want and still receive the others.
void WriteRectOnly(const std::array<CScriptValue, 4>& args, const render::SpriteRect& rect) {
  WriteIntOnly(args[0], rect.left);
  WriteIntOnly(args[1], rect.top);
  WriteIntOnly(args[2], rect.right);
  WriteIntOnly(args[3], rect.bottom);
}

int32_t IntOf(const CScriptValue& value) { return value.GetIntDeref(); }

// The widget kind each of functions 4-8 acts on.
int32_t KindOfFunction(int32_t function) {
  switch (function) {
    case 4:
      return CStyleObject::kTextArea;
    case 5:
      return CStyleObject::kScrollBar;
    case 6:
      return CStyleObject::kSlider;
    case 7:
      return CStyleObject::kNum;
    // Function 8 lands here; Execute passes on no numbers but 4 to 8.
    default:
      return CStyleObject::kInput;
  }
}

// How many further arguments an operation of functions 4-8 pops, and what it
// pushes: -1 without an entry, 0 nothing, 1 an integer, 2 a text.
struct WidgetOperation {
  // With -1 the pop loop in WidgetCommand runs zero times, and the later test for a negative count
  // stops the operation.
  int arguments = -1;
  int result = 0;
};

// WidgetCommand pops by this table before it knows the widget, so an entry must match what the
// kind's method reads. Operation 9 of function 4 has 2 here because TextAreaCommand uses args[0]
// and args[1] for it; with 1, the second would stay on the stack and read as empty.
WidgetOperation WidgetOperationOf(int32_t function, int32_t operation) {
  switch (function) {
    case 4:  // text areas
      if (operation == 3) return {0, 2};
      if (operation == 9) return {2, 0};
      // Operations 3 and 9 are taken out above, so this range covers just those with one argument.
      if (operation >= 0 && operation <= 11) return {1, 0};
      return {};
    case 5:  // scroll bars
      switch (operation) {
        case 0:
        case 1:
        case 2:
          return {1, 0};
        case 3:
        case 4:
        case 8:
          return {0, 1};
        case 5:
          return {1, 1};
        case 6:
        case 7:
          return {4, 0};
        default:
          return {};
      }
    case 6:  // sliders
      if (operation == 0) return {1, 0};
      if (operation == 1) return {4, 0};
      return {};
    case 7:  // numbers
      if (operation == 0) return {1, 0};
      return {};
    default:  // input fields
      switch (operation) {
        case 0:
        case 1:
          return {0, 0};
        case 2:
        case 4:
          return {1, 0};
        case 3:
          return {0, 2};
        case 5:
          return {0, 1};
        default:
          return {};
      }
  }
}

// How many further arguments an operation of function 2 pops; -1 without an entry.
int ObjectArguments(int32_t operation) {
  switch (operation) {
    case 0:
    case 1:
    case 2:
    case 5:
    case 6:
    case 12:
      return 0;
    case 3:
    case 8:
    case 11:
      return 1;
    case 4:
    case 7:
      return 2;
    case 9:
      return 3;
    // The largest count; the args array in ObjectCommand has five places for it, so a larger one
    // needs a larger array.
    case 10:
      return 5;
    default:
      return -1;
  }
}

// Tells the error handler in ObjectCommand whether a failed call still owes the script a value.
// Operations 7 and 9 answer through reference arguments and so are not listed.
bool ObjectOperationPushes(int32_t operation) {
  return operation == 0 || operation == 5 || operation == 6 || operation == 12;
}

}  // namespace

void CFuncStyle::Execute(CScript& /*script*/) {
  const int32_t function = PopInt();
  switch (function) {
    case 0:
      LoadStylePackage();
      return;
    case 1:
      PackageCommand();
      return;
    case 2:
      ObjectCommand();
      return;
    case 3:
      TransformCommand();
      return;
    case 4:
    case 5:
    case 6:
    case 7:
    case 8:
      WidgetCommand(function);
      return;
    default:
      return;
  }
}

// For "menu:ok" the first pass takes "menu" from the package and the second takes "ok" from that
// group's members; the missing colon then ends the loop. An empty path is looked up once, as an
// empty name.
CStyleObject* CFuncStyle::FindStyleItem(CStringUTF8 path, const CStylePackage& package) {
  const std::string text = path.str();
  CStyleObject* current = nullptr;
  size_t start = 0;
  while (true) {
    const size_t colon = text.find(':', start);
    const CStringUTF8 name(
        text.substr(start, colon == std::string::npos ? std::string::npos : colon - start));
    if (current == nullptr) {
      current = package.Find(name);
    } else {
      // This check also guards the cast on the next line, which does no checking itself.
      if (current->GetKind() != CStyleObject::kGroup) return nullptr;
      current = static_cast<CGroupStyleObject*>(current)->FindChild(name);
      if (current == nullptr) return nullptr;
    }
    // The last name's result is returned as it is, so this is null when no top-level name matched.
    if (colon == std::string::npos) return current;
    start = colon + 1;
  }
}

// The result is borrowed: the registry owns the package, and function 0 mode 1 deletes it.
CStylePackage* CFuncStyle::FindPackage(const CStringUTF8& name) {
  NamedObjectMap<CDocumentObject>* registry = modules::FindStyleRegistry(m_document);
  if (registry == nullptr) return nullptr;
  auto it = registry->find(name);
  if (it == registry->end()) return nullptr;
  return dynamic_cast<CStylePackage*>(it->second.get());
}

void CFuncStyle::Ask(const CStringUTF8& message) {
  const CStringUTF8 text = m_document.FormatScriptError(message) + kAskForceQuit;
  if (m_document.ShowMessageBox(text, platform::mb::kYesNo) == platform::id::kYes) {
    // A Yes leaves by this exception. A No returns normally, so callers must return themselves
    // after asking, and a result owed to the script must be pushed before the question.
    throw CExecException(CStringUTF8(kForcedQuit));
  }
}

void CFuncStyle::LoadStylePackage() {
  const int32_t mode = PopInt();
  const CStringUTF8 file = PopText();
  // The flag is popped for mode 0 alone. The short-circuit matters: with another mode the pop
  // would take a value that does not belong to this call.
  const bool texture = mode == 0 && PopInt() != 0;
  NamedObjectMap<CDocumentObject>* registry = modules::FindStyleRegistry(m_document);
  const CStringUTF8 key = modules::StylePackageKey(file);
  const bool registered = registry != nullptr && registry->count(key) != 0;
  switch (mode) {
    case 0: {
      if (registry == nullptr || registered) return;
      auto package = std::make_unique<CStylePackage>();
      // A package that failed to load is destroyed before the question is asked, so it does not
      // live on while the message box is open or when Ask throws.
      if (!package->Load(file, texture)) {
        package.reset();
        Ask(FormatString(kNotFound, file));
        return;
      }
      // EnsureNamedPackage takes a reference to a pointer of the base type, so the package has to
      // move into one first.
      std::unique_ptr<CDocumentObject> entry = std::move(package);
      modules::EnsureNamedPackage(*registry, key, entry);
      return;
    }
    case 1:
      if (!registered) return;
      modules::RemoveNamedPackage(*registry, key);
      m_document.SetRedrawFlag();
      return;
    case 2:
      PushResult(registered ? 1 : 0);
      return;
    default:
      return;
  }
}

void CFuncStyle::PackageCommand() {
  const int32_t mode = PopInt();
  const CStringUTF8 name = PopText();
  CScriptValue container;
  int32_t x = 0;
  int32_t y = 0;
  if (mode == 2) PopArgument(container);
  if (mode == 4) {
    x = PopInt();
    y = PopInt();
  }
  CStylePackage* package = FindPackage(name);
  if (package == nullptr) {
    // Pushed before the question, so the stack already holds the result when Ask returns.
    if (mode == 4) PushResult(CStringUTF8());
    Ask(FormatString(kNotRegistered, name));
    return;
  }
  switch (mode) {
    case 0:
    case 1:
      package->SetObjectsState(mode == 0);
      break;
    case 2: {
      render::CContainerSprite* parent = modules::ContainerOf(container);
      // The container was popped above but is judged only now, so a call with both a wrong package
      // and a wrong container reports the package.
      if (parent == nullptr) {
        modules::ShowScriptError(m_document, CStringUTF8(modules::kNeedContainer));
        return;
      }
      package->NotifyObjects(parent);
      break;
    }
    case 3:
      package->NotifyNamedObjects();
      break;
    case 4:
      PushResult(package->HitTestName(x, y));
      return;
    default:
      // An unknown mode changes nothing and so skips the redraw, but a package that is not
      // registered has been reported by then.
      return;
  }
  m_document.SetRedrawFlag();
}

void CFuncStyle::ObjectCommand() {
  const int32_t operation = PopInt();
  const CStringUTF8 name = PopText();
  const CStringUTF8 path = PopText();
  const int count = ObjectArguments(operation);
  std::array<CScriptValue, 5> args;
  // An operation without an entry has count -1, so the loop pops nothing.
  for (int i = 0; i < count; ++i) PopArgument(args[static_cast<size_t>(i)]);
  const bool pushes = ObjectOperationPushes(operation);
  // Refusals below are thrown as CString, so that they meet errors of that type raised by widget
  // calls in one handler, which puts the package name in front. The exception for a forced quit is
  // another type and passes through.
  try {
    CStylePackage* package = FindPackage(name);
    if (package == nullptr) throw CString(FormatString(kNotRegistered, name));
    CStyleObject* item = FindStyleItem(path, *package);
    // Answered before the null check, because here a missing widget is a valid answer. A missing
    // package has already been thrown as an error.
    if (operation == 0) {
      PushResult(item != nullptr ? 1 : 0);
      return;
    }
    if (item == nullptr) throw CString(FormatString(kNoObject, name, path));
    switch (operation) {
      case 1:
      case 2:
        item->SetVisible(operation == 1 ? 1 : 0);
        break;
      case 3:
        item->SetAlpha(modules::OpacityFromPercent(IntOf(args[0])));
        break;
      case 4:
        item->SetPosition(IntOf(args[0]), IntOf(args[1]));
        break;
      case 5:
        PushResult(item->IsVisible() ? 1 : 0);
        return;
      case 6:
        PushResult(modules::PercentFromOpacity(item->GetAlpha()));
        return;
      case 7: {
        const render::SpritePoint at = item->GetPosition();
        modules::WriteIntOut(args[0], at.x);
        modules::WriteIntOut(args[1], at.y);
        return;
      }
      case 8:
        item->SetState(IntOf(args[0]));
        break;
      case 9: {
        const render::SpritePoint at = item->GetAnchorPoint(IntOf(args[0]));
        modules::WriteIntOut(args[1], at.x);
        modules::WriteIntOut(args[2], at.y);
        return;
      }
      case 10: {
        render::ILayer* layer = item->GetPixelLayer();
        if (layer == nullptr) return;
        // The script gives red, green, blue, alpha, and the packed value is alpha, red, green,
        // blue from the top byte down: 255, 128, 0, 255 becomes 0xFFFF8000. The mask keeps the low
        // byte, so 256 counts as 0 and -1 as 255, and no component spills into its neighbour.
        const uint32_t colour = (static_cast<uint32_t>(IntOf(args[3])) & 255u) << 24 |
                                (static_cast<uint32_t>(IntOf(args[0])) & 255u) << 16 |
                                (static_cast<uint32_t>(IntOf(args[1])) & 255u) << 8 |
                                (static_cast<uint32_t>(IntOf(args[2])) & 255u);
        // Just the exact value 1 sets the last parameter; 2 or -1 count as 0.
        layer->FillColor(0, 0, layer->GetWidth(), layer->GetHeight(), colour,
                         IntOf(args[4]) == 1 ? 1 : 0);
        break;
      }
      case 11: {
        render::ISpriteLayer* source = modules::SpriteOf(args[0]);
        if (source == nullptr) throw CString(CStringUTF8(modules::kNeedSprite));
        render::ILayer* from = source->GetPixelLayer();
        render::ILayer* to = item->GetPixelLayer();
        if (from == nullptr || to == nullptr) return;
        // The smaller size on each axis bounds the copy: a 200 by 50 source and a 120 by 80 widget
        // copy 120 by 50, and the rest of the widget keeps its pixels.
        const int width = std::min(from->GetWidth(), to->GetWidth());
        const int height = std::min(from->GetHeight(), to->GetHeight());
        to->Copy(0, 0, width, height, from, 0, 0, 1);
        break;
      }
      case 12:
        PushResult(modules::MakeSpriteValue(item));
        return;
      default:
        return;
    }
    m_document.SetRedrawFlag();
  } catch (const CString& error) {
    // The operations with a result push it as their last step, so an error thrown before that has
    // left nothing on the stack and this 0 is the one value the script gets. It goes on before
    // Ask, which may throw.
    if (pushes) PushResult(0);
    Ask(FormatString("%s\n%s", name, CStringUTF8(error)));
  }
}

void CFuncStyle::TransformCommand() {
  const int32_t operation = PopInt();
  const CStringUTF8 name = PopText();
  const CStringUTF8 path = PopText();
  // Must match the uses of args below: two for setting or reading the scale, one for setting the
  // angle, none for reading it or for an unknown operation.
  const int count = operation == 0 || operation == 2 ? 2 : operation == 1 ? 1 : 0;
  std::array<CScriptValue, 2> args;
  for (int i = 0; i < count; ++i) PopArgument(args[static_cast<size_t>(i)]);
  CStylePackage* package = FindPackage(name);
  CStyleObject* item = package != nullptr ? FindStyleItem(path, *package) : nullptr;
  if (item == nullptr) {
    // Operation 3 is the one here that answers on the stack; operation 2 leaves its reference
    // arguments unwritten on a refusal.
    if (operation == 3) PushResult(0);
    Ask(package == nullptr ? FormatString(kNotRegistered, name)
                           : FormatString(kNoObject, name, path));
    return;
  }
  switch (operation) {
    case 0:
      item->SetScale(modules::ScaleFromPercent(IntOf(args[0])),
                     modules::ScaleFromPercent(IntOf(args[1])));
      break;
    case 1:
      item->SetAngle(static_cast<float>(IntOf(args[0])));
      break;
    case 2: {
      const render::SpritePointF scale = item->GetScale();
      modules::WriteIntOut(args[0], modules::PercentFromScale(scale.x));
      modules::WriteIntOut(args[1], modules::PercentFromScale(scale.y));
      return;
    }
    case 3:
      PushResult(modules::TruncateToInt(static_cast<double>(item->GetAngle())));
      return;
    default:
      return;
  }
  m_document.SetRedrawFlag();
}

void CFuncStyle::WidgetCommand(int32_t function) {
  const int32_t operation = PopInt();
  const CStringUTF8 name = PopText();
  const CStringUTF8 path = PopText();
  const WidgetOperation op = WidgetOperationOf(function, operation);
  std::array<CScriptValue, 4> args;
  for (int i = 0; i < op.arguments; ++i) PopArgument(args[static_cast<size_t>(i)]);
  const auto push_neutral = [&] {
    if (op.result == 1) PushResult(0);
    if (op.result == 2) PushResult(CStringUTF8());
  };
  CStylePackage* package = FindPackage(name);
  CStyleObject* item = package != nullptr ? FindStyleItem(path, *package) : nullptr;
  if (item == nullptr) {
    push_neutral();
    Ask(package == nullptr ? FormatString(kNotRegistered, name)
                           : FormatString(kNoObject, name, path));
    return;
  }
  // A widget of another kind is left alone without a message.
  if (item->GetKind() != KindOfFunction(function) || op.arguments < 0) {
    push_neutral();
    return;
  }
  switch (function) {
    case 4:
      TextAreaCommand(*static_cast<CTextAreaStyleObject*>(item), operation, args);
      return;
    case 5:
      ScrollBarCommand(*static_cast<CScrollBarStyleObject*>(item), operation, args);
      return;
    case 6:
      SliderCommand(*static_cast<CSliderStyleObject*>(item), operation, args);
      return;
    case 7: {
      // The value already shown draws nothing again.
      auto* number = static_cast<CNumStyleObject*>(item);
      // args[0] is filled here, because the table lets just operation 0 through for numbers, with
      // one argument.
      if (number->GetValue() == IntOf(args[0])) return;
      number->SetValue(IntOf(args[0]));
      m_document.SetRedrawFlag();
      return;
    }
    default:
      InputFieldCommand(*static_cast<CInputStyleObject*>(item), operation, args);
      return;
  }
}

void CFuncStyle::InputFieldCommand(CInputStyleObject& field, int32_t operation,
                                   const std::array<CScriptValue, 4>& args) {
  switch (operation) {
    case 2:
      field.SetText(args[0].GetText());
      break;
    case 3:
      PushResult(field.GetText());
      return;
    case 4:
      field.SetCaretShown(IntOf(args[0]) != 0);
      break;
    case 5:
      PushResult(field.TakeChanged() ? 1 : 0);
      return;
    // The two IME operations return past the redraw below: ImeOff sets the flag itself, and after
    // ImeOn the callback sets it when an event arrives.
    case 0:
      ImeOn(field);
      return;
    case 1:
      ImeOff(field);
      return;
    default:
      return;
  }
  m_document.SetRedrawFlag();
}

void CFuncStyle::ImeOn(CInputStyleObject& field) {
  CVUMAWinView* view = GetView();
  platform::WindowHost* window = view != nullptr ? &view->GetHost() : nullptr;
  CImeControl* ime = field.GetImeControl();
  if (ime == nullptr) {
    // The control is made at the first switch-on and then kept by the field, so later calls find
    // it and reuse it.
    ime = field.SetImeControl(std::make_unique<CImeControl>(window, GetInputDevices()));
  }
  // Stands before the window and callback are set, so a control already in use keeps both.
  if (ime->IsActive()) return;
  // The main window's IME messages go to the field from now on. Its conversion
  // modes have no counterpart here.
  ime->SetWindow(window);
  // What the player types shows on the next frame.
  ime->SetCallback([&field](const ImeEvent& event) {
    // The field is captured by reference, which holds because the field owns the control that
    // stores this callback.
    CInputStyleObject::ImeCallback(event, &field);
    // The lambda does not capture this, so an event that arrives later does not depend on the
    // module object still existing.
    SetRedrawFlag();
  });
  // Without a view both the window and the hook list are passed as null.
  ime->SwitchOn(view != nullptr ? &view->GetHookList() : nullptr);
}

void CFuncStyle::ImeOff(CInputStyleObject& field) {
  CImeControl* ime = field.GetImeControl();
  // A field that was never switched on has no control, which counts as off; none is created here.
  if (ime == nullptr || !ime->IsActive()) return;
  // The wait pumps the application's messages, so the cancelled composition's
  // end reaches the field; without an application there is nothing to pump.
  ime->SwitchOff(
      [] {
        CVUMAWinApp* app = GetApp();
        return app != nullptr && app->PumpAndContinue();
      },
      [] {
        if (CVUMAWinApp* app = GetApp()) app->Sleep(1);
      });
  // A cancelled composition can change what the field shows, so the next frame has to draw it. A
  // field already off returned above and asks for no redraw.
  m_document.SetRedrawFlag();
}

void CFuncStyle::TextAreaCommand(CTextAreaStyleObject& area, int32_t operation,
                                 const std::array<CScriptValue, 4>& args) {
  // Nothing here lays the text out beyond what SetText and AddText do
  // themselves: the settings (5-11) take effect at the next layout and ask
  // for no redraw. The four text changes ask for one, so that a script that
  // reveals text shows it on the next frame.
  switch (operation) {
    case 0:
      area.SetText(args[0].GetText());
      break;
    case 1:
      area.AddText(args[0].GetText());
      break;
    case 2:
      area.SetSecondText(args[0].GetText());
      break;
    case 3:
      PushResult(area.GetSecondText());
      return;
    case 4:
      area.AppendSecondText(args[0].GetText());
      break;
    case 5:
      area.SetFontSize(IntOf(args[0]));
      return;
    case 6:
      area.SetLineBound(IntOf(args[0]));
      return;
    case 7:
      area.SetBold(IntOf(args[0]) != 0);
      return;
    case 8:
      area.SetBorder(IntOf(args[0]) != 0);
      return;
    case 9:
      area.SetCellSize(IntOf(args[0]), IntOf(args[1]));
      return;
    case 10:
      // Script integers are signed, so the cast takes their bits as they are: -1 becomes
      // 0xFFFFFFFF.
      area.SetFrontColor(static_cast<uint32_t>(IntOf(args[0])));
      return;
    case 11:
      area.SetBorderColor(static_cast<uint32_t>(IntOf(args[0])));
      return;
    default:
      return;
  }
  m_document.SetRedrawFlag();
}

void CFuncStyle::ScrollBarCommand(CScrollBarStyleObject& bar, int32_t operation,
                                  const std::array<CScriptValue, 4>& args) {
  switch (operation) {
    case 0:
      // The order matters: the range is set before the parts are measured, and the bar is drawn
      // last, so that measuring and drawing both follow the new range.
      bar.SetRange(IntOf(args[0]));
      bar.MeasureParts();
      bar.DrawBar();
      break;
    case 1:
      bar.SetPosition(IntOf(args[0]));
      break;
    case 2: {
      // Moves the knob by a signed step. With the knob at 90 and an excess of 100, a step of 25
      // gives 115 and stops at 100, and a step of -120 gives -30 and stops at 0. The sum is 64
      // bits wide because two large 32-bit values could overflow before the clamp.
      const int64_t wanted = int64_t{bar.GetKnobPosition()} + IntOf(args[0]);
      // Raised to at least 0, since std::clamp needs a lower bound that is not above the upper
      // one. With no excess the knob goes to 0.
      const int64_t excess = std::max(bar.GetExcess(), 0);
      bar.SetPosition(static_cast<int32_t>(std::clamp<int64_t>(wanted, 0, excess)));
      break;
    }
    case 3:
      PushResult(bar.GetExcess());
      return;
    case 4:
      // The ratio is reported in percent: 0.25 gives 25.
      PushResult(modules::TruncateToInt(static_cast<double>(bar.GetScrollRatio()) * 100.0));
      return;
    case 5:
      // Scales the script's number by the ratio, for example 200 at 0.25 gives 50. The product is
      // formed in double, so a large number does not lose digits to float first.
      PushResult(modules::TruncateToInt(static_cast<double>(IntOf(args[0])) *
                                        static_cast<double>(bar.GetScrollRatio())));
      return;
    case 6:
      WriteRectOnly(args, bar.GetRect());
      return;
    case 7:
      WriteRectOnly(args, bar.GetKnobRect());
      return;
    case 8:
      PushResult(bar.GetKnobLength());
      return;
    default:
      return;
  }
  m_document.SetRedrawFlag();
}

void CFuncStyle::SliderCommand(CSliderStyleObject& slider, int32_t operation,
                               const std::array<CScriptValue, 4>& args) {
  // The table admits operations 0 and 1 for sliders, so whatever is not 0 here is 1.
  if (operation == 0) {
    slider.SetPercent(IntOf(args[0]));
    m_document.SetRedrawFlag();
    return;
  }
  // Operation 1: the element's rectangle from its definition, moved by its group.
  const StyleItemDesc* definition = slider.GetDefinition();
  // A copy, so the shift below leaves the definition as it was. Without a definition the out
  // arguments still receive a default rectangle, moved by the group if there is one.
  render::SpriteRect rect = definition != nullptr ? definition->rect : render::SpriteRect{};
  // Both edges of an axis move by the same amount, so the size stays: left 10 and right 110 in a
  // group at x 40 give 50 and 150.
  if (slider.IsGrouped() && slider.GetGroup() != nullptr) {
    const render::SpritePoint at = slider.GetGroup()->GetPosition();
    rect.left += at.x;
    rect.right += at.x;
    rect.top += at.y;
    rect.bottom += at.y;
  }
  WriteRectOnly(args, rect);
}
