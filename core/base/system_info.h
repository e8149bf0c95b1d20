#pragma once
// CSystemInfo: the one settings object over SystemInfo.json, the game's fixed
// description beside the executable (title, identifiers, save folder, screen
// and window size, audio format, the archive of each kind, the start-up
// script, the image loaders). Settings are read through typed getters by
// section and key, or by a colon path through GetValueByPath. A missing key at
// any level answers 0, false or the empty text without a word: the game's data
// must be complete.
//
// It also keeps the animation speed mode, a run-time value that is not stored
// in the file: 0 normal, 1 every animation duration halved, 2 every animation
// step completes at once.
//
// Ownership: Instance() owns the object; DestroyInstance() deletes it (the
// application does so at exit, tests between cases). Pointers answered by the
// getters point into the document and die with the next Load.
//
// Threading: main thread only (the audio players read their settings while
// they are created on the main thread).
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <string_view>

#include "core/base/profile_json.h"
#include "core/base/profile_json_document.h"
#include "core/base/string_utf8.h"

// The animation speed modes.
inline constexpr int32_t kSpeedModeNormal = 0;
inline constexpr int32_t kSpeedModeHalf = 1;
inline constexpr int32_t kSpeedModeInstant = 2;

class CSystemInfo {
 public:
  // The file name start-up reads from the executable's folder.
  static constexpr const char* kFileName = "SystemInfo.json";

  // The one object, created on first use with no document, an empty path and
  // speed mode 0.
  static CSystemInfo& Instance();
  // Deletes the object; the next Instance() makes a fresh one.
  static void DestroyInstance();

  CSystemInfo() = default;
  CSystemInfo(const CSystemInfo&) = delete;
  CSystemInfo& operator=(const CSystemInfo&) = delete;

  // Replaces any document with one read from the path and keeps the path for
  // SetWindowSize. Throws CExecException with "%s の読み込みに失敗しました。"
  // (the path) when the file cannot be read, or with the document's error
  // text for a syntax error or a top level that is not an object; the old
  // document is gone either way.
  void Load(CStringUTF8 path);
  // Load of the folder's SystemInfo.json (a separator is added as needed); a
  // file that cannot be read is reported as "SystemInfo.json", the name the
  // program reads beside itself.
  void LoadFromFolder(CStringUTF8 folder);

  // The document (null before Load) and the path it was loaded from.
  CProfileJsonDocument* GetDocument() { return m_document.get(); }
  const CStringUTF8& GetPath() const { return m_path; }

  // "System" : "Flag" : key, int.
  int32_t GetFlag(CStringUTF8 key);
  // "Screen" : "Size" : "width" / "height", unsigned.
  uint32_t GetScreenSize(CStringUTF8 key);
  // "Screen" : "Window" : "width" / "height", unsigned.
  uint32_t GetWindowSize(CStringUTF8 key);
  // "Audio" : "master" : "channel" / "sample" / "bits", unsigned.
  uint32_t GetAudioMaster(CStringUTF8 key);
  // "Audio" : kind : "cnt", unsigned (kind "music", "effect", "voice").
  uint32_t GetAudioCount(CStringUTF8 kind);
  // "Audio" : kind : "format", text.
  CStringUTF8 GetAudioFormat(CStringUTF8 kind);
  // "GameFile" : kind : "Archive" (text), "Encode" (bool), "Enable" (bool).
  CStringUTF8 GetArchiveName(CStringUTF8 kind);
  bool GetArchiveEncode(CStringUTF8 kind);
  bool GetArchiveEnable(CStringUTF8 kind);
  // "Loader": the text of element `index` when it is an array (empty when
  // the index is out of range), otherwise its own text whatever the index.
  CStringUTF8 GetLoader(int32_t index);

  // Sets "Screen" : "Window" : key (created when missing) and saves the whole
  // document to the path, with everything else changed in memory since. The
  // save is atomic; false when it failed (the old file then stays), for the
  // caller to report.
  bool SetWindowSize(CStringUTF8 key, uint32_t value);
  // Sets "Audio" : kind : "cnt" in memory only; nothing when it is missing.
  void SetAudioCount(CStringUTF8 kind, uint32_t value);

  // The node at a colon-separated path from the root ("System:Flag:SystemNo";
  // array levels take a decimal index), or null when any step is missing or
  // an index is out of range. Never throws.
  IProfileJson* GetValueByPath(CStringUTF8 path);

  int32_t GetSpeedMode() const { return m_speed_mode; }
  void SetSpeedMode(int32_t mode) { m_speed_mode = mode; }

 private:
  // Loads `path`; a file that cannot be read is reported by `shown_name`, the
  // name the program asked for ("SystemInfo.json" beside the program).
  void Load(CStringUTF8 path, const CStringUTF8& shown_name);

  // The node at the keys from the root, or null; never throws.
  IProfileJson* Find(std::initializer_list<std::string_view> keys);

  std::unique_ptr<CProfileJsonDocument> m_document;
  CStringUTF8 m_path;
  int32_t m_speed_mode = kSpeedModeNormal;
};
