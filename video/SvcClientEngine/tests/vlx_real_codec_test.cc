// The decoder wrapper over the real decoder and processing bundles, on
// streams from OpenH264's encoder.
#include <gtest/gtest.h>

extern "C" {
#include <libavcodec/avcodec.h>
}

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <vector>

#include "outside/cadex/svc_codec_api.h"
#include <libyuv.h>

#include "outside/cadexdec/tests/openh264_test_encoder.h"
#include "video/SvcClientEngine/tests/vlx_codec_bundles.h"
#include "video/SvcClientEngine/tests/vlx_test_support.h"
#include "video/SvcClientEngine/vlx_codec_module.h"
#include "video/SvcClientEngine/vlx_encode_param_generator.h"
#include "video/SvcClientEngine/vlx_h264_svc_decoder.h"
#include "video/SvcClientEngine/vlx_h264_svc_encoder.h"

namespace {

constexpr int kW = 320, kH = 240;

// The parameter is a copy at its natural alignment, so gtest's comparison macros, which take their
// operands by reference, never refer into a packed struct.
template <typename T>
T Val(T v) {  // a packed field by value
  return v;
}

// Stands in for the application that receives decoded pictures. Only the newest picture is kept,
// while the counters run over the whole life of the sink, so a test checks counts for the full
// stream and pixels for its end.
class PictureSink : public IVlxVideoDecoderSink {
 public:
  int32_t OnDecoded(int code, unsigned long, int width, int height, void* sample) override {
    // A static_cast from void* is right only if the caller passed exactly an IVlxVideoSample
    // pointer; a pointer to another base of the sample would be misread here.
    auto* s = static_cast<IVlxVideoSample*>(sample);
    unsigned char* p = nullptr;
    size_t length = 0;
    s->GetDataPointer(&p);
    s->GetDataLength(&length);
    // Copying the bytes lets a test inspect the pixels after the decoder has returned. The vector
    // takes the length the sample reports, so its size doubles as a check on the output size.
    last.assign(p, p + length);
    lastCode = code;
    lastWidth = width;
    lastHeight = height;
    ++pictures;
    return 0;
  }
  int32_t DecideDecodeMode() override { return 0; }
  int32_t OnKeyFrameLost() override {
    ++keyFramesLost;
    return 0;
  }
  // The message must hold at least 16 bytes, because that many are copied without a length to
  // check against. Tests read it as four big-endian 32-bit fields.
  int32_t OnLTRrecoveryRequest(void* message) override {
    auto* p = static_cast<const uint8_t*>(message);
    requests.emplace_back(p, p + 16);
    return 0;
  }
  int32_t OnLTRMarking(void*) override { return 0; }

