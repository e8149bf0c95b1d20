/*
 * Checks how CScript loads, runs and shares script images built in memory. Nearly every test takes
 * the 52-byte image from Fixture(), intact or with a field damaged, so moving its offsets or code
 * bytes changes expected numbers throughout. The later tests follow state shared between scripts:
 * a source's locals reached from an attached copy, and an archive that lasts only while some
 * script is alive.
 */
#include "script/script.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

#include "core/base/archive_file.h"
#include "core/base/exceptions.h"
#include "tests/support/temp_folder.h"

namespace {

// Stores v low byte first and grows b with zero bytes when needed, so the magic 0x42444353 becomes
// 53 43 44 42, the letters SCDB.
void Put32(std::vector<uint8_t>& b, size_t at, uint32_t v) {
  if (b.size() < at + 4) b.resize(at + 4);
  for (int i = 0; i < 4; ++i) b[at + i] = static_cast<uint8_t>(v >> (8 * i));
}

// magic, 3 locals, labels at 40, code at 48, source name "ab" at 20.
std::vector<uint8_t> Fixture() {
  std::vector<uint8_t> b(52, 0);
  Put32(b, 0, 0x42444353);
  Put32(b, 4, 3);
  Put32(b, 12, 40);
  Put32(b, 16, 48);
  // The name uses two-byte units: the zero-filled buffer supplies the high bytes at 21 and 23 and
  // the terminator at 24.
  b[20] = 'a';
  b[22] = 'b';
  Put32(b, 40, 2);  // label 0 -> code offset 2
  Put32(b, 44, 3);  // label 1 -> code offset 3
  b[48] = 60;  // no instruction here takes an operand
  b[49] = 61;
  b[50] = 52;
  b[51] = 53;
  return b;
}

TEST(Script, LoadsAFixture) {
  CScript s(script::kScriptPlain);
  s.LoadFromMemory(CStringUTF8("main.sc"), Fixture());
  EXPECT_EQ(s.GetIP(), 0u);
  EXPECT_EQ(s.GetLocals().size(), 3u);
  EXPECT_EQ(s.GetLocals()[2].GetType(), 0);
  EXPECT_EQ(s.GetSourceName().str(), "ab");
  EXPECT_EQ(s.GetName().str(), "main.sc");
  // The count follows from the offsets: the 8 bytes between the table at 40 and the code at 48 are
  // two 4-byte labels.
  EXPECT_EQ(s.GetImage()->label_count, 2u);
  EXPECT_TRUE(s.JumpToLabel(0));
  EXPECT_EQ(s.GetIP(), 2u);
  // Fetch(1) moves on and Fetch(0) only peeks: 52 is read at offset 2, then 53 at offset 3 twice,
  // which leaves the position at 4, the end of the code.
  EXPECT_EQ(s.Fetch(1), 52);
  EXPECT_EQ(s.Fetch(0), 53);
  EXPECT_EQ(s.Fetch(1), 53);
  // Past the end of the code every fetch is the end instruction.
  EXPECT_EQ(s.Fetch(1), 0);
  // The bounds check must not wrap: in 32 bits, adding the code start 48 to this position gives
  // 32, which is inside the image.
  s.GetIPRef() = 0xFFFFFFF0u;
  EXPECT_EQ(s.Fetch(1), 0);
}

TEST(Script, LabelOutsideTheTableEndsTheScript) {
  CScript s(script::kScriptPlain);
  s.LoadFromMemory(CStringUTF8("main.sc"), Fixture());
  // Valid indexes are 0 and 1. Had the refused jump left the position alone, the next fetch would
  // return 60.
  EXPECT_FALSE(s.JumpToLabel(2));
  EXPECT_EQ(s.Fetch(1), 0);
}

TEST(Script, WrongMagicStillLoadsWithoutASourceName) {
  std::vector<uint8_t> b = Fixture();
  b[0] = 'X';
  CScript s(script::kScriptPlain);
  s.LoadFromMemory(CStringUTF8("odd"), b);
  EXPECT_EQ(s.GetSourceName().str(), "");
  EXPECT_EQ(s.GetLocals().size(), 3u);
}

TEST(Script, DamagedImagesAreRefused) {
  struct Case {
    const char* name;
    std::vector<uint8_t> bytes;
  };
  std::vector<Case> cases;
  cases.push_back({"empty", {}});
  const std::vector<uint8_t> fixture = Fixture();
  cases.push_back(
      {"shorter than the header", std::vector<uint8_t>(fixture.begin(), fixture.begin() + 19)});
  {
    auto b = Fixture();
    Put32(b, 12, 53);
    cases.push_back({"label table past the end", b});
  }
  {
    auto b = Fixture();
    // Negative as a signed 32-bit number, so a signed comparison with the image size would accept
    // it.
    Put32(b, 16, 0x80000000u);
    cases.push_back({"code past the end", b});
  }
  {
    auto b = Fixture();
    Put32(b, 4, 0xFFFFFFFFu);
    cases.push_back({"impossible local count", b});
  }
  {
    std::vector<uint8_t> b(24, 0x41);  // "SCDB" and a name without its zero unit
    Put32(b, 0, 0x42444353);
    // No locals and both offsets at the end of the 24 bytes leave the name as the sole fault:
    // bytes 20 to 23 are two nonzero units.
    Put32(b, 4, 0);
    Put32(b, 12, 24);
    Put32(b, 16, 24);
    cases.push_back({"unterminated source name", b});
  }
  for (const Case& c : cases) {
    std::string why;
    EXPECT_EQ(script::ParseScriptImage(c.bytes, &why), nullptr) << c.name;
    EXPECT_FALSE(why.empty()) << c.name;
    CScript s(script::kScriptPlain);
    EXPECT_THROW(s.LoadFromMemory(CStringUTF8("bad.sc"), c.bytes), CFileException) << c.name;
  }
}

TEST(Script, AttachedCopySharesCodeAndWritesThroughToTheSourceLocals) {
  auto source = std::make_unique<CScript>(script::kScriptLibrary);
  source->LoadFromMemory(CStringUTF8("util.lib"), Fixture());
  source->SetResult(4);
  {
    CScript copy(script::kScriptPlain);
    source->Attach(copy);
    EXPECT_EQ(copy.GetKind(), script::kScriptAttached);
    EXPECT_EQ(copy.GetName().str(), "ab") << "an attached copy is named by the source name";
    EXPECT_EQ(copy.GetResult(), 4);
    // The copy's locals are references to the source's, and Assign writes to the end of a
    // reference chain.
    copy.GetLocals()[0].Assign(CScriptValue(21));
    EXPECT_EQ(source->GetLocals()[0].GetInt(), 21);
    EXPECT_EQ(copy.Fetch(1), 60);
  }
  EXPECT_EQ(source->GetLocals()[0].GetInt(), 21) << "deleting the copy leaves the source intact";

  // A copy that outlives its source keeps the code alive and sees its locals gone.
  CScript orphan(script::kScriptPlain);
  source->Attach(orphan);
  source.reset();
  EXPECT_EQ(orphan.Fetch(1), 60);
  // The locals went with the source, so the reference answers null instead of pointing at freed
  // memory.
  EXPECT_EQ(orphan.GetLocals()[0].GetReferenced(), nullptr);
}

TEST(Script, NestedCodeCountsFromItsOwnStart) {
  CScript s(script::kScriptPlain);
  s.LoadFromMemory(CStringUTF8("main.sc"), Fixture());
  s.GetIPRef() = 1;
  // The nested script counts the outer script's offset 1 as its own 0, so fetching 61 there leaves
  // it at 1, not 2.
  std::unique_ptr<CScript> nested = CScript::MakeNested(s.GetCodePointer());
  EXPECT_EQ(nested->GetKind(), script::kScriptNested);
  EXPECT_EQ(nested->GetName().str(), "Attach Script");
  EXPECT_EQ(nested->Fetch(1), 61);
  EXPECT_EQ(nested->GetIP(), 1u);
  EXPECT_TRUE(nested->GetLocals().empty());
  EXPECT_FALSE(nested->JumpToLabel(0));
}

TEST(Script, LoadsThroughTheSharedArchiveWhichDiesWithTheLastScript) {
  const test_support::TempFolder temp("vm_script_test");
  const std::filesystem::path& dir = temp.path();
  const std::vector<uint8_t> image = Fixture();
  temp.write("start.sc", std::string_view(reinterpret_cast<const char*>(image.data()), image.size()));
  // A script left alive by another test would keep the archive past the block below, where it must
  // be gone.
  ASSERT_EQ(CScript::GetLiveCount(), 0);
  {
    CScript s(script::kScriptPlain);
    // No archive file: loose files only.
    CScript::CreateArchive(CStringUTF8("script.dat"), false, false);
    ASSERT_NE(CScript::GetSharedArchive(), nullptr);
    CScript::GetSharedArchive()->SetLooseFolder(dir.string());
    CArchiveFile* first = CScript::GetSharedArchive();
    CScript::CreateArchive(CStringUTF8("other.dat"), false, false);
    EXPECT_EQ(CScript::GetSharedArchive(), first) << "a second create does nothing";
    s.Load(CStringUTF8("start.sc"));
    EXPECT_EQ(s.GetSourceName().str(), "ab");
    try {
      s.Load(CStringUTF8("missing.sc"));
      ADD_FAILURE();
    } catch (const CFileException& e) {
      EXPECT_EQ(e.GetFileName().str(), "missing.sc");
      EXPECT_EQ(e.GetMessage().str(), "ファイルが見つかりません");
    }
  }
  EXPECT_EQ(CScript::GetSharedArchive(), nullptr);
  CScript s(script::kScriptPlain);
  EXPECT_THROW(s.Load(CStringUTF8("start.sc")), CFileException) << "no archive until created again";
}

TEST(Script, LiveCount) {
  const int32_t before = CScript::GetLiveCount();
  {
    CScript a(0);
    CScript b(0);
    EXPECT_EQ(CScript::GetLiveCount(), before + 2);
  }
  EXPECT_EQ(CScript::GetLiveCount(), before);
}

}  // namespace
