/*
 * Drives the SVC encoder wrapper over a scripted codec bundle and judges it from three sides: the
 * status codes it returns, the bundle's call log and what the recording sink was given. The
 * fixture installs the bundle before an encoder exists, because Init loads it, and then InitWith
 * makes the encoder and hands it a mode set. Tests plant a codec output record in the folder, pass
 * a picture to EncodeFrame or GetPauseFrame and look at the layers that come out. Time is manual,
 * so a test must advance it itself before the frame rate filter lets a second picture through.
 */
#include "video/SvcClientEngine/vlx_h264_svc_encoder.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/base/testing/hex_bytes.h"
#include "video/SvcClientEngine/tests/vlx_codec_bundles.h"
#include "video/SvcClientEngine/tests/vlx_test_support.h"
#include "video/common/vlx_result.h"

namespace {

// Copies what each callback hands over, so a test can look at it after the encoder call has
// returned. Each method answers 0.
class RecordingSink : public IVlxEncoderSink {
 public:
  struct Layer {
    unsigned long timeStamp;
    std::vector<uint8_t> bytes;
    std::vector<int> nalLengths;
    bool pictureLayer;
  };
  int32_t OnFrameEncoded(unsigned long timeStamp, unsigned char* bits, int* nalLengths, int nalCount,
                         bool pictureLayer) override {
    Layer l{timeStamp, {}, std::vector<int>(nalLengths, nalLengths + nalCount), pictureLayer};
    // The callback carries no total size, so the number of octets to copy is the sum of the NAL
    // lengths: 8 and 5 give 13.
    int total = 0;
    for (int n : l.nalLengths) total += n;
    l.bytes.assign(bits, bits + total);
    layers.push_back(l);
    return 0;
  }
  int32_t OnEncodeParamChanged(SVCEncodingParam* param) override {
    // Kept as raw octets, not as a struct, so that a whole record can be compared with a
    // hand-written image, with no field left out.
    records.emplace_back(reinterpret_cast<uint8_t*>(param), reinterpret_cast<uint8_t*>(param) + sizeof *param);
    return 0;
  }
  int32_t OnInputFrameRateChanged(float fps) override {
    rates.push_back(fps);
    return 0;
  }
  int32_t OnFramePacked(unsigned long) override { return 0; }

