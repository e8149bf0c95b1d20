/*
 * Drives CFile and the atomic write helper against real files in a temporary folder, checking both
 * the answers of the calls and the bytes left on disk. The fixture supplies the folder and turns
 * relative names into full paths; put and slurp prepare and read files without going through
 * CFile. Most scenarios use the real file system, while the retry test puts a hook in front of the
 * open call to script its failures. That hook lives outside the fixture object, so it has to be
 * cleared after each test. Handles must be closed before a conflicting open, because readers and
 * writers exclude each other.
 */
#include "core/base/file.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "tests/support/file_size_limit.h"
#include "tests/support/temp_folder.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

class FileTest : public ::testing::Test {
 protected:
  // The retry test installs a lambda that holds references to its own locals. Left in place, it
  // would be called by the next test's opens after those locals are gone.
  void TearDown() override { base::set_file_open_hook({}); }

  CStringUTF8 at(const std::string& relative) const {
    return CStringUTF8((m_root / relative).string());
  }
  void put(const std::string& relative, const std::string& text) const {
    m_folder.write(relative, text);
  }
  std::string slurp(const std::string& relative) const { return m_folder.read(relative); }
  // Counts the direct children of the root, names starting with a dot included, so a temporary
  // file left beside the target by an atomic write raises the number.
  size_t entries() const {
    return static_cast<size_t>(std::distance(fs::directory_iterator(m_root), {}));
  }

  test_support::TempFolder m_folder{"vuma-file"};
  // Members are initialised in declaration order, and this one reads m_folder, so it has to stay
  // below it.
  const fs::path m_root = m_folder.path();
};

TEST_F(FileTest, WriteSeekReadRoundTrip) {
  CFile file;
  ASSERT_TRUE(file.OpenWrite(at("a.bin"), FileDisposition::kCreateAlways));
  ASSERT_TRUE(file.Write("hello world", 11));
  EXPECT_EQ(file.last_count(), 11u);
  EXPECT_EQ(file.GetPosition(), 11u);
  // A placeholder patched afterwards, the way table writers do it.
  ASSERT_TRUE(file.Seek(0, SeekMethod::kBegin));
  // Writing after a seek overwrites in place: "J" replaces "h" and the other ten bytes stay. The
  // seek to the end then still gives 11.
  ASSERT_TRUE(file.Write("J", 1));
  ASSERT_TRUE(file.Seek(0, SeekMethod::kEnd));
  EXPECT_EQ(file.GetPosition(), 11u);
  ASSERT_TRUE(file.Close());
  EXPECT_FALSE(file.is_open());
  EXPECT_EQ(slurp("a.bin"), "Jello world");

  ASSERT_TRUE(file.OpenRead(at("a.bin")));
  EXPECT_EQ(file.GetSize(), 11u);
  EXPECT_EQ(file.size_high(), 0u);
  EXPECT_EQ(file.last_size(), 11u);
  char buffer[16] = {};
  ASSERT_TRUE(file.Read(buffer, 4));
  EXPECT_EQ(file.last_count(), 4u);
  EXPECT_EQ(std::string(buffer, 4), "Jell");
  // The first read left the position at 4; two more bytes skip "o " and reach 6, where "world"
  // begins.
  ASSERT_TRUE(file.Seek(2, SeekMethod::kCurrent));
  // A read that asks for more than is left still succeeds. Of the 16 bytes requested 5 arrive, and
  // last_count is what tells the caller so.
  ASSERT_TRUE(file.Read(buffer, sizeof buffer));
  EXPECT_EQ(file.last_count(), 5u);
  EXPECT_EQ(std::string(buffer, 5), "world");
  // At the end of the file a read answers true with a count of 0, so a read loop must test
  // last_count and not just the return value.
  ASSERT_TRUE(file.Read(buffer, 1));
  EXPECT_EQ(file.last_count(), 0u);
  // A reader cannot write.
  EXPECT_FALSE(file.Write("x", 1));
}

