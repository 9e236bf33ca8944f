#include "video/SvcClientEngine/vlx_camera_list_analyzer.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "video/common/vlx_result.h"
#include "video/common/vlx_trace.h"

namespace {

class CapturingTrace : public IVlxTraceSink {
 public:
  int OnTrace(unsigned long, char* text, int) override {
    lines.emplace_back(text);
    return 0;
  }
  bool Has(const std::string& text) const {
    for (const std::string& l : lines)
      if (l.find(text) != std::string::npos) return true;
    return false;
  }
  std::vector<std::string> lines;
};

VlxCameraCapability Cap(int type, uint32_t w, uint32_t h, float maxFps, float minFps = 1.0f) {
  return {type, w, h, minFps, maxFps};
}

TEST(CameraListAnalyzer, FormatLayoutIsFiveFourByteFields) {
  // pixel type 2, 1280 x 720, 7.5 to 30.0 fps
  const unsigned char bytes[] = {0x02, 0x00, 0x00, 0x00, 0x00, 0x05, 0x00, 0x00, 0xD0, 0x02,
                                 0x00, 0x00, 0x00, 0x00, 0xF0, 0x40, 0x00, 0x00, 0xF0, 0x41};
  VlxCameraCapability cap;
  ASSERT_EQ(sizeof(bytes), sizeof(cap));
  std::memcpy(&cap, bytes, sizeof(cap));
  EXPECT_EQ(cap.eVideoType, 2);
  EXPECT_EQ(cap.dwWidth, 1280u);
  EXPECT_EQ(cap.dwHeight, 720u);
  EXPECT_EQ(cap.fMinFps, 7.5f);
  EXPECT_EQ(cap.fMaxFps, 30.0f);
}

TEST(CameraListAnalyzer, SearchPicksTheNearestQualifyingFormat) {
  struct Case {
    const char* name;
    std::vector<VlxCameraCapability> list;
    VlxCaptureType type;
    VlxCameraCapability want;
  } cases[] = {
      {"720p only up to 10 fps drops to class 2 and takes 640 x 480",
       {Cap(1, 1280, 720, 10), Cap(1, 640, 480, 30)}, VlxCaptureType_Large, Cap(1, 640, 480, 30)},
      {"class 3 takes the nearest large format", {Cap(1, 1920, 1080, 30), Cap(1, 1280, 720, 30), Cap(1, 640, 360, 30)},
       VlxCaptureType_Large, Cap(1, 1280, 720, 30)},
      {"class 2 needs 24 fps", {Cap(1, 1280, 720, 30), Cap(1, 640, 360, 20)}, VlxCaptureType_Medium,
       Cap(1, 1280, 720, 30)},
      {"class 1 takes the nearest over 320 x 180", {Cap(1, 1280, 720, 30), Cap(1, 640, 360, 30), Cap(1, 352, 288, 30)},
       VlxCaptureType_Small, Cap(1, 352, 288, 30)},
      {"above 30 fps never qualifies", {Cap(1, 1280, 720, 60), Cap(1, 1920, 1080, 30)}, VlxCaptureType_Large,
       Cap(1, 1920, 1080, 30)},
      {"priority 2 beats 0 when first", {Cap(2, 640, 360, 30), Cap(1, 640, 360, 30)}, VlxCaptureType_Medium,
       Cap(2, 640, 360, 30)},
      {"priority 2 beats 0 when second", {Cap(1, 640, 360, 30), Cap(2, 640, 360, 30)}, VlxCaptureType_Medium,
       Cap(2, 640, 360, 30)},
      {"priority 1 beats -1", {Cap(0, 640, 360, 30), Cap(3, 640, 360, 30)}, VlxCaptureType_Medium,
       Cap(3, 640, 360, 30)},
      {"priority 1 loses to 2", {Cap(5, 640, 360, 30), Cap(3, 640, 360, 30)}, VlxCaptureType_Medium,
       Cap(5, 640, 360, 30)},
      {"a higher rate wins a tie", {Cap(1, 640, 360, 25), Cap(1, 640, 360, 30)}, VlxCaptureType_Medium,
       Cap(1, 640, 360, 30)},
      {"otherwise the first wins a tie", {Cap(1, 640, 360, 30, 5), Cap(1, 640, 360, 30, 10), Cap(4, 640, 360, 30)},
       VlxCaptureType_Medium, Cap(1, 640, 360, 30, 5)},
      {"a negative pixel type takes no part in the tie-break", {Cap(-1, 640, 360, 25), Cap(2, 640, 360, 30)},
       VlxCaptureType_Medium, Cap(-1, 640, 360, 25)},
      {"nor does one above 15", {Cap(2, 640, 360, 25), Cap(16, 640, 360, 30)}, VlxCaptureType_Medium,
       Cap(2, 640, 360, 25)},
      {"only small formats: the first", {Cap(1, 160, 120, 30), Cap(1, 176, 144, 30)}, VlxCaptureType_Small,
       Cap(1, 160, 120, 30)},
  };
  CVlxCameraListAnalyzer* a = CVlxCameraListAnalyzer::xCreate(nullptr);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    VlxCameraCapability out{};
    ASSERT_EQ(a->SearchCameraParam(static_cast<int>(c.list.size()), c.list.data(), c.type, &out), VLX_S_OK);
    EXPECT_EQ(std::memcmp(&out, &c.want, sizeof(out)), 0)
        << out.eVideoType << " " << out.dwWidth << "x" << out.dwHeight << " " << out.fMinFps << "-" << out.fMaxFps;
  }
  CVlxCameraListAnalyzer::xDestroy(a);
  EXPECT_EQ(a, nullptr);
}

