/*
 * Runs name checks, lookups that ignore letter case, atomic writes and wildcard matching against
 * real files on disk. The fixture's tests fill a temporary folder and hand paths below it to the
 * platform functions. Lookups are judged by their status and by the spelling of the path they
 * return, atomic writes by the target's content and by the names left in the folder afterwards. A
 * lookup may leave a folder listing behind for the next one, so the order of lookups and writes
 * matters where new files are expected to appear.
 */
#include "platform/files.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <iterator>
#include <optional>
#include <set>
#include <string>

#include "tests/support/file_size_limit.h"
#include "tests/support/temp_folder.h"

namespace {

namespace fs = std::filesystem;

class FilesTest : public ::testing::Test {
 protected:
  // A test may leave the folder read-only; give write access back so it can be removed.
  void TearDown() override {
    // This reaches the root alone, so a test that locks a subfolder has to unlock it itself. The
    // error_code overload reports a failure through its argument instead of throwing out of the
    // teardown.
    std::error_code ignored;
    fs::permissions(m_root, fs::perms::owner_all, fs::perm_options::add, ignored);
  }

  void put(const fs::path& relative, const std::string& text) const {
    m_folder.write(relative, text);
  }
  std::string slurp(const fs::path& path) const { return m_folder.read(path); }
  // Lists direct children without descending. The set makes the comparison independent of
  // directory order, and comparing it whole catches a stray leftover as well as a missing file.
  std::set<std::string> names_in(const fs::path& folder) const {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) {
      names.insert(entry.path().filename().string());
    }
    return names;
  }

  // Must stay above m_root: members are initialised in order of declaration, and m_root is read
  // from this one.
  test_support::TempFolder m_folder{"vuma-files"};
  const fs::path m_root = m_folder.path();
};

