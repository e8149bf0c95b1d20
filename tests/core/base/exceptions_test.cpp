// The thrown types: what each carries and what the run loop shows for it.
#include "core/base/exceptions.h"

#include <gtest/gtest.h>

namespace {

TEST(Exceptions, TextsForTheRunLoop) {
  EXPECT_EQ(CString("読み込めません").utf8_text(), "読み込めません");
  EXPECT_EQ(CExecException("Failed to create script object.").utf8_text(),
            "Failed to create script object.");
  const CFileException file("data.arc", "ファイルが見つかりません");
  EXPECT_EQ(file.GetFileName().str(), "data.arc");
  EXPECT_EQ(file.GetMessage().str(), "ファイルが見つかりません");
  EXPECT_EQ(file.utf8_text(), "data.arc\nファイルが見つかりません");
  const tagDirect3DException d3d(static_cast<int32_t>(0x887A0005), "device removed");
  EXPECT_EQ(d3d.GetResult(), static_cast<int32_t>(0x887A0005));
  // 0x887A0005 has its top bit set, so as an int32_t the code is negative, and GetResult must keep
  // that sign.
  EXPECT_LT(d3d.GetResult(), 0);
  EXPECT_EQ(d3d.utf8_text(), "device removed");
  EXPECT_EQ(CSoftResetException(1).GetCode(), 1);
  EXPECT_EQ(CSoftResetException().GetCode(), 0);
  EXPECT_EQ(CSoftResetException().utf8_text(), "");
}

TEST(Exceptions, ABareMessageIsRethrownAsAnEngineError) {
  // The module boundary's pattern: catch the bare message, add the trace.
  try {
    try {
      throw CString(FormatString("%s が見つかりません。", "a.png"));
    } catch (const CString& message) {
      // The new error starts from the caught text and Append extends that same text, so the outer
      // handler receives the message and the trace as one string.
      CExecException error(message);
      error.Append(FormatString("\n%s(%u)", "main", 3u).str());
      throw error;
    }
  } catch (const CExecException& e) {
    EXPECT_EQ(e.utf8_text(), "a.png が見つかりません。\nmain(3)");
    // GetLength counts characters, not bytes: 15 for the message line, 1 for the line break and 7
    // for "main(3)" give 23, while the UTF-8 text takes 41 bytes.
    EXPECT_EQ(e.GetLength(), 23);
  }
}

TEST(Exceptions, CopyingAnEngineErrorCopiesItsText) {
  CExecException a("abc");
  ASSERT_EQ(a.GetLength(), 3);
  CExecException b(a);
  EXPECT_EQ(b.str(), "abc");
  // Assigning a shorter text must bring the length down with it, from 3 to 2.
  b = CExecException("xy");
  EXPECT_EQ(b.GetLength(), 2);
  // Copies go through the zero-terminated text.
  CExecException c(CStringUTF8(std::string("a\0b", 3)));
  EXPECT_EQ(c.str(), "a");
}

TEST(Exceptions, EngineTypesAreNotStandardExceptions) {
  bool engine = false;
  try {
    // The inner handler sees the exception first, so a CFileException derived from std::exception
    // would stop there and never reach the outer one.
    try {
      throw CFileException("x", "y");
    } catch (const std::exception&) {
      FAIL() << "a file error was caught as a standard exception";
    }
  } catch (const CFileException&) {
    engine = true;
  }
  EXPECT_TRUE(engine);
}

}  // namespace