  std::vector<unsigned char> last;
  int lastCode = 0, lastWidth = 0, lastHeight = 0;
  int pictures = 0;
  int keyFramesLost = 0;
  std::vector<std::vector<uint8_t>> requests;
};

// A moving diagonal gradient with some colour, as a camera might see.
std::vector<uint8_t> Frame(int i) {
  // The I420 planes follow each other without padding: 76800 luma bytes, then U at offset 76800
  // and V at 96000, 115200 bytes in all.
  std::vector<uint8_t> f(kW * kH * 3 / 2);
  for (int y = 0; y < kH; ++y) {
    // Luma runs from 40 to 199 and wraps, so it stays within the 16 to 235 video range. The term 2
    // * i moves the diagonals by two pixels a picture.
    for (int x = 0; x < kW; ++x) f[y * kW + x] = static_cast<uint8_t>(40 + (x + y + 2 * i) % 160);
  }
  for (int y = 0; y < kH / 2; ++y) {
    for (int x = 0; x < kW / 2; ++x) {
      // U covers 100 to 119 from left to right and V, below, 150 to 136 from top to bottom.
      // Swapped or shifted chroma planes would therefore change the colours.
      f[kW * kH + y * kW / 2 + x] = static_cast<uint8_t>(100 + x / 8);
      f[kW * kH * 5 / 4 + y * kW / 2 + x] = static_cast<uint8_t>(150 - y / 8);
    }
  }
  return f;
}

using cadex_testing::AccessUnit;

// The two vectors run in parallel: units[i] is the encoded form of sources[i].
struct Stream {
  std::vector<std::vector<uint8_t>> units;
  std::vector<std::vector<uint8_t>> sources;
};

// Failures are reported with EXPECT because gtest's ASSERT macros can't be used in a function that
// returns a value. The encoder lives only for this call, so each Stream starts afresh with its own
// first picture.
Stream Encode(int frames, int w = kW, int h = kH) {
  Stream s;
  cadex_testing::TestEncoder encoder(w, h, 4000000, 30);
  EXPECT_TRUE(encoder.ok());
  for (int i = 0; i < frames; ++i) {
    // Frame() draws only at kW x kH, so any other size gets a flat picture, luma and chroma alike
    // 60 + i. Rgb() also assumes kW and can't be used on those sources.
    s.sources.push_back(w == kW && h == kH ? Frame(i) : std::vector<uint8_t>(w * h * 3 / 2, static_cast<uint8_t>(60 + i)));
    SFrameBSInfo info;
    EXPECT_TRUE(encoder.Encode(s.sources.back(), i * 33, info));
    s.units.push_back(AccessUnit(info));
  }
  return s;
}

// The BT.601 colour of source pixel (x, y), as R, G, B.
void Rgb(const std::vector<uint8_t>& f, int x, int y, double out[3]) {
  // Limited-range luma is stretched by 255 / 219, so 16 becomes 0 and 235 becomes 255. For pixel
  // (0, 0) of Frame(0), with Y 40, U 100 and V 150, the results are about R 63, G 21 and B -28.5,
  // which the clamp at the end turns into 0.
  const double Y = 1.164383 * (f[y * kW + x] - 16);
  // One chroma sample serves a 2 x 2 block of pixels, so both coordinates are halved. The row is
  // halved before the multiplication; otherwise odd rows would start in the middle of a chroma
  // row.
  const double U = f[kW * kH + (y / 2) * kW / 2 + x / 2] - 128.0;
  const double V = f[kW * kH * 5 / 4 + (y / 2) * kW / 2 + x / 2] - 128.0;
  out[0] = Y + 1.596027 * V;
  out[1] = Y - 0.391762 * U - 0.812968 * V;
  out[2] = Y + 2.017232 * U;
  for (int i = 0; i < 3; ++i) out[i] = std::fmin(255.0, std::fmax(0.0, out[i]));
}

// A ready decoder with everything it depends on. Construction goes from the bundles to the module,
// the allocator and the decoder, and the destructor goes back in the opposite order.
struct Env {
  Env() {
    // Both bundles must be in place before InitDecodeModule() is called below.
    folder.InstallBuilt("cadexdec", "cadexdec.bundle");
    folder.InstallBuilt("cadexvp", "cadexvp.bundle");
    EXPECT_EQ(InitDecodeModule(), 0);
    CreateVideoSampleAllocator(64, &allocator);
    decoder = std::make_unique<CVlxH264SvcDecoder>(&sink, allocator);
    EXPECT_EQ(decoder->Init(VlxRGB24, 1), VLX_S_OK);
  }
  ~Env() {
    // The decoder was given the allocator and works through the module, so it has to be gone
    // before either is released. Left to the unique_ptr member, it would be destroyed only after
    // this body had run.
    decoder.reset();
    allocator->Release();
    UninitDecodeModule();
  }
  // The unit is taken by non-const reference because DecodeFrame() wants a writable buffer.
  int32_t Decode(std::vector<uint8_t>& unit, unsigned long ts) {
    return decoder->DecodeFrame(ts, unit.data(), static_cast<int>(unit.size()));
  }

