// The converter against the scripted processing bundle: which conversions
// it does itself, which it asks of the bundle and how it lays them out.
#include "video/SvcClientEngine/vlx_colorspace_converter.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "video/SvcClientEngine/tests/vlx_codec_bundles.h"
#include "video/SvcClientEngine/tests/vlx_fake_deliverer.h"
#include "video/SvcClientEngine/tests/vlx_test_support.h"

namespace {

using vlx_test::FakeDeliverer;
using vlx_test::SurfaceDeliverer;

// One case's whole world. The members are destroyed in reverse order, so the folder, declared
// first, goes last, after the probe that has a bundle open inside it.
struct Env {
  Env() {
    // The bundle has to be in place before the probe opens it and before a case builds a
    // converter.
    folder.Install("vlxfakecodec", "cadexvp.bundle");
    vp = std::make_unique<vlx_test::FakeCodec>(folder.Root() + "/cadexvp.bundle");
    CreateVideoSampleAllocator(64, &allocator);
  }
  ~Env() {
    // The kept sample goes first, then the converter, then the allocator that both depend on.
    receiver.DropKept();
    // Null in cases that never build a converter through the environment, such as the one on
    // factory failures.
    if (converter != nullptr) converter->Release();
    allocator->Release();
  }
  void Make(VlxVideoType target) {
    ASSERT_EQ(CreateVideoColorspaceConverter(target, allocator, &converter), VLX_S_OK);
    // The factory hands out the deliverer interface; receivers are attached through the concrete
    // class.
    auto* provider = static_cast<CVlxVideoColorspaceConverter*>(converter);
    ASSERT_EQ(provider->AppendVideoDeliverer(&receiver), VLX_S_OK);
  }
  // The sample is as long as the bytes given, whatever w and h say, which lets a case hand in a
  // picture too short for its format. The caller releases the result.
  IVlxVideoSample* Picture(int type, uint32_t w, uint32_t h, std::vector<unsigned char> bytes) {
    IVlxVideoSample* sample = nullptr;
    allocator->GetSample(bytes.size(), &sample);
    unsigned char* p = nullptr;
    sample->GetDataPointer(&p);
    std::copy(bytes.begin(), bytes.end(), p);
    // The time stamp 99 is looked for again on the delivered picture.
    const video_frame_struct_ format{type, w, h, 25.0f, 99};
    sample->SetVideoFormat(&format);
    return sample;
  }
  IVlxVideoSample* Picture(int type, uint32_t w, uint32_t h, size_t length) {
    // A uniform fill, for cases where only the layout matters.
    return Picture(type, w, h, std::vector<unsigned char>(length, 0x40));
  }
  // What the last delivered sample holds.
  std::vector<unsigned char> Delivered(video_frame_struct_* format = nullptr) {
    // Readable after the delivery only because the receiver was made with keep on. An empty result
    // means nothing was delivered.
    IVlxVideoSample* out = receiver.kept.load();
    if (out == nullptr) return {};
    unsigned char* p = nullptr;
    size_t length = 0;
    out->GetDataPointer(&p);
    out->GetDataLength(&length);
    if (format != nullptr) out->GetVideoFormat(format);
    return std::vector<unsigned char>(p, p + length);
  }
  // The processing calls, one per line.
  std::vector<std::string> Calls() {
    std::vector<std::string> calls;
    const std::string log = vp->Log();
    size_t at = 0;
    // vp.5 is the processing interface's slot 5, Process. Each match is cut at its newline, and
    // the search goes on from there.
    while ((at = log.find("vp.5 ", at)) != std::string::npos) {
      const size_t end = log.find('\n', at);
      calls.push_back(log.substr(at, end - at));
      at = end;
    }
    return calls;
  }

