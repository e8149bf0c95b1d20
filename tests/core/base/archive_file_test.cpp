#include "core/base/archive_file.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "core/base/archive_index.h"
#include "core/base/codepage.h"
#include "core/base/exceptions.h"
#include "core/base/lzss.h"
#include "tests/support/temp_folder.h"

namespace fs = std::filesystem;

namespace {

using Bytes = std::vector<uint8_t>;

Bytes bytes_of(const std::string& s) { return Bytes(s.begin(), s.end()); }

struct Item {
  std::string name;  // UTF-8; stored in code page 932
  std::string data;
};

class ArchiveFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    m_game = m_dir / "game";
    fs::create_directories(m_game);
  }

  void write_file(const fs::path& path, const Bytes& data) const {
    m_folder.write(path, std::string_view(reinterpret_cast<const char*>(data.data()), data.size()));
  }

  // Writes an archive with our own index writer and encoder; answers its path.
  std::string make_archive(const std::string& file, const std::vector<Item>& items,
                           bool compressed) {
    std::vector<ArchiveIndexEntry> entries;
    std::vector<Bytes> stored;
    for (const Item& it : items) {
      ArchiveIndexEntry e;
      e.name = Utf8ToCp932(it.name);
      const Bytes plain = bytes_of(it.data);
      stored.push_back(compressed ? base::compress_lzss(plain) : plain);
      e.stored_size = static_cast<uint32_t>(stored.back().size());
      e.decoded_size = static_cast<uint32_t>(plain.size());
      entries.push_back(e);
    }
    Bytes image = base::layout_archive_header(entries);
    for (const Bytes& s : stored) image.insert(image.end(), s.begin(), s.end());
    const fs::path path = m_dir / file;
    write_file(path, image);
    return path.string();
  }

  std::string make_raw(const std::string& file, const Bytes& image) {
    write_file(m_dir / file, image);
    return (m_dir / file).string();
  }

  // A reader that looks for loose files in the test's game folder.
  std::unique_ptr<CArchiveFile> open(const std::string& path, bool compressed) {
    auto a = std::make_unique<CArchiveFile>();
    a->SetLooseFolder(m_game.string());
    a->OpenArchive(CStringUTF8(path), compressed, true);
    return a;
  }

  static std::string read_current(CArchiveFile& a) {
    std::string out(a.GetSize(), '\0');
    EXPECT_TRUE(a.Read(out.data()));
    return out;
  }

  test_support::TempFolder m_folder{"archive_file_test"};
  const fs::path m_dir = m_folder.path();
  fs::path m_game;
};

// Expects CFileException with this file name and message from `f`.
template <typename F>
void expect_file_exception(F&& f, const std::string& name, const std::string& message) {
  try {
    f();
    ADD_FAILURE() << "no exception; expected " << message;
  } catch (const CFileException& e) {
    EXPECT_EQ(e.GetFileName().str(), name);
    EXPECT_EQ(e.GetMessage().str(), message);
  }
}

TEST_F(ArchiveFileTest, ReadsEntriesPlainAndCompressed) {
  const std::string text(5000, 'x');
  for (bool compressed : {false, true}) {
    SCOPED_TRACE(compressed ? "compressed" : "plain");
    const auto path =
        make_archive(compressed ? "c.arc" : "p.arc",
                     {{"A.TXT", "alpha"}, {"LONG.TXT", text}, {"EMPTY.TXT", ""}}, compressed);
    auto a = open(path, compressed);
    EXPECT_TRUE(a->IsArchiveOpen());
    EXPECT_EQ(a->IsCompressed(), compressed);
    ASSERT_TRUE(a->OpenEntry("long.txt"));
    // GetSize is the decoded size in a compressed archive, the stored size otherwise;
    // both are the plain length here.
    EXPECT_EQ(a->GetSize(), text.size());
    EXPECT_EQ(read_current(*a), text);
    // A second read of the same entry gives the same bytes.
    EXPECT_EQ(read_current(*a), text);
    // Opening through the file interface opens an entry too.
    CFile& as_file = *a;
    ASSERT_TRUE(as_file.OpenRead("a.txt"));
    EXPECT_EQ(read_current(*a), "alpha");
    ASSERT_TRUE(a->OpenEntry("EMPTY.TXT"));
    EXPECT_EQ(a->GetSize(), 0u);
    EXPECT_FALSE(a->OpenEntry("MISSING.TXT"));
    EXPECT_TRUE(a->Close());
  }
}