TEST_F(FileTest, ClosedFilesAnswerFalse) {
  CFile file;
  char byte = 0;
  EXPECT_FALSE(file.Read(&byte, 1));
  EXPECT_FALSE(file.Write(&byte, 1));
  EXPECT_FALSE(file.Seek(0, SeekMethod::kBegin));
  EXPECT_EQ(file.GetSize(), kInvalidFileSize);
  EXPECT_EQ(file.GetPosition(), kInvalidFileSize);
  EXPECT_EQ(file.DuplicateHandle(), kNullFileHandle);
  // Closing or releasing when nothing is held counts as success, so cleanup code can call either
  // without checking first.
  EXPECT_TRUE(file.Close());
  FileHandle none = kNullFileHandle;
  EXPECT_TRUE(file.ReleaseHandle(none));

  EXPECT_FALSE(file.OpenRead(at("missing.bin")));
  EXPECT_FALSE(file.is_open());
  // A folder exists under the name, yet neither reading nor writing may open it, even with a
  // disposition that accepts existing entries.
  fs::create_directories(m_root / "folder");
  EXPECT_FALSE(file.OpenRead(at("folder")));
  EXPECT_FALSE(file.OpenWrite(at("folder"), FileDisposition::kOpenAlways));
}

TEST_F(FileTest, Dispositions) {
  struct Case {
    FileDisposition disposition;
    bool exists_before;
    bool opens;
    const char* contents_after;  // nullptr: no file
  };
  // Each row gives the state before the open and what must be on disk afterwards. Nothing is
  // written through the handle, so an empty result shows that the open itself created or emptied
  // the file, and "old" shows that it left the contents alone.
  const Case cases[] = {
      {FileDisposition::kCreateNew, false, true, ""},
      {FileDisposition::kCreateNew, true, false, "old"},
      {FileDisposition::kCreateAlways, false, true, ""},
      {FileDisposition::kCreateAlways, true, true, ""},
      {FileDisposition::kOpenExisting, false, false, nullptr},
      {FileDisposition::kOpenExisting, true, true, "old"},
      {FileDisposition::kOpenAlways, false, true, ""},
      {FileDisposition::kOpenAlways, true, true, "old"},
      {FileDisposition::kTruncateExisting, false, false, nullptr},
      {FileDisposition::kTruncateExisting, true, true, ""},
  };
  int n = 0;
  for (const Case& c : cases) {
    // A fresh name per row (d0, d1, ...) keeps one row's file from deciding whether the next row's
    // file exists.
    const std::string name = "d" + std::to_string(n++);
    if (c.exists_before) put(name, "old");
    CFile file;
    EXPECT_EQ(file.OpenWrite(at(name), c.disposition), c.opens) << name;
    // Runs after failed opens too, where Close has nothing to do and answers true.
    file.Close();
    if (c.contents_after == nullptr) {
      EXPECT_FALSE(fs::exists(m_root / name)) << name;
    } else {
      EXPECT_EQ(slurp(name), c.contents_after) << name;
    }
  }
}

TEST_F(FileTest, NamesUseEitherSeparatorAndAnyCase) {
  put("Data/Sub/SystemInfo.json", "{}");
  CFile file;
  ASSERT_TRUE(file.OpenRead(CStringUTF8(m_root.string() + "\\DATA\\sub\\systeminfo.JSON")));
  EXPECT_EQ(file.GetSize(), 2u);
  file.Close();
  // Writing under another case replaces the existing file instead of making a second one.
  ASSERT_TRUE(file.OpenWrite(CStringUTF8(m_root.string() + "\\data\\SUB\\systeminfo.json"),
                             FileDisposition::kCreateAlways));
  ASSERT_TRUE(file.Write("[]", 2));
  file.Close();
  EXPECT_EQ(slurp("Data/Sub/SystemInfo.json"), "[]");
  // The content check alone would pass if a second file had been created under the other spelling
  // and the right one written as well; the count rules that out.
  EXPECT_EQ(std::distance(fs::directory_iterator(m_root / "Data/Sub"), {}), 1);
}