  vlx_test::CodecFolder folder;
  IVlxVideoSampleAllocator* allocator = nullptr;
  PictureSink sink;
  std::unique_ptr<CVlxH264SvcDecoder> decoder;
};

TEST(VlxRealCodecTest, DecodesToRgbCloseToTheSource) {
  Stream stream = Encode(6);
  Env env;
  for (size_t i = 0; i < stream.units.size(); ++i) {
    ASSERT_EQ(env.Decode(stream.units[i], i * 3000), VLX_S_OK) << "unit " << i;
  }
  ASSERT_EQ(env.sink.pictures, 6);
  EXPECT_EQ(env.sink.lastCode, 1);
  EXPECT_EQ(env.sink.lastWidth, kW);
  EXPECT_EQ(env.sink.lastHeight, kH);
  // 320 * 3 * 240 is 230400 bytes, so the rows are packed with no padding between them.
  ASSERT_EQ(env.sink.last.size(), static_cast<size_t>(kW * 3 * kH));
  double total = 0;
  for (int y = 0; y < kH; ++y) {
    for (int x = 0; x < kW; ++x) {
      double want[3];
      Rgb(stream.sources.back(), x, y, want);
      // Decoded rows run top down with the bytes in the order R, G, B. The encoder wrapper takes
      // the same pixel type bottom up, so the two layouts must not be mixed.
      for (int c = 0; c < 3; ++c) total += std::fabs(env.sink.last[(y * kW + x) * 3 + c] - want[c]);
    }
  }
  // This is the mean error per colour byte of the last picture. It leaves room for lossy coding,
  // but a flipped picture or swapped channels would go well beyond it.
  EXPECT_LE(total / (kW * kH * 3), 3.0);
}

// One access unit of every layer, or of the spatial layers below top.
std::vector<uint8_t> AccessUnitBelow(const SFrameBSInfo& info, int top) {
  std::vector<uint8_t> unit;
  for (int l = 0; l < info.iLayerNum; ++l) {
    const SLayerBSInfo& layer = info.sLayerInfo[l];
    // Only picture data is filtered. Layers of other types, such as parameter sets, are kept
    // whatever their spatial id, since the remaining slices can't be decoded without them.
    if (layer.uiLayerType == VIDEO_CODING_LAYER && layer.uiSpatialId >= top) continue;
    int length = 0;
    // The NAL units of a layer lie one after another in pBsBuf, so the sum of their lengths is the
    // length of the layer.
    for (int n = 0; n < layer.iNalCount; ++n) length += layer.pNalLengthInByte[n];
    unit.insert(unit.end(), layer.pBsBuf, layer.pBsBuf + length);
  }
  return unit;
}

TEST(VlxRealCodecTest, TwoSpatialLayersDecodeAtTheTopSizeOrWithoutItAtTheLower) {
  cadex_testing::TestEncoder encoder(640, 360, 2000000);
  ASSERT_TRUE(encoder.ok());
  std::vector<std::vector<uint8_t>> whole, base;
  for (int i = 0; i < 4; ++i) {
    std::vector<uint8_t> frame(640 * 360 * 3 / 2, 128);
    // One bright pixel in each row forms a diagonal on mid grey, and it moves nine pixels to the
    // right for each picture. Chroma stays at the neutral 128.
    for (int y = 0; y < 360; ++y) frame[y * 640 + (y + 9 * i) % 640] = 230;
    SFrameBSInfo info;
    ASSERT_TRUE(encoder.Encode(frame, i * 33, info));
    whole.push_back(AccessUnitBelow(info, 99));
    base.push_back(AccessUnitBelow(info, 1));
  }
  {
    // The braces end this Env before the next one begins, so the module is shut down and started
    // again between the cases.
    Env env;
    for (size_t i = 0; i < whole.size(); ++i) ASSERT_EQ(env.Decode(whole[i], i), VLX_S_OK) << "unit " << i;
    EXPECT_EQ(env.sink.pictures, 4);
    EXPECT_EQ(env.sink.lastWidth, 640);
    EXPECT_EQ(env.sink.lastHeight, 360);
  }
  {
    Env env;
    for (size_t i = 0; i < base.size(); ++i) ASSERT_EQ(env.Decode(base[i], i), VLX_S_OK) << "unit " << i;
    EXPECT_EQ(env.sink.pictures, 4);
    EXPECT_EQ(env.sink.lastWidth, 320);
    EXPECT_EQ(env.sink.lastHeight, 180);
  }
  // The top layer of the last unit is lost on the way: its base layer shows.
  Env env;
  // The loop stops one unit early. Three whole units and then the base of the fourth make up the
  // four pictures expected below.
  for (size_t i = 0; i + 1 < whole.size(); ++i) ASSERT_EQ(env.Decode(whole[i], i), VLX_S_OK) << "unit " << i;
  // The large size is checked first, so the 320 seen afterwards proves a switch within one running
  // decoder.
  EXPECT_EQ(env.sink.lastWidth, 640);
  ASSERT_EQ(env.Decode(base.back(), 3), VLX_S_OK);
  EXPECT_EQ(env.sink.pictures, 4);
  EXPECT_EQ(env.sink.lastWidth, 320);
  EXPECT_EQ(env.sink.lastHeight, 180);
}

TEST(VlxRealCodecTest, ANewIdrOfAnotherSizeBringsSamplesOfThatSize) {
  // Each stream comes from its own encoder, so the large one opens with its own IDR and needs
  // nothing from the small one.
  Stream small = Encode(2);
  Stream large = Encode(2, 640, 360);
  Env env;
  ASSERT_EQ(env.Decode(small.units[0], 0), VLX_S_OK);
  ASSERT_EQ(env.Decode(small.units[1], 1), VLX_S_OK);
  EXPECT_EQ(env.sink.lastWidth, kW);
  ASSERT_EQ(env.Decode(large.units[0], 2), VLX_S_OK);
  EXPECT_EQ(env.sink.lastWidth, 640);
  EXPECT_EQ(env.sink.lastHeight, 360);
  EXPECT_EQ(env.sink.last.size(), 640u * 3 * 360);
  // The second large unit is predicted from the first, so it also shows that the decoder's
  // references survive the change of size.
  ASSERT_EQ(env.Decode(large.units[1], 3), VLX_S_OK);
  EXPECT_EQ(env.sink.pictures, 4);
}

// Every picture of a stream as FFmpeg's decoder sees it, as I420; errors
// counts refused packets and pictures decoded with errors.
std::vector<std::vector<uint8_t>> FfmpegPictures(const std::vector<std::vector<uint8_t>>& units, int& w, int& h,
                                                 int* errors = nullptr) {
  std::vector<std::vector<uint8_t>> pictures;
  std::vector<uint8_t> out;
  const AVCodec* codec = avcodec_find_decoder(AV_CODEC_ID_H264);
  AVCodecContext* ctx = codec != nullptr ? avcodec_alloc_context3(codec) : nullptr;
  if (ctx == nullptr) return pictures;
  // With one thread and the low-delay flag, pictures aren't held back for frame threading or
  // reordering.
  ctx->thread_count = 1;
  ctx->flags |= AV_CODEC_FLAG_LOW_DELAY;
  AVPacket* packet = av_packet_alloc();
  AVFrame* frame = av_frame_alloc();
  auto drain = [&] {
    // Receiving until the decoder has nothing more to give keeps it ready for the next packet, so
    // a failed send isn't merely a sign of a full output queue.
    while (avcodec_receive_frame(ctx, frame) == 0) {
      w = frame->width;
      h = frame->height;
      if (errors != nullptr && frame->decode_error_flags != 0) ++*errors;
      out.clear();
      for (int plane = 0; plane < 3; ++plane) {
        const int pw = plane == 0 ? w : w / 2, ph = plane == 0 ? h : h / 2;
        for (int y = 0; y < ph; ++y) {
          // FFmpeg may pad its rows, so linesize can exceed the width. Copying row by row yields
          // the tightly packed I420 that the comparisons index into.
          const uint8_t* row = frame->data[plane] + y * frame->linesize[plane];
          out.insert(out.end(), row, row + pw);
        }
      }
      pictures.push_back(out);
    }
  };
  if (avcodec_open2(ctx, codec, nullptr) == 0) {
    for (const auto& unit : units) {
      // The packet only borrows the vector's memory and has no buffer reference of its own, so
      // freeing the packet later leaves the unit alone.
      packet->data = const_cast<uint8_t*>(unit.data());
      packet->size = static_cast<int>(unit.size());
      if (avcodec_send_packet(ctx, packet) < 0 && errors != nullptr) ++*errors;
      drain();
    }
    // A null packet puts the decoder into draining mode, and the drain after it collects pictures
    // still held back.
    avcodec_send_packet(ctx, nullptr);
    drain();
  }
  av_frame_free(&frame);
  av_packet_free(&packet);
  avcodec_free_context(&ctx);
  return pictures;
}

// The last picture of a stream as FFmpeg's decoder sees it, as I420.
std::vector<uint8_t> FfmpegLastPicture(const std::vector<std::vector<uint8_t>>& units, int& w, int& h) {
  std::vector<std::vector<uint8_t>> all = FfmpegPictures(units, w, h);
  // An empty vector means that nothing was decoded.
  return all.empty() ? std::vector<uint8_t>() : all.back();
}

// Both decoders' pictures go through the same colour conversion, so any difference left comes from
// the decoding itself.
TEST(VlxRealCodecTest, AgreesWithFfmpegWithinOne) {
  Stream stream = Encode(5);
  int w = 0, h = 0;
  const std::vector<uint8_t> oracle = FfmpegLastPicture(stream.units, w, h);
  // If FFmpeg produced nothing, w is still 0 and the test stops here, before the empty oracle is
  // used as a picture.
  ASSERT_EQ(w, kW);
  ASSERT_EQ(h, kH);
  Env env;
  for (size_t i = 0; i < stream.units.size(); ++i) ASSERT_EQ(env.Decode(stream.units[i], i), VLX_S_OK);
  // FFmpeg's picture through the same processing bundle.
  void* object = nullptr;
  // The entry points come from the module that env has initialised, so this part must follow the
  // construction of env.
  auto create = VlxEntryPoint<PFN_CreateVpInterface>(VlxGetVPModule()->QueryMethod("CreateVpInterface"));
  auto destroy = VlxEntryPoint<PFN_DestroyVpInterface>(VlxGetVPModule()->QueryMethod("DestroyVpInterface"));
  ASSERT_NE(create, nullptr);
  create(&object, kVpInterfaceVersion);
  auto* processor = static_cast<ICadexVp*>(object);
  // The descriptor takes writable pointers, while oracle is const; hence the copy.
  std::vector<uint8_t> yuv = oracle;
  std::vector<uint8_t> rgb(kW * 3 * kH);
  VpPictureDesc src{{yuv.data(), yuv.data() + kW * kH, yuv.data() + kW * kH * 5 / 4}, 8, {kW, kW / 2, kW / 2}, 0, 0,
                    kW, kH, 23, 0};
  // Packed RGB has a single plane, so all three entries name the same buffer with the same stride
  // of 960 bytes.
  VpPictureDesc dst{{rgb.data(), rgb.data(), rgb.data()}, 8, {kW * 3, kW * 3, kW * 3}, 0, 0, kW, kH, 1, 0};
  ASSERT_EQ(processor->Process(1, &src, &dst), 0);
  // The processor has to go before env shuts the module down at the end of the test.
  destroy(processor, kVpInterfaceVersion);
  ASSERT_EQ(env.sink.last.size(), rgb.size());
  int worst = 0;
  // Both bytes are promoted to int before the subtraction, so negative differences don't wrap.
  for (size_t i = 0; i < rgb.size(); ++i) worst = std::max(worst, std::abs(env.sink.last[i] - rgb[i]));
  EXPECT_LE(worst, 1);
}

TEST(VlxRealCodecTest, AStreamStartingWithAPictureThatIsNoIdrLosesTheKeyFrame) {
  Stream stream = Encode(3);
  Env env;
  // Unit 1 is predicted from unit 0, which this decoder has never seen.
  EXPECT_EQ(env.Decode(stream.units[1], 1), VLX_E_FAIL);
  EXPECT_EQ(env.sink.keyFramesLost, 1);
  EXPECT_EQ(env.sink.pictures, 0);
}

TEST(VlxRealCodecTest, ALostPictureAsksForALongTermReferenceInPeerToPeerMode) {
  Stream stream = Encode(5);
  Env env;
  // In this mode the gap leads to a recovery request through the sink, and the lost key frame
  // callback stays silent, as the last check confirms.
  env.decoder->SetP2Pmode(true);
  ASSERT_EQ(env.Decode(stream.units[0], 0), VLX_S_OK);
  ASSERT_EQ(env.Decode(stream.units[1], 1), VLX_S_OK);
  // Unit 2 never arrives.
  EXPECT_EQ(env.Decode(stream.units[3], 3), VLX_E_FAIL);
  ASSERT_EQ(env.sink.requests.size(), 1u);
  const std::vector<uint8_t>& r = env.sink.requests[0];
  EXPECT_EQ((std::vector<uint8_t>(r.begin(), r.begin() + 4)), (std::vector<uint8_t>{0, 0, 0, 1}));
  // Bytes 8 to 11 and 12 to 15 are big-endian frame numbers. Units 0 and 1 were decoded and unit 3
  // revealed the gap, hence 1 and 3. Bytes 4 to 7 are left unchecked.
  EXPECT_EQ((std::vector<uint8_t>(r.begin() + 8, r.end())), (std::vector<uint8_t>{0, 0, 0, 1, 0, 0, 0, 3}))
      << "last correct frame 1, current 3";
  EXPECT_EQ(env.sink.keyFramesLost, 0);
}


// ---- The encoder wrapper over the real encoder bundle -----------------

constexpr int kEw = 640, kEh = 360;

// A moving pattern at 640 x 360 as I420.
std::vector<uint8_t> Pattern(int i) {
  // Luma stays between 40 and 205: 48, plus a ramp of 0 to 149, plus or minus 8 from the sine. The
  // ramp moves three pixels a picture along x and the sine two, so no single motion fits both.
  std::vector<uint8_t> f(kEw * kEh * 3 / 2);
  for (int y = 0; y < kEh; ++y)
    for (int x = 0; x < kEw; ++x)
      f[y * kEw + x] = static_cast<uint8_t>(48 + ((x + 3 * i) / 4 + (y + i) / 6) % 150 +
                                            8 * std::sin((x + y) * 0.35 + i * 0.7));
  for (int y = 0; y < kEh / 2; ++y)
    for (int x = 0; x < kEw / 2; ++x) {
      f[kEw * kEh + y * kEw / 2 + x] = static_cast<uint8_t>(96 + (x + i) / 10);
      f[kEw * kEh * 5 / 4 + y * kEw / 2 + x] = static_cast<uint8_t>(160 - (y + i) / 8);
    }
  return f;
}

// The same picture in another layout. The engine's RGB24 (pixel type 1) is
// stored bottom up, as the encoder's colour code for it says.
std::vector<uint8_t> InLayout(const std::vector<uint8_t>& i420, int type) {
  const uint8_t* y = i420.data();
  const uint8_t* u = y + kEw * kEh;
  const uint8_t* v = u + kEw * kEh / 4;
  // The encoder's own size function sets the buffer, so it must agree with the strides passed to
  // libyuv below, for example 640 * 3 * 360 bytes for RGB24.
  std::vector<uint8_t> out(CVlxH264SvcEncoder::PictureBytes(type, kEw, kEh));
  if (type == VlxRGB24) libyuv::I420ToRAW(y, kEw, u, kEw / 2, v, kEw / 2, out.data(), kEw * 3, kEw, -kEh);
  else if (type == VlxYUY2) libyuv::I420ToYUY2(y, kEw, u, kEw / 2, v, kEw / 2, out.data(), kEw * 2, kEw, kEh);
  else out = i420;
  return out;
}

// Gathers the encoder's output by picture. Layers arrive in separate calls, and consecutive calls
// with the same time stamp belong to one picture.
class LayerSink : public IVlxEncoderSink {
 public:
  int32_t OnFrameEncoded(unsigned long timeStamp, unsigned char* bits, int* nalLengths, int nalCount,
                         bool) override {
    int total = 0;
    for (int n = 0; n < nalCount; ++n) total += nalLengths[n];
    // Only the last picture is compared, so two successive pictures must not share a time stamp or
    // they would merge. Run() avoids this by counting up from 1000.
    if (pictures.empty() || pictures.back().timeStamp != timeStamp) pictures.push_back({timeStamp, {}});
    pictures.back().layers.emplace_back(bits, bits + total);
    bytes += static_cast<size_t>(total);
    return 0;
  }
  int32_t OnEncodeParamChanged(SVCEncodingParam*) override { return 0; }
  int32_t OnInputFrameRateChanged(float) override { return 0; }
  int32_t OnFramePacked(unsigned long) override { return 0; }