// A confined name has to lead to something strictly below the root. A ".." component is refused
// even where the path would end up inside, as in "a/b/..", while dots within a longer component
// ("a..b", "..hidden") are ordinary characters. Backslashes separate components just as slashes
// do, and a drive prefix is refused even without a separator after it.
TEST(FilesNames, ConfinedNames) {
  struct Case {
    const char* name;
    bool confined;
  };
  const Case cases[] = {
      {"a.png", true},      {"data\\bg\\BG01.PNG", true},
      {"data/./x", true},   {"a..b", true},
      {"..hidden", true},   {"dir/", true},
      {"", false},          {".", false},
      {"./", false},        {"..", false},
      {"../x", false},      {"data\\..\\..\\x", false},
      {"a/b/..", false},    {"/etc/passwd", false},
      {"\\windows", false}, {"C:\\game\\a", false},
      {"c:a", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(platform::is_confined_name(c.name), c.confined) << c.name;
  }
  // The length is passed explicitly because a view built from the literal alone would end at the
  // zero byte and test the valid name "a".
  EXPECT_FALSE(platform::is_confined_name(std::string_view("a\0b", 3)));
  // The trailing separator survives the conversion; nothing is trimmed or joined.
  EXPECT_EQ(platform::to_native_separators("a\\b/c\\"), "a/b/c/");
}

// Besides letter case, the rows cover mixed separators, a leading "./" and a doubled slash, none
// of which may show up in the resulting path.
TEST_F(FilesTest, ResolvesIgnoringCase) {
  put("Data/Bg01.PNG", "bg");
  put("Data/Sub/Voice.ogg", "v");
  struct Case {
    const char* name;
    const char* expected;  // relative to the root
  };
  const Case cases[] = {
      {"data\\bg01.png", "Data/Bg01.PNG"},
      {"DATA/BG01.png", "Data/Bg01.PNG"},
      {"./data//sub\\VOICE.OGG", "Data/Sub/Voice.ogg"},
      {"Data", "Data"},
  };
  for (const Case& c : cases) {
    const platform::Lookup found = platform::resolve_under(m_root, c.name);
    EXPECT_EQ(found.status, platform::LookupStatus::kFound) << c.name;
    // Path comparison is case-sensitive here, so this fails unless the spelling found on disk is
    // returned rather than the one asked for.
    EXPECT_EQ(found.path, m_root / c.expected) << c.name;
  }
}

// Relies on a file system that tells letter case apart; otherwise the second put would overwrite
// the first file. In byte order "A" (0x41) comes before "a" (0x61).
TEST_F(FilesTest, ExactNameWinsThenFirstInByteOrder) {
  put("a.txt", "lower");
  put("A.txt", "upper");
  EXPECT_EQ(platform::resolve_under(m_root, "a.txt").path, m_root / "a.txt");
  EXPECT_EQ(platform::resolve_under(m_root, "A.txt").path, m_root / "A.txt");
  // Neither spelling matches exactly: "A.txt" sorts first.
  EXPECT_EQ(platform::resolve_under(m_root, "a.TXT").path, m_root / "A.txt");
}

TEST_F(FilesTest, MissingNamesKeepTheMatchedFolders) {
  put("Save/old.dat", "x");
  // "save" is corrected to the existing "Save", while "New" and "slot.dat" match nothing and keep
  // the spelling asked for. A caller can therefore create the file at the returned path without
  // making a second folder that differs in case.
  const platform::Lookup missing = platform::resolve_under(m_root, "save\\New\\slot.dat");
  EXPECT_EQ(missing.status, platform::LookupStatus::kMissing);
  EXPECT_EQ(missing.path, m_root / "Save" / "New" / "slot.dat");
  // A file where a folder is expected is not found either.
  EXPECT_EQ(platform::resolve_under(m_root, "save/old.dat/x").status,
            platform::LookupStatus::kMissing);
}

TEST_F(FilesTest, RefusesEscapes) {
  // The file sits one level above the root used below, so following "../inside.txt" would really
  // find something. A refusal is then clearly different from a missing file.
  put("inside.txt", "x");
  fs::create_directories(m_root / "game");
  for (const char* name : {"../inside.txt", "..\\inside.txt", "sub/../../inside.txt", "/etc/passwd",
                           "\\etc\\passwd", "C:\\inside.txt", ""}) {
    const platform::Lookup refused = platform::resolve_under(m_root / "game", name);
    EXPECT_TRUE(refused.refused()) << name;
    // A refusal carries no path, so a caller that forgets the status has nothing usable to open.
    EXPECT_TRUE(refused.path.empty()) << name;
  }
}

// A link is judged by where it finally leads, not by the route it takes or by whether it is a link
// at all.
TEST_F(FilesTest, LinksAreFollowedOnlyWhileTheyStayInside) {
  put("outside/secret.txt", "s");
  put("game/real/file.txt", "f");
  const fs::path game = m_root / "game";
  fs::create_symlink(m_root / "outside", game / "out");                // folder, out
  fs::create_symlink(m_root / "outside" / "secret.txt", game / "s");  // file, out
  fs::create_symlink("real", game / "in");                             // folder, in
  fs::create_symlink("real/file.txt", game / "f");                     // file, in
  // A relative link target starts from the folder holding the link, so this climbs from game to
  // the root folder and comes back down into game/real.
  fs::create_symlink("../game/real", game / "round");                  // out and back in
  // The target's name would lie inside the game folder, yet the table expects a refusal and not
  // kMissing, because the link cannot be followed to an existing place. The self-referring link
  // below is refused as well.
  fs::create_symlink("nowhere", game / "dangling");
  fs::create_symlink("loop", game / "loop");
  fs::create_symlink(game, m_root / "gamelink");  // the root itself may be a link
  struct Case {
    fs::path root;
    const char* name;
    platform::LookupStatus status;
  };
  using platform::LookupStatus;
  const Case cases[] = {
      {game, "out/secret.txt", LookupStatus::kRefused},
      {game, "OUT/new.txt", LookupStatus::kRefused},  // not even to create a file there
      {game, "s", LookupStatus::kRefused},
      {game, "in/FILE.TXT", LookupStatus::kFound},
      {game, "in/new.txt", LookupStatus::kMissing},
      {game, "f", LookupStatus::kFound},
      {game, "round/file.txt", LookupStatus::kFound},
      {game, "dangling", LookupStatus::kRefused},
      {game, "loop/x", LookupStatus::kRefused},
      {m_root / "gamelink", "in/file.txt", LookupStatus::kFound},
      {m_root / "gamelink", "out/secret.txt", LookupStatus::kRefused},
  };
  for (const Case& c : cases) {
    const platform::Lookup found = platform::resolve_under(c.root, c.name);
    EXPECT_EQ(found.status, c.status) << c.root << " " << c.name;
  }
  EXPECT_EQ(platform::resolve_under(game, "f").path, game / "f") << "a file link is answered as itself";
}

TEST_F(FilesTest, FindsFilesCreatedAfterAListing) {
  put("Save/a.dat", "a");
  // This lookup makes the folder's listing known before the file exists; without it the next
  // lookup would start fresh and prove nothing.
  ASSERT_FALSE(platform::resolve_under(m_root, "save/later.dat").found());
  // Written by the engine: the folder's listing is dropped by the writer.
  ASSERT_TRUE(platform::write_file_atomic(m_root / "Save" / "LATER.DAT", std::string_view("x")));
  // The file is spelled LATER.DAT, so probing the disk for the exact name asked for would miss it.
  // It takes an up-to-date listing to find it.
  EXPECT_EQ(platform::resolve_under(m_root, "save/later.dat").path, m_root / "Save/LATER.DAT");
  // Written by someone else right after a listing, within one tick of the
  // folder's time stamp: found all the same.
  ASSERT_FALSE(platform::resolve_under(m_root, "save/other.dat").found());
  put("Save/OTHER.dat", "y");
  EXPECT_EQ(platform::resolve_under(m_root, "save/other.dat").path, m_root / "Save/OTHER.dat");
  // And a removed file is no longer found.
  fs::remove(m_root / "Save/OTHER.dat");
  EXPECT_FALSE(platform::resolve_under(m_root, "save/other.dat").found());
  // Dropping the cache may cost time but no answers: the next lookup has to read the folder again
  // and still match without regard to case.
  platform::invalidate_file_cache();
  EXPECT_TRUE(platform::resolve_under(m_root, "save/later.dat").found());
}

TEST_F(FilesTest, MatchesExistingCaseOfAnyPath) {
  put("Game/Save/Flag01.dat", "x");
  EXPECT_EQ(platform::match_existing_case(m_root / "game/save/flag01.dat"),
            m_root / "Game/Save/Flag01.dat");
  // Correction stops at the first component that does not exist. From "new" on the path is kept as
  // written, and the ".." is not folded away.
  EXPECT_EQ(platform::match_existing_case(m_root / "GAME/new/../x"), m_root / "Game/new/../x");
  EXPECT_EQ(platform::match_existing_case("/"), fs::path("/"));
}

TEST_F(FilesTest, AtomicWriteCreatesAndReplaces) {
  const fs::path target = m_root / "settings.json";
  ASSERT_TRUE(platform::write_file_atomic(target, std::string_view("first")));
  EXPECT_EQ(slurp(target), "first");
  ::chmod(target.c_str(), 0640);
  ASSERT_TRUE(platform::write_file_atomic(target, std::string_view("second, longer")));
  EXPECT_EQ(slurp(target), "second, longer");
  struct stat st {};
  ASSERT_EQ(::stat(target.c_str(), &st), 0);
  // Replacing the file must keep the permissions of the one it replaces, here 0640. The mask
  // removes the file type bits that st_mode also holds.
  EXPECT_EQ(st.st_mode & 0777, 0640u);
  // Empty data is a valid write that leaves an empty file; it is neither an error nor a request to
  // keep the old content.
  ASSERT_TRUE(platform::write_file_atomic(target, std::string_view()));
  EXPECT_EQ(slurp(target), "");
  EXPECT_EQ(names_in(m_root), std::set<std::string>{"settings.json"});
}

TEST_F(FilesTest, AtomicWriteFailuresKeepTheOldFile) {
  const fs::path target = m_root / "slot01.dat";
  put("slot01.dat", "old save");

  // A write that fails part-way: the file-size limit cuts it off.
  {
    // Four bytes are allowed and the new save has 22, so the write starts and then fails. The
    // optional lets the limit be lifted by reset() before the results are checked, so that a test
    // report going to a file is not cut off as well.
    std::optional<test_support::FileSizeLimit> limit(std::in_place, 4);
    ASSERT_TRUE(limit->active());
    const platform::FileResult result =
        platform::write_file_atomic(target, std::string_view("a much longer new save"));
    limit.reset();
    EXPECT_FALSE(result.ok);
    // The message has to name the file as well as the system's reason, since the caller gets
    // nothing else to show.
    EXPECT_NE(result.error.find("slot01.dat"), std::string::npos) << result.error;
    EXPECT_NE(result.error.find("File too large"), std::string::npos) << result.error;
  }
  EXPECT_EQ(slurp(target), "old save");

  // The rename fails: the target is a folder that is not empty.
  put("busy/inner", "x");
  const platform::FileResult over_folder =
      platform::write_file_atomic(m_root / "busy", std::string_view("data"));
  EXPECT_FALSE(over_folder.ok);
  EXPECT_TRUE(fs::is_directory(m_root / "busy"));

  // The folder does not exist.
  const platform::FileResult no_folder =
      platform::write_file_atomic(m_root / "missing" / "x.dat", std::string_view("data"));
  EXPECT_FALSE(no_folder.ok);
  EXPECT_NE(no_folder.error.find("No such file or directory"), std::string::npos)
      << no_folder.error;

  // No temporary file is left behind.
  EXPECT_EQ(names_in(m_root), (std::set<std::string>{"slot01.dat", "busy"}));
}

TEST_F(FilesTest, AtomicWriteIntoReadOnlyFolderFails) {
  if (::geteuid() == 0) GTEST_SKIP() << "root writes into read-only folders";
  put("ro/slot.dat", "old");
  // Without write permission on the folder no new entry can be made in it, although slot.dat
  // itself is still writable. Overwriting the file in place would succeed here, so the expected
  // failure shows that the writer goes through a new file.
  fs::permissions(m_root / "ro", fs::perms::owner_read | fs::perms::owner_exec);
  const platform::FileResult result =
      platform::write_file_atomic(m_root / "ro" / "slot.dat", std::string_view("new"));
  // Restored before the checks, because slurp needs the folder and TearDown does not reach below
  // the root.
  fs::permissions(m_root / "ro", fs::perms::owner_all);
  EXPECT_FALSE(result.ok);
  EXPECT_NE(result.error.find("Permission denied"), std::string::npos) << result.error;
  EXPECT_EQ(slurp(m_root / "ro" / "slot.dat"), "old");
}

TEST_F(FilesTest, AtomicFileStreamsAndPatches) {
  const fs::path target = m_root / "flags.dat";
  put("flags.dat", "old");
  {
    platform::AtomicFile file;
    ASSERT_TRUE(file.open(target));
    // Four placeholder bytes hold the header's place. The pwrite further down replaces them at
    // offset 0 without moving the file position, giving "SIZE" followed by "body".
    ASSERT_TRUE(file.write(std::string_view("????")));
    ASSERT_TRUE(file.write(std::string_view("body")));
    // A header patched after the body is known, as table writers do.
    ASSERT_EQ(::pwrite(file.descriptor(), "SIZE", 4, 0), 4);
    // Until commit() a reader of the target still sees the old content, even though all the new
    // bytes are already written.
    EXPECT_EQ(slurp(target), "old");
    ASSERT_TRUE(file.commit());
    EXPECT_FALSE(file.is_open());
  }
  EXPECT_EQ(slurp(target), "SIZEbody");
  {
    // Leaving the scope without commit() discards the data: the target stays as it was, and the
    // folder listing below shows no leftover file.
    platform::AtomicFile abandoned;
    ASSERT_TRUE(abandoned.open(target));
    ASSERT_TRUE(abandoned.write(std::string_view("never seen")));
  }
  EXPECT_EQ(slurp(target), "SIZEbody");
  EXPECT_EQ(names_in(m_root), std::set<std::string>{"flags.dat"});

  // An object that was never opened answers with a failure from both calls, so callers can rely on
  // the result alone.
  platform::AtomicFile closed;
  EXPECT_FALSE(closed.commit());
  EXPECT_FALSE(closed.write(std::string_view("x")));
}

}  // namespace