  std::vector<Layer> layers;
  std::vector<std::vector<uint8_t>> records;
  std::vector<float> rates;
};

// The usual mode set: two layers whose bit rates add up to 800000, the total the hand-written
// record expects. Changing a number here means changing that record too.
tagSvcEncodeParam TwoLayers() {
  tagSvcEncodeParam m{};
  m.nModeNum = 2;
  m.nWidth[0] = 320;
  m.nHeight[0] = 180;
  m.fFrameRate[0] = 15.0f;
  m.nBitRate[0] = 200000;
  m.nWidth[1] = 640;
  m.nHeight[1] = 360;
  m.fFrameRate[1] = 30.0f;
  m.nBitRate[1] = 600000;
  m.nLayerFlag[0] = m.nLayerFlag[1] = 1;
  m.nRateControlMode = 0;  // Init makes it 1
  m.nPadding = 1;          // Init makes it 0
  m.nLongTermRef = 1;
  m.bMultipleSlices = 1;
  return m;
}

// Wraps a mode set as I420 input. The braces zero the remaining fields, so nDenoiseType is 0
// unless a test sets it.
tagVlxEncodeParam Param(const tagSvcEncodeParam& svc) {
  tagVlxEncodeParam p{};
  p.nCodecType = 1;
  p.eCaptureVideoType = VlxI420;
  p.svc = svc;
  return p;
}

// A packed field's value: gtest binds references, which packed fields
// cannot give.
template <typename T>
T Val(T v) {
  return v;
}

// Writes two upper-case digits an octet with no spaces, the form in which the bundle's log shows a
// record; the octet 0x2D becomes "2D". Lower case would make the search in the log fail.
std::string HexOf(const void* p, size_t n) {
  static const char* digits = "0123456789ABCDEF";
  std::string out;
  for (size_t i = 0; i < n; ++i) {
    const uint8_t b = static_cast<const uint8_t*>(p)[i];
    out += digits[b >> 4];
    out += digits[b & 15];
  }
  return out;
}

// The encoder is reference counted, so the smart pointer gives its reference back instead of
// deleting the object.
struct ReleaseEncoder {
  void operator()(CVlxH264SvcEncoder* e) const { e->Release(); }
};
using EncoderPtr = std::unique_ptr<CVlxH264SvcEncoder, ReleaseEncoder>;

EncoderPtr MakeEncoder() {
  auto* e = new CVlxH264SvcEncoder();
  // Takes the reference that ReleaseEncoder later gives back. Without it the two would not
  // balance.
  e->AddRef();
  return EncoderPtr(e);
}

// Gives each test its own codec folder, sink and manual time. The encoder is made by the test, so
// that it can also look at the state before Init.
class H264SvcEncoderTest : public vlx_test::ManualTime {
 protected:
  void SetUp() override {
    ManualTime::SetUp();
    folder.Install("vlxfakecodec", "cadexenc.bundle");
    folder.Probe(folder.Root() + "/cadexenc.bundle");
  }
  void TearDown() override {
    // The encoder goes first, while the manual time and the codec folder it worked with are still
    // there.
    encoder.reset();
    ManualTime::TearDown();
  }
  // Assigning the new encoder releases an earlier one, so a test can call this again for each
  // case.
  void InitWith(const tagSvcEncodeParam& svc) {
    encoder = MakeEncoder();
    tagVlxEncodeParam p = Param(svc);
    ASSERT_EQ(encoder->Init(&p, &sink), VLX_S_OK);
  }
  // Sets the capture format and rebuilds with the mode set.
  void Rebuild(int type, uint32_t w, uint32_t h, float fps, const tagSvcEncodeParam& svc) {
    // The fields are pixel type, width, height, frame rate and time stamp.
    video_frame_struct_ f{type, w, h, fps, 0};
    ASSERT_EQ(encoder->SetVideoFormat(&f), VLX_S_OK);
    tagVlxEncodeParam p = Param(svc);
    ASSERT_EQ(encoder->SetEncodeParam(&p), VLX_S_OK);
  }
  // Counts plain substrings, so "encoder.8 2" would also match an option 20; a trailing space in
  // the argument rules that out. A text that is not in the log gives 0.
  int Count(const std::string& what) {
    const std::string log = folder.Log();
    int n = 0;
    for (size_t at = log.find(what); at != std::string::npos; at = log.find(what, at + 1)) ++n;
    return n;
  }
  std::vector<uint8_t> Picture(int type, uint32_t w, uint32_t h) {
    // Asks the encoder for the size its own check uses: 640 x 360 in I420 takes 345600 octets.
    return std::vector<uint8_t>(CVlxH264SvcEncoder::PictureBytes(type, w, h), 0x40);
  }

