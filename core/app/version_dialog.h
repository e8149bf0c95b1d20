#pragma once
// The version dialog as a model: its title and the three lines it shows (the
// game's version, title and maker, from the settings).
#include <string>

#include "core/app/window_size_dialog.h"

class CSystemInfo;

class CVersion final : public CApiDialog {
 public:
  static constexpr const char* kTitle = "バージョン情報";

  explicit CVersion(CSystemInfo* settings) : m_settings(settings) {}
  void OnInitDialog() override;

  const std::string& GetVersion() const { return m_version; }       // control 1005
  const std::string& GetGameTitle() const { return m_game_title; }  // control 1006
  const std::string& GetMakerLabel() const { return m_maker; }      // control 1007
  // The three lines as one text.
  std::string GetText() const { return m_version + "\n" + m_game_title + "\n" + m_maker; }

 private:
  CSystemInfo* m_settings;
  std::string m_version;
  std::string m_game_title;
  std::string m_maker;
};
