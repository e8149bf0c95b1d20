// arc-pack: builds, lists and extracts the engine's data archives.
//
//   arc-pack [--lzss] SRC_DIR OUT_FILE
//   arc-pack --list ARCHIVE
//   arc-pack --extract ARCHIVE OUT_DIR [--lzss|--plain]
//
// Exit status: 0 done, 1 a missing or damaged archive or another failure (one line on
// standard error), 2 bad usage.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "tools/arc-pack/arc_pack.h"

namespace {

int usage() {
  fputs(
      "usage: arc-pack [--lzss] SRC_DIR OUT_FILE\n"
      "       arc-pack --list ARCHIVE\n"
      "       arc-pack --extract ARCHIVE OUT_DIR [--lzss|--plain]\n",
      stderr);
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  bool lzss = false, plain = false, list = false, extract = false, options_done = false;
  std::vector<std::string> args;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (options_done || a.empty() || a[0] != '-' || a == "-") {
      args.push_back(a);
    } else if (a == "--") {
      options_done = true;
    } else if (a == "--lzss") {
      lzss = true;
    } else if (a == "--plain") {
      plain = true;
    } else if (a == "--list") {
      list = true;
    } else if (a == "--extract") {
      extract = true;
    } else {
      fprintf(stderr, "arc-pack: unknown option %s\n", a.c_str());
      return usage();
    }
  }
  try {
    if (list) {
      if (extract || lzss || plain || args.size() != 1) return usage();
      return arc_pack::list(args[0]);
    }
    if (extract) {
      if ((lzss && plain) || args.size() != 2) return usage();
      return arc_pack::extract(args[0], args[1], lzss ? 1 : plain ? -1 : 0);
    }
    if (plain || args.size() != 2) return usage();
    return arc_pack::pack(args[0], args[1], lzss);
  } catch (const std::exception& e) {
    fprintf(stderr, "arc-pack: %s\n", e.what());
    return 1;
  }
}