TEST(CameraListAnalyzer, ApproximateDistanceAndPriorityTable) {
  const VlxCameraCapability list[] = {Cap(1, 1280, 720, 10), Cap(1, 640, 480, 30)};
  EXPECT_EQ(CVlxCameraListAnalyzer::xFilterCaptureParamBest(2, list, 1280, 720, 15), -1);
  EXPECT_EQ(CVlxCameraListAnalyzer::xFilterCaptureParamBest(2, list, 640, 360, 24), 1);
  EXPECT_EQ(CVlxCameraListAnalyzer::xFilterCaptureParamBest(0, list, 640, 360, 24), -1);
  const int want[16] = {-1, 0, 2, 1, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
  for (int i = 0; i < 16; ++i) EXPECT_EQ(CVlxCameraListAnalyzer::m_nPriorityColorSpace[i], want[i]) << i;
}

TEST(CameraListAnalyzer, AFailedSearchWarnsAndRefusesAnEmptyList) {
  CapturingTrace trace;
  CVlxTrace::instance()->SetExternalSink(&trace);
  CVlxCameraListAnalyzer* a = CVlxCameraListAnalyzer::xCreate(nullptr);
  const VlxCameraCapability list[] = {Cap(1, 160, 120, 30)};
  VlxCameraCapability out{};
  EXPECT_EQ(a->SearchCameraParam(1, list, VlxCaptureType_Small, &out), VLX_S_OK);
  EXPECT_EQ(a->SearchCameraParam(0, list, VlxCaptureType_Small, &out), VLX_E_INVALIDARG);
  EXPECT_EQ(a->SearchCameraParam(1, nullptr, VlxCaptureType_Small, &out), VLX_E_INVALIDARG);
  EXPECT_EQ(a->SearchCameraParam(1, list, VlxCaptureType_Small, nullptr), VLX_E_INVALIDARG);
  CVlxTrace::instance()->SetExternalSink(nullptr);
  EXPECT_TRUE(trace.Has("[Encode Control] CVlxCameraListAnalyzer::SearchCameraParam, wrong capture type, eType = 1"));
  EXPECT_TRUE(trace.Has("[Encode Control] CVlxCameraListAnalyzer::SearchCameraParam, idx = 0"));
  CVlxCameraListAnalyzer::xDestroy(a);
}

TEST(CameraListAnalyzer, KeepsTheListUntilADifferentOneArrives) {
  CVlxCameraListAnalyzer* a = CVlxCameraListAnalyzer::xCreate(nullptr);
  std::vector<VlxCameraCapability> list = {Cap(1, 640, 360, 30), Cap(2, 1280, 720, 30)};
  bool same = true;
  EXPECT_EQ(a->SetCameraList(0, list.data(), same), VLX_E_INVALIDARG);
  EXPECT_FALSE(a->IsInitialized());
  ASSERT_EQ(a->SetCameraList(2, list.data(), same), VLX_S_OK);
  EXPECT_FALSE(same);
  EXPECT_TRUE(a->IsInitialized());
  ASSERT_EQ(a->SetCameraList(2, list.data(), same), VLX_S_OK);
  EXPECT_TRUE(same);
  EXPECT_TRUE(a->xCheckIfSameCamera(2, list.data()));
  EXPECT_FALSE(a->xCheckIfSameCamera(1, list.data()));
  list[1].fMinFps = 2.0f;
  EXPECT_FALSE(a->xCheckIfSameCamera(2, list.data()));
  ASSERT_EQ(a->SetCameraList(2, list.data(), same), VLX_S_OK);
  EXPECT_FALSE(same);
  // The stored copy is the analyzer's own.
  list[1].dwWidth = 1;
  VlxCameraCapability out{};
  bool changed = false;
  ASSERT_EQ(a->GetCameraCaptureParam(VlxCaptureType_Large, &out, changed), VLX_S_OK);
  EXPECT_EQ(out.dwWidth, 1280u);
  CVlxCameraListAnalyzer::xDestroy(a);
}

TEST(CameraListAnalyzer, ReportsOnlyRealChangesOfTheCurrentFormat) {
  CVlxCameraListAnalyzer* a = CVlxCameraListAnalyzer::xCreate(nullptr);
  VlxCameraCapability out{};
  bool changed = false;
  EXPECT_EQ(a->GetCameraCaptureParam(VlxCaptureType_Medium, &out, changed), 1);
  const VlxCameraCapability initial = a->CurrentCapability();
  EXPECT_EQ(initial.eVideoType, 1);
  EXPECT_EQ(initial.dwWidth, 120u);
  EXPECT_EQ(initial.dwHeight, 90u);
  EXPECT_EQ(initial.fMinFps, 15.0f);
  EXPECT_EQ(initial.fMaxFps, 15.0f);

  const VlxCameraCapability list[] = {Cap(1, 640, 360, 30, 15), Cap(1, 1280, 720, 30, 15)};
  bool same = false;
  ASSERT_EQ(a->SetCameraList(2, list, same), VLX_S_OK);
  EXPECT_EQ(a->GetCameraCaptureParam(VlxCaptureType_Medium, nullptr, changed), 1);

  ASSERT_EQ(a->GetCameraCaptureParam(VlxCaptureType_Medium, &out, changed), VLX_S_OK);
  EXPECT_TRUE(changed);
  EXPECT_EQ(a->CurrentCapability().dwWidth, 640u);
  ASSERT_EQ(a->GetCameraCaptureParam(VlxCaptureType_Medium, &out, changed), VLX_S_OK);
  EXPECT_FALSE(changed);

  struct Case {
    float minFps, maxFps;
    int type;
    bool changed;
  } cases[] = {{15.0005f, 30.0005f, 1, false}, {15.0f, 30.002f, 1, true}, {15.002f, 30.0f, 1, true},
               {15.0f, 30.0f, 2, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.minFps << " " << c.maxFps << " type " << c.type);
    a->SetCurrentCapability(Cap(c.type, 640, 360, c.maxFps, c.minFps));
    ASSERT_EQ(a->GetCameraCaptureParam(VlxCaptureType_Medium, &out, changed), VLX_S_OK);
    EXPECT_EQ(changed, c.changed);
    EXPECT_EQ(out.dwWidth, 640u);
  }
  ASSERT_EQ(a->GetCameraCaptureParam(VlxCaptureType_Large, &out, changed), VLX_S_OK);
  EXPECT_TRUE(changed);
  EXPECT_EQ(a->CurrentCapability().dwWidth, 1280u);
  CVlxCameraListAnalyzer::xDestroy(a);
}

TEST(CameraListAnalyzer, DenoisingStartsAt720p) {
  CVlxCameraListAnalyzer* a = CVlxCameraListAnalyzer::xCreate(nullptr);
  struct Case {
    uint32_t w, h;
    bool want;
  } cases[] = {{1280, 720, true}, {1920, 1080, true}, {1279, 720, false}, {1280, 719, false}, {640, 360, false}};
  for (const Case& c : cases) {
    bool out = !c.want;
    const VlxCameraCapability cap = Cap(1, c.w, c.h, 30);
    EXPECT_EQ(a->GetDenoiseType(out, &cap), VLX_S_OK);
    EXPECT_EQ(out, c.want) << c.w << "x" << c.h;
  }
  bool out = false;
  EXPECT_EQ(a->GetDenoiseType(out, nullptr), VLX_E_INVALIDARG);
  CVlxCameraListAnalyzer::xDestroy(a);
}

}  // namespace
