#include "documentshare/dvsrc/dv_globals.h"
#include "documentshare/zpdf/pdcore/model/pd_doc.h"

#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

// The bridge's callback as the tests see it: every call is kept, and id
// 1818 answers 77 in the result word.
struct BridgeCall {
  unsigned int id;
  long value1, value2;
  void* data;
};
static std::vector<BridgeCall> g_bridgeCalls;

static void RecordBridgeCall(unsigned int id, long value1, long value2, void* data, void* data2, void* result,
                             void* data4) {
  EXPECT_EQ(data2, nullptr);
  EXPECT_EQ(data4, nullptr);
  ASSERT_NE(result, nullptr);
  EXPECT_EQ(*static_cast<int*>(result), 0);
  g_bridgeCalls.push_back({id, value1, value2, data});
  if (id == 1818) *static_cast<int*>(result) = 77;
}

namespace {

// Leaves the process-wide values as the next test expects them.
class DvGlobalsTest : public testing::Test {
 protected:
  void SetUp() override { PDSetComponentCallBack(&RecordBridgeCall); }
  void TearDown() override {
    PDSetComponentCallBack(nullptr);
    DvSetZoomFactor(1.0);
    DvSetViewExtFactor(1.0, 1.0);
    DvSetCurrentGC(nullptr);
    g_bridgeCalls.clear();
  }
};

TEST_F(DvGlobalsTest, TwipsAndPixelsTable) {
  struct Row {
    double processZoom, extX, extY;
    long x, y;
    double zoom;
    int32_t px, py;
  };
  const Row rows[] = {
      {1.0, 1, 1, 15, 30, 0, 1, 2},     // zoom 0: the process zoom
      {1.5, 2, 1, 15, 30, 0, 3, 3},     // 1 * 1.5 * 2 + 0.5, 2 * 1.5 + 0.5
      {1.0, 1, 1, -15, 0, 1, 0, 0},     // -1 + 0.5 truncates toward zero
      {1.0, 1, 1, 22, 7, 1, 1, 0},      // 1.96 and 0.97 truncated
      {3.0, 1, 1, 150, 300, 0.5, 5, 10},  // an explicit zoom beats the process zoom
  };
  for (const Row& r : rows) {
    DvSetZoomFactor(r.processZoom);
    DvSetViewExtFactor(r.extX, r.extY);
    const tagPOINT p = ConvertTwipToPixel(r.x, r.y, r.zoom);
    EXPECT_EQ(p.x, r.px) << r.x << "," << r.y << " zoom " << r.zoom;
    EXPECT_EQ(p.y, r.py) << r.x << "," << r.y << " zoom " << r.zoom;
  }
  DvSetZoomFactor(1.0);
  DvSetViewExtFactor(2.0, 2.0);  // pixel to twip has no view-extent factor
  EXPECT_EQ(ConvertPixelToTwip(-1, 0, 1).x, -15);
  EXPECT_EQ(ConvertPixelToTwip(2, 3, 0).y, 45);
  EXPECT_EQ(ConvertPixelToTwip(1, 1, 2).x, 7);  // 7.5 truncated
}

TEST_F(DvGlobalsTest, PixelMappedContextLeavesTwipToPixelAloneOnly) {
  GraphicContext gc;
  gc.SetMapMode(GraphicContext::kMapPixels);
  DvSetCurrentGC(&gc);
  DvSetZoomFactor(2.0);
  EXPECT_EQ(ConvertTwipToPixel(150, 45, 0).x, 150);
  EXPECT_EQ(ConvertTwipToPixel(150, 45, 0).y, 45);
  EXPECT_EQ(ConvertPixelToTwip(10, 4, 0).x, 75);
  EXPECT_EQ(ConvertPixelToTwip(10, 4, 0).y, 30);
}

TEST_F(DvGlobalsTest, ZoomOfZeroOrLessIsRefusedSoPixelToTwipNeverDividesByZero) {
  DvSetZoomFactor(1.25);
  for (double bad : {0.0, -1.0, -0.001}) {
    DvSetZoomFactor(bad);
    EXPECT_EQ(DvGetZoomFactor(), 1.25) << bad;
  }
  EXPECT_EQ(ConvertPixelToTwip(5, 10, 0).x, 60);
  EXPECT_EQ(ConvertPixelToTwip(5, 10, 0).y, 120);
}

TEST_F(DvGlobalsTest, CheckMarkPointsByRotation) {
  const tagPOINT p1{0, 0}, p2{30, 60};
  struct Row {
    int degree;
    tagPOINT a, b, c;
  };
  const Row rows[] = {
      {0, {0, 40}, {15, 60}, {30, 0}},   {360, {0, 40}, {15, 60}, {30, 0}},
      {90, {10, 0}, {0, 30}, {30, 60}},  {180, {30, 20}, {15, 0}, {0, 60}},
      {270, {20, 60}, {30, 30}, {0, 0}},
  };
  for (const Row& r : rows) {
    tagPOINT out[3] = {{r.degree, 0}, {-9, -9}, {-9, -9}};
    PDCalcCheckMarkPoints(p1, p2, out);
    const tagPOINT want[3] = {r.a, r.b, r.c};
    for (int i = 0; i < 3; ++i) {
      EXPECT_EQ(out[i].x, want[i].x) << r.degree << " point " << i;
      EXPECT_EQ(out[i].y, want[i].y) << r.degree << " point " << i;
    }
  }
  tagPOINT untouched[3] = {{45, 1}, {2, 3}, {4, 5}};
  PDCalcCheckMarkPoints(p1, p2, untouched);
  EXPECT_EQ(untouched[0].x, 45);
  EXPECT_EQ(untouched[0].y, 1);
  EXPECT_EQ(untouched[2].y, 5);
  // Thirds truncate: a box 10 high puts the 0-degree start at 6 (6.67).
  tagPOINT small[3] = {{0, 0}, {}, {}};
  PDCalcCheckMarkPoints({0, 0}, {10, 10}, small);
  EXPECT_EQ(small[0].y, 6);
}

TEST_F(DvGlobalsTest, SplitPathTable) {
  struct Row {
    const char* path;
    const char* dir;
    const char* name;
    const char* ext;
  };
  const Row rows[] = {
      {"/a.b/c", "/a.b/", "c", ".b/c"},  // a dot in a folder name counts
      {"x.pdf  ", "", "x.pdf  ", ".pdf"},
      {"/tmp/deck.ppt", "/tmp/", "deck.ppt", ".ppt"},
      {"noext", "", "noext", ""},
      {"/dir/", "/dir/", "", ""},
  };
  for (const Row& r : rows) {
    char dir[64], name[64], ext[64];
    SplitPath(r.path, dir, name, ext);
    EXPECT_STREQ(dir, r.dir) << r.path;
    EXPECT_STREQ(name, r.name) << r.path;
    EXPECT_STREQ(ext, r.ext) << r.path;
    wchar_t wpath[64], wdir[64], wname[64], wext[64];
    for (size_t i = 0; i <= std::strlen(r.path); ++i) wpath[i] = static_cast<wchar_t>(r.path[i]);
    SplitPath(wpath, wdir, wname, wext);
    EXPECT_EQ(std::wstring(wext).size(), std::strlen(r.ext)) << r.path;
    EXPECT_EQ(std::wstring(wname).size(), std::strlen(r.name)) << r.path;
  }
  char only[16] = "keep";
  SplitPath("a/b.c", nullptr, nullptr, only);
  EXPECT_STREQ(only, ".c");
  SplitPath(static_cast<const char*>(nullptr), only, only, only);
  EXPECT_STREQ(only, ".c");
  // Only the first 1024 characters are looked at.
  std::string longPath(1030, 'a');
  longPath[1028] = '.';
  std::vector<char> name(longPath.size() + 1), ext(longPath.size() + 1);
  SplitPath(longPath.c_str(), nullptr, name.data(), ext.data());
  EXPECT_EQ(std::strlen(name.data()), 1024u);
  EXPECT_STREQ(ext.data(), "");
}

TEST_F(DvGlobalsTest, Utf8NameToHfsUnitsIsChecked) {
  HFSUniStr255 out{};
  ASSERT_EQ(ConvertUTF8NameToHFSUniStr255("d\xC3\xA9j\xF0\x9F\x98\x80", &out), 0);
  ASSERT_EQ(out.length, 5);  // d, e-acute, j, and a surrogate pair
  EXPECT_EQ(out.unicode[0], 'd');
  EXPECT_EQ(out.unicode[1], 0xE9);
  EXPECT_EQ(out.unicode[3], 0xD83D);
  EXPECT_EQ(out.unicode[4], 0xDE00);

  HFSUniStr255 kept{};
  kept.length = 9;
  const std::string at255(255, 'n'), over(256, 'n');
  struct Row {
    const char* name;
    int status;
  };
  const Row rows[] = {
      {"bad\xC3", -50},          // cut sequence
      {"\xC0\xAF", -50},         // overlong
      {"\xED\xA0\x80", -50},     // a surrogate
      {over.c_str(), -50},       // more than 255 units
      {nullptr, -50},
  };
  for (const Row& r : rows) {
    EXPECT_EQ(ConvertUTF8NameToHFSUniStr255(r.name, &kept), r.status);
    EXPECT_EQ(kept.length, 9);
  }
  EXPECT_EQ(ConvertUTF8NameToHFSUniStr255(at255.c_str(), &kept), 0);
  EXPECT_EQ(kept.length, 255);
}

TEST_F(DvGlobalsTest, WideIntegerAndCaselessCompare) {
  EXPECT_EQ(mac_wtoi(L"  -42x"), -42);
  EXPECT_EQ(mac_wtoi(L"+7"), 7);
  EXPECT_EQ(mac_wtoi(L"abc"), 0);
  EXPECT_EQ(mac_wtoi(nullptr), 0);
  EXPECT_EQ(mac_wtoi(L"99999999999"), 2147483647);
  EXPECT_EQ(mac_wcsicmp(L"Deck.PPT", L"deck.ppt"), 0);
  EXPECT_EQ(mac_wcsicmp(L"deck", L"deck.ppt"), -1);
  EXPECT_EQ(mac_wcsicmp(L"a", nullptr), -1);
}

TEST_F(DvGlobalsTest, InflateRectAndInvalidateRect) {
  Rect r{10, 20, 30, 40};
  InflateRect(&r, 5, 2);
  EXPECT_EQ(r.left, 15);
  EXPECT_EQ(r.right, 45);
  EXPECT_EQ(r.top, 8);
  EXPECT_EQ(r.bottom, 32);
  InflateRect(nullptr, 1, 1);
  EXPECT_EQ(InvalidateRect(nullptr, r, 3), 3);
}

TEST_F(DvGlobalsTest, CallbackMessagesReachTheBridgeAsUiIds) {
  struct Row {
    int code;
    unsigned int id;
  };
  const Row rows[] = {{3, 1510},     {13, 1514},   {18, 1517},   {161, 1502}, {162, 1503},
                      {201, 1501},   {300, 1816},  {301, 1817},  {302, 1818}, {303, 1819},
                      {304, 304},    {305, 1820},  {65281, 6035}, {1003, 1003}, {1506, 1506},
                      {6035, 6035}};
  int payload = 0;
  for (const Row& r : rows) {
    g_bridgeCalls.clear();
    const int answer = SendGlobalCallbackMessage(7, r.code, 11, 22, &payload);
    ASSERT_EQ(g_bridgeCalls.size(), 1u) << r.code;
    EXPECT_EQ(g_bridgeCalls[0].id, r.id) << r.code;
    EXPECT_EQ(g_bridgeCalls[0].value1, 11);
    EXPECT_EQ(g_bridgeCalls[0].value2, 22);
    EXPECT_EQ(g_bridgeCalls[0].data, &payload);
    EXPECT_EQ(answer, r.id == 1818 ? 77 : 0) << r.code;
  }
}

// The model's own messages (tool tips, the cursor reset, named actions,
// document states) have no path to the viewer but the model's hook: the
// bridge's callback must be behind it, mapped as any other message.
TEST_F(DvGlobalsTest, TheModelsMessagesReachTheBridgeOnceItIsSet) {
  struct Row {
    int kind, code;
    unsigned int id;
  };
  const Row rows[] = {{7, 162, 1503}, {7, 1506, 1506}, {7, 1507, 1507}, {7, 65281, 6035}, {0, 201, 1501}};
  for (const Row& r : rows) {
    g_bridgeCalls.clear();
    EXPECT_EQ(CPDDoc::SendGlobalCallbackMessage(r.kind, r.code, 5, 6, nullptr), 1) << r.code;
    ASSERT_EQ(g_bridgeCalls.size(), 1u) << r.code;
    EXPECT_EQ(g_bridgeCalls[0].id, r.id) << r.code;
    EXPECT_EQ(g_bridgeCalls[0].value1, 5);
    EXPECT_EQ(g_bridgeCalls[0].value2, 6);
  }

  PDSetComponentCallBack(nullptr);
  g_bridgeCalls.clear();
  EXPECT_EQ(CPDDoc::SendGlobalCallbackMessage(7, 1507, 0, 0, nullptr), 0);
  EXPECT_TRUE(g_bridgeCalls.empty());
}

}  // namespace
