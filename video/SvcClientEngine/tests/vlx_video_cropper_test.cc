/*
 * Checks the arithmetic that picks a crop rectangle and the cropper that applies it to samples,
 * raw buffers and shared surfaces. A table gives sizes and expected rectangles to the free
 * function, and a second table runs small cases against a fresh Env holding an allocator, a
 * cropper and a receiver. Pictures are filled with a byte pattern derived from the offset, so one
 * output byte tells which input byte it came from. Cases hand a picture in through DeliverImage,
 * Crop or VADeliverImage, then look at pointers, lengths, formats and result codes. Samples and
 * interfaces are reference counted, so a case gives back what it took before Env releases the
 * rest.
 */
#include "video/SvcClientEngine/vlx_video_cropper.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "video/SvcClientEngine/tests/vlx_fake_deliverer.h"

namespace {

using vlx_test::FakeDeliverer;
using vlx_test::SurfaceDeliverer;

// Holds what one case needs. It is built anew per case, so deliverers, crop base and free samples
// do not carry over from one case to the next.
struct Env {
  Env() {
    CreateVideoSampleAllocator(64, &allocator);
    IVlxVideoDeliverer* out = nullptr;
    EXPECT_EQ(CreateVideoCropper(160, 90, allocator, &out), VLX_S_OK);
    // The factory hands out an interface pointer. The downcast gives the cases the concrete class,
    // through which they reach Crop, SetCropBase and both delivery interfaces.
    cropper = static_cast<CVlxVideoCropper*>(static_cast<IVlxVideoDeliverer*>(out));
  }
  // The kept sample is dropped while the allocator reference is still held, then the cropper goes,
  // and the allocator it was created with goes last.
  ~Env() {
    receiver.DropKept();
    cropper->Release();
    allocator->Release();
  }
  // A picture whose byte i is i mod 251, so every offset is recognisable.
  IVlxVideoSample* Picture(int type, uint32_t w, uint32_t h, size_t length) {
    // The caller owns the reference that comes back and must release it; the cases do so after
    // their checks.
    IVlxVideoSample* sample = nullptr;
    allocator->GetSample(length, &sample);
    unsigned char* p = nullptr;
    sample->GetDataPointer(&p);
    // 251 is prime and below 256, so rows do not line up with the pattern. With rows of 1920 bytes
    // the byte below differs by 163 (mod 251), while a modulus of 256 would make every row of 1280
    // bytes look the same.
    for (size_t i = 0; i < length; ++i) p[i] = static_cast<unsigned char>(i % 251);
    // The stamp 77 is there to be found again after a crop, which changes the size but must keep
    // the rest of the record.
    const video_frame_struct_ format{type, w, h, 30.0f, 77};
    sample->SetVideoFormat(&format);
    return sample;
  }
  // The byte Picture writes at an input offset. Comparing an output byte with At(offset) checks
  // where it was copied from.
  static unsigned char At(size_t offset) { return static_cast<unsigned char>(offset % 251); }