TEST_F(ArchiveFileTest, GetSizeInCompressedArchiveIsDecodedSize) {
  const std::string text(3000, 'z');
  const auto path = make_archive("c.arc", {{"Z.BIN", text}}, true);
  auto a = open(path, true);
  ASSERT_TRUE(a->OpenEntry("Z.BIN"));
  EXPECT_EQ(a->GetSize(), 3000u);
  EXPECT_LT(a->GetEntry(0).stored_size, 3000u);
}

TEST_F(ArchiveFileTest, LooseFileBeatsEntry) {
  const auto path = make_archive("p.arc", {{"BG01.PNG", "archive"}, {"ONLY.TXT", "o"}}, false);
  write_file(m_game / "bg01.png", bytes_of("loose!"));
  auto a = open(path, false);
  ASSERT_TRUE(a->OpenEntry("BG01.PNG"));
  EXPECT_EQ(a->GetSize(), 6u);
  EXPECT_EQ(read_current(*a), "loose!");
  EXPECT_EQ(a->GetEntryOffset(), 0u);
  // Exists sees the loose file whatever the letter case of either side.
  EXPECT_TRUE(a->Exists("bg01.png"));
  EXPECT_TRUE(a->Exists("BG01.PNG"));
  // A loose file in a sub-folder, named with '\'.
  write_file(m_game / "se" / "Click.wav", bytes_of("wav"));
  ASSERT_TRUE(a->OpenEntry("se\\click.wav"));
  EXPECT_EQ(read_current(*a), "wav");
  EXPECT_TRUE(a->Close());
  // Back to the archive once the loose file is closed and another entry opened.
  ASSERT_TRUE(a->OpenEntry("ONLY.TXT"));
  EXPECT_EQ(read_current(*a), "o");
}

TEST_F(ArchiveFileTest, NamesWithFoldersAndCase) {
  const auto path = make_archive(
      "p.arc", {{"BG\\X.PNG", "x"}, {"Y.PNG", "y"}, {"OTHER\\X.PNG", "hidden"}, {"low.png", "l"}},
      false);
  auto a = open(path, false);
  struct Case {
    const char* name;
    bool open_entry;
    bool exists;
  };
  const Case cases[] = {
      {"X.PNG", true, true},        // found by its file name alone
      {"BG\\X.PNG", false, false},  // not with its folder
      {"x.png", true, false},       // OpenEntry upper-cases, Exists does not
      {"Y.PNG", true, true},        // a name without folders
      {"y.png", true, false},       // upper-cased by OpenEntry only
      {"low.png", true, true},      // stored in lower case: OpenEntry finds it all the same
      {"LOW.PNG", true, false},     // Exists stays exact
      {"Z.PNG", false, false},      // missing
      {"*.PNG", false, false},      // no wildcards
      {"?.PNG", false, false},      // no wildcards
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(a->OpenEntry(c.name), c.open_entry);
    EXPECT_EQ(a->Exists(c.name), c.exists);
  }
  // The first of two entries with the same file name stays.
  ASSERT_TRUE(a->OpenEntry("X.PNG"));
  EXPECT_EQ(read_current(*a), "x");
  EXPECT_EQ(a->GetEntryCount(), 4u);
}

TEST_F(ArchiveFileTest, Cp932Names) {
  // "表" is 0x95 0x5C in code page 932: its trail byte is a backslash, which must not
  // split the name.
  const auto path = make_archive(
      "p.arc", {{"画像\\背景.PNG", "bg"}, {"表.TXT", "table"}, {"スクリプト.DAT", "s"}}, false);
  auto a = open(path, false);
  ASSERT_TRUE(a->OpenEntry("背景.png"));
  EXPECT_EQ(read_current(*a), "bg");
  ASSERT_TRUE(a->OpenEntry("表.txt"));
  EXPECT_EQ(read_current(*a), "table");
  EXPECT_TRUE(a->Exists("スクリプト.DAT"));
  EXPECT_EQ(base::archive_entry_key("\x95\x5C.TXT").str(), "表.TXT");
}

TEST_F(ArchiveFileTest, EmptyIndexOpensAndFindsNothing) {
  const auto path = make_raw("empty.arc", {0, 0, 0, 0});
  auto a = open(path, true);
  EXPECT_FALSE(a->IsArchiveOpen());
  EXPECT_FALSE(a->OpenEntry("A.TXT"));
  EXPECT_FALSE(a->Exists("A.TXT"));
  char c = 'q';
  EXPECT_TRUE(a->Read(&c));  // nothing to read from
  EXPECT_EQ(c, 'q');
}

