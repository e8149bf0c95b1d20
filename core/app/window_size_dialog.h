#pragma once
// The window-size dialog as a model: a scale from 25 to 100 percent of the logical
// screen ("Screen" "Size"). Moving the scale resizes the window at once, kept
// centred on its old centre, and writes the new size to "Screen" "Window"; OK keeps
// the chosen size; Cancel writes the starting size back and leaves the window as
// the scale last made it.
//
// SystemInfo.json is rewritten atomically (by the settings object), once for each
// change of the size and never for a size it holds already. A failed write is
// reported through the failure callback.
//
// Borrowed: the window host and the settings outlive the dialog. Main thread only.
#include <cstdint>
#include <functional>
#include <string>

#include "platform/window_host.h"

class CSystemInfo;

class CApiDialog {
 public:
  static constexpr int IDOK = 1;
  static constexpr int IDCANCEL = 2;
  virtual ~CApiDialog() = default;
  virtual void OnOK() { m_result = IDOK; }
  virtual void OnCancel() { m_result = 0; }
  virtual void OnInitDialog() = 0;
  // -1 while open; IDOK or 0 once ended.
  int GetResult() const { return m_result; }

 protected:
  int m_result = -1;
};

class CWinSizeDialog final : public CApiDialog {
 public:
  static constexpr int kMinScale = 25;
  static constexpr int kMaxScale = 100;
  // The scales the stand-in offers, in percent.
  static constexpr int kPresets[] = {25, 50, 75, 100};

  CWinSizeDialog(platform::WindowHost* window, CSystemInfo* settings);

  void OnInitDialog() override;
  void OnOK() override;
  void OnCancel() override;

  // Moves the scale (clamped to 25..100) and applies it.
  void SetPosition(int percent);
  int GetPosition() const { return m_position; }
  // "現在のウィンドウサイズ： %4d x %4d" with the current size.
  const std::string& GetSizeText() const { return m_text; }
  platform::Size GetStartSize() const { return m_start; }
  platform::Size GetChosenSize() const { return m_chosen; }

  // Called with the settings file's path when writing it failed.
  void SetFailureCallback(std::function<void(const std::string& path)> callback) {
    m_on_failure = std::move(callback);
  }

  // The client size for a scale of the logical size (truncated).
  static platform::Size ScaledSize(platform::Size logical, int percent);
  // The client rectangle of that size centred on the old outer rectangle's centre.
  static platform::Rect CentredClient(const platform::Rect& old_client,
                                      const platform::FrameExtents& frame, platform::Size size);

 private:
  void Write(platform::Size size);
  void UpdateText();

  platform::WindowHost* m_window;
  CSystemInfo* m_settings;
  platform::Size m_logical{};
  platform::Size m_start{};
  platform::Size m_chosen{};
  platform::Size m_written{};
  int m_position = kMaxScale;
  std::string m_text;
  std::function<void(const std::string&)> m_on_failure;
};