TEST_F(FileTest, OpenWriteWaitsForAFileInUse) {
  struct Case {
    const char* what;
    std::vector<int> errors;  // the failures before a success; a trailing 0 ends with success
    bool opens;
    int attempts;
  };
  // The rows are built so that a wrong number of attempts shows up. "In use for good" holds 12
  // errors, so an eleventh or twelfth attempt stays inside the vector and is counted. The ENOENT
  // and EACCES rows end with 0, so a mistaken retry would succeed and contradict the expected
  // failure.
  const Case cases[] = {
      {"in use 9 times, then free",
       {EWOULDBLOCK, EWOULDBLOCK, EWOULDBLOCK, EWOULDBLOCK, EWOULDBLOCK, EWOULDBLOCK, EWOULDBLOCK,
        EWOULDBLOCK, ETXTBSY, 0},
       true,
       10},
      {"in use for good", std::vector<int>(12, EWOULDBLOCK), false, 10},
      {"folder missing", {ENOENT, 0}, false, 1},
      {"not allowed", {EACCES, 0}, false, 1},
  };
  for (const Case& c : cases) {
    int attempts = 0;
    // The lambda refers to this iteration's counter and row. Each pass installs a new one before
    // its open, so the previous one is not called once its references have ended.
    base::set_file_open_hook(
        [&](const std::string& path, base::FileAccess access, FileDisposition disposition) {
          const int error = c.errors[static_cast<size_t>(attempts++)];
          if (error != 0) return base::FileOpenAttempt{kNullFileHandle, error};
          // A 0 in the list hands over to the real open, so the CFile receives a true handle and
          // not a made-up one.
          return base::open_file_once(path, access, disposition);
        });
    CFile file;
    const auto start = Clock::now();
    EXPECT_EQ(file.OpenWrite(at("busy.dat"), FileDisposition::kCreateAlways), c.opens) << c.what;
    const auto waited = Clock::now() - start;
    // Ten attempts have nine pauses between them, so the wait below must reach at least 90 ms; a
    // single attempt has none.
    EXPECT_EQ(attempts, c.attempts) << c.what;
    // 10 ms between attempts.
    EXPECT_GE(waited, std::chrono::milliseconds(10 * (c.attempts - 1))) << c.what;
    if (c.attempts == 1) {
      EXPECT_LT(waited, std::chrono::milliseconds(10)) << c.what;
    }
  }
}

TEST_F(FileTest, SharingBetweenHandles) {
  put("shared.dat", "data");
  CFile reader1, reader2, writer;
  ASSERT_TRUE(reader1.OpenRead(at("shared.dat")));
  ASSERT_TRUE(reader2.OpenRead(at("shared.dat")));
  const auto start = Clock::now();
  // The writer goes through its retries while both readers keep the file, hence the 90 ms.
  // Although kCreateAlways empties a file, that must not happen until the open is known to
  // succeed.
  EXPECT_FALSE(writer.OpenWrite(at("shared.dat"), FileDisposition::kCreateAlways));
  EXPECT_GE(Clock::now() - start, std::chrono::milliseconds(90));
  // The failed writer did not empty the file.
  EXPECT_EQ(slurp("shared.dat"), "data");
  reader1.Close();
  reader2.Close();
  ASSERT_TRUE(writer.OpenWrite(at("shared.dat"), FileDisposition::kOpenExisting));
  // Exclusion works in both directions: readers share with each other, but an open writer keeps a
  // reader out until it closes.
  EXPECT_FALSE(reader1.OpenRead(at("shared.dat")));
  writer.Close();
  EXPECT_TRUE(reader1.OpenRead(at("shared.dat")));
}

TEST_F(FileTest, DuplicateStartsAtThePositionThenMovesAlone) {
  put("stream.dat", "0123456789");
  CFile file;
  ASSERT_TRUE(file.OpenRead(at("stream.dat")));
  ASSERT_TRUE(file.Seek(3, SeekMethod::kBegin));
  CFile copy;
  // Attach takes over the duplicated handle, so from here the copy is responsible for closing it.
  copy.Attach(file.DuplicateHandle());
  ASSERT_TRUE(copy.is_open());
  char buffer[4] = {};
  ASSERT_TRUE(copy.Read(buffer, 4));
  EXPECT_EQ(std::string(buffer, 4), "3456");
  // The copy has read up to 7, yet the original is still at 3. A plain POSIX dup would share one
  // offset between the two handles and move both.
  EXPECT_EQ(file.GetPosition(), 3u);
  ASSERT_TRUE(file.Read(buffer, 2));
  EXPECT_EQ(std::string(buffer, 2), "34");
  // The copy outlives the original.
  file.Close();
  // The copy continues from its own position, 7, which leaves exactly "789".
  ASSERT_TRUE(copy.Read(buffer, 3));
  EXPECT_EQ(std::string(buffer, 3), "789");

  // Attach closes the handle held before.
  CFile other;
  ASSERT_TRUE(other.OpenRead(at("stream.dat")));
  copy.Attach(other.DuplicateHandle());
  // The copy stood at 10 before this Attach. Position 0 shows that it now uses the duplicate of
  // the untouched handle.
  EXPECT_EQ(copy.GetPosition(), 0u);
}

