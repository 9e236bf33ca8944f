/*
 * Pins down the answers of the platform layer: drawing calls give fixed results and leave the
 * points passed to them alone, while file calls tell existing paths from missing ones. The file
 * test builds its paths as UTF-8 and converts them before each lookup.
 */
#include "documentshare/include/hmf/kq/pd_os.h"

#include <fstream>
#include <string>

#include <gtest/gtest.h>

#include "documentshare/include/hmf/kq/pd_utf16_string.h"
#include "documentshare/kqutil/tests/test_folder.h"

namespace {

TEST(PDOSTest, DrawingCallsAnswerWithoutTouchingTheirArguments) {
  // No context lives at this address, so a call that read through it would crash.
  auto* gc = reinterpret_cast<GraphicContext*>(0x10);
  tagPOINT previous{7, 9};
  EXPECT_FALSE(PDOS::MoveToEx(gc, 1, 2, &previous));
  EXPECT_EQ(previous.x, 7);
  EXPECT_EQ(previous.y, 9);
  EXPECT_FALSE(PDOS::LineTo(gc, 1, 2));
  EXPECT_FALSE(PDOS::PolyBezierTo(gc, &previous, 1));
  EXPECT_FALSE(PDOS::CloseFigure(gc));
  EXPECT_FALSE(PDOS::SetStdDC(gc));
  EXPECT_EQ(PDOS::DesktopWnd(), nullptr);
  tagPOINT size[2] = {{0, 0}, {30, 40}};
  EXPECT_TRUE(PDOS::DPtoLP(gc, size, 2));
  EXPECT_TRUE(PDOS::LPtoDP(gc, size, 2));
  EXPECT_EQ(size[1].x, 30);
  EXPECT_EQ(size[1].y, 40);
}

TEST(PDFileTest, ExistsForFilesAndDirectories) {
  kqutil_test::TestFolder folder;
  ASSERT_FALSE(folder.path().empty());
  const std::string file = folder.path() + "/caf\xC3\xA9.txt";
  // The unnamed stream closes at the end of this statement, so the file is complete before it is
  // looked up.
  std::ofstream(file) << "x";
  EXPECT_TRUE(PDFile::Exists(PDUTF16String(file, 1).c_str()));
  EXPECT_TRUE(PDFile::Exists(PDUTF16String(folder.path(), 1).c_str()));
  EXPECT_FALSE(PDFile::Exists(PDUTF16String(folder.path() + "/none", 1).c_str()));
  EXPECT_FALSE(PDFile::Exists(nullptr));
  EXPECT_EQ(PDFile::Size(L"/"), 0u);
  unsigned long size = 5;
  // A directory cannot be read as a file; the failed read leaves the caller's size at 5.
  EXPECT_EQ(PDFile::Read(L"/", &size), nullptr);
  EXPECT_EQ(size, 5u);
}

}  // namespace
