// The codec bundle records byte for byte, the objects' operations by their
// slot in the table a bundle fills, and the interface ids as the bytes a
// GUID string stands for.
#include "outside/cadex/svc_codec_api.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>
#include <string>
#include <vector>

#include "platform/base/testing/hex_bytes.h"
#include "video/SvcClientEngine/vlx_deliverer.h"
#include "video/common/vlx_unknown.h"

namespace {

using qvx_testing::Hex;

// Copies the object's raw storage, padding included, so comparing the result with a hex string
// checks size, field order and packing at once. It suits plain structs only.
template <typename T>
std::vector<uint8_t> Bytes(const T& value) {
  const auto* p = reinterpret_cast<const uint8_t*>(&value);
  return std::vector<uint8_t>(p, p + sizeof value);
}

// The fields add up to 4+4+4+1+1+4+4 = 22 bytes. With natural alignment iCaller would move from
// offset 14 to 16 and the struct would grow to 24, so losing the packing fails the comparison by
// length as well as by content.
TEST(SvcCodecApiTest, DecodeParamIs22PackedBytes) {
  SvcDecodeParam param{};
  param.uiFileName = 0;
  // 23 is 0x17 and shows up as 17000000, because the expected bytes are those of a little-endian
  // host.
  param.iOutputColorFormat = 23;
  param.uiReserved0 = 0;
  param.uiMarker = 0xFF;
  param.uiOne = 1;
  param.iCaller = 8;
  param.iBitStreamKind = 2;
  EXPECT_EQ(Bytes(param), Hex("00000000 | 17000000 | 00000000 | FF | 01 | 08000000 | 02000000"));
}

TEST(SvcCodecApiTest, OutputInfoWordsSitWhereTheDecoderWritesThem) {
  // Words 2 and 5 hold EEEEEEEE and are not checked by name: a field that slid onto one of them
  // would read that filler instead of its own value. The rest are little-endian, for example
  // B0000000 = 176 and 58000000 = 88.
  const std::vector<uint8_t> written =
      Hex("00000000 01000000 EEEEEEEE B0000000 90000000 EEEEEEEE B0000000 58000000");
  SvcDecodeOutputInfo info;
  // Has to stop the test on failure, since the memcpy reads sizeof info bytes from a vector of 32.
  ASSERT_EQ(written.size(), sizeof info);
  std::memcpy(&info, written.data(), sizeof info);
  EXPECT_EQ(info.uiBufferKind, 0u);
  EXPECT_EQ(info.uiStatus, 1u);
  EXPECT_EQ(info.uiWidth, 176u);
  EXPECT_EQ(info.uiHeight, 144u);
  EXPECT_EQ(info.uiStrideY, 176u);
  EXPECT_EQ(info.uiStrideUV, 88u);
}

TEST(SvcCodecApiTest, PictureDescriptorOrder) {
  // Native pointers first, then twelve 32-bit words.
  EXPECT_EQ(offsetof(VpPictureDesc, iConstant8), 3 * sizeof(void*));
  // iStride starts at +4 and iTop at +16, which leaves three 32-bit words for the strides. With
  // 8-byte pointers that is offsets 28 and 40.
  EXPECT_EQ(offsetof(VpPictureDesc, iStride), 3 * sizeof(void*) + 4);
  EXPECT_EQ(offsetof(VpPictureDesc, iTop), 3 * sizeof(void*) + 16);
  EXPECT_EQ(offsetof(VpPictureDesc, iLeft), 3 * sizeof(void*) + 20);
  EXPECT_EQ(offsetof(VpPictureDesc, iWidth), 3 * sizeof(void*) + 24);
  EXPECT_EQ(offsetof(VpPictureDesc, iHeight), 3 * sizeof(void*) + 28);
  EXPECT_EQ(offsetof(VpPictureDesc, iColorFormat), 3 * sizeof(void*) + 32);
  EXPECT_EQ(offsetof(VpPictureDesc, iReserved), 3 * sizeof(void*) + 36);
}

// Each operation answers its own slot number, so a call through slot N of
// the table shows which operation sits there.
class SlotDecoder : public ICadexDecoder {
 public:
  // The table follows the order in which ICadexDecoder declares its virtuals, not the order of
  // these overrides. Each returned number therefore has to match the declared position.
  int32_t Initialize(SvcDecodeParam*, int32_t) override { return 0; }
  int32_t Uninitialize() override { return 1; }
  int32_t Placeholder2() override { return 2; }
  int32_t DecodeFrame(const unsigned char*, int32_t, unsigned char**, SvcDecodeOutputInfo*) override { return 3; }
  int32_t DecodeFrameToBuffer(const unsigned char*, int32_t, unsigned char*, int32_t, int32_t*, int32_t*, int32_t*,
                              int32_t*) override {
    return 4;
  }
  int32_t SetOption(int32_t, void*) override { return 5; }
  int32_t GetOption(int32_t, void*) override { return 6; }
};

// The encoder's table is not laid out like the decoder's: a placeholder sits between Initialize
// and Uninitialize, so Uninitialize is slot 2 here and slot 1 there, and SetOption is 8 rather
// than 5.
class SlotEncoder : public ICadexEncoder {
 public:
  int32_t Initialize(SVCEncodingParam*, int32_t) override { return 0; }
  int32_t Placeholder1() override { return 1; }
  int32_t Uninitialize() override { return 2; }
  int32_t EncodeFrame(const unsigned char*, FrameBSInfo*) override { return 3; }
  int32_t Placeholder4() override { return 4; }
  int32_t Placeholder5() override { return 5; }
  int32_t PauseFrame(const unsigned char*, FrameBSInfo*) override { return 6; }
  int32_t ForceIntraFrame(int32_t) override { return 7; }
  int32_t SetOption(int32_t, void*) override { return 8; }
};

// Five placeholders keep Process at slot 5, the one operation of this interface the test calls.
class SlotVp : public ICadexVp {
 public:
  int32_t Placeholder0() override { return 0; }
  int32_t Placeholder1() override { return 1; }
  int32_t Placeholder2() override { return 2; }
  int32_t Placeholder3() override { return 3; }
  int32_t Placeholder4() override { return 4; }
  int32_t Process(int32_t, VpPictureDesc*, VpPictureDesc*) override { return 5; }
};

class SlotVHD : public ICadexVhdController {
 public:
  // Echoes its id instead of a slot number. The only slot is 0, and getting 17 back shows that the
  // first argument arrived too.
  int32_t Control(int32_t id, void*) override { return id; }
};

// Slot n of an object's table, called as a bundle's caller would.
template <typename F>
F Slot(void* object, int n) {
  // Takes the object's first word as the pointer to its table and reads entry n. This rests on the
  // platform's C++ ABI: the table pointer comes first, and a member is callable as a plain
  // function taking the object as its first argument. F must spell out that argument, and n is not
  // checked against the table's length.
  return reinterpret_cast<F>((*reinterpret_cast<void***>(object))[n]);
}

TEST(SvcCodecApiTest, OperationsSitAtTheirSlots) {
  SlotDecoder decoder;
  // Cast to the interface before void*, so that the address is the one where the interface's table
  // pointer lives, as a caller holding an ICadexDecoder* would have it.
  void* d = static_cast<ICadexDecoder*>(&decoder);
  SvcDecodeParam param{};
  SvcDecodeOutputInfo info{};
  int32_t n = 0;
  // Slot 2, a placeholder, is not called, but adding or dropping one would shift the later numbers
  // and fail the checks on slots 3 to 6.
  EXPECT_EQ(Slot<int32_t (*)(void*, SvcDecodeParam*, int32_t)>(d, 0)(d, &param, 0), 0);
  EXPECT_EQ(Slot<int32_t (*)(void*)>(d, 1)(d), 1);
  EXPECT_EQ(Slot<int32_t (*)(void*, const unsigned char*, int32_t, unsigned char**, SvcDecodeOutputInfo*)>(d, 3)(
                d, nullptr, 0, nullptr, &info),
            3);
  EXPECT_EQ(Slot<int32_t (*)(void*, const unsigned char*, int32_t, unsigned char*, int32_t, int32_t*, int32_t*,
                             int32_t*, int32_t*)>(d, 4)(d, nullptr, 0, nullptr, 0, &n, &n, &n, &n),
            4);
  EXPECT_EQ(Slot<int32_t (*)(void*, int32_t, void*)>(d, 5)(d, 0, nullptr), 5);
  EXPECT_EQ(Slot<int32_t (*)(void*, int32_t, void*)>(d, 6)(d, 0, nullptr), 6);

  SlotEncoder encoder;
  void* e = static_cast<ICadexEncoder*>(&encoder);
  // Struct pointers are passed as void* here; the fake operations ignore them, so null is enough.
  EXPECT_EQ(Slot<int32_t (*)(void*, void*, int32_t)>(e, 0)(e, nullptr, 0), 0);
  EXPECT_EQ(Slot<int32_t (*)(void*)>(e, 2)(e), 2);
  EXPECT_EQ(Slot<int32_t (*)(void*, const unsigned char*, void*)>(e, 3)(e, nullptr, nullptr), 3);
  EXPECT_EQ(Slot<int32_t (*)(void*, const unsigned char*, void*)>(e, 6)(e, nullptr, nullptr), 6);
  EXPECT_EQ(Slot<int32_t (*)(void*, int32_t)>(e, 7)(e, 1), 7);
  EXPECT_EQ(Slot<int32_t (*)(void*, int32_t, void*)>(e, 8)(e, 2, nullptr), 8);

  SlotVp vp;
  void* v = static_cast<ICadexVp*>(&vp);
  EXPECT_EQ(Slot<int32_t (*)(void*, int32_t, VpPictureDesc*, VpPictureDesc*)>(v, 5)(v, 1, nullptr, nullptr), 5);

  SlotVHD vhd;
  void* h = static_cast<ICadexVhdController*>(&vhd);
  EXPECT_EQ(Slot<int32_t (*)(void*, int32_t, void*)>(h, 0)(h, 17, &param), 17);
}

TEST(SvcCodecApiTest, ShareHandleInfoWords) {
  const std::vector<uint8_t> words = Hex(
      "AAAAAAAA | 80070000 | 38040000 | BBBBBBBB | CCCCCCCC | 10000000 | 20000000 | F0FFFFFF | 00010000");
  VAShareHandleInfo info;
  // Nine words, 36 bytes; a different struct size must stop the test before the memcpy reads past
  // the vector.
  ASSERT_EQ(words.size(), sizeof info);
  std::memcpy(&info, words.data(), sizeof info);
  EXPECT_EQ(info.uiWidthSH, 1920u);
  EXPECT_EQ(info.uiHeightSH, 1080u);
  EXPECT_EQ(info.lImageLeft, 16);
  EXPECT_EQ(info.lImageTop, 32);
  // F0FFFFFF is 0xFFFFFFF0, which is -16 only if the field is signed; an unsigned one would give
  // 4294967280.
  EXPECT_EQ(info.lImageRight, -16);
  EXPECT_EQ(info.lImageBottom, 256);
  EXPECT_EQ(info.uiReserved3, 0xBBBBBBBBu);
}

// A GUID's first three groups are stored as little-endian integers and the last two as plain
// bytes. So 74FA6D67 becomes 67 6D FA 74 and 4C8A becomes 8A 4C, while 95B3 and E24C9991F0FE keep
// their order.
TEST(VlxInterfaceIdTest, IdsAreTheirGuidsBytes) {
  struct Id {
    const char* guid;
    const _YWUUID& id;
    const char* bytes;
  };
  const Id ids[] = {
      {"74FA6D67-4C8A-403D-95B3-E24C9991F0FE", VLXIID_IVlxVideoSample, "676DFA74 8A4C 3D40 95B3 E24C9991F0FE"},
      {"2DE0FAB1-0BE8-4021-B1E0-132CDAF18E1D", VLXIID_IVlxVideoSampleAllocator,
       "B1FAE02D E80B 2140 B1E0 132CDAF18E1D"},
      {"131D8D30-10D6-459F-A956-9BF682932B08", VLXIID_IVlxVideoDeliverer, "308D1D13 D610 9F45 A956 9BF682932B08"},
      {"C89B50BF-76BC-4C04-8EB8-25B7D198A796", VLXIID_IVlxVideoProvider, "BF509BC8 BC76 044C 8EB8 25B7D198A796"},
      {"E0321369-9933-4C1C-BE80-C0D6D8E08329", VLXIID_IVlxVideoDeliverer_VA, "691332E0 3399 1C4C BE80 C0D6D8E08329"},
  };
  for (const Id& id : ids) {
    SCOPED_TRACE(id.guid);
    EXPECT_EQ(std::vector<uint8_t>(id.id.data, id.id.data + 16), Hex(id.bytes));
  }
}

}  // namespace