TEST_F(FileTest, AtomicWriteCommitsOrLeavesTheOldFile) {
  put("slot.dat", "old save");
  CFile file;
  ASSERT_TRUE(file.open_write_atomic(at("slot.dat")));
  // Four placeholder bytes reserve room for a header that is filled in by seeking back once the
  // body is written. An atomic writer therefore has to allow seeks, not just appending.
  ASSERT_TRUE(file.Write("????", 4));
  ASSERT_TRUE(file.Write("new save", 8));
  ASSERT_TRUE(file.Seek(0, SeekMethod::kBegin));
  ASSERT_TRUE(file.Write("SIZE", 4));
  // Until commit, the target name still gives the old contents, even though everything has been
  // written.
  EXPECT_EQ(slurp("slot.dat"), "old save");
  CStringUTF8 error;
  ASSERT_TRUE(file.commit(&error)) << error.str();
  EXPECT_FALSE(file.is_open());
  EXPECT_EQ(slurp("slot.dat"), "SIZEnew save");

  // Closed without commit: abandoned.
  ASSERT_TRUE(file.open_write_atomic(at("slot.dat")));
  ASSERT_TRUE(file.Write("lost", 4));
  EXPECT_TRUE(file.Close());
  // Close has already dropped the pending write, so a later commit has nothing to publish and must
  // answer false.
  EXPECT_FALSE(file.commit(&error));
  EXPECT_EQ(slurp("slot.dat"), "SIZEnew save");
  {
    // Covers leaving scope without Close or commit, as an early return or an exception would: the
    // destructor abandons the write too.
    CFile destroyed;
    ASSERT_TRUE(destroyed.open_write_atomic(at("slot.dat")));
    ASSERT_TRUE(destroyed.Write("lost", 4));
  }
  EXPECT_EQ(slurp("slot.dat"), "SIZEnew save");
  // Two abandoned writes and one committed one leave just the target in the folder.
  EXPECT_EQ(entries(), 1u);
}

TEST_F(FileTest, AFailedWriteIsNeverCommitted) {
  put("slot.dat", "old save");
  // Held in an optional so that the limit can be lifted in the middle of the test. The outcomes
  // are kept in locals until then, which keeps the checks and their output outside the limited
  // stretch.
  std::optional<test_support::FileSizeLimit> limit(std::in_place, 4);
  ASSERT_TRUE(limit->active());

  CFile file;
  // Each later step depends on this flag, so a failed open makes the remaining results false
  // instead of using a closed file.
  const bool opened = file.open_write_atomic(at("slot.dat"));
  const bool wrote = opened && file.Write("a save too long for the limit", 29);
  // Later writes that fit do not hide the earlier failure.
  if (opened) (void)file.Write("", 0);
  CStringUTF8 commit_error;
  const bool committed = opened && file.commit(&commit_error);
  CStringUTF8 helper_error;
  const bool helper = base::write_file_atomic(at("slot.dat"), "another long save", &helper_error);

  limit.reset();

  ASSERT_TRUE(opened);
  EXPECT_FALSE(wrote);
  EXPECT_FALSE(committed);
  // The error must give the reason of the earlier write, although the last write before commit
  // succeeded.
  EXPECT_NE(commit_error.str().find("File too large"), std::string::npos) << commit_error.str();
  EXPECT_FALSE(helper);
  EXPECT_NE(helper_error.str().find("slot.dat"), std::string::npos) << helper_error.str();
  EXPECT_EQ(slurp("slot.dat"), "old save");
  EXPECT_EQ(entries(), 1u);
}

TEST_F(FileTest, WriteFileAtomicHelper) {
  EXPECT_TRUE(base::write_file_atomic(at("new.json"), "{\n}"));
  EXPECT_EQ(slurp("new.json"), "{\n}");
  const std::vector<uint8_t> bytes = {0, 1, 2, 255};
  // The name differs from new.json in case, so this replaces the file made above, and the slurp
  // below reads the new bytes under the old spelling.
  EXPECT_TRUE(base::write_file_atomic(CStringUTF8(m_root.string() + "\\NEW.json"), bytes));
  // The length is given because the data starts with a zero byte; built from the literal alone,
  // the string would be empty.
  EXPECT_EQ(slurp("new.json"), std::string("\0\1\2\xff", 4));
  CStringUTF8 error;
  // The helper does not create missing parent folders; it fails and reports the system's reason.
  EXPECT_FALSE(base::write_file_atomic(at("missing/new.json"), "x", &error));
  EXPECT_NE(error.str().find("No such file or directory"), std::string::npos) << error.str();
}

}  // namespace