  vlx_test::CodecFolder folder;
  RecordingSink sink;
  EncoderPtr encoder;
};

// The codec record after Init with two layers, written out by hand from the
// layout: capture 1280 x 720 pixel type 4 at 24 fps.
TEST_F(H264SvcEncoderTest, TheRecordOfATwoLayerModeSetMatchesTheHandWrittenBytes) {
  InitWith(TwoLayers());
  // The head takes 59 octets and each spatial layer 172, so 59 + 4 * 172 = 747 leaves room for
  // four layers. What is not put below stays zero, and the comparison demands those zeros as well.
  std::vector<uint8_t> want(747, 0);
  auto put = [&](size_t at, const char* hex) {
    const std::vector<uint8_t> b = qvx_testing::Hex(hex);
    std::memcpy(want.data() + at, b.data(), b.size());
  };
  put(0, "00 05 00 00  d0 02 00 00");  // 1280 x 720
  // The total is the sum over the layers, 200000 + 600000 = 800000 = 0x0C3500, lowest octet first.
  put(12, "00 35 0c 00  03 00 00 00  02 00 00 00  00 00 00 00");  // 800000, 3 temporal, 2 spatial
  put(28, "00 00 c0 41  05 00 00 80  00 00 00 00");  // 24.0 fps, colour 0x80000005, no intra period
  // Eleven single octets from 40 put the 30 at offset 51. A record with padding would not match,
  // which is why its fields are packed.
  put(40, "00 01 01 00 01 01 01 01 00 00 01  1e 00 00 00  00 00 00 00");  // flags, crop, rc 1, LTR, 30
  // The layer asked for 15 fps but gets 12, half of the 24 fps capture. The next one asked for 30
  // and is held to 24.
  put(59, "40 01 00 00  b4 00 00 00  00 00 40 41  40 0d 03 00");           // 320 x 180, 12 fps, 200000
  put(59 + 172, "80 02 00 00  68 01 00 00  00 00 c0 41  c0 27 09 00");     // 640 x 360, 24 fps, 600000
  // Only the second layer carries slice settings, though bMultipleSlices belongs to the whole mode
  // set: the same words of the first layer stay zero.
  put(59 + 172 + 20, "01 00 00 00");                                        // several slices
  put(59 + 172 + 164, "04 00 00 00");                                       // four of them
  const SVCEncodingParam* r = encoder->EncodingParam();
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(HexOf(r, sizeof *r), HexOf(want.data(), want.size()));
  // The bundle was given exactly these bytes, and so was the sink.
  EXPECT_NE(folder.Log().find("encoder.0 0 " + HexOf(want.data(), want.size())), std::string::npos);
  ASSERT_EQ(sink.records.size(), 1u);
  EXPECT_EQ(sink.records[0], want);
}

// Runs a new encoder through Init, a capture format and a second mode set for each row, then
// checks how the layers, temporal layers and rates follow from the capture.
TEST_F(H264SvcEncoderTest, RebuildCases) {
  tagSvcEncodeParam three{};
  three.nModeNum = 3;
  const int sizes[3][2] = {{160, 90}, {320, 180}, {640, 360}};
  for (int i = 0; i < 3; ++i) {
    three.nWidth[i] = sizes[i][0];
    three.nHeight[i] = sizes[i][1];
    three.fFrameRate[i] = 30.0f;
    // Gives 100000, 200000 and 300000, so the expected top bit rate tells which layer ended up on
    // top.
    three.nBitRate[i] = 100000 * (i + 1);
  }
  // One row: the capture, the rates asked for and the record expected. Entries of layerRates past
  // the spatial count are fillers and are not read.
  struct Case {
    const char* name;
    uint32_t w, h;
    float capture;
    float rates[3];
    long special;
    int spatial;
    int temporal;
    int topBitRate;
    float layerRates[3];
  };
  // The expected layer rates are the capture rate divided by 1, 2 or 4: a capture of 30 gives 15
  // where 10 was asked and 7.5 where 0 was asked. Where the third mode does not fit the capture,
  // the second carries 200000 + 66666 = 266666, by integer division.
  const Case cases[] = {
      {"one layer at capture size", 120, 60, 30.0f, {30, 30, 30}, 0, 1, 3, 100000, {30, 0, 0}},
      {"the third mode too large", 320, 180, 30.0f, {30, 30, 30}, 0, 2, 3, 200000 + 200000 / 3, {30, 30, 0}},
      {"18.0 gives two", 640, 360, 18.0f, {30, 30, 30}, 0, 3, 2, 300000, {18, 18, 18}},
      {"18.5 gives three", 640, 360, 18.5f, {30, 30, 30}, 0, 3, 3, 300000, {18.5f, 18.5f, 18.5f}},
      {"special type 1 gives one", 640, 360, 30.0f, {30, 30, 30}, 1, 3, 1, 300000, {30, 30, 30}},
      {"f 30 with m 10 gives 15", 640, 360, 30.0f, {10, 30, 30}, 0, 3, 3, 300000, {15, 30, 30}},
      {"rate 0 counts as 1.0", 640, 360, 30.0f, {0, 30, 30}, 0, 3, 3, 300000, {7.5f, 30, 30}},
      {"1.5 with 0.8", 640, 360, 1.5f, {0.8f, 1.5f, 1.5f}, 0, 3, 2, 300000, {1.5f, 1.5f, 1.5f}},
  };
  for (const Case& k : cases) {
    InitWith(three);
    // Set before the rebuild, because it is the rebuild that works out the temporal layers.
    encoder->SetSpecialType(k.special);
    tagSvcEncodeParam m = three;
    for (int i = 0; i < 3; ++i) m.fFrameRate[i] = k.rates[i];
    Rebuild(VlxI420, k.w, k.h, k.capture, m);
    const SVCEncodingParam* r = encoder->EncodingParam();
    EXPECT_EQ(Val(r->spatial_num), k.spatial) << k.name;
    EXPECT_EQ(Val(r->t_layer_num), k.temporal) << k.name;
    EXPECT_EQ(Val(r->iColorFormat), 23) << k.name;
    const SVCSpatialLayerParam& top = r->sSpatialLayers[k.spatial - 1];
    EXPECT_EQ(Val(top.iBitRate), k.topBitRate) << k.name;
    // True for the first row only: a capture of 120 x 60 is smaller than the smallest mode, 160 x
    // 90, so the one layer takes the size of the capture.
    if (k.spatial == 1 && k.w < 160) {
      EXPECT_EQ(Val(top.iWidth), 120) << k.name;
      EXPECT_EQ(Val(top.iHeight), 60) << k.name;
    }
    for (int i = 0; i < k.spatial; ++i)
      EXPECT_FLOAT_EQ(Val(r->sSpatialLayers[i].fFrameRate), k.layerRates[i]) << k.name << " layer " << i;
    encoder.reset();
  }
}

// The unknown type 16 is accepted as a format and only fails when the parameters are rebuilt. The
// codec must not have been given option 2 by then.
TEST_F(H264SvcEncoderTest, UnknownPixelTypeLeavesTheRecord) {
  InitWith(TwoLayers());
  video_frame_struct_ f{16, 640, 360, 30.0f, 0};
  ASSERT_EQ(encoder->SetVideoFormat(&f), VLX_S_OK);
  tagVlxEncodeParam p = Param(TwoLayers());
  EXPECT_EQ(encoder->SetEncodeParam(&p), VLX_E_FAIL);
  EXPECT_EQ(Count("encoder.8 2"), 0);
  // The cast is needed because 0x80000001 does not fit a positive 32-bit int. Not every type gets
  // the high bit: 6 maps to plain 1.
  EXPECT_EQ(CVlxH264SvcEncoder::EncoderColorCode(1), static_cast<int32_t>(0x80000001u));
  EXPECT_EQ(CVlxH264SvcEncoder::EncoderColorCode(6), 1);
}

// A coded picture written out by hand: two layers, the first two NAL units
// of parameter sets, the second one picture NAL unit.
TEST_F(H264SvcEncoderTest, AHandBuiltOutputRecordReachesTheSinkLayerByLayer) {
  InitWith(TwoLayers());
  uint8_t sets[] = {0, 0, 0, 1, 0x67, 1, 2, 3, 0, 0, 0, 1, 0x68};
  uint8_t picture[] = {0, 0, 0, 1, 0x65, 9};
  // Written by offset and not through the struct's members, so the test fails if the layout moves.
  // The layer count sits at 5 and the layers start at 9.
  std::vector<uint8_t> raw(sizeof(FrameBSInfo), 0);
  auto put32 = [&](size_t at, int32_t v) { std::memcpy(raw.data() + at, &v, 4); };
  auto putPtr = [&](size_t at, uint8_t* p) { std::memcpy(raw.data() + at, &p, sizeof p); };
  // In a layer the kind is at 4, the NAL count at 5 and 128 lengths of four octets from 9, so the
  // pointer lies at 9 + 512 = 521 and its size decides the rest.
  const size_t layer = 521 + sizeof(void*);  // 529 on 64-bit hosts
  ASSERT_EQ(layer, sizeof(FrameBSLayerInfo));
  put32(5, 2);
  // Kind 0 must come out as pictureLayer false, and kind 1 in the second layer as true.
  raw[9 + 4] = 0;
  put32(9 + 5, 2);
  put32(9 + 9, 8);
  put32(9 + 13, 5);
  putPtr(9 + 521, sets);
  raw[9 + layer + 4] = 1;
  put32(9 + layer + 5, 1);
  put32(9 + layer + 9, 6);
  putPtr(9 + layer + 521, picture);
  FrameBSInfo out;
  std::memcpy(&out, raw.data(), sizeof out);
  folder.SetEncoderOutput(&out);

  std::vector<uint8_t> pic = Picture(VlxI420, 640, 360);
  video_frame_struct_ f{VlxI420, 640, 360, 30.0f, 123456};
  ASSERT_EQ(encoder->EncodeFrame(f, pic.data(), static_cast<int>(pic.size())), VLX_S_OK);
  ASSERT_EQ(sink.layers.size(), 2u);
  EXPECT_EQ(sink.layers[0].timeStamp, 123456u);
  EXPECT_EQ(sink.layers[0].nalLengths, (std::vector<int>{8, 5}));
  EXPECT_EQ(sink.layers[0].bytes, std::vector<uint8_t>(sets, sets + sizeof sets));
  EXPECT_FALSE(sink.layers[0].pictureLayer);
  EXPECT_EQ(sink.layers[1].nalLengths, (std::vector<int>{6}));
  EXPECT_EQ(sink.layers[1].bytes, std::vector<uint8_t>(picture, picture + sizeof picture));
  EXPECT_TRUE(sink.layers[1].pictureLayer);
}

// Each row breaks one count or length of the codec's answer. Both EncodeFrame and GetPauseFrame
// must fail on it, and nothing may reach the sink.
TEST_F(H264SvcEncoderTest, CodecCountsOutsideTheRecordAreACodecFailure) {
  InitWith(TwoLayers());
  uint8_t bytes[] = {0, 0, 0, 1, 0x65};
  struct Case {
    const char* name;
    int32_t layers, nals, length0, length1;
  };
  // The lengths 5 and -1 add up to a plausible 4, so each length has to be checked and not only
  // the sum. Twice 0x7FFFFFFF is 4294967294, more than a 32-bit int holds.
  const Case cases[] = {
      {"129 layers", 129, 1, 5, 0},
      {"negative layers", -1, 1, 5, 0},
      {"129 NAL units", 1, 129, 5, 0},
      {"negative NAL units", 1, -2, 5, 0},
      {"a negative length", 1, 2, 5, -1},
      {"past 2^31", 1, 2, 0x7FFFFFFF, 0x7FFFFFFF},
  };
  std::vector<uint8_t> pic = Picture(VlxI420, 640, 360);
  for (const Case& k : cases) {
    FrameBSInfo out{};
    out.iLayerNum = k.layers;
    out.sLayerInfo[0].uiLayerKind = 1;
    out.sLayerInfo[0].iNalCount = k.nals;
    out.sLayerInfo[0].iNalLengthInByte[0] = k.length0;
    out.sLayerInfo[0].iNalLengthInByte[1] = k.length1;
    out.sLayerInfo[0].pBsBuf = bytes;
    folder.SetEncoderOutput(&out);
    // Lets the next picture past the rate filter. A dropped picture answers VLX_S_OK, so the case
    // would fail without having reached the codec's output.
    Advance(std::chrono::milliseconds(100));
    video_frame_struct_ f{VlxI420, 640, 360, 30.0f, 1};
    EXPECT_EQ(encoder->EncodeFrame(f, pic.data(), static_cast<int>(pic.size())), VLX_E_FAIL) << k.name;
    unsigned char* block = nullptr;
    unsigned int size = 0;
    EXPECT_EQ(encoder->GetPauseFrame(f, pic.data(), static_cast<int>(pic.size()), &block, size), VLX_E_FAIL)
        << k.name;
  }
  EXPECT_TRUE(sink.layers.empty());
}

TEST_F(H264SvcEncoderTest, PicturesShorterThanTheirLayoutAreRefused) {
  InitWith(TwoLayers());
  struct Case {
    int type;
    size_t bytes;  // for 64 x 36
  };
  unsigned char* block = nullptr;
  unsigned int size = 0;
  // 64 x 36 is 2304 pixels, taking 1.5, 2, 3 and 4 octets each in these four layouts.
  for (const Case& k : {Case{VlxI420, 3456}, Case{VlxYUY2, 4608}, Case{VlxRGB24, 6912}, Case{VlxBGRA32, 9216}}) {
    EXPECT_EQ(CVlxH264SvcEncoder::PictureBytes(k.type, 64, 36), k.bytes);
    // One octet short is the nearest size that must be refused, before either codec call is made.
    std::vector<uint8_t> pic(k.bytes - 1, 0);
    video_frame_struct_ f{k.type, 64, 36, 30.0f, 0};
    EXPECT_EQ(encoder->EncodeFrame(f, pic.data(), static_cast<int>(pic.size())), VLX_E_INVALIDARG) << k.type;
    EXPECT_EQ(encoder->GetPauseFrame(f, pic.data(), static_cast<int>(pic.size()), &block, size), VLX_E_INVALIDARG)
        << k.type;
  }
  EXPECT_EQ(Count("encoder.3"), 0);
  EXPECT_EQ(Count("encoder.6"), 0);
}

// One continuous story: each step relies on the time, the frame rate and the layer count left by
// the one before.
TEST_F(H264SvcEncoderTest, PictureCases) {
  InitWith(TwoLayers());
  std::vector<uint8_t> pic = Picture(VlxI420, 640, 360);
  uint8_t bytes[] = {0, 0, 0, 1, 0x65};
  FrameBSInfo out{};
  out.iLayerNum = 1;
  out.sLayerInfo[0].uiLayerKind = 1;
  out.sLayerInfo[0].iNalCount = 1;
  out.sLayerInfo[0].iNalLengthInByte[0] = 5;
  out.sLayerInfo[0].pBsBuf = bytes;
  folder.SetEncoderOutput(&out);

  // A rate below 6 is raised in the caller's record.
  video_frame_struct_ f{VlxI420, 640, 360, 3.0f, 7};
  ASSERT_EQ(encoder->EncodeFrame(f, pic.data(), static_cast<int>(pic.size())), VLX_S_OK);
  EXPECT_EQ(f.frame_rate, 6.0f);
  EXPECT_EQ(sink.layers.size(), 1u);

  // The filter drops a second picture at the same instant, unless a key
  // frame was asked for.
  ASSERT_EQ(encoder->EncodeFrame(f, pic.data(), static_cast<int>(pic.size())), VLX_S_OK);
  EXPECT_EQ(sink.layers.size(), 1u);
  // The request goes to the codec at once and lets just one picture past the filter; the second
  // picture after it is dropped again.
  EXPECT_EQ(encoder->EncodeKeyFrame(), 0);
  EXPECT_EQ(Count("encoder.7 1"), 1);
  ASSERT_EQ(encoder->EncodeFrame(f, pic.data(), static_cast<int>(pic.size())), VLX_S_OK);
  EXPECT_EQ(sink.layers.size(), 2u);
  ASSERT_EQ(encoder->EncodeFrame(f, pic.data(), static_cast<int>(pic.size())), VLX_S_OK);
  EXPECT_EQ(sink.layers.size(), 2u);

  // Frame type 4 is dropped silently; 0 is a failure.
  Advance(std::chrono::milliseconds(200));
  folder.Script("encoder.3", 4);
  EXPECT_EQ(encoder->EncodeFrame(f, pic.data(), static_cast<int>(pic.size())), VLX_S_OK);
  EXPECT_EQ(sink.layers.size(), 2u);
  Advance(std::chrono::milliseconds(200));
  folder.Script("encoder.3", 0);
  EXPECT_EQ(encoder->EncodeFrame(f, pic.data(), static_cast<int>(pic.size())), VLX_E_FAIL);
  EXPECT_FALSE(sink.rates.empty());
}

TEST_F(H264SvcEncoderTest, InitOnceAndParametersOnlyAfterIt) {
  encoder = MakeEncoder();
  tagVlxEncodeParam p = Param(TwoLayers());
  EXPECT_EQ(encoder->SetEncodeParam(&p), VLX_E_POINTER);
  // Refused arguments leave the encoder unstarted, so the good Init further down still works.
  EXPECT_EQ(encoder->Init(&p, nullptr), VLX_E_INVALIDARG);
  EXPECT_EQ(encoder->Init(nullptr, &sink), VLX_E_POINTER);
  ASSERT_EQ(encoder->Init(&p, &sink), VLX_S_OK);
  tagSvcEncodeParam other = TwoLayers();
  other.nBitRate[1] = 1;
  tagVlxEncodeParam q = Param(other);
  // A second Init answers success but keeps the first parameters: the codec sees one
  // initialisation and the bit rate stays 600000.
  EXPECT_EQ(encoder->Init(&q, &sink), VLX_S_OK);
  EXPECT_EQ(Count("encoder.0"), 1);
  EXPECT_EQ(Val(encoder->EncodingParam()->sSpatialLayers[1].iBitRate), 600000);
  // Later changes reconfigure through option 2, with the denoise byte.
  q.nDenoiseType = 0x101;
  EXPECT_EQ(encoder->SetEncodeParam(&q), VLX_S_OK);
  EXPECT_EQ(Count("encoder.8 2 "), 1);
  EXPECT_EQ(Val(encoder->EncodingParam()->denoise), 1);
  EXPECT_EQ(Val(encoder->EncodingParam()->sSpatialLayers[1].iBitRate), 1);
  encoder.reset();
  // The last release shuts the codec down once and destroys it once.
  EXPECT_EQ(Count("encoder.2"), 1);
  EXPECT_EQ(Count("DestroySVCEncoder"), 1);
}

TEST_F(H264SvcEncoderTest, ACodecThatRefusesItsParametersIsInitialisedAgainLater) {
  // The codec's refusal is not passed on by Init, so it only shows in the log: the next
  // SetEncodeParam makes the full initialisation again instead of sending option 2.
  folder.Script("encoder.0", 5);
  InitWith(TwoLayers());  // answers 0 all the same
  EXPECT_EQ(Count("encoder.0"), 1);
  folder.Script("encoder.0", 0);
  tagVlxEncodeParam p = Param(TwoLayers());
  EXPECT_EQ(encoder->SetEncodeParam(&p), VLX_S_OK);
  EXPECT_EQ(Count("encoder.0"), 2);
  EXPECT_EQ(Count("encoder.8 2"), 0);
}

TEST_F(H264SvcEncoderTest, APauseFrameJoinsItsLayersAndSkipsAnEmptyOne) {
  InitWith(TwoLayers());
  // The joined frame is 6 + 0 + (3 + 4) = 13 octets; the last layer's two NAL units lie back to
  // back in one buffer.
  uint8_t a[] = {0, 0, 0, 1, 0x67, 0x42};
  uint8_t c[] = {0, 0, 1, 0x65, 1, 2, 3};
  FrameBSInfo out{};
  out.iLayerNum = 3;
  out.sLayerInfo[0] = FrameBSLayerInfo{0, 0, 1, {6}, a};
  // One NAL unit of length 0 with a usable pointer: copying from it would show up as a second
  // piece of the first layer.
  out.sLayerInfo[1] = FrameBSLayerInfo{0, 1, 1, {0}, a};  // empty
  out.sLayerInfo[2] = FrameBSLayerInfo{0, 1, 2, {3, 4}, c};
  folder.SetEncoderOutput(&out);
  std::vector<uint8_t> pic = Picture(VlxI420, 640, 360);
  video_frame_struct_ f{VlxI420, 640, 360, 30.0f, 0};
  unsigned char* block = nullptr;
  unsigned int size = 0;
  ASSERT_EQ(encoder->GetPauseFrame(f, pic.data(), static_cast<int>(pic.size()), &block, size), VLX_S_OK);
  ASSERT_EQ(size, 13u);
  const std::vector<uint8_t> got(block, block + size);
  EXPECT_EQ(got, qvx_testing::Hex("00 00 00 01 67 42  00 00 01 65 01 02 03"));
  EXPECT_EQ(Count("encoder.6"), 1);

  // No layers at all: nothing, and still success.
  FrameBSInfo none{};
  folder.SetEncoderOutput(&none);
  ASSERT_EQ(encoder->GetPauseFrame(f, pic.data(), static_cast<int>(pic.size()), &block, size), VLX_S_OK);
  // The size was 13 before, so this also shows that it is written when there is nothing to return.
  EXPECT_EQ(size, 0u);
  EXPECT_EQ(encoder->GetPauseFrame(f, pic.data(), static_cast<int>(pic.size()), nullptr, size), VLX_E_INVALIDARG);
}

// A format set without a picture reaches the codec before the next picture
// does, so the codec never reads a picture of the old, larger size.
TEST_F(H264SvcEncoderTest, ANewCaptureFormatReconfiguresBeforeTheNextPicture) {
  InitWith(TwoLayers());  // 1280 x 720
  video_frame_struct_ f{VlxI420, 640, 360, 30.0f, 0};
  ASSERT_EQ(encoder->SetVideoFormat(&f), VLX_S_OK);
  // Setting the format only notes it; the codec is told when the next picture comes.
  EXPECT_EQ(Count("encoder.8 2"), 0);
  std::vector<uint8_t> pic = Picture(VlxI420, 640, 360);
  ASSERT_EQ(encoder->EncodeFrame(f, pic.data(), static_cast<int>(pic.size())), VLX_S_OK);
  const std::string log = folder.Log();
  const size_t option = log.find("encoder.8 2 ");
  ASSERT_NE(option, std::string::npos);
  // The log is in call order, so a smaller offset means an earlier call.
  EXPECT_LT(option, log.find("encoder.3"));
  EXPECT_EQ(Val(encoder->EncodingParam()->iPicWidth), 640);
  EXPECT_EQ(Val(encoder->EncodingParam()->iColorFormat), 23);
}

// Each block has its own folder and its own encoder, declared after the folder so that it is
// released first. A missing bundle and a bundle without one of its entry points give different
// errors, and neither leaves the encoder initialised.
TEST(H264SvcEncoderBundle, MissingBundleOrEntryPoint) {
  RecordingSink sink;
  tagVlxEncodeParam p = Param(TwoLayers());
  {
    vlx_test::CodecFolder empty;
    EncoderPtr e = MakeEncoder();
    EXPECT_EQ(e->Init(&p, &sink), VLX_E_ENCODER_BUNDLE);
    EXPECT_FALSE(e->IsInitialized());
  }
  {
    vlx_test::CodecFolder folder;
    folder.Install("vlxfakecodec_noencdestroy", "cadexenc.bundle");
    EncoderPtr e = MakeEncoder();
    EXPECT_EQ(e->Init(&p, &sink), VLX_E_ENCODER_ENTRY_POINT);
    EXPECT_FALSE(e->IsInitialized());
  }
}

}  // namespace