  struct Picture {
    unsigned long timeStamp;
    std::vector<std::vector<uint8_t>> layers;
  };
  std::vector<Picture> pictures;
  size_t bytes = 0;
};

// The NAL unit types of one layer, start codes skipped.
std::vector<int> NalTypes(const std::vector<uint8_t>& layer, std::vector<int>* temporalIds = nullptr) {
  std::vector<int> types;
  for (size_t i = 0; i + 3 < layer.size(); ++i) {
    // A four-byte start code is matched from its second zero, so both lengths work. Emulation
    // prevention keeps this pattern out of the payload.
    if (layer[i] == 0 && layer[i + 1] == 0 && layer[i + 2] == 1) {
      // The type is the low five bits of the NAL header, so 0x65 gives 5, an IDR slice.
      const int type = layer[i + 3] & 0x1F;
      types.push_back(type);
      // Types 14 and 20 carry three more header bytes, and the top three bits of the last one are
      // the temporal id: 0x2F >> 5 is 1.
      if (temporalIds != nullptr && (type == 14 || type == 20) && i + 6 < layer.size())
        temporalIds->push_back(layer[i + 6] >> 5);
      i += 3;
    }
  }
  return types;
}

bool IsEnhancement(const std::vector<uint8_t>& layer) {
  const std::vector<int> types = NalTypes(layer);
  // Only the first unit decides. A base layer opens with a parameter set, a prefix unit or a plain
  // slice, and an empty layer counts as base.
  return !types.empty() && types[0] == 20;
}

// Layers 1 and 2 of the multi-layer ladder's default level for three
// layers: 320 x 180 over 640 x 360 with the ladder's bit rates.
tagVlxEncodeParam LadderTwoLayers(float lowFps, float topFps) {
  std::unique_ptr<IVlxEncodeParamGenerator> ladder(CVlxEncodeParamFactory::Create(SourceType_Meeting_SVC, 0));
  tagSvcEncodeParam three{};
  EXPECT_EQ(ladder->GetEncodeParam(&three, ladder->GetDefaultLevel(2)), VLX_S_OK);
  EXPECT_EQ(three.nModeNum, 3);
  tagVlxEncodeParam p{};
  p.nCodecType = 1;
  p.svc = three;
  p.svc.nModeNum = 2;
  for (int i = 0; i < 2; ++i) {
    // Slot 0 takes the ladder's middle layer and slot 1 its top layer; the smallest layer is
    // dropped.
    p.svc.nWidth[i] = three.nWidth[i + 1];
    p.svc.nHeight[i] = three.nHeight[i + 1];
    p.svc.nBitRate[i] = three.nBitRate[i + 1];
  }
  p.svc.fFrameRate[0] = lowFps;
  p.svc.fFrameRate[1] = topFps;
  // The struct copy also brought the third layer along, so its slot is cleared to match nModeNum.
  p.svc.nWidth[2] = p.svc.nHeight[2] = p.svc.nBitRate[2] = 0;
  return p;
}

// Time comes from the manual clock of the base class, so frame rates and bit rates don't depend on
// how fast the machine runs.
class VlxRealEncoderTest : public vlx_test::ManualTime {
 protected:
  // Encodes pictures at 30 per second; keyAt: the picture after which a key
  // frame is asked for.
  // The bundle stays loaded while the encoder lives; decoding Envs come
  // one at a time afterwards.
  void Run(int type, int count, const tagVlxEncodeParam& param, int keyAt = -1) {
    vlx_test::CodecFolder folder;
    folder.InstallBuilt("cadexenc", "cadexenc.bundle");
    encoder = std::make_unique<CVlxH264SvcEncoder>();
    tagVlxEncodeParam p = param;
    ASSERT_EQ(encoder->Init(&p, &sink), VLX_S_OK);
    encoder->SetInitCaptureFrameRate(30.0f);
    video_frame_struct_ camera{type, kEw, kEh, 30.0f, 0};
    ASSERT_EQ(encoder->SetVideoFormat(&camera), VLX_S_OK);
    for (int i = 0; i < count; ++i) {
      sources.push_back(Pattern(i));
      std::vector<uint8_t> picture = InLayout(sources.back(), type);
      video_frame_struct_ f{type, kEw, kEh, 30.0f, static_cast<uint32_t>(1000 + i)};
      ASSERT_EQ(encoder->EncodeFrame(f, picture.data(), static_cast<int>(picture.size())), VLX_S_OK) << i;
      // The request follows the picture keyAt, so the next picture, keyAt + 1, is the first that
      // can answer it.
      if (i == keyAt) {
        ASSERT_EQ(encoder->EncodeKeyFrame(), 0);
      }
      // Steps of 33, 33 and 34 ms add up to 100 ms for three pictures, an exact 30 per second with
      // no drift.
      Advance(std::chrono::milliseconds(i % 3 == 2 ? 34 : 33));
    }
  }
  // Rebuilds one access unit per picture, keeping the layers in the order they were delivered.
  // With baseOnly the enhancement layers are left out, as if they had been lost on the way.
  std::vector<std::vector<uint8_t>> Units(bool baseOnly) {
    std::vector<std::vector<uint8_t>> units;
    for (const LayerSink::Picture& p : sink.pictures) {
      std::vector<uint8_t> unit;
      for (const std::vector<uint8_t>& l : p.layers)
        if (!baseOnly || !IsEnhancement(l)) unit.insert(unit.end(), l.begin(), l.end());
      units.push_back(unit);
    }
    return units;
  }

