// The decoder wrapper against the scripted bundles: what it asks of the
// decoder and processing objects, and what reaches its sink.
#include "video/SvcClientEngine/vlx_h264_svc_decoder.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/base/testing/hex_bytes.h"
#include "video/SvcClientEngine/tests/vlx_codec_bundles.h"
#include "video/SvcClientEngine/tests/vlx_test_support.h"
#include "video/SvcClientEngine/vlx_codec_module.h"

namespace {

using qvx_testing::Hex;

// Keeps what the wrapper reports, in order of arrival, so that a case can check it after decoding.
// The message callbacks get a bare pointer without a length, so the sizes copied here, 16 and 12
// bytes, must match what CVlxFBMsgLTRRequest and CVlxFBMsgLTRMark encode.
class RecordingSink : public IVlxVideoDecoderSink {
 public:
  struct Picture {
    int code;
    unsigned long timeStamp;
    int width;
    int height;
    size_t size;
  };
  int32_t OnDecoded(int code, unsigned long timeStamp, int width, int height, void* sample) override {
    size_t size = 0;
    // The cast from void* is valid only if the wrapper passed an IVlxVideoSample pointer. Only the
    // size is kept, so the record does not depend on how long the sample lives.
    static_cast<IVlxVideoSample*>(sample)->GetSize(&size);
    pictures.push_back({code, timeStamp, width, height, size});
    return 0;
  }
  int32_t DecideDecodeMode() override { return 0; }
  int32_t OnKeyFrameLost() override {
    ++keyFramesLost;
    return 0;
  }
  int32_t OnLTRrecoveryRequest(void* message) override {
    const auto* p = static_cast<const uint8_t*>(message);
    requests.emplace_back(p, p + 16);
    return 0;
  }
  int32_t OnLTRMarking(void* message) override {
    const auto* p = static_cast<const uint8_t*>(message);
    markings.emplace_back(p, p + 12);
    return 0;
  }

  std::vector<Picture> pictures;
  int keyFramesLost = 0;
  std::vector<std::vector<uint8_t>> requests;
  std::vector<std::vector<uint8_t>> markings;
};

// One complete set-up for a case: two scripted bundles, the allocator, the sink and the decoder
// under test. The folder is declared first so that it is destroyed after the objects that use its
// bundles.
struct Env {
  Env() {
    folder.Install("vlxfakecodec", "cadexdec.bundle");
    folder.Install("vlxfakecodec", "cadexvp.bundle");
    dec = std::make_unique<vlx_test::FakeCodec>(folder.Root() + "/cadexdec.bundle");
    vp = std::make_unique<vlx_test::FakeCodec>(folder.Root() + "/cadexvp.bundle");
    EXPECT_EQ(InitDecodeModule(), 0);
    NewCalls();  // the VHD controller's creation
    EXPECT_EQ(CreateVideoSampleAllocator(64, &allocator), VLX_S_OK);
    decoder = std::make_unique<CVlxH264SvcDecoder>(&sink, allocator);
  }
  ~Env() {
    // The decoder was given the allocator and the sink as plain pointers, so it has to go before
    // either of them.
    decoder.reset();
    allocator->Release();
  }
  // The decoder bundle's calls since the last look, one per line.
  std::string NewCalls() {
    const std::string all = dec->Log();
    // Relies on the log only growing: seen is the offset where the last look ended, and substr
    // throws if the log has become shorter than that.
    std::string fresh = all.substr(seen);
    seen = all.size();
    return fresh;
  }
  // Makes the scripted decoder report a finished picture of this size. The values stay in force
  // for later decode calls until they are scripted again.
  void Picture(int width, int height) {
    dec->Script("info.status", 1);
    dec->Script("info.width", width);
    dec->Script("info.height", height);
  }
  // Takes the unit by value, so the shared constants below stay as they are whatever happens to
  // the bytes.
  int32_t Decode(std::vector<unsigned char> unit, unsigned long timeStamp = 90000) {
    return decoder->DecodeFrame(timeStamp, unit.data(), static_cast<int>(unit.size()));
  }

