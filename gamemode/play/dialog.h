#pragma once
// CExDialog and CExDialogObject: the yes/no dialog (and the OK notice of
// kind 10). The module's object is persistent, on the package "dialog", run
// by the template manager's sub-commands 4 and 5; a local dialog is a
// non-persistent object on "localdialog" whose elements hang in a parent
// container for the time of one question (CExTempManager::RunLocalDialog).
//
// Input: the kind on top of the value stack at Start (always popped).
// Output: exactly one int pushed when the dialog ends: 1 yes, OK, cancel on
// kind 10, or "System:Dialog" 0 (answered at once, nothing shown); 0 no or
// cancel on any other kind. A release on any other button of the package is
// ignored and the dialog stays open. Main thread only.
#include <cstdint>

#include "core/base/string_utf8.h"
#include "gamemode/play/play_screen_common.h"

namespace render {
class CContainerSprite;
}

namespace gamemode {

inline constexpr int32_t kDialogKindOk = 10;
inline constexpr int32_t kLocalDialogBasePriority = 110;
inline constexpr int32_t kLocalDialogButtonPriority = 111;

class CExDialogObject : public CExScreenObject {
 public:
  static constexpr const char* kPackageName = "dialog";
  static constexpr const char* kLocalPackageName = "localdialog";

  // The package "dialog" from the registry (`package` overrides it).
  CExDialogObject(TemplateContext& context, bool persistent, CStylePackage* package = nullptr);
  ~CExDialogObject() override;

  bool Start() override;
  void End() override;
  void OnIdle() override;
  void OnDecide(uint8_t pressed) override;
  void OnCancel(uint8_t pressed) override;
  void OnUpKey(uint8_t pressed) override;
  void OnDownKey(uint8_t pressed) override;
  void OnLeftKey(uint8_t pressed) override;
  void OnRightKey(uint8_t pressed) override;
  void OnTap(int32_t x, int32_t y, uint8_t pressed) override;

  void ApplyKind(int32_t kind);
  void PlayShowAnime();
  void PlayHideAnime();
  void OnButtonEvent(const CStringUTF8& path, uint8_t phase);
  void SetElementState(const CStringUTF8& path, int32_t state);

  // The container the elements hang in while a local dialog runs (null: the
  // package's own places).
  void SetParentContainer(render::CContainerSprite* parent) { m_parent = parent; }
  render::CContainerSprite* GetParentContainer() const { return m_parent; }
  int32_t GetKind() const { return m_kind; }
  const CStringUTF8& GetPressedElement() const { return m_pressed; }

 private:
  void Answer(int32_t answer);
  void ApplyLocalPriorities();
  void WarpToDefault() const;
  void MoveCursorTo(const char* path) const;

  render::CContainerSprite* m_parent = nullptr;
  int32_t m_kind = 0;
  CStringUTF8 m_pressed;
  bool m_press = false;
};

class CExDialog : public CExScreenModule {
 public:
  static constexpr const char* kCreateFailed = "ダイアログオブジェクトの作成に失敗しました。";

  using CExScreenModule::CExScreenModule;
  void CreateObject();
  CExDialogObject* GetDialogObject() const;
};

}  // namespace gamemode