TEST_F(ArchiveFileTest, NullBufferAndNoCurrentEntry) {
  const auto path = make_archive("p.arc", {{"A.TXT", "alpha"}}, false);
  auto a = open(path, false);
  ASSERT_TRUE(a->OpenEntry("A.TXT"));
  EXPECT_FALSE(a->Read(nullptr));
  EXPECT_FALSE(a->OpenEntry("nope.txt"));
  expect_file_exception([&] { a->GetSize(); }, "NOPE.TXT", "サイズの取得に失敗しました");
  expect_file_exception([&] { a->GetPosition(); }, "NOPE.TXT", "ポインタの取得に失敗しました");
  expect_file_exception([&] { a->GetHandle(); }, "NOPE.TXT", "ハンドルの取得に失敗しました");
  char buf[8];
  expect_file_exception([&] { a->Read(buf); }, "NOPE.TXT", "読み込みに失敗しました");
}

TEST_F(ArchiveFileTest, LooseLookupsStayInsideTheGameFolder) {
  write_file(m_dir / "secret.txt", bytes_of("secret"));
  write_file(m_game / "inside.txt", bytes_of("in"));
  auto a = std::make_unique<CArchiveFile>();
  a->SetLooseFolder(m_game.string());
  const std::string absolute = (m_dir / "secret.txt").string();
  for (const std::string& name :
       {std::string("..\\secret.txt"), std::string("../secret.txt"), absolute,
        std::string("sub\\..\\..\\secret.txt"), std::string("*.txt")}) {
    SCOPED_TRACE(name);
    EXPECT_FALSE(a->OpenEntry(CStringUTF8(name)));
    EXPECT_FALSE(a->Exists(CStringUTF8(name)));
  }
  EXPECT_TRUE(a->OpenEntry("INSIDE.TXT"));
  // With loose files turned off, nothing is looked up on disk.
  a->SetLooseFolder(std::nullopt);
  EXPECT_FALSE(a->OpenEntry("INSIDE.TXT"));
  EXPECT_FALSE(a->Exists("inside.txt"));
}

TEST_F(ArchiveFileTest, MissingArchive) {
  const std::string path = (m_dir / "missing.arc").string();
  expect_file_exception([&] { CArchiveFile a(CStringUTF8(path), false, true); }, path,
                        "ファイルが見つかりません");
  // Not opened at all when the archive is disabled.
  CArchiveFile off(CStringUTF8(path), true, false);
  EXPECT_FALSE(off.IsArchiveOpen());
  EXPECT_FALSE(off.IsCompressed());
}

// Raw index entry: length byte, name (scrambling does not matter to the checks),
// three big-endian words.
Bytes raw_entry(uint8_t n, uint32_t stored, uint32_t decoded, uint32_t offset) {
  Bytes b{n};
  b.resize(1 + n, 'N');
  for (uint32_t w : {stored, decoded, offset}) {
    for (int shift = 24; shift >= 0; shift -= 8) b.push_back(static_cast<uint8_t>(w >> shift));
  }
  return b;
}

Bytes with_size_word(const Bytes& index, uint32_t s, size_t data_bytes) {
  Bytes out{static_cast<uint8_t>(s), static_cast<uint8_t>(s >> 8), static_cast<uint8_t>(s >> 16),
            static_cast<uint8_t>(s >> 24)};
  out.insert(out.end(), index.begin(), index.end());
  out.resize(out.size() + data_bytes, 0xEE);
  return out;
}

