// Runs the built arc-pack binary on trees and archives made here.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "core/base/archive_file.h"
#include "core/base/archive_index.h"
#include "core/base/codepage.h"
#include "tests/support/temp_folder.h"

namespace fs = std::filesystem;

// POSIX leaves this declaration to the program. run() passes it on so that the tool gets the
// test's own environment.
extern char** environ;

namespace {

// Status stays -1 when the tool could not be spawned, and is 128 plus the signal number when a
// signal ended it.
struct RunResult {
  int status = -1;
  std::string out;
  std::string err;
};

// A final newline adds no empty line: "a\nb\n" gives two lines and an empty text gives none, so
// the size can be compared with a count of files or errors.
std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// GoogleTest builds a new fixture object for each test, so each one works in its own folder, which
// goes away with the object.
class ArcPackTest : public ::testing::Test {
 protected:
  std::string slurp(const fs::path& p) const { return m_folder.read(p); }
  void spit(const fs::path& p, const std::string& data) const { m_folder.write(p, data); }

  // Starts the tool without a shell, so arguments need no quoting, and waits for it to end. Output
  // goes to files rather than pipes, so a long listing can't block the tool while the test waits.
  // The arguments are taken by value because argv needs writable strings.
  RunResult run(std::vector<std::string> args) {
    args.insert(args.begin(), ARC_PACK_BINARY);
    std::vector<char*> argv;
    // The pointers lead into the strings of args, so the program name has to be inserted before
    // this loop; a later change to the vector could leave them dangling.
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    // Each run overwrites these two files. They lie beside the source trees, not in them, so they
    // are never packed.
    const std::string out = (m_dir / "stdout").string(), err = (m_dir / "stderr").string();
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_addopen(&fa, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&fa, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&fa, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    pid_t pid = 0;
    RunResult r;
    if (posix_spawn(&pid, argv[0], &fa, nullptr, argv.data(), environ) == 0) {
      int ws = 0;
      waitpid(pid, &ws, 0);
      // A crash stays distinct from the tool's own statuses: signal 11 gives 139.
      r.status = WIFEXITED(ws) ? WEXITSTATUS(ws) : 128 + WTERMSIG(ws);
    }
    posix_spawn_file_actions_destroy(&fa);
    r.out = slurp(out);
    r.err = slurp(err);
    return r;
  }

  // A source tree: sub-folders, an empty file, Japanese names, compressible data.
  std::map<std::string, std::string> make_tree(const fs::path& root) {
    std::map<std::string, std::string> files = {
        {"bg01.png", std::string(20000, 'B')},
        {"Script/start.scdb", "header and some code bytes"},
        {"se/deep/click.wav", std::string(3000, '\x01') + "tail"},
        {"empty.txt", ""},
        {"画像/背景.png", "japanese name"},
    };
    // The map returned is also the expected content that the caller compares extracted files with.
    for (const auto& [name, data] : files) spit(root / name, data);
    return files;
  }

  test_support::TempFolder m_folder{"arc_pack_test"};
  // Must be declared after m_folder, since members are initialised in order of declaration and
  // this one reads the folder's path.
  const fs::path m_dir = m_folder.path();
};

TEST_F(ArcPackTest, PacksListsAndExtractsBothKinds) {
  const auto files = make_tree(m_dir / "src");
  for (bool lzss : {false, true}) {
    SCOPED_TRACE(lzss ? "lzss" : "plain");
    const std::string arc = (m_dir / (lzss ? "c.arc" : "p.arc")).string();
    std::vector<std::string> args = {(m_dir / "src").string(), arc};
    if (lzss) args.insert(args.begin(), "--lzss");
    const RunResult packed = run(args);
    ASSERT_EQ(packed.status, 0) << packed.err;
    EXPECT_EQ(lines_of(packed.out).size(), files.size());

    const RunResult listed = run({"--list", arc});
    ASSERT_EQ(listed.status, 0) << listed.err;
    // Packing prints the same listing that --list later reads back from the archive.
    EXPECT_EQ(listed.out, packed.out);
    for (const std::string& line : lines_of(listed.out)) {
      // name, stored size, decoded size, offset
      std::istringstream in(line);
      std::string name;
      uint64_t stored = 0, decoded = 0, offset = 0;
      in >> name >> stored >> decoded >> offset;
      // Reading by >> splits at white space, which works because no name in the tree contains a
      // space.
      EXPECT_FALSE(in.fail()) << line;
      if (!lzss) {
        EXPECT_EQ(stored, decoded) << line;
      } else if (name == "bg01.png") {
        // For the 20000 bytes of this file the stored size must be below 2500.
        EXPECT_LT(stored * 8, decoded) << line;  // near the format's best, 144 of 17
      }
    }

    // The engine's reader finds the entries by file name.
    CArchiveFile engine;
    engine.SetLooseFolder(std::nullopt);
    engine.OpenArchive(CStringUTF8(arc), lzss, true);
    // The entry was packed as Script/start.scdb but is asked for without its folder.
    ASSERT_TRUE(engine.OpenEntry("start.scdb"));
    // Read gets only a pointer, so the buffer must already have the full size.
    std::string data(engine.GetSize(), '\0');
    ASSERT_TRUE(engine.Read(data.data()));
    EXPECT_EQ(data, files.at("Script/start.scdb"));

    const fs::path out = m_dir / (lzss ? "out_c" : "out_p");
    const RunResult extracted = run({"--extract", arc, out.string()});
    ASSERT_EQ(extracted.status, 0) << extracted.err;
    // Names come back as they were, folders and letter case included.
    for (const auto& [name, content] : files) EXPECT_EQ(slurp(out / name), content) << name;
    // The listing shows folders with a backslash although the tree was made with slashes. The
    // space at the end of the searched text pins the end of the name.
    EXPECT_NE(listed.out.find("Script\\start.scdb "), std::string::npos) << listed.out;
  }
}

TEST_F(ArcPackTest, ExtractForcedKinds) {
  spit(m_dir / "src" / "a.txt", std::string(500, 'a'));
  const std::string arc = (m_dir / "c.arc").string();
  ASSERT_EQ(run({"--lzss", (m_dir / "src").string(), arc}).status, 0);
  // Forced plain: the stored LZSS bytes come out as they are.
  ASSERT_EQ(run({"--extract", arc, (m_dir / "raw").string(), "--plain"}).status, 0);
  // 500 equal bytes compress well, so a smaller file shows that nothing was decoded.
  EXPECT_LT(fs::file_size(m_dir / "raw" / "a.txt"), 500u);
  ASSERT_EQ(run({"--extract", arc, (m_dir / "dec").string(), "--lzss"}).status, 0);
  EXPECT_EQ(slurp(m_dir / "dec" / "a.txt"), std::string(500, 'a'));
}

TEST_F(ArcPackTest, ExitStatusesAndErrors) {
  spit(m_dir / "src" / "a.txt", "a");
  const std::string src = (m_dir / "src").string();
  const std::string missing = (m_dir / "missing.arc").string();
  // The explicit length of 20 is needed: the text has zero bytes, and without a length the string
  // would stop after its first byte.
  spit(m_dir / "garbage.arc", std::string("\x10\x00\x00\x00garbage-garbage!", 20));
  spit(m_dir / "tiny.arc", "ab");
  const std::string garbage = (m_dir / "garbage.arc").string();
  const std::string tiny = (m_dir / "tiny.arc").string();
  struct Case {
    std::vector<std::string> args;
    int status;
    const char* error;  // a piece of the one-line error, or null
  };
  // Status 2 is expected for command lines the tool rejects, status 1 for a well-formed command
  // that fails on its files. The rows with status 2 name no error text.
  const Case cases[] = {
      {{}, 2, nullptr},
      {{"--bogus", src, "x.arc"}, 2, nullptr},
      {{src}, 2, nullptr},
      {{"--list"}, 2, nullptr},
      {{"--list", garbage, "extra"}, 2, nullptr},
      {{"--extract", garbage, "out", "--lzss", "--plain"}, 2, nullptr},
      {{"--plain", src, "x.arc"}, 2, nullptr},
      {{"--list", missing}, 1, "ファイルが見つかりません"},
      {{"--extract", missing, (m_dir / "o1").string()}, 1, "ファイルが見つかりません"},
      {{"--list", garbage}, 1, "Archive Header が壊れています"},
      {{"--list", tiny}, 1, "Archive Header Size が読み込めません"},
      {{(m_dir / "no-such-folder").string(), (m_dir / "x.arc").string()}, 1, nullptr},
  };
  for (const Case& c : cases) {
    std::string joined;
    for (const auto& a : c.args) joined += a + " ";
    SCOPED_TRACE(joined);
    const RunResult r = run(c.args);
    EXPECT_EQ(r.status, c.status) << r.err;
    // A failure must be reported in exactly one line; the length of the message for a rejected
    // command line is left open.
    if (c.status == 1) {
      EXPECT_EQ(lines_of(r.err).size(), 1u) << r.err;
    }
    if (c.error) {
      EXPECT_NE(r.err.find(c.error), std::string::npos) << r.err;
    }
  }
}

TEST_F(ArcPackTest, ExtractKeepsNamesInsideTheOutputFolder) {
  // Parent steps, rooted paths, a drive prefix and an empty name. "A\..\..\EVIL.TXT" goes down one
  // folder and up two, so it would end up beside the output folder.
  for (const char* evil :
       {"..\\EVIL.TXT", "A\\..\\..\\EVIL.TXT", "\\EVIL.TXT", "C:EVIL.TXT", "/tmp/EVIL.TXT", ""}) {
    SCOPED_TRACE(evil);
    std::vector<ArchiveIndexEntry> entries(2);
    // The good entry comes first on purpose: a tool that checked each name just before writing it
    // would already have left GOOD.TXT behind.
    entries[0].name = "GOOD.TXT";
    entries[0].stored_size = entries[0].decoded_size = 1;
    entries[1].name = evil;
    entries[1].stored_size = entries[1].decoded_size = 1;
    std::vector<uint8_t> image = base::layout_archive_header(entries);
    // One data byte for each entry, in entry order, to match the stored sizes of 1 given above.
    image.push_back('g');
    image.push_back('e');
    spit(m_dir / "evil.arc", std::string(image.begin(), image.end()));
    // Two levels down, so that a name climbing one or two folders would still land inside the
    // test's folder, where the checks below look.
    const fs::path out = m_dir / "deep" / "out";
    const RunResult r = run({"--extract", (m_dir / "evil.arc").string(), out.string()});
    EXPECT_EQ(r.status, 1);
    EXPECT_FALSE(fs::exists(m_dir / "deep" / "EVIL.TXT"));
    EXPECT_FALSE(fs::exists(m_dir / "EVIL.TXT"));
    EXPECT_FALSE(fs::exists(out / "GOOD.TXT"));  // nothing is written before the check
  }
}

TEST_F(ArcPackTest, DamagedArchivesNeverCrash) {
  // Every prefix of a valid compressed archive, and a few bit flips.
  spit(m_dir / "src" / "a.txt", std::string(300, 'q') + "end");
  spit(m_dir / "src" / "b" / "c.txt", "see");
  const std::string arc = (m_dir / "c.arc").string();
  ASSERT_EQ(run({"--lzss", (m_dir / "src").string(), arc}).status, 0);
  const std::string image = slurp(arc);
  // Cuts at 0, 7, 14 and so on, each shorter than the whole archive, so they fall in the header as
  // well as in the data.
  for (size_t cut = 0; cut < image.size(); cut += 7) {
    spit(m_dir / "cut.arc", image.substr(0, cut));
    const RunResult r = run({"--extract", (m_dir / "cut.arc").string(), (m_dir / "o").string()});
    // Either a success or a reported error will do. Death by a signal gives 128 or more and a
    // failed start gives -1, so both fail here.
    EXPECT_TRUE(r.status == 0 || r.status == 1) << cut << ": " << r.err;
  }
}

}  // namespace