namespace {

TEST(FilesNames, WildcardsMatchAsInAFileSearch) {
  struct Case {
    const char* pattern;
    const char* name;
    bool match;
  } cases[] = {
      {"*", "anything.txt", true},       {"*.JSON", "save01.json", true},
      {"save??.json", "save01.json", true}, {"save?.json", "save01.json", false},
      {"s*e*1.*", "save01.json", true},  {"*.txt", "save01.json", false},
      {"[a].txt", "a.txt", false},       {"[a].txt", "[A].TXT", true},
      {"a*b*c*d", "aXbXcXXd", true},     {"a*b*c*d", "aXbXcXXe", false},
      {"", "", true},                    {"", "a", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(platform::wildcard_match(c.pattern, c.name), c.match) << c.pattern << " " << c.name;
  }
}

TEST_F(FilesTest, FolderHasMatchFindsFilesAndFolders) {
  put("Save/Slot01.dat", "x");
  fs::create_directories(m_root / "Save" / "Thumbs");
  EXPECT_TRUE(platform::folder_has_match(m_root / "Save", "slot*.DAT"));
  EXPECT_TRUE(platform::folder_has_match(m_root / "Save", "thumb?"));
  EXPECT_FALSE(platform::folder_has_match(m_root / "Save", "slot*.png"));
  // A folder that does not exist counts as having no match, even for "*", and is not reported as
  // an error.
  EXPECT_FALSE(platform::folder_has_match(m_root / "Missing", "*"));
}

}  // namespace