  vlx_test::CodecFolder folder;
  std::unique_ptr<vlx_test::FakeCodec> dec;
  std::unique_ptr<vlx_test::FakeCodec> vp;
  IVlxVideoSampleAllocator* allocator = nullptr;
  RecordingSink sink;
  std::unique_ptr<CVlxH264SvcDecoder> decoder;
  size_t seen = 0;
  vlx_test::TraceLines trace;
};

// Colour code 1, 0xFF, 1, the engine's 8 and bit-stream kind 2, as the
// fake logs them: the bytes in order, in hex.
std::string ParamHex() {
  std::string out;
  // Numbers are little-endian, so 08000000 is 8. The fields follow each other without padding: 4 +
  // 4 + 4 + 1 + 1 + 4 + 4 = 22 bytes, or 44 digits in the log.
  for (uint8_t b : Hex("00000000 | 01000000 | 00000000 | FF | 01 | 08000000 | 02000000")) {
    static const char* digits = "0123456789ABCDEF";
    out += digits[b >> 4];
    out += digits[b & 15];
  }
  return out;
}
const std::string kParam = ParamHex();

// After the four-byte start code, the low five bits of the header give the unit type: 0x65 & 31 =
// 5, an IDR slice, and 0x41 & 31 = 1, a slice of another picture.
const std::vector<unsigned char> kIdr = {0, 0, 0, 1, 0x65, 0x88, 0x84};
const std::vector<unsigned char> kP = {0, 0, 0, 1, 0x41, 0x9A};

struct Case {
  const char* name;
  std::function<void(Env&)> run;
};

// Log lines name an object and a call number. decoder.3 is a decode call followed by the unit's
// length, 7 for kIdr and 6 for kP, and decoder.3.null is one without input. decoder.6 reads an
// option and decoder.5 sets one; the scripted "option.N" is what such a read returns.
const Case kCases[] = {
    {"I420 into RGB24: the decoder sees its parameters, the VHD controller and two decode calls",
     [](Env& env) {
       ASSERT_EQ(env.decoder->Init(VlxRGB24, 1), VLX_S_OK);
       EXPECT_EQ(env.NewCalls(),
                 "CreateSVCDecoder\n"
                 "decoder.0 " + kParam + "\n"
                 "vhd.0 17 " + kParam + "\n"
                 "decoder.5 12 vhd\n");
       EXPECT_NE(env.vp->Log().find("CreateVpInterface 33025\n"), std::string::npos);
       env.Picture(320, 240);
       ASSERT_EQ(env.Decode(kIdr, 1234), VLX_S_OK);
       // The second decode call, without input, takes the picture out; the options that tell of
       // gaps and markings are read after it.
       EXPECT_EQ(env.NewCalls(), "decoder.6 5\ndecoder.3 7\ndecoder.3.null null\ndecoder.6 4\ndecoder.6 9\n");
       // The source is I420 (23) and the target RGB24 (1), with rows of 320 * 3 = 960 bytes.
       EXPECT_NE(env.vp->Log().find("vp.5 1 src 23 320x240 dst 1 320x240 960 960 960 +0 +0\n"), std::string::npos);
       ASSERT_EQ(env.sink.pictures.size(), 1u);
       EXPECT_EQ(env.sink.pictures[0].code, 1);
       EXPECT_EQ(env.sink.pictures[0].timeStamp, 1234u);
       EXPECT_EQ(env.sink.pictures[0].size, 320u * 240 * 3);
       EXPECT_EQ(env.trace.Starting("VLX Info: decode IDR frame, iWidth=320, iHeight=240, time_stamp=1234").size(),
                 1u);
     }},
    {"VlxYV12 is refused after the decoder object was made; Unint destroys it",
     [](Env& env) {
       EXPECT_EQ(env.decoder->Init(VlxYV12, 1), VLX_E_NOTIMPL);
       EXPECT_FALSE(env.decoder->IsInitialized());
       EXPECT_EQ(env.NewCalls(), "CreateSVCDecoder\n");
       // Init gave up only after the decoder object existed, so Unint has to clean up although
       // IsInitialized() is false.
       EXPECT_EQ(env.decoder->Unint(), 0);
       EXPECT_EQ(env.NewCalls(), "decoder.1\nDestroySVCDecoder\n");
     }},
    {"a second Init changes nothing",
     [](Env& env) {
       ASSERT_EQ(env.decoder->Init(VlxI420, 0), VLX_S_OK);
       env.NewCalls();
       // The call succeeds but the new format is ignored; changing it takes an Unint first.
       EXPECT_EQ(env.decoder->Init(VlxRGB24, 1), VLX_S_OK);
       EXPECT_EQ(env.NewCalls(), "");
     }},
    {"len 0, a null unit and no Init call nothing in the decoder",
     [](Env& env) {
       EXPECT_EQ(env.Decode(kIdr), VLX_E_POINTER);
       ASSERT_EQ(env.decoder->Init(VlxRGB24, 1), VLX_S_OK);
       env.NewCalls();
       // A valid address, so that only the length of 0 can be the reason for the refusal.
       unsigned char byte = 0;
       EXPECT_EQ(env.decoder->DecodeFrame(0, &byte, 0), VLX_E_INVALIDARG);
       EXPECT_EQ(env.decoder->DecodeFrame(0, nullptr, 4), VLX_E_INVALIDARG);
       EXPECT_EQ(env.NewCalls(), "");
       // One error line for each refusal: the call before Init and the two with bad arguments.
       EXPECT_EQ(env.trace.Starting("VLX Error: client/SvcClientEngine/VlxH264SvcDecoder:").size(), 3u);
     }},
    {"bit 0x10 loses the key frame, with and without peer-to-peer mode",
     [](Env& env) {
       ASSERT_EQ(env.decoder->Init(VlxRGB24, 1), VLX_S_OK);
       env.dec->Script("decoder.3", 0x10);
       EXPECT_EQ(env.Decode(kP), VLX_E_FAIL);
       EXPECT_EQ(env.sink.keyFramesLost, 1);
       env.decoder->SetP2Pmode(true);
       EXPECT_EQ(env.Decode(kP), VLX_E_FAIL);
       EXPECT_EQ(env.sink.keyFramesLost, 2);
       // A lost key frame is reported as such even in peer-to-peer mode and does not turn into a
       // request for a long-term reference.
       EXPECT_TRUE(env.sink.requests.empty());
       EXPECT_TRUE(env.sink.pictures.empty());
     }},
    {"in peer-to-peer mode a frame gap asks for a long-term reference",
     [](Env& env) {
       ASSERT_EQ(env.decoder->Init(VlxRGB24, 1), VLX_S_OK);
       env.decoder->SetP2Pmode(true);
       env.dec->Script("option.8", 7);
       // Starting at 41 shows that the next good frame replaces the remembered number.
       env.dec->Script("option.7", 41);
       ASSERT_EQ(env.Decode(kP), VLX_S_OK);
       env.dec->Script("option.7", 42);
       ASSERT_EQ(env.Decode(kP), VLX_S_OK);  // the last correct frame is 42
       // Frame 45 arrives while the last good one is 42, and decoding answers 2. A failed frame
       // must not become the last correct one, or the request would name 45 twice.
       env.dec->Script("decoder.3", 2);
       env.dec->Script("option.4", 1);
       env.dec->Script("option.7", 45);
       EXPECT_EQ(env.Decode(kP), VLX_E_FAIL);
       ASSERT_EQ(env.sink.requests.size(), 1u);
       // Four big-endian words: type 1, IDR picture 7, last correct frame 42 (0x2A) and current
       // frame 45 (0x2D).
       EXPECT_EQ(env.sink.requests[0], Hex("00000001 00000007 0000002A 0000002D"));
       EXPECT_EQ(env.sink.keyFramesLost, 0);
     }},
    {"a long-term marking goes out as type 4, or 5 after a failed take-out",
     [](Env& env) {
       ASSERT_EQ(env.decoder->Init(VlxRGB24, 1), VLX_S_OK);
       env.dec->Script("option.9", 1);
       env.dec->Script("option.8", 3);
       env.dec->Script("option.10", 9);
       // No picture is scripted, so this also shows that a marking goes out without one.
       ASSERT_EQ(env.Decode(kIdr), VLX_S_OK);
       // Only the call without input fails now. The marking is still sent, with type 5, although
       // DecodeFrame returns an error.
       env.dec->Script("decoder.3.null", 1);
       EXPECT_EQ(env.Decode(kP), VLX_E_FAIL);
       ASSERT_EQ(env.sink.markings.size(), 2u);
       EXPECT_EQ(env.sink.markings[0], Hex("00000004 00000003 00000009"));
       EXPECT_EQ(env.sink.markings[1], Hex("00000005 00000003 00000009"));
     }},
    {"status 0 returns 0 and tells the sink nothing",
     [](Env& env) {
       ASSERT_EQ(env.decoder->Init(VlxRGB24, 1), VLX_S_OK);
       EXPECT_EQ(env.Decode(kIdr), VLX_S_OK);
       EXPECT_TRUE(env.sink.pictures.empty());
       EXPECT_EQ(env.sink.keyFramesLost, 0);
       EXPECT_EQ(env.vp->Log().find("vp.5"), std::string::npos);
     }},
    {"code 1 at width 322: 968-byte rows and 232,320 bytes",
     [](Env& env) {
       ASSERT_EQ(env.decoder->Init(VlxRGB24, 1), VLX_S_OK);
       env.Picture(322, 240);
       ASSERT_EQ(env.Decode(kP), VLX_S_OK);
       // 322 * 3 = 966 bytes, rounded up to a multiple of four: 968. Over 240 rows that makes
       // 232,320.
       EXPECT_NE(env.vp->Log().find("dst 1 322x240 968 968 968 +0 +0\n"), std::string::npos) << env.vp->Log();
       ASSERT_EQ(env.sink.pictures.size(), 1u);
       EXPECT_EQ(env.sink.pictures[0].size, 232320u);
     }},
    {"I420 and YUY2 destinations",
     [](Env& env) {
       ASSERT_EQ(env.decoder->Init(VlxI420, 0), VLX_S_OK);
       env.Picture(176, 144);
       ASSERT_EQ(env.Decode(kIdr), VLX_S_OK);
       // The planes lie one behind the other: 176 * 144 = 25,344 bytes of luma, then 88 * 72 =
       // 6,336 for the first chroma plane, so the second starts at 31,680.
       EXPECT_NE(env.vp->Log().find("dst 23 176x144 176 88 88 +25344 +31680\n"), std::string::npos) << env.vp->Log();
       ASSERT_EQ(env.sink.pictures.size(), 1u);
       EXPECT_EQ(env.sink.pictures[0].size, 176u * 144 * 3 / 2);
       env.decoder->Unint();
       ASSERT_EQ(env.decoder->Init(VlxYUY2, 3), VLX_S_OK);
       env.Picture(162, 10);
       ASSERT_EQ(env.Decode(kIdr), VLX_S_OK);
       // YUY2 takes two bytes a pixel: 162 * 2 = 324, already a multiple of four, and ten rows
       // make 3,240 bytes.
       EXPECT_NE(env.vp->Log().find("dst 20 162x10 324 324 324 +0 +0\n"), std::string::npos) << env.vp->Log();
       EXPECT_EQ(env.sink.pictures.back().size, 3240u);
     }},
    {"a failed conversion drops the picture",
     [](Env& env) {
       ASSERT_EQ(env.decoder->Init(VlxRGB24, 1), VLX_S_OK);
       env.Picture(16, 16);
       // Decoding itself succeeds here; only the conversion answers 9, and the sink must then hear
       // nothing of the picture.
       env.vp->Script("vp.5", 9);
       EXPECT_EQ(env.Decode(kP), VLX_E_FAIL);
       EXPECT_TRUE(env.sink.pictures.empty());
       EXPECT_EQ(env.trace.Starting("VLX Error: CVlxH264SvcDecoder::DecodeFrame , colorspace process failed! ret = 9")
                     .size(),
                 1u);
     }},
    {"a 3-byte unit is decoded without reading past it",
     [](Env& env) {
       ASSERT_EQ(env.decoder->Init(VlxRGB24, 1), VLX_S_OK);
       env.Picture(16, 16);
       // On the heap, exactly 3 bytes: a look at the fifth byte is caught.
       auto unit = std::make_unique<unsigned char[]>(3);
       unit[0] = 0;
       unit[1] = 0;
       unit[2] = 1;
       EXPECT_EQ(env.decoder->DecodeFrame(5, unit.get(), 3), VLX_S_OK);
       EXPECT_EQ(env.sink.pictures.size(), 1u);
       // The unit ends right after its start code and has no header byte, so it cannot be taken
       // for an IDR frame, yet its picture is still delivered.
       EXPECT_TRUE(env.trace.Starting("VLX Info: decode IDR frame").empty());
     }},
    {"a decode mode left set is put back to 0 before decoding",
     [](Env& env) {
       ASSERT_EQ(env.decoder->Init(VlxRGB24, 1), VLX_S_OK);
       env.NewCalls();
       env.dec->Script("option.5", 2);
       EXPECT_EQ(env.Decode(kP), VLX_S_OK);
       // rfind with position 0 tests for a prefix: the mode is read, set to 0 and only then the
       // unit is decoded. What follows is left open.
       EXPECT_EQ(env.NewCalls().rfind("decoder.6 5\ndecoder.5 5 0\ndecoder.3 6\n", 0), 0u);
     }},
};

class CVlxH264SvcDecoderTest : public ::testing::Test {};

// Each case gets its own Env, so scripts and logs do not leak into the next. An ASSERT that fails
// inside a case leaves only that lambda, and the loop goes on.
TEST_F(CVlxH264SvcDecoderTest, WrapperCases) {
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    Env env;
    c.run(env);
  }
}

