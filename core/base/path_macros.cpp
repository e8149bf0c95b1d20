#include "core/base/path_macros.h"

#include <array>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "platform/files.h"
#include "platform/system.h"

namespace {

std::mutex g_folders_mutex;
std::string g_save_folder;

std::string as_folder(std::string_view folder) {
  std::string text = platform::to_native_separators(folder);
  if (!text.empty() && text.back() != '/') text += '/';
  return text;
}

bool starts_with(std::string_view text, std::string_view prefix) {
  return !prefix.empty() && text.substr(0, prefix.size()) == prefix;
}

void lower_ascii(std::string& text) {
  for (char& c : text) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
}

// The folder `text` starts with, the longer one first (the save folder often
// lies inside the game folder); empty when neither.
std::string_view leading_folder(std::string_view text, const std::string& game,
                                const std::string& save) {
  const bool save_first = save.size() >= game.size();
  const std::array<const std::string*, 2> order = {save_first ? &save : &game,
                                                   save_first ? &game : &save};
  for (const std::string* folder : order) {
    if (starts_with(text, *folder)) return *folder;
  }
  return {};
}

// Step 3 and 4 of the expansion: the name below its folder resolved ignoring
// case, or the empty text when the name would leave the folder.
std::string resolve(const std::string& expanded, const std::string& game, const std::string& save) {
  std::string root(leading_folder(expanded, game, save));
  const bool relative = root.empty();
  if (relative) root = game;
  std::string name = relative ? expanded : expanded.substr(root.size());
  // "%save%/name": the folder already ends in a separator, so a separator the
  // script wrote after the macro only doubles it; the name stays below the folder.
  if (!relative) name.erase(0, name.find_first_not_of('/'));
  if (name.empty()) return relative ? std::string() : root;

  const bool folder_form = name.back() == '/';
  while (!name.empty() && name.back() == '/') name.pop_back();
  if (name.empty()) return relative ? std::string() : root;

  const platform::Lookup lookup = platform::resolve_under(root, name);
  if (lookup.refused()) return std::string();
  std::string out = lookup.path.string();
  if (folder_form && (out.empty() || out.back() != '/')) out += '/';
  // A name without a macro stays relative to the game folder.
  if (relative && starts_with(out, root)) out.erase(0, root.size());
  return out;
}

}  // namespace

namespace base {

void set_macro_save_folder(CStringUTF8 folder) {
  std::scoped_lock lock(g_folders_mutex);
  g_save_folder = as_folder(folder.view());
}

CStringUTF8 macro_game_folder() {
  const std::optional<std::filesystem::path> folder = platform::executable_folder();
  return CStringUTF8(folder ? as_folder(folder->string()) : std::string());
}

CStringUTF8 macro_save_folder() {
  std::scoped_lock lock(g_folders_mutex);
  return CStringUTF8(g_save_folder);
}

}  // namespace base

namespace {

// The textual part of the expansion: what the script or the data file wrote is
// lower-cased (a folder that an earlier expansion put in front keeps its case)
// and the macros are replaced. The replacement texts are never searched again.
std::string expand_text(std::string text, const std::string& game, const std::string& save) {
  std::string expanded(leading_folder(text, game, save));
  text.erase(0, expanded.size());
  lower_ascii(text);
  for (size_t i = 0; i < text.size();) {
    if (text.compare(i, 6, "%game%") == 0) {
      expanded += game;
      i += 6;
    } else if (text.compare(i, 6, "%save%") == 0) {
      expanded += save;
      i += 6;
    } else {
      expanded += text[i++];
    }
  }
  return expanded;
}

}  // namespace

CStringUTF8 ExpandPathMacroText(CStringUTF8& path) {
  path = CStringUTF8(
      expand_text(path.str(), base::macro_game_folder().str(), base::macro_save_folder().str()));
  return path;
}

CStringUTF8 ExpandPathMacros(CStringUTF8& path) {
  const std::string game = base::macro_game_folder().str();
  const std::string save = base::macro_save_folder().str();
  const std::string expanded =
      expand_text(platform::to_native_separators(path.view()), game, save);
  path = CStringUTF8(resolve(expanded, game, save));
  return path;
}

CStringUTF8 ExpandGameFilePath(const CStringUTF8& name) {
  CStringUTF8 path = name;
  ExpandPathMacros(path);
  if (path.IsEmpty()) return path;
  const std::string save = base::macro_save_folder().str();
  std::string absolute = path.str();
  if (absolute[0] != '/') absolute = base::macro_game_folder().str() + absolute;
  const std::string_view save_folder = std::string_view(save).substr(
      0, save.empty() ? 0 : save.size() - 1);  // without its trailing '/'
  if (!save_folder.empty() && starts_with(absolute, save_folder) &&
      (absolute.size() == save_folder.size() || absolute[save_folder.size()] == '/')) {
    return CStringUTF8();
  }
  return path;
}