  vlx_test::CodecFolder folder;
  std::unique_ptr<vlx_test::FakeCodec> vp;
  IVlxVideoSampleAllocator* allocator = nullptr;
  IVlxVideoDeliverer* converter = nullptr;
  FakeDeliverer receiver{VLX_S_OK, /*keep=*/true};
  vlx_test::TraceLines trace;
};

struct Case {
  const char* name;
  std::function<void(Env&)> run;
};

const Case kCases[] = {
    {"I420 into RGB24: one processing call, 320 x 240 in 230,400 bytes",
     [](Env& env) {
       env.Make(VlxRGB24);
       IVlxVideoSample* in = env.Picture(VlxI420, 320, 240, 320 * 240 * 3 / 2);
       ASSERT_EQ(env.converter->DeliverImage(in), VLX_S_OK);
       // An RGB24 row is 320 x 3 = 960 bytes, and 960 x 240 = 230,400. The packed output has one
       // plane, so the stride is repeated three times and both plane offsets are 0.
       EXPECT_EQ(env.Calls(), std::vector<std::string>{"vp.5 1 src 23 320x240 dst 1 320x240 960 960 960 +0 +0"});
       video_frame_struct_ format{};
       EXPECT_EQ(env.Delivered(&format).size(), 230400u);
       EXPECT_EQ(format.type, VlxRGB24);
       EXPECT_EQ(format.width, 320u);
       EXPECT_EQ(format.time_stamp, 99u);
       in->Release();
     }},
    {"RGB24 into an RGB24Flip converter goes out as the same sample",
     [](Env& env) {
       env.Make(VlxRGB24Flip);
       IVlxVideoSample* in = env.Picture(VlxRGB24, 4, 2, 24);
       ASSERT_EQ(env.converter->DeliverImage(in), VLX_S_OK);
       // The same pointer shows that neither a new sample nor a copy was made.
       EXPECT_EQ(env.receiver.kept.load(), in);
       EXPECT_TRUE(env.Calls().empty());
       in->Release();
     }},
    {"BGR24 2 x 1 of 1 2 3 4 5 6 into RGB24 is 3 2 1 6 5 4",
     [](Env& env) {
       env.Make(VlxRGB24);
       // Two pixels take 6 bytes and rows are padded to a multiple of 4, so the two trailing zeros
       // are needed for the input to be long enough.
       IVlxVideoSample* in = env.Picture(VlxBGR24, 2, 1, {1, 2, 3, 4, 5, 6, 0, 0});
       ASSERT_EQ(env.converter->DeliverImage(in), VLX_S_OK);
       const std::vector<unsigned char> out = env.Delivered();
       ASSERT_EQ(out.size(), 8u) << "rows of 6 bytes padded to 8";
       // The two padding bytes are left out, as their value is not part of the result.
       EXPECT_EQ(std::vector<unsigned char>(out.begin(), out.begin() + 6),
                 (std::vector<unsigned char>{3, 2, 1, 6, 5, 4}));
       in->Release();
     }},
    {"BGR24 of two rows into RGB24Flip swaps its rows and its bytes",
     [](Env& env) {
       env.Make(VlxRGB24Flip);
       // Four pixels make 12 bytes, already a multiple of 4, so there is no padding and the whole
       // buffer can be compared.
       IVlxVideoSample* in = env.Picture(VlxBGR24, 4, 2, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12,  //
                                                          21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 31, 32});
       ASSERT_EQ(env.converter->DeliverImage(in), VLX_S_OK);
       EXPECT_EQ(env.Delivered(), (std::vector<unsigned char>{23, 22, 21, 26, 25, 24, 29, 28, 27, 32, 31, 30,  //
                                                              3, 2, 1, 6, 5, 4, 9, 8, 7, 12, 11, 10}));
       in->Release();
     }},
    {"YUY2 321 wide is refused; RGB24 321 x 241 into I420 gives 320 x 240 in 115,200 bytes",
     [](Env& env) {
       env.Make(VlxI420);
       // 321 x 2 = 642 is padded to 644, so the buffer is long enough and the refusal comes from
       // the odd width alone.
       IVlxVideoSample* odd = env.Picture(VlxYUY2, 321, 240, 644 * 240);
       EXPECT_EQ(env.converter->DeliverImage(odd), VLX_E_INVALIDARG);
       EXPECT_EQ(env.receiver.delivered, 0);
       odd->Release();
       // 321 x 3 = 963 is padded to 964. Unlike YUY2, an odd RGB24 size is accepted and the output
       // is rounded down to even numbers.
       IVlxVideoSample* rgb = env.Picture(VlxRGB24, 321, 241, 964 * 241);
       ASSERT_EQ(env.converter->DeliverImage(rgb), VLX_S_OK);
       // The second plane starts after 320 x 240 = 76,800 bytes and the third after another 160 x
       // 120 = 19,200, at 96,000; the total is 115,200. The source keeps its true size of 321x241.
       EXPECT_EQ(env.Calls(),
                 std::vector<std::string>{"vp.5 1 src 1 321x241 dst 23 320x240 320 160 160 +76800 +96000"});
       video_frame_struct_ format{};
       EXPECT_EQ(env.Delivered(&format).size(), 115200u);
       EXPECT_EQ(format.width, 320u);
       EXPECT_EQ(format.height, 240u);
       rgb->Release();
     }},
    {"an RGB24 output 322 wide has rows of 968 bytes",
     [](Env& env) {
       env.Make(VlxRGB24);
       IVlxVideoSample* in = env.Picture(VlxI420, 322, 240, 322 * 240 * 3 / 2);
       ASSERT_EQ(env.converter->DeliverImage(in), VLX_S_OK);
       // 322 x 3 = 966, rounded up to the next multiple of 4.
       EXPECT_EQ(env.Calls(), std::vector<std::string>{"vp.5 1 src 23 322x240 dst 1 322x240 968 968 968 +0 +0"});
       EXPECT_EQ(env.Delivered().size(), 968u * 240);
       in->Release();
     }},
    {"YUY2 into BGR24Flip goes through an I420 picture",
     [](Env& env) {
       env.Make(VlxBGR24Flip);
       IVlxVideoSample* in = env.Picture(VlxYUY2, 16, 8, 32 * 8);
       ASSERT_EQ(env.converter->DeliverImage(in), VLX_S_OK);
       const std::vector<std::string> calls = env.Calls();
       ASSERT_EQ(calls.size(), 2u);
       // The intermediate I420 picture has its chroma planes at 16 x 8 = 128 and 128 + 8 x 4 =
       // 160. The second call reads that same format, 23, and writes rows of 16 x 3 = 48 bytes.
       EXPECT_EQ(calls[0], "vp.5 1 src 20 16x8 dst 23 16x8 16 8 8 +128 +160");
       EXPECT_EQ(calls[1], "vp.5 1 src 23 16x8 dst 2147483653 16x8 48 48 48 +0 +0");
       in->Release();
     }},
    {"a failed first step is traced and nothing is delivered",
     [](Env& env) {
       env.Make(VlxYUY2);
       // Makes Process answer 3, the value that appears as ret in the trace line below.
       env.vp->Script("vp.5", 3);
       IVlxVideoSample* in = env.Picture(VlxBGR24, 16, 8, 48 * 8);
       // The result is still VLX_S_OK: a failed conversion shows only in the trace and in the
       // receiver getting nothing.
       EXPECT_EQ(env.converter->DeliverImage(in), VLX_S_OK);
       EXPECT_EQ(env.receiver.delivered, 0);
       EXPECT_EQ(env.trace
                     .Starting("VLX Error: CVlxVideoColorspaceConverter::convert2YUY2 , colorspace process (YUY2) "
                               "failed(BGR24 -> I420)! ret = 3,width = 16,height = 8,widthNew = 16,heightNew = 8")
                     .size(),
                 1u);
       EXPECT_EQ(env.trace.Starting("VLX Error: CVlxVideoColorspaceConverter::DeliverImage(),convert2XXX!").size(), 1u);
       in->Release();
     }},
    {"input shorter than its layout is refused",
     [](Env& env) {
       env.Make(VlxRGB24);
       // I420 of this size needs 115,200 bytes and gets 76,800. The check comes before any
       // processing call.
       IVlxVideoSample* in = env.Picture(VlxI420, 320, 240, 320 * 240);
       EXPECT_EQ(env.converter->DeliverImage(in), VLX_E_INVALIDARG);
       EXPECT_TRUE(env.Calls().empty());
       in->Release();
       IVlxVideoSample* rgb = env.Picture(VlxBGR24, 2, 1, {1, 2, 3, 4, 5, 6});
       EXPECT_EQ(env.converter->DeliverImage(rgb), VLX_E_INVALIDARG) << "its row is 8 bytes";
       rgb->Release();
     }},
    {"target 8 and a missing bundle fail the factory",
     [](Env& env) {
       IVlxVideoDeliverer* out = nullptr;
       // A bad target or allocator gives VLX_E_FAIL, while a null output pointer gives
       // VLX_E_INVALIDARG.
       EXPECT_EQ(CreateVideoColorspaceConverter(8, env.allocator, &out), VLX_E_FAIL);
       EXPECT_EQ(
           env.trace.Starting("VLX Error: CVlxVideoColorspaceConverter::Init() invalid argument. unknown videotype 8")
               .size(),
           1u);
       EXPECT_EQ(CreateVideoColorspaceConverter(VlxRGB24, nullptr, &out), VLX_E_FAIL);
       EXPECT_EQ(CreateVideoColorspaceConverter(VlxRGB24, env.allocator, nullptr), VLX_E_INVALIDARG);
       // Its constructor points the image path at a folder without bundles, so the factory no
       // longer finds cadexvp.bundle although the first folder still has it.
       vlx_test::CodecFolder empty;
       EXPECT_EQ(CreateVideoColorspaceConverter(VlxRGB24, env.allocator, &out), VLX_E_FAIL);
       EXPECT_EQ(env.trace.Starting("VLX Error: client/SvcClientEngine/VlxVideoColorspaceConverter:").size(), 1u);
       EXPECT_NE(env.trace.Lines().back().second.find("Assert failed: (m_hModule_VP)"), std::string::npos);
     }},
    {"surface pictures pass untouched; the mask is the and of all",
     [](Env& env) {
       // Built without Make, so no receiver is attached yet. The mask then stays at the and of
       // nothing, all bits set.
       ASSERT_EQ(CreateVideoColorspaceConverter(VlxRGB24, env.allocator, &env.converter), VLX_S_OK);
       auto* c = static_cast<CVlxVideoColorspaceConverter*>(env.converter);
       unsigned long mask = 0;
       EXPECT_EQ(c->VAGetCurrentSupportedType(&mask), VLX_S_OK);
       EXPECT_EQ(mask, ~0ul);
       // 3 and 5 share only bit 0, hence the mask of 1. The second one also fails its deliveries,
       // and that failure becomes the converter's result even though the first has received the
       // picture.
       SurfaceDeliverer three(3), five(5, VLX_E_FAIL);
       c->AppendVideoDeliverer(&three);
       c->AppendVideoDeliverer(&five);
       EXPECT_EQ(c->VAGetCurrentSupportedType(&mask), VLX_S_OK);
       EXPECT_EQ(mask, 1u);
       // The fields are numbered in order, so lImageBottom, the ninth, arrives as 9.
       VAShareHandleInfo info{1, 2, 3, 4, 5, 6, 7, 8, 9};
       const VAContent content{VA_D3D9Ex_ShareHandle, &info};
       EXPECT_EQ(c->VADeliverImage(&content), VLX_E_FAIL);
       ASSERT_EQ(three.rects.size(), 1u);
       EXPECT_EQ(three.rects[0].lImageBottom, 9);
       FakeDeliverer plain;
       c->AppendVideoDeliverer(&plain);
       mask = 42;
       // One receiver without surface support fails the whole query, and the caller's value of 42
       // is left alone.
       EXPECT_EQ(c->VAGetCurrentSupportedType(&mask), VLX_E_FAIL);
       EXPECT_EQ(mask, 42u);
       EXPECT_EQ(c->VAGetCurrentSupportedType(nullptr), VLX_E_INVALIDARG);
       // The receivers are locals that end with this case, before the environment releases the
       // converter, so they have to be detached here.
       c->ClearAll();
     }},
};