  IVlxVideoSampleAllocator* allocator = nullptr;
  CVlxVideoCropper* cropper = nullptr;
  // It keeps the delivered sample, so a case can compare pointers after DeliverImage has returned.
  FakeDeliverer receiver{VLX_S_OK, /*keep=*/true};
};

// The expected sizes are the base 160 x 90 doubled as often as it fits, centred. 352 x 288 gives
// 320 x 180 at (352 - 320) / 2 = 16 and (288 - 180) / 2 = 54. 1920 x 1200 stops at 1280 x 720,
// since 2560 is too wide. At 161 x 91 the halved remainder of 1 rounds down to 0.
TEST(VlxVideoCropperTest, CropSizes) {
  struct Size {
    unsigned long w, h;
    bool ok;
    VlxCropRect crop;
  };
  const Size sizes[] = {
      {640, 480, true, {0, 60, 640, 360}},   {352, 288, true, {16, 54, 320, 180}},
      {1280, 720, true, {0, 0, 1280, 720}},  {159, 120, false, {}},
      {160, 89, false, {}},                  {161, 91, true, {0, 0, 160, 90}},
      {1920, 1200, true, {320, 240, 1280, 720}},
  };
  for (const Size& s : sizes) {
    SCOPED_TRACE(std::to_string(s.w) + "x" + std::to_string(s.h));
    VlxCropRect crop{};
    ASSERT_EQ(VlxComputeCrop(s.w, s.h, 160, 90, crop), s.ok);
    // A refused size has no rectangle to compare.
    if (!s.ok) continue;
    EXPECT_EQ(crop.x, s.crop.x);
    EXPECT_EQ(crop.y, s.crop.y);
    EXPECT_EQ(crop.c, s.crop.c);
    EXPECT_EQ(crop.e, s.crop.e);
  }
}

struct Case {
  const char* name;
  // Returns void, which the ASSERT macros need. A failed ASSERT leaves just this case; Env is
  // still torn down and the loop goes on.
  std::function<void(Env&)> run;
};

const Case kCases[] = {
    {"1280 x 720 passes as the same sample",
     [](Env& env) {
       env.cropper->AppendVideoDeliverer(&env.receiver);
       IVlxVideoSample* in = env.Picture(VlxI420, 1280, 720, 1280 * 720 * 3 / 2);
       EXPECT_EQ(env.cropper->DeliverImage(in), VLX_S_OK);
       // The size already equals a doubled base, so the very same object must arrive and not a
       // copy.
       EXPECT_EQ(env.receiver.kept.load(), in);
       in->Release();
     }},
    {"159 x 120 is refused and nothing is delivered",
     [](Env& env) {
       env.cropper->AppendVideoDeliverer(&env.receiver);
       IVlxVideoSample* in = env.Picture(VlxRGB24, 159, 120, 159 * 120 * 3);
       // One column short of the base is enough for a refusal, although 120 rows would do.
       EXPECT_EQ(env.cropper->DeliverImage(in), VLX_E_INVALIDARG);
       EXPECT_EQ(env.receiver.delivered, 0);
       in->Release();
     }},
    {"an RGB24 640 x 480 goes out as itself, 60 rows further on, as 640 x 360",
     [](Env& env) {
       env.cropper->AppendVideoDeliverer(&env.receiver);
       IVlxVideoSample* in = env.Picture(VlxRGB24, 640, 480, 640 * 480 * 3);
       unsigned char* start = nullptr;
       // Read before delivery, because cropping in place moves the sample's data pointer.
       in->GetDataPointer(&start);
       ASSERT_EQ(env.cropper->DeliverImage(in), VLX_S_OK);
       ASSERT_EQ(env.receiver.kept.load(), in);
       unsigned char* data = nullptr;
       size_t length = 0;
       video_frame_struct_ format{};
       in->GetDataPointer(&data);
       in->GetDataLength(&length);
       in->GetVideoFormat(&format);
       // The full width stays, so the wanted rows are contiguous and moving the pointer by 60 rows
       // of 1920 bytes, 115,200 in all, is the whole cut.
       EXPECT_EQ(data - start, 3 * 640 * 60);
       EXPECT_EQ(length, 640u * 360 * 3);
       EXPECT_EQ(format.width, 640u);
       EXPECT_EQ(format.height, 360u);
       EXPECT_EQ(format.time_stamp, 77u);
       in->Release();
     }},
    {"an I420 352 x 288 gives 320 x 180 in 86,400 bytes, chroma 27 rows and 8 bytes in",
     [](Env& env) {
       IVlxVideoSample* in = env.Picture(VlxI420, 352, 288, 352 * 288 * 3 / 2);
       IVlxVideoSample* out = nullptr;
       // In place is allowed here, but each of the three planes loses rows and columns, so the
       // result has to be a new sample.
       ASSERT_EQ(env.cropper->Crop(true, in, &out), VLX_S_OK);
       EXPECT_NE(out, in);
       size_t length = 0;
       out->GetDataLength(&length);
       EXPECT_EQ(length, 86400u);
       unsigned char* p = nullptr;
       out->GetDataPointer(&p);
       // The luma plane is 101,376 bytes, which is also where the first chroma plane starts; the
       // second starts a quarter of that further on.
       const size_t wh = 352 * 288;
       EXPECT_EQ(p[0], Env::At(352 * 54 + 16));
       EXPECT_EQ(p[320], Env::At(352 * 55 + 16)) << "second luma row";
       // Chroma is halved both ways: rows are 176 bytes, the 54 skipped rows become 27 and the 16
       // skipped columns become 8.
       EXPECT_EQ(p[320 * 180], Env::At(wh + 176 * 27 + 8));
       EXPECT_EQ(p[320 * 180 + 160], Env::At(wh + 176 * 28 + 8)) << "second chroma row";
       EXPECT_EQ(p[320 * 180 + 160 * 90], Env::At(wh + wh / 4 + 176 * 27 + 8));
       // The last output byte is the last column (8 + 159) of the last kept row (27 + 89) in the
       // second chroma plane.
       EXPECT_EQ(p[86399], Env::At(wh + wh / 4 + 176 * (27 + 89) + 8 + 159));
       out->Release();
       in->Release();
     }},
    {"RGB and YUY2 pictures that lose columns are copied row by row",
     [](Env& env) {
       IVlxVideoSample* rgb = env.Picture(VlxBGR24, 352, 288, 352 * 288 * 3);
       IVlxVideoSample* out = nullptr;
       ASSERT_EQ(env.cropper->Crop(true, rgb, &out), VLX_S_OK);
       unsigned char* p = nullptr;
       out->GetDataPointer(&p);
       // Three bytes per pixel: 54 skipped rows of 1056 bytes and 16 skipped pixels of 3 bytes.
       EXPECT_EQ(p[0], Env::At(3 * 352 * 54 + 3 * 16));
       EXPECT_EQ(p[3 * 320], Env::At(3 * 352 * 55 + 3 * 16));
       out->Release();
       rgb->Release();
       IVlxVideoSample* yuy2 = env.Picture(VlxYUY2, 352, 288, 352 * 288 * 2);
       ASSERT_EQ(env.cropper->Crop(true, yuy2, &out), VLX_S_OK);
       out->GetDataPointer(&p);
       size_t length = 0;
       out->GetDataLength(&length);
       EXPECT_EQ(length, 320u * 180 * 2);
       // Byte 1 of the second output row. YUY2 shares chroma between two neighbouring pixels, so
       // the cut must start at an even column, as 16 is.
       EXPECT_EQ(p[2 * 320 + 1], Env::At(2 * 352 * 55 + 2 * 16 + 1));
       out->Release();
       yuy2->Release();
     }},
    {"a copy is made when in place is not allowed",
     [](Env& env) {
       IVlxVideoSample* in = env.Picture(VlxRGB24, 640, 480, 640 * 480 * 3);
       IVlxVideoSample* out = nullptr;
       // The same size that went out in place above must now come from a new sample, starting at
       // row 60.
       ASSERT_EQ(env.cropper->Crop(false, in, &out), VLX_S_OK);
       EXPECT_NE(out, in);
       unsigned char* p = nullptr;
       out->GetDataPointer(&p);
       EXPECT_EQ(p[0], Env::At(3 * 640 * 60));
       out->Release();
       in->Release();
     }},
    {"input shorter than its layout is refused in both forms",
     [](Env& env) {
       // Just the luma plane's worth of bytes; the full I420 layout needs 152,064.
       IVlxVideoSample* in = env.Picture(VlxI420, 352, 288, 352 * 288);
       IVlxVideoSample* out = nullptr;
       EXPECT_EQ(env.cropper->Crop(true, in, &out), VLX_E_INVALIDARG);
       EXPECT_EQ(out, nullptr);
       in->Release();
       // One byte less than the 921,600 that 640 x 480 in RGB24 needs.
       std::vector<unsigned char> raw(640 * 480 * 3 - 1);
       video_frame_struct_ format{VlxRGB24, 640, 480, 30.0f, 0};
       unsigned char* cut = nullptr;
       unsigned int cutLength = 0;
       EXPECT_EQ(env.cropper->Crop(raw.data(), static_cast<int>(raw.size()), format, cut, cutLength),
                 VLX_E_INVALIDARG);
       // A refusal must leave the caller's format untouched, since the raw form rewrites it on
       // success.
       EXPECT_EQ(format.height, 480u);
     }},
    {"the raw form points into the input for rows, into its buffer otherwise",
     [](Env& env) {
       std::vector<unsigned char> raw(640 * 480 * 3);
       for (size_t i = 0; i < raw.size(); ++i) raw[i] = Env::At(i);
       video_frame_struct_ format{VlxRGB24, 640, 480, 30.0f, 0};
       unsigned char* cut = nullptr;
       unsigned int cutLength = 0;
       // The format is both input and output here: it goes in as 640 x 480 and comes back with
       // height 360.
       ASSERT_EQ(env.cropper->Crop(raw.data(), static_cast<int>(raw.size()), format, cut, cutLength), VLX_S_OK);
       EXPECT_EQ(cut, raw.data() + 3 * 640 * 60);
       EXPECT_EQ(cutLength, 640u * 360 * 3);
       EXPECT_EQ(format.height, 360u);
       std::vector<unsigned char> i420(352 * 288 * 3 / 2);
       for (size_t i = 0; i < i420.size(); ++i) i420[i] = Env::At(i);
       video_frame_struct_ small{VlxI420, 352, 288, 30.0f, 0};
       ASSERT_EQ(env.cropper->Crop(i420.data(), static_cast<int>(i420.size()), small, cut, cutLength), VLX_S_OK);
       EXPECT_EQ(cutLength, 86400u);
       EXPECT_EQ(cut[320 * 180], Env::At(352 * 288 + 176 * 27 + 8));
       video_frame_struct_ whole{VlxI420, 1280, 720, 30.0f, 0};
       unsigned char same = 0;
       // A whole picture needs no cut, so pointer and length come back as given, even though 9 is
       // far from the layout's size.
       ASSERT_EQ(env.cropper->Crop(&same, 9, whole, cut, cutLength), VLX_S_OK);
       EXPECT_EQ(cut, &same);
       EXPECT_EQ(cutLength, 9u);
     }},
    {"a type outside 1 to 7 is refused once a cut is needed",
     [](Env& env) {
       IVlxVideoSample* in = env.Picture(VlxBGRA32, 640, 480, 640 * 480 * 4);
       IVlxVideoSample* out = nullptr;
       // 640 x 480 must lose rows, so the cropper has to know the pixel layout and gives up on
       // this type.
       EXPECT_EQ(env.cropper->Crop(true, in, &out), VLX_E_NOTIMPL);
       in->Release();
     }},
    {"a surface picture keeps its surface and narrows its rectangle",
     [](Env& env) {
       SurfaceDeliverer surface;
       FakeDeliverer plain;
       // The plain deliverer comes first, and the surface must still reach the second one with an
       // overall success.
       env.cropper->AppendVideoDeliverer(&plain);
       env.cropper->AppendVideoDeliverer(&surface);
       VAShareHandleInfo info{0xAAAAAAAA, 1280, 800, 0xBBBBBBBB, 0xCCCCCCCC, 0, 0, 1280, 800};
       const VAContent content{VA_D3D9Ex_ShareHandle, &info};
       EXPECT_EQ(env.cropper->VADeliverImage(&content), VLX_S_OK);
       ASSERT_EQ(surface.rects.size(), 1u);
       EXPECT_EQ(surface.rects[0].lImageLeft, 0);
       // The 80 surplus rows are split, 40 above and 40 below, so the rectangle runs from 40 to
       // 760.
       EXPECT_EQ(surface.rects[0].lImageTop, 40);
       EXPECT_EQ(surface.rects[0].lImageRight, 1280);
       EXPECT_EQ(surface.rects[0].lImageBottom, 760);
       EXPECT_EQ(surface.rects[0].uiReserved3, 0xBBBBBBBBu);
       EXPECT_EQ(info.lImageTop, 0) << "the caller's description is not changed";
       // The right edge 1281 lies one past the surface width of 1280.
       VAShareHandleInfo outside{0, 1280, 800, 0, 0, 0, 0, 1281, 800};
       const VAContent bad{VA_D3D9Ex_ShareHandle, &outside};
       EXPECT_EQ(env.cropper->VADeliverImage(&bad), VLX_E_INVALIDARG);
       const VAContent kind2{2, &info};
       EXPECT_EQ(env.cropper->VADeliverImage(&kind2), VLX_E_INVALIDARG);
       EXPECT_EQ(env.cropper->VADeliverImage(nullptr), VLX_E_INVALIDARG);
       // The deliverers are locals and end before Env releases the cropper, so they must be
       // detached here.
       env.cropper->ClearAll();
     }},
    {"surface support: none, all, or one without it",
     [](Env& env) {
       unsigned long mask = 0;
       EXPECT_EQ(env.cropper->VAGetCurrentSupportedType(&mask), VLX_S_OK);
       // With nobody attached the answer is the same as with a surface deliverer attached.
       EXPECT_EQ(mask, 1u);
       SurfaceDeliverer surface;
       env.cropper->AppendVideoDeliverer(&surface);
       mask = 0;
       EXPECT_EQ(env.cropper->VAGetCurrentSupportedType(&mask), VLX_S_OK);
       EXPECT_EQ(mask, 1u);
       FakeDeliverer plain;
       env.cropper->AppendVideoDeliverer(&plain);
       // The odd start value shows that a failing call leaves the mask as it was.
       mask = 7;
       EXPECT_EQ(env.cropper->VAGetCurrentSupportedType(&mask), VLX_E_FAIL);
       EXPECT_EQ(mask, 7u);
       EXPECT_EQ(env.cropper->VAGetCurrentSupportedType(nullptr), VLX_E_INVALIDARG);
       env.cropper->ClearAll();
     }},
    {"factory, interfaces and provider refusals",
     [](Env& env) {
       IVlxVideoDeliverer* out = nullptr;
       // A missing allocator gives a different code from a missing out pointer or a zero base.
       EXPECT_EQ(CreateVideoCropper(160, 90, nullptr, &out), VLX_E_FAIL);
       EXPECT_EQ(CreateVideoCropper(160, 90, env.allocator, nullptr), VLX_E_INVALIDARG);
       EXPECT_EQ(CreateVideoCropper(0, 90, env.allocator, &out), VLX_E_INVALIDARG);
       EXPECT_EQ(env.cropper->SetCropBase(0, 1), VLX_E_INVALIDARG);
       EXPECT_EQ(env.cropper->AppendVideoDeliverer(nullptr), VLX_E_INVALIDARG);
       EXPECT_EQ(env.cropper->RemoveVideoDeliverer(nullptr), VLX_E_INVALIDARG);
       EXPECT_EQ(env.cropper->EnumVideoDeliverer(nullptr, nullptr), VLX_E_INVALIDARG);
       const _YWUUID* ids[] = {&VLXIID_IVlxVideoCropper, &VLXIID_IVlxVideoDeliverer_VA, &VLXIID_IVlxVideoDeliverer,
                               &VLXIID_IVlxVideoProvider, &YWIID_IYwUnknown};
       for (const _YWUUID* id : ids) {
         void* p = nullptr;
         EXPECT_EQ(env.cropper->QueryInterface(*id, &p), VLX_S_OK);
         // A successful query adds a reference; without this the Release in Env would leave the
         // cropper alive.
         static_cast<IYwUnknown*>(p)->Release();
       }
       void* p = nullptr;
       EXPECT_EQ(env.cropper->QueryInterface(VLXIID_IVlxVideoSample, &p), VLX_E_NOINTERFACE);
       EXPECT_EQ(env.cropper->SetCropBase(16, 9), VLX_S_OK);
       VlxCropRect crop{};
       ASSERT_TRUE(VlxComputeCrop(100, 100, 16, 9, crop));
       // 16 doubled twice is 64; the next doubling, 128, would not fit into 100.
       EXPECT_EQ(crop.c, 64u);
     }},
};

// Env is declared inside the loop, so it is torn down before the next case starts.
TEST(VlxVideoCropperTest, Cases) {
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    Env env;
    c.run(env);
  }
}

}  // namespace