  // Declared before the encoder and so destroyed after it, because the encoder holds a pointer to
  // this sink.
  LayerSink sink;
  std::unique_ptr<CVlxH264SvcEncoder> encoder;
  std::vector<std::vector<uint8_t>> sources;
};

TEST_F(VlxRealEncoderTest, TwoLayersInEachInputLayoutDecodeAtTheirSizes) {
  for (int type : {VlxRGB24, VlxYUY2, VlxI420}) {
    SCOPED_TRACE(type);
    sink = LayerSink();
    sources.clear();
    // The key frame is asked for after picture 70, beyond the 60 pictures decoded below, so it
    // only matters for the checks on pictures 70 and 71.
    Run(type, 120, LadderTwoLayers(30.0f, 30.0f), 70);
    ASSERT_EQ(Val(encoder->EncodingParam()->spatial_num), 2);
    ASSERT_EQ(sink.pictures.size(), 120u);
    for (const LayerSink::Picture& p : sink.pictures)
      for (const std::vector<uint8_t>& l : p.layers) {
        ASSERT_GE(l.size(), 4u);
        EXPECT_TRUE((l[0] == 0 && l[1] == 0 && l[2] == 0 && l[3] == 1) || (l[0] == 0 && l[1] == 0 && l[2] == 1));
      }
    // One scalable stream: enhancement units beside the base.
    bool enhancement = false;
    for (const std::vector<uint8_t>& l : sink.pictures[1].layers) enhancement = enhancement || IsEnhancement(l);
    EXPECT_TRUE(enhancement);

    // Our decoder: the top layer when both come, the base alone at its size.
    std::vector<std::vector<uint8_t>> whole = Units(false);
    std::vector<std::vector<uint8_t>> base = Units(true);
    {
      Env top;
      for (size_t i = 0; i < 60; ++i) ASSERT_EQ(top.Decode(whole[i], i), VLX_S_OK) << i;
      EXPECT_EQ(top.sink.pictures, 60);
      EXPECT_EQ(top.sink.lastWidth, kEw);
      EXPECT_EQ(top.sink.lastHeight, kEh);
      // The top layer against the source.
      std::vector<uint8_t> want(static_cast<size_t>(kEw) * kEh * 3);
      const uint8_t* y = sources[59].data();
      libyuv::I420ToRAW(y, kEw, y + kEw * kEh, kEw / 2, y + kEw * kEh * 5 / 4, kEw / 2, want.data(), kEw * 3, kEw,
                        kEh);
      ASSERT_EQ(top.sink.last.size(), want.size());
      double squared = 0;
      for (size_t i = 0; i < want.size(); ++i) squared += std::pow(static_cast<double>(top.sink.last[i]) - want[i], 2);
      // 30 dB corresponds to a mean squared error of about 65. The tiny addend avoids a division
      // by zero when the pictures are identical.
      const double psnr = 10 * std::log10(255.0 * 255.0 / (squared / static_cast<double>(want.size()) + 1e-9));
      EXPECT_GE(psnr, 30.0);
    }
    Env low;
    for (size_t i = 0; i < 60; ++i) ASSERT_EQ(low.Decode(base[i], i), VLX_S_OK) << i;
    EXPECT_EQ(low.sink.pictures, 60);
    EXPECT_EQ(low.sink.lastWidth, kEw / 2);
    EXPECT_EQ(low.sink.lastHeight, kEh / 2);

    // FFmpeg decodes the base layer to the same picture within 1, and close
    // to the source scaled down.
    int w = 0, h = 0;
    std::vector<std::vector<uint8_t>> first(base.begin(), base.begin() + 60);
    std::vector<std::vector<uint8_t>> oracle = FfmpegPictures(first, w, h);
    ASSERT_EQ(oracle.size(), 60u);
    ASSERT_EQ(w, kEw / 2);
    ASSERT_EQ(h, kEh / 2);
    const int bw = kEw / 2, bh = kEh / 2;
    std::vector<uint8_t> rgb(static_cast<size_t>(bw) * bh * 3);
    const uint8_t* oy = oracle.back().data();
    libyuv::I420ToRAW(oy, bw, oy + bw * bh, bw / 2, oy + bw * bh * 5 / 4, bw / 2, rgb.data(), bw * 3, bw, bh);
    ASSERT_EQ(low.sink.last.size(), rgb.size());
    int worst = 0;
    for (size_t i = 0; i < rgb.size(); ++i) worst = std::max(worst, std::abs(low.sink.last[i] - rgb[i]));
    EXPECT_LE(worst, 1);

    std::vector<uint8_t> scaled(static_cast<size_t>(bw) * bh * 3 / 2);
    const uint8_t* sy = sources[59].data();
    // The box filter averages the source pixels that each smaller pixel covers, here 2 x 2.
    libyuv::I420Scale(sy, kEw, sy + kEw * kEh, kEw / 2, sy + kEw * kEh * 5 / 4, kEw / 2, kEw, kEh, scaled.data(), bw,
                      scaled.data() + bw * bh, bw / 2, scaled.data() + bw * bh * 5 / 4, bw / 2, bw, bh,
                      libyuv::kFilterBox);
    double squared = 0;
    // Only the first bw * bh bytes are compared, which is the luma plane.
    for (int i = 0; i < bw * bh; ++i) squared += std::pow(static_cast<double>(oracle.back()[i]) - scaled[i], 2);
    const double psnr = 10 * std::log10(255.0 * 255.0 / (squared / (bw * bh) + 1e-9));
    EXPECT_GE(psnr, 30.0);

    // 120 pictures are 4 s: the bytes come within 20 % of the layers' sum.
    const double bps = static_cast<double>(sink.bytes) * 8 / 4.0;
    const double target = Val(encoder->EncodingParam()->bit_rate);
    EXPECT_GT(bps, target * 0.8);
    EXPECT_LT(bps, target * 1.2);

    // The picture after the key-frame request is an IDR.
    bool idr = false;
    for (const std::vector<uint8_t>& l : sink.pictures[71].layers)
      for (int t : NalTypes(l)) idr = idr || t == 5;
    EXPECT_TRUE(idr);
    bool idrBefore = false;
    for (const std::vector<uint8_t>& l : sink.pictures[70].layers)
      for (int t : NalTypes(l)) idrBefore = idrBefore || t == 5;
    EXPECT_FALSE(idrBefore);
    // Ends this encoder before the next pass empties the sink it reports to.
    encoder.reset();
  }
}

TEST_F(VlxRealEncoderTest, DroppingTheUpperTemporalLayerHalvesTheRate) {
  // 15 fps layers: two temporal layers.
  Run(VlxI420, 60, LadderTwoLayers(15.0f, 15.0f));
  ASSERT_EQ(Val(encoder->EncodingParam()->t_layer_num), 2);
  ASSERT_EQ(sink.pictures.size(), 30u);  // the filter lets 15 of 30 through
  std::vector<std::vector<uint8_t>> kept;
  for (const LayerSink::Picture& p : sink.pictures) {
    std::vector<int> temporal;
    std::vector<uint8_t> unit;
    for (const std::vector<uint8_t>& l : p.layers) {
      NalTypes(l, &temporal);
      // Just the base layer is kept, while the temporal ids are read from all layers of the
      // picture.
      if (!IsEnhancement(l)) unit.insert(unit.end(), l.begin(), l.end());
    }
    ASSERT_FALSE(temporal.empty());
    // Pictures of temporal layer 0 are every second one, 15 of 30.
    if (temporal[0] == 0) kept.push_back(unit);
  }
  EXPECT_EQ(kept.size(), 15u);
  int w = 0, h = 0, errors = 0;
  // A kept picture that referred to a dropped one would show up as a decoding error, so zero
  // errors proves the upper temporal layer can go.
  EXPECT_EQ(FfmpegPictures(kept, w, h, &errors).size(), kept.size());
  EXPECT_EQ(errors, 0);
}

TEST_F(VlxRealEncoderTest, APauseFrameIsAnIdrOfThePicture) {
  Run(VlxI420, 3, LadderTwoLayers(30.0f, 30.0f));
  std::vector<uint8_t> picture = Pattern(9);
  video_frame_struct_ f{VlxI420, kEw, kEh, 30.0f, 5};
  unsigned char* block = nullptr;
  unsigned int size = 0;
  ASSERT_EQ(encoder->GetPauseFrame(f, picture.data(), static_cast<int>(picture.size()), &block, size), VLX_S_OK);
  ASSERT_GT(size, 0u);
  const std::vector<int> types = NalTypes(std::vector<uint8_t>(block, block + size));
  EXPECT_NE(std::find(types.begin(), types.end(), 5), types.end());
  // A fresh decoder has no parameter sets or references, so the block must bring all it needs by
  // itself. The width of 640 shows that the top layer is included.
  Env dec;
  std::vector<uint8_t> unit(block, block + size);
  ASSERT_EQ(dec.Decode(unit, 0), VLX_S_OK);
  EXPECT_EQ(dec.sink.lastWidth, kEw);
}

}  // namespace
