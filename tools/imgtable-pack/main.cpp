// imgtable-pack: builds an image table from a list of PNG files, or lists one.
//
//   imgtable-pack LIST OUT      LIST lines "name x y file.png"; OUT written atomically
//   imgtable-pack --list TABLE  one line per entry: "name x y size WIDTHxHEIGHT"
//
// Exit status 0 on success, 1 on any error (the message on stderr).
#include <cstdio>
#include <fstream>
#include <iostream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "platform/files.h"
#include "platform/png_codec.h"
#include "render/image_table.h"

namespace {

bool ReadWhole(const std::filesystem::path& path, std::vector<uint8_t>& out) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  out.assign(std::istreambuf_iterator<char>(in), {});
  return !in.bad();
}

// Accepts a token only if all of it is a number that fits 32 bits: "12px" stops after two of four
// characters, and 3000000000 fits a long long but not an int32_t. On failure `out` keeps its
// value.
bool ParseInt(const std::string& text, int32_t& out) {
  try {
    size_t used = 0;
    const long long v = std::stoll(text, &used, 10);
    if (used != text.size() || v < INT32_MIN || v > INT32_MAX) return false;
    out = static_cast<int32_t>(v);
    return true;
  } catch (const std::exception&) {
    return false;
  }
}

int Fail(const std::string& message) {
  std::cerr << "imgtable-pack: " << message << "\n";
  return 1;
}

// Reads the list line by line and stops at the first bad one. The output is written only after
// each picture has been read and checked and the table built, so an error in the list leaves an
// existing table untouched.
int Pack(const std::filesystem::path& list, const std::filesystem::path& out) {
  std::ifstream in(list);
  if (!in) return Fail("cannot read " + list.string());
  const std::filesystem::path folder = list.parent_path();
  std::vector<render::ImageTableItem> items;
  std::string line;
  int number = 0;
  while (std::getline(in, line)) {
    ++number;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    std::istringstream fields(line);
    std::vector<std::string> words;
    for (std::string w; fields >> w;) words.push_back(w);
    // Blank lines and lines starting with '#' are skipped but still counted, so the numbers in
    // messages match the list. The empty test has to come first, as words[0] doesn't exist on a
    // blank line.
    if (words.empty() || words[0][0] == '#') continue;
    const std::string where = list.string() + ":" + std::to_string(number) + ": ";
    render::ImageTableItem item;
    // Words are split at white space with no quoting, so a name or file name with a space in it
    // makes more than four words and is refused.
    if (words.size() != 4 || !ParseInt(words[1], item.x) || !ParseInt(words[2], item.y)) {
      return Fail(where + "expected \"name x y file.png\"");
    }
    item.name = words[0];
    // Pictures are looked up relative to the folder of the list, not the current directory. An
    // absolute path in the list replaces the folder.
    const std::filesystem::path file = folder / words[3];
    if (!ReadWhole(file, item.data)) return Fail(where + "cannot read " + file.string());
    ImageInfo info{};
    // Zero means success. `info` is not used afterwards; the call serves to reject a bad picture
    // while its line number is still known.
    if (platform::png::GetImageInfo(item.data.data(), 1, static_cast<uint32_t>(item.data.size()),
                                    &info) != 0) {
      return Fail(where + file.string() + " is not a PNG the engine can read");
    }
    // The move hands over the picture's bytes without copying them; `item` is made afresh for the
    // next line.
    items.push_back(std::move(item));
  }
  std::vector<uint8_t> table;
  std::string error;
  if (!render::BuildImageTable(items, table, &error)) return Fail(error);
  const platform::FileResult written = platform::write_file_atomic(out, table);
  if (!written) return Fail(written.error);
  return 0;
}

int List(const std::filesystem::path& path) {
  std::vector<uint8_t> bytes;
  if (!ReadWhole(path, bytes)) return Fail("cannot read " + path.string());
  render::CImageTable::EntryMap entries;
  if (!render::CImageTable::Parse(bytes.data(), bytes.size(), entries)) {
    return Fail(path.string() + " is not a valid image table");
  }
  for (const auto& [name, entry] : entries) {
    ImageInfo info{};
    // Stays "-" when an entry has no data or its picture can't be read, so such an entry is still
    // listed. A full line looks like "button 10 20 1532 64x32", where 1532 is the byte count.
    std::string size = "-";
    if (!entry.data.empty() &&
        platform::png::GetImageInfo(entry.data.data(), 1, static_cast<uint32_t>(entry.data.size()),
                                    &info) == 0) {
      size = std::to_string(info.width) + "x" + std::to_string(info.height);
    }
    std::cout << name << " " << entry.x << " " << entry.y << " " << entry.data.size() << " "
              << size << "\n";
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string> args(argv + 1, argv + argc);
  if (args.size() == 2 && args[0] == "--list") return List(args[1]);
  // A first argument starting with '-' is never taken as a list file, so a mistyped option leads
  // to the usage text. An empty argument passes this test, since index 0 of an empty string is its
  // terminator.
  if (args.size() == 2 && args[0][0] != '-') return Pack(args[0], args[1]);
  std::cerr << "usage: imgtable-pack LIST OUT\n       imgtable-pack --list TABLE\n";
  return 2;
}