TEST_F(ArchiveFileTest, DamagedArchivesThrow) {
  const std::string broken = "Archive Header が壊れています";
  const Bytes one = raw_entry(2, 10, 10, 19);  // 15 bytes of index, data at 19..28
  struct Case {
    const char* name;
    Bytes image;
    bool compressed;
    const char* message;
  };
  const Case cases[] = {
      {"shorter than the size word", {1, 0}, false, "Archive Header Size が読み込めません"},
      {"index size beyond the file", with_size_word(one, 0xFFFFFFF0u, 10), false,
       "Archive Header が読み込みに失敗しました"},
      {"index size one past the file", with_size_word(one, 16, 0), false,
       "Archive Header が読み込みに失敗しました"},
      {"name runs past the index", with_size_word(raw_entry(40, 1, 1, 19), 15, 60), false,
       broken.c_str()},
      {"entry cut short", with_size_word(Bytes(one.begin(), one.end() - 2), 13, 10), false,
       broken.c_str()},
      {"data past the end of the file", with_size_word(one, 15, 9), false, broken.c_str()},
      {"offset past the end of the file", with_size_word(raw_entry(2, 0, 0, 0x7FFFFFFF), 15, 0),
       false, broken.c_str()},
      {"decoded size no stream can give", with_size_word(raw_entry(2, 10, 91, 19), 15, 10), true,
       broken.c_str()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = make_raw("bad.arc", c.image);
    CArchiveFile a;
    expect_file_exception([&] { a.OpenArchive(CStringUTF8(path), c.compressed, true); }, path,
                          c.message);
    EXPECT_FALSE(a.IsArchiveOpen());
  }
}

TEST_F(ArchiveFileTest, FailedReopenKeepsTheOpenArchive) {
  const auto good = make_archive("good.arc", {{"A.TXT", "alpha"}}, false);
  const auto bad = make_raw("bad.arc", with_size_word(raw_entry(40, 1, 1, 19), 15, 60));
  auto a = open(good, false);
  EXPECT_THROW(a->OpenArchive(CStringUTF8(bad), true, true), CFileException);
  EXPECT_TRUE(a->IsArchiveOpen());
  EXPECT_FALSE(a->IsCompressed());
  ASSERT_TRUE(a->OpenEntry("A.TXT"));
  EXPECT_EQ(read_current(*a), "alpha");
}

TEST_F(ArchiveFileTest, DamagedStreamsAndTruncatedFilesThrowOnRead) {
  // A compressed entry whose stream ends before its decoded size.
  {
    std::vector<ArchiveIndexEntry> entries(1);
    entries[0].name = "S.BIN";
    const Bytes stream = {0xFF, 'a', 'b'};  // two bytes, but 10 claimed
    entries[0].stored_size = 3;
    entries[0].decoded_size = 10;
    Bytes image = base::layout_archive_header(entries);
    image.insert(image.end(), stream.begin(), stream.end());
    auto a = open(make_raw("short.arc", image), true);
    ASSERT_TRUE(a->OpenEntry("S.BIN"));
    std::string out(a->GetSize(), '\0');
    expect_file_exception([&] { a->Read(out.data()); }, "S.BIN", "読み込みに失敗しました");
  }
  // An archive cut short after it was opened.
  {
    const auto path = make_archive("cut.arc", {{"A.TXT", std::string(100, 'a')}}, false);
    auto a = open(path, false);
    fs::resize_file(path, fs::file_size(path) - 10);
    ASSERT_TRUE(a->OpenEntry("A.TXT"));
    std::string out(a->GetSize(), '\0');
    expect_file_exception([&] { a->Read(out.data()); }, "A.TXT", "読み込みに失敗しました");
  }
}

TEST_F(ArchiveFileTest, HandlesAreIndependentStreams) {
  const auto path = make_archive("p.arc", {{"A.BIN", "AAAAAAAA"}, {"B.BIN", "BBBB"}}, false);
  write_file(m_game / "loose.bin", bytes_of("LOOSE"));
  auto a = open(path, false);
  ASSERT_TRUE(a->OpenEntry("A.BIN"));
  const uint32_t a_offset = a->GetEntryOffset();
  EXPECT_EQ(a->GetPosition(), a_offset);
  std::unique_ptr<CFile> ha = a->GetHandle();
  ASSERT_TRUE(ha);
  ASSERT_TRUE(a->OpenEntry("LOOSE.BIN"));
  std::unique_ptr<CFile> hl = a->GetHandle();
  ASSERT_TRUE(hl);
  // The owner moves on to another entry and reads it; the handles keep their places.
  ASSERT_TRUE(a->OpenEntry("B.BIN"));
  EXPECT_EQ(read_current(*a), "BBBB");

  std::string got;
  std::thread worker([&] {
    char buf[8] = {};
    if (ha->Read(buf, 8)) got.assign(buf, 8);
  });
  worker.join();
  EXPECT_EQ(got, "AAAAAAAA");
  char buf[5] = {};
  ASSERT_TRUE(hl->Read(buf, 5));
  EXPECT_EQ(std::string(buf, 5), "LOOSE");
}

}  // namespace
