// The movie reader: a window of a file with the bounds rules the player's
// reader relies on.
#include "audio/movie/media_file.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <numeric>
#include <vector>

#include "tests/support/temp_folder.h"

namespace {

// A file of 100 bytes 0..99; the movie is bytes 10..59 (size 50).
class MediaFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string bytes(100, '\0');
    std::iota(bytes.begin(), bytes.end(), '\0');
    m_folder.write(m_folder.path() / "arc", bytes);
    const int fd = ::open((m_folder.path() / "arc").c_str(), O_RDONLY);
    ASSERT_GE(fd, 0);
    m_file.Attach(fd, 10, 50, CStringUTF8("movie.mpg"));
  }
  test_support::TempFolder m_folder{"vuma-media-file"};
  CMediaFile m_file;
};

TEST_F(MediaFileTest, SeeksInsideTheWindowOnly) {
  struct Case {
    int64_t to;
    bool accepted;
    int64_t position_after;
  };
  const Case cases[] = {
      {0, true, 0},    {20, true, 20},  {50, true, 50},  // the size itself is accepted
      {51, false, 50}, {-1, false, 50}, {INT64_MIN, false, 50}, {49, true, 49},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(m_file.SetPointer(c.to), c.accepted) << c.to;
    EXPECT_EQ(m_file.Position(), c.position_after) << c.to;
  }
  EXPECT_EQ(m_file.Size(), 50);
  EXPECT_EQ(m_file.Alignment(), 1);
}

TEST_F(MediaFileTest, ReadsAreCutAtTheEnd) {
  uint8_t buffer[64] = {};
  ASSERT_TRUE(m_file.SetPointer(45));
  EXPECT_EQ(m_file.Read(buffer, 64), 5);
  EXPECT_EQ(buffer[0], 55);
  EXPECT_EQ(buffer[4], 59);
  EXPECT_EQ(m_file.Position(), 50);
  EXPECT_EQ(m_file.Read(buffer, 64), 0);  // at the end
  ASSERT_TRUE(m_file.SetPointer(0));
  EXPECT_EQ(m_file.Read(buffer, 3), 3);
  EXPECT_EQ(buffer[0], 10);
}

TEST_F(MediaFileTest, AClonePositionIsItsOwn) {
  ASSERT_TRUE(m_file.SetPointer(30));
  auto clone = m_file.Clone();
  ASSERT_TRUE(clone);
  EXPECT_EQ(clone->Position(), 0);
  uint8_t b = 0;
  EXPECT_EQ(clone->Read(&b, 1), 1);
  EXPECT_EQ(b, 10);
  EXPECT_EQ(m_file.Position(), 30);
}

TEST_F(MediaFileTest, AShortOrFailedReadIsAnError) {
  // An entry that claims more than the file holds (a cut archive).
  const int fd = ::open((m_folder.path() / "arc").c_str(), O_RDONLY);
  ASSERT_GE(fd, 0);
  CMediaFile cut;
  cut.Attach(fd, 90, 50, CStringUTF8("cut.mpg"));
  std::vector<uint8_t> buffer(50, 0xEE);
  EXPECT_EQ(cut.Read(buffer.data(), 50), -1);
  EXPECT_EQ(cut.Position(), 0);
  // A handle that cannot be read at all (write-only).
  const int wfd = ::open((m_folder.path() / "arc").c_str(), O_WRONLY);
  ASSERT_GE(wfd, 0);
  CMediaFile unreadable;
  unreadable.Attach(wfd, 0, 10, CStringUTF8("w.mpg"));
  EXPECT_EQ(unreadable.Read(buffer.data(), 10), -1);
  CMediaFile closed;
  EXPECT_EQ(closed.Read(buffer.data(), 1), -1);
}

TEST_F(MediaFileTest, OpenFileTakesTheWholeFile) {
  CMediaFile loose;
  ASSERT_TRUE(loose.OpenFile((m_folder.path() / "arc").string(), CStringUTF8("a.avi")));
  EXPECT_EQ(loose.Size(), 100);
  EXPECT_FALSE(loose.OpenFile((m_folder.path() / "missing").string(), CStringUTF8("b.avi")));
  EXPECT_FALSE(loose.OpenFile(m_folder.path().string(), CStringUTF8("c.avi")));  // a folder
}

}  // namespace