TEST(VlxCodecUtilTest, ColourCodesAndMessages) {
  struct Code {
    int type;
    int code;
  };
  // The top bit marks a variant of another code: type 6 is the code of type 1 with that bit set, 7
  // that of 4, 12 and 14 that of 8, and 13 and 15 that of 9. Types 0 and 16 lie just outside the
  // range and give -1, as does 5.
  const Code codes[] = {{1, 1},
                        {2, 23},
                        {3, 20},
                        {4, 5},
                        {5, -1},
                        {6, static_cast<int>(0x80000001u)},
                        {7, static_cast<int>(0x80000005u)},
                        {8, 2},
                        {10, 2},
                        {9, 6},
                        {11, 6},
                        {12, static_cast<int>(0x80000002u)},
                        {14, static_cast<int>(0x80000002u)},
                        {13, static_cast<int>(0x80000006u)},
                        {15, static_cast<int>(0x80000006u)},
                        {0, -1},
                        {16, -1}};
  for (const Code& c : codes) EXPECT_EQ(GetColorSpace(c.type), c.code) << c.type;

  const unsigned char nal[] = {0x65};
  // The pointer must stand on the header byte itself, behind any start code.
  EXPECT_EQ(CSvcNAL::GetNALType(nal), 5);

  CVlxFBMsgLTRRequest request;
  request.m_nFeedbackType = 1;
  request.m_nIDRPicId = 0x0102;
  request.m_nLastCorrectFrameNum = -1;
  request.m_nCurrentFrameNum = 0x7F000001;
  unsigned char* out = nullptr;
  unsigned long len = 0;
  EXPECT_EQ(request.Encode(out, len), VLX_S_OK);
  ASSERT_EQ(len, 16u);
  // The values have unequal bytes to show the order, highest byte first, and -1 goes out as
  // FFFFFFFF.
  EXPECT_EQ(std::vector<uint8_t>(out, out + len), Hex("00000001 00000102 FFFFFFFF 7F000001"));
  CVlxFBMsgLTRMark mark;
  mark.m_nFeedbackType = 4;
  mark.m_nIDRPicId = 3;
  mark.m_nLTRFrameNum = 0x10;
  mark.Encode(out, len);
  ASSERT_EQ(len, 12u);
  EXPECT_EQ(std::vector<uint8_t>(out, out + len), Hex("00000004 00000003 00000010"));
}

}  // namespace