TEST(VlxColorspaceConverterTest, Cases) {
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    // A new environment for each case, so that receiver counts and trace lines do not carry over.
    Env env;
    c.run(env);
  }
}

// With the real processing bundle: the pictures carry the colours.
TEST(VlxColorspaceConverterTest, WithTheProcessingBundle) {
  vlx_test::CodecFolder folder;
  folder.InstallBuilt("cadexvp", "cadexvp.bundle");
  IVlxVideoSampleAllocator* allocator = nullptr;
  CreateVideoSampleAllocator(64, &allocator);
  struct Route {
    VlxVideoType target;
    // Green is at byte 1 in either order, so blue is at 2 - at.
    size_t at;  // where the first pixel's red byte lands
  };
  for (const Route route : {Route{VlxRGB24, 0}, Route{VlxBGR24, 2}, Route{VlxBGR24Flip, 2}}) {
    SCOPED_TRACE(route.target);
    IVlxVideoDeliverer* converter = nullptr;
    ASSERT_EQ(CreateVideoColorspaceConverter(route.target, allocator, &converter), VLX_S_OK);
    FakeDeliverer receiver(VLX_S_OK, true);
    static_cast<CVlxVideoColorspaceConverter*>(converter)->AppendVideoDeliverer(&receiver);
    // BT.601 red: Y 81, U 90, V 240 gives R,G,B 254, 0, 0.
    IVlxVideoSample* in = nullptr;
    // 192 bytes: 128 of Y, then 32 each of U and V at offsets 128 and 160.
    allocator->GetSample(16 * 8 * 3 / 2, &in);
    unsigned char* p = nullptr;
    in->GetDataPointer(&p);
    std::fill(p, p + 128, 81);
    std::fill(p + 128, p + 160, 90);
    std::fill(p + 160, p + 192, 240);
    const video_frame_struct_ format{VlxI420, 16, 8, 25.0f, 1};
    in->SetVideoFormat(&format);
    ASSERT_EQ(converter->DeliverImage(in), VLX_S_OK);
    ASSERT_NE(receiver.kept.load(), nullptr);
    unsigned char* out = nullptr;
    receiver.kept.load()->GetDataPointer(&out);
    // One step of tolerance for rounding. The picture has a single colour, so this checks the byte
    // order but says nothing about the row order of the flipped target.
    EXPECT_NEAR(out[route.at], 254, 1);
    EXPECT_NEAR(out[1], 0, 1);
    EXPECT_NEAR(out[2 - route.at], 0, 1);
    receiver.DropKept();
    in->Release();
    converter->Release();
  }
  allocator->Release();
}

}  // namespace
