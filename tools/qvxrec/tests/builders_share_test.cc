// The share word of the recording tool: its bytes against a hand-written
// share record, its refusals, and a whole recorded share played through the
// playback bundle's entry point into the off-screen image.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "appshare/playback/as_playback_ctrl.h"
#include "outside/playercontract/qvx_pdu.h"
#include "platform/base/bundle.h"
#include "platform/base/testing/hex_bytes.h"
#include "tools/qvxrec/rec_script.h"
#include "tools/qvxrec/record_builders.h"
#include "tools/qvxrec/tests/share_playback_bundle.h"

namespace {

using qvx_testing::Hex;
using Bytes = std::vector<uint8_t>;

// Keeps the order of the pairs and allows a key more than once; a record with several pdu entries
// has its packets written in the order given.
qvxrec::RecordArgs Args(std::initializer_list<std::pair<const char*, std::string>> items) {
  qvxrec::RecordArgs args;
  for (const auto& [k, v] : items) args.Add(k, v);
  return args;
}

TEST(ShareBuilderTest, APacketIsWrittenByItsRecordClass) {
  std::string error;
  // The packet lengths count the header too. The pointer move is 1 byte of type, 4 of length, 4 of
  // ASCE id and two 16-bit fields, 13 or 0x0D, with y=-2 as FE FF. The region order has 9 bytes of
  // header, 1 of index, 2 of count and 8 of data, 20 or 0x14.
  auto record = qvxrec::BuildShareRecord(
      Args({{"asce", "4"}, {"pdu", "PointerMovePDU:x=5:y=-2"}, {"pdu", "UpdateRegionOrder:regionIndex=3:rectCount=1:hex=0100020003000400"}}),
      &error);
  ASSERT_TRUE(record) << error;
  // Share record version 1, one raw block, then the two packets: type,
  // length with the header, ASCE id and the fields, little-endian.
  EXPECT_EQ(*record, Hex("0000 0001"
                         "00000000"
                         "14 0D000000 04000000 0500 FEFF"
                         "1E 14000000 04000000 03 0100 0100020003000400"));
}

TEST(ShareBuilderTest, ZipGzipsTheBlockAndVarTakesTheVariableLength) {
  std::string error;
  auto plain = qvxrec::BuildShareRecord(
      Args({{"pdu", "UpdateStringPDU:index=1:count=2:hex=48006900"}}), &error);
  ASSERT_TRUE(plain) << error;
  auto zipped = qvxrec::BuildShareRecord(Args({{"zip", "1"}, {"pdu", "UpdateStringPDU:index=1:count=2:hex=48006900"}}),
                                         &error);
  // The size word is the length before compression: 9 bytes of type, length and ASCE id, 3 for
  // index and count and 4 of data make 16, or 0x10. It follows the 4 bytes of version, hence the
  // range from 4 to 10.
  ASSERT_TRUE(zipped) << error;
  // The block's size word is the packets' length, then a gzip member.
  EXPECT_EQ(Bytes(zipped->begin() + 4, zipped->begin() + 10), Hex("10000000 1F8B"));
  auto counted = qvxrec::BuildShareRecord(
      Args({{"pdu", "CacheBitmapOrder:dataSize=@var:compression=2:gzip=00112233"}}), &error);
  ASSERT_TRUE(counted) << error;
  // Steps over the 8 bytes before the first packet, its type and length (5), the ASCE id (4) and
  // the fields ahead of dataSize. Only one byte is read, so the check works only while the
  // compressed data stays under 256 bytes.
  const uint32_t dataSize = uint32_t((*counted)[8 + 5 + 4 + 1 + 2 + 2 + 1]);
  // The expected value is what is left of the record once everything but the data is taken off, so
  // @var must count the gzip bytes as written and not the 4 bytes given in the script.
  EXPECT_EQ(dataSize, counted->size() - 8 - 5 - 16);
}

TEST(ShareBuilderTest, UnknownRecordsAndFieldsAreRefused) {
  struct Case {
    const char* pdu;
    const char* message;
  } cases[] = {
      {"NoSuchPDU:x=1", "NoSuchPDU is not a share record"},
      {"PointerMovePDU:z=1", "TSPointerMovePDU has no field z that takes 1"},
      {"PointerMovePDU:x=70000", "TSPointerMovePDU has no field x that takes 70000"},
      {"PointerMovePDU:x", "x is no FIELD=VALUE"},
      {"CacheBrushOrder:brush.pattern=00", "TSCacheBrushOrder has no field brush.pattern that takes 00"},
      {"PointerMovePDU:hex=0", "hex= is not an even run"},
  };
  // The messages name the record class, with its TS prefix, once the script's name has been found;
  // an unknown name is quoted as written. The value 70000 is refused because x is a 16-bit field,
  // not cut down to fit.
  for (const Case& c : cases) {
    std::string error;
    EXPECT_FALSE(qvxrec::BuildShareRecord(Args({{"pdu", c.pdu}}), &error)) << c.pdu;
    EXPECT_NE(error.find(c.message), std::string::npos) << error;
  }
  std::string error;
  // An ASCE id without any pdu leaves nothing to write, so that is refused as well.
  EXPECT_FALSE(qvxrec::BuildShareRecord(Args({{"asce", "1"}}), &error));
}

// ---- a recorded share played back

constexpr uint32_t kCyan = 0x007F7F, kRed = 0xFF0000, kGreen = 0x00FF00, kBlue = 0x0000FF;

// A script that cannot be opened gives an empty string and no error here; the test's check for an
// empty script reports the path.
std::string ReadScript() {
  std::ifstream in(QVXREC_SHARE_SCRIPT);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

using SharePlaybackScriptTest = qvxtest::SharePlaybackBundleTest;

TEST_F(SharePlaybackScriptTest, ARecordedSharePlaysIntoTheOffScreenImage) {
  qvxpfw::Recording recording;
  std::string error;
  const std::string script = ReadScript();
  ASSERT_FALSE(script.empty()) << QVXREC_SHARE_SCRIPT;
  ASSERT_TRUE(qvxrec::ParseRecScript(script, qvxrec::RecordBuilderTable::Default(), recording, &error)) << error;
  const qvxpfw::RecordedChannel* channel = recording.FindChannel(3);
  ASSERT_NE(channel, nullptr);
  ASSERT_EQ(channel->records.size(), 11u);
  std::vector<int> changes;
  for (const qvxpfw::RecordedRecord& r : channel->records) {
    ASSERT_EQ(r.kind, uint32_t(QVX_PSE_SEND_CC_RAW_DATA));
    CPSESendRawPDU pdu;
    ASSERT_EQ(QVXPduFromBytes(pdu, r.bytes.data(), r.bytes.size()), 1);
    // Starts from a value that the expected list does not contain, so a call that leaves changed
    // unset shows up as 238 in the comparison.
    uint8_t changed = 0xEE;
    handleData(pdu.GetData(), pdu.GetDataLen(), nullptr, 0, &changed);
    changes.push_back(changed);
  }
  // One value for each of the 11 records, in order: two 0s, seven 2s and two 1s.
  EXPECT_EQ(changes, (std::vector<int>{0, 0, 2, 2, 2, 2, 2, 2, 2, 1, 1}));

  int w = 0, h = 0;
  ASOffScreen* image = offScreen(&w, &h);
  ASSERT_NE(image, nullptr);
  ASSERT_EQ(w, 640);
  ASSERT_EQ(h, 480);

  // Everything but the line and the text, pixel for pixel.
  std::vector<uint32_t> expected(640 * 480, kCyan);
  // The colour callback gets image coordinates, not ones relative to the rectangle. That is why
  // the hatch can use x % 2 directly while the bitmap takes 300 off x to index its rows.
  auto fill = [&](int x, int y, int fw, int fh, auto colour) {
    for (int j = y; j < y + fh; ++j)
      for (int i = x; i < x + fw; ++i) expected[size_t(j) * 640 + size_t(i)] = colour(i, j);
  };
  // The colour is captured by value because the inner function outlives solid's own parameter.
  auto solid = [](uint32_t c) { return [c](int, int) { return c; }; };
  fill(10, 10, 100, 50, solid(kRed));
  fill(400, 10, 20, 20, solid(kBlue));
  fill(430, 10, 20, 20, solid(kBlue));
  // Hatch 1 is vertical lines: set bits take the order's back colour,
  // clear ones the brush colour, in columns counted from the image's left.
  fill(200, 10, 40, 20, [](int x, int) { return x % 2 == 0 ? kGreen : kBlue; });
  // The bitmap's own 4 x 2, not the order's 2 x 1; top row red, green, blue, red.
  const uint32_t top[4] = {kRed, kGreen, kBlue, kRed}, bottom[4] = {kBlue, kRed, kGreen, kBlue};
  fill(300, 100, 4, 2, [&](int x, int y) { return y == 100 ? top[x - 300] : bottom[x - 300]; });
  fill(10, 100, 100, 50, solid(kRed));
  int lineInk = 0, textInk = 0, textLeft = 640, textTop = 480, textBottom = 0;
  for (int y = 0; y < 480; ++y) {
    for (int x = 0; x < 640; ++x) {
      const uint32_t got = image->bits.At(x, y) & 0xFFFFFF;
      // The line's strip, columns 10 to 119 of row 300, is counted and not compared, and skipped
      // in the check against expected, which has no line in it.
      if (y == 300 && x >= 10 && x < 120) {
        lineInk += got == kRed;
        continue;
      }
      // Glyph shapes depend on the font at hand, so the text is judged by its amount of ink and
      // its limits. The area begins 5 pixels left of and 10 above the allowed position, so that
      // ink straying there is measured and fails the limits.
      if (x >= 95 && x < 200 && y >= 340 && y < 400) {
        if (got != kCyan) {
          ++textInk;
          textLeft = std::min(textLeft, x), textTop = std::min(textTop, y), textBottom = std::max(textBottom, y);
        }
        continue;
      }
      // Stops at the first wrong pixel; an EXPECT could report up to 307200 of them.
      ASSERT_EQ(got, expected[size_t(y) * 640 + size_t(x)]) << x << "," << y;
    }
  }
  EXPECT_EQ(lineInk, 100);
  // The strip is 110 pixels wide but holds 100 red ones, and column 110 must still be background,
  // so the line may not run on into it.
  EXPECT_EQ(image->bits.At(110, 300) & 0xFFFFFF, kCyan);
  // This count is what catches missing text: with no ink the limits keep their starting values
  // 640, 480 and 0, and the three checks below would pass.
  EXPECT_GT(textInk, 30);
  EXPECT_GE(textLeft, 100);
  // The text's top is its position: the pen goes 12 pixels lower.
  EXPECT_GE(textTop, 350);
  EXPECT_LT(textBottom, 370);

  const PixMap* first = nullptr;
  const PixMap* second = nullptr;
  // Two numbers packed in one: 69 in the upper 16 bits and 79 in the lower, 4522063 in all.
  EXPECT_EQ(cursor(&first, &second), int32_t((69 << 16) | 79));
  ASSERT_NE(first, nullptr);
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(first->bounds.right, 8);
  EXPECT_EQ(first->bounds.bottom, 8);
}

}  // namespace

namespace {

std::string HexOf(const Bytes& b) { return qvxrec::HexText(b); }

// Bottom-up 32-bit rows of a w x h picture, each pixel (B, G, R, 0) from f(x, y) counted from the top.
template <class F>
Bytes Picture(int w, int h, F f) {
  Bytes px(size_t(w) * h * 4);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const uint32_t c = f(x, y);
      // The top row goes last. In a 6 x 3 picture, pixel (0, 0) lands in row 2 of the buffer, at
      // byte (2 * 6 + 0) * 4 = 48, and the colour 0x102030 is stored as 30 20 10 00.
      uint8_t* p = px.data() + (size_t(h - 1 - y) * w + x) * 4;
      p[0] = uint8_t(c), p[1] = uint8_t(c >> 8), p[2] = uint8_t(c >> 16), p[3] = 0;
    }
  return px;
}

}  // namespace

// The same desktop twice: once through the send side's calls, once as the
// orders written directly by the record classes. Both play into the same
// off-screen pixels.
TEST_F(SharePlaybackScriptTest, ASharePlayedThroughTheSendSideMatchesTheOrdersWrittenDirectly) {
  // One picture to be drawn by both scripts: the send-side call to use, where it goes, its size
  // and its pixels. grid is passed as both grid width and height; only NewMemoryBlt has one here.
  struct Blit {
    const char* call;
    int x, y, w, h, grid;
    Bytes px;
  };
  const std::vector<Blit> blits = {
      {"MemoryBlt", 300, 100, 6, 3, 0, Picture(6, 3, [](int x, int y) { return uint32_t(0x102030 * (x + 3 * y + 1)); })},
      {"NewMemoryBlt", 40, 200, 40, 20, 16,
       Picture(40, 20, [](int x, int y) { return (x / 4 + y / 4) % 2 ? 0xFF8000u : 0x0040C0u; })},
      {"MemoryBltRAP", 128, 64, 128, 64, 0,
       Picture(128, 64, [](int x, int y) { return (x / 16 + y / 16) % 2 ? 0x20E020u : 0xE02020u; })},
  };
  // Both scripts open with the same record, which sets the 640 x 480 desktop that play insists on
  // before it reads pixels.
  std::string sent = "channel 3 qvxas\n"
                     "at 0 3 share asce=4 pdu=UpdateLocalInfoPDU:localInfo.desktopWidth=640:localInfo.desktopHeight=480\n";
  std::string direct = sent;
  // t keeps the two scripts' records at equal times, 10, 20 and 30. slot gives each picture its
  // own index in bitmap cache 3, so the direct orders do not overwrite one another's bitmap.
  int t = 10, slot = 1;
  for (const Blit& b : blits) {
    const std::string at = "at " + std::to_string(t) + " 3 ";
    sent += at + "share_send asce=4 call=" + b.call + ":x=" + std::to_string(b.x) + ":y=" + std::to_string(b.y) +
            ":bitmapWidth=" + std::to_string(b.w) + ":bitmapHeight=" + std::to_string(b.h) +
            ":gridWidth=" + std::to_string(b.grid) + ":gridHeight=" + std::to_string(b.grid) +
            ":clip=0,0,640,480:pixels=" + HexOf(b.px) + "\n";
    // The direct road spells out what the send side works out from its arguments: a clip region,
    // the bitmap put into a cache, then the order that draws from it. The region's last two
    // values, 0x0280 and 0x01E0, are the 640 and 480 of the call's clip. dataSize is left to @var.
    direct += at + "share asce=4 pdu=UpdateRegionOrder:regionIndex=9:rectCount=1:hex=000000008002E001 "
                   "pdu=CacheBitmapOrder:cacheId=3:width=" + std::to_string(b.w) + ":height=" + std::to_string(b.h) +
              ":bitsPerPixel=32:dataSize=@var:cacheIndex=" + std::to_string(slot) + ":hex=" + HexOf(b.px) +
              " pdu=MemoryBltOrder:cacheId=3:cacheIndex=" + std::to_string(slot) + ":x=" + std::to_string(b.x) +
              ":y=" + std::to_string(b.y) + ":width=" + std::to_string(b.w) + ":height=" + std::to_string(b.h) +
              ":rop3=0xCC:regionIndex=9\n";
    t += 10;
    ++slot;
  }
  // A fill, a screen copy of it and a line, through both roads.
  sent += "at 50 3 share_send asce=4 call=OpaqueRectangle:x=500:y=300:width=60:height=40:color=0x3060F0:clip=0,0,640,480 "
          "call=ScreenBlt:x=500:y=400:width=30:height=20:sourceX=490:sourceY=290:clip=0,0,640,480 "
          "call=Line:x=20:y=450:endX=300:endY=450:color=0xFFFF00:clip=0,0,640,480 "
          "call=PatternBlt:x=200:y=10:width=40:height=20:rop3=0xF0:back=0x00FF00:brushStyle=2:brushHatch=1:"
          "brushColor=0x0000FF:clip=0,0,640,480\n";
  // Each order refers to colours, pens and brushes by index, so these must be cached before it.
  // Index 20 is the fill's 0x3060F0, 21 the line's yellow, 22 is given no components and 23 is
  // green. Indices 22 and 23 and region 9 are used again by the records at 60 and 70, which
  // therefore depend on this one coming first. The screen copy must follow the fill it copies.
  direct += "at 50 3 share asce=4 pdu=CacheColorOrder:colorIndex=20:color.red=0x30:color.green=0x60:color.blue=0xF0 "
            "pdu=CacheColorOrder:colorIndex=21:color.red=0xFF:color.green=0xFF pdu=CacheColorOrder:colorIndex=22 "
            "pdu=CachePenOrder:penIndex=5:pen.width=1:pen.color.red=0xFF:pen.color.green=0xFF "
            "pdu=OpaqueRectangleOrder:x=500:y=300:width=60:height=40:fillColorIndex=20:regionIndex=9 "
            "pdu=ScreenBltOrder:x=500:y=400:width=30:height=20:rop3=0xCC:sourceX=490:sourceY=290:regionIndex=9 "
            "pdu=LineOrder:backgroundMode=1:startX=20:startY=450:endX=300:endY=450:backColorIndex=22:"
            "foreColorIndex=21:rop2=13:penIndex=5:regionIndex=9 "
            "pdu=CacheColorOrder:colorIndex=23:color.green=0xFF "
            "pdu=CacheBrushOrder:brushIndex=3:brush.style=2:brush.hatch=1:brush.color.blue=0xFF "
            "pdu=PatternBltOrder:x=200:y=10:width=40:height=20:rop3=0xF0:backColorIndex=23:foreColorIndex=22:"
            "brushIndex=3:regionIndex=9\n";
  // Text in a face and size of its own.
  sent += "at 60 3 share_send asce=4 call=Text:x=100:y=350:back=0x00FF00:color=0:face=Sans:height=16:weight=400:"
          "text=Hi:clip=0,0,640,480\n";
  // Face name, font and string are sent before the text order that names them, all under index 7.
  // The counts are in characters, 4 for Sans and 2 for Hi, at two bytes each.
  direct += "at 60 3 share asce=4 pdu=UpdateFontFaceNamePDU:index=7:count=4:hex=530061006E007300 "
            "pdu=UpdateFontPDU:fontIndex=7:faceNameLength=4:faceNameIndex=7:height=16:weight=400 "
            "pdu=UpdateStringPDU:index=7:count=2:hex=48006900 "
            "pdu=TextOrder:backgroundMode=1:startX=100:startY=350:backColorIndex=23:foreColorIndex=22:fontIndex=7:"
            "numOfChars=2:stringIndex=7:regionIndex=9\n";
  // A bitmap brush: its pattern goes to bitmap cache 4 before the order.
  const Bytes pattern = Picture(8, 8, [](int x, int y) { return (x / 2 + y / 4) % 2 ? 0xE0C000u : 0x6000A0u; });
  sent += "at 70 3 share_send asce=4 call=PatternBlt:x=400:y=60:width=40:height=24:rop3=0xF0:back=0x00FF00:"
          "brushStyle=4:brushBits=32:brushPixels=" + HexOf(pattern) + ":clip=0,0,640,480\n";
  // Here the brush holds no pixels; the order finds them through brushCacheId and brushCacheIndex,
  // which must match the cache id 4 and index 1 just written.
  direct += "at 70 3 share asce=4 pdu=CacheBrushOrder:brushIndex=4:brush.style=4 "
            "pdu=CacheBitmapOrder:cacheId=4:width=8:height=8:bitsPerPixel=32:dataSize=@var:cacheIndex=1:hex=" +
            HexOf(pattern) +
            " pdu=PatternBltOrder:x=400:y=60:width=40:height=24:rop3=0xF0:backColorIndex=23:foreColorIndex=22:"
            "brushIndex=4:brushCacheId=4:brushCacheIndex=1:regionIndex=9\n";
  // Turns a script into the pixels it leaves behind. The sender is reset before the parse, since
  // parsing is what builds the records, and the playback instance is made anew, so the second
  // script cannot draw on anything the first left.
  auto play = [&](const std::string& script) {
    qvxrec::ResetShareSender();
    qvxpfw::Recording recording;
    std::string error;
    EXPECT_TRUE(qvxrec::ParseRecScript(script, qvxrec::RecordBuilderTable::Default(), recording, &error)) << error;
    deleteInstance();
    EXPECT_EQ(newInstance(nullptr), 1);
    std::vector<uint32_t> pixels;
    const qvxpfw::RecordedChannel* channel = recording.FindChannel(3);
    // A lambda that returns pixels cannot use the ASSERT macros, which return without a value. An
    // empty result is handed back instead and fails the size check after the two runs.
    if (channel == nullptr) return pixels;
    for (const qvxpfw::RecordedRecord& r : channel->records) {
      CPSESendRawPDU pdu;
      EXPECT_EQ(QVXPduFromBytes(pdu, r.bytes.data(), r.bytes.size()), 1);
      uint8_t changed = 0;
      handleData(pdu.GetData(), pdu.GetDataLen(), nullptr, 0, &changed);
    }
    int w = 0, h = 0;
    ASOffScreen* image = offScreen(&w, &h);
    if (image == nullptr || w != 640 || h != 480) return pixels;
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) pixels.push_back(image->bits.At(x, y) & 0xFFFFFF);
    return pixels;
  };
  // The scripts run one after the other through the same bundle, so the pixels are copied out
  // before the next run replaces the instance.
  const std::vector<uint32_t> viaSendSide = play(sent), written = play(direct);
  ASSERT_EQ(written.size(), size_t(640) * 480);
  // If both scripts drew nothing they would still match, so the direct result is checked on its
  // own first. Each picture's bottom right pixel is looked at: for the 6 x 3 one that is (305,
  // 102), 0x102030 * 18, which keeps 0x224360 in 24 bits.
  for (const Blit& b : blits)  // each was drawn
    EXPECT_NE(written[size_t(b.y + b.h - 1) * 640 + size_t(b.x + b.w - 1)], kCyan) << b.call;
  EXPECT_EQ(written[size_t(310) * 640 + 520], 0x3060F0u);  // the fill
  EXPECT_EQ(written[size_t(415) * 640 + 520], 0x3060F0u);  // its copy: from (510, 305)
  EXPECT_EQ(written[size_t(450) * 640 + 100], 0xFFFF00u);  // the line
  // With vertical hatch lines, neighbouring columns of one row must differ.
  EXPECT_NE(written[size_t(15) * 640 + 210], written[size_t(15) * 640 + 211]);  // the hatch
  // The pattern, in 2-pixel columns and 4-row bands.
  EXPECT_NE(written[size_t(60) * 640 + 400], written[size_t(60) * 640 + 402]);
  EXPECT_NE(written[size_t(60) * 640 + 400], written[size_t(64) * 640 + 400]);
  EXPECT_NE(written[size_t(60) * 640 + 400], kCyan);
  int ink = 0;
  for (int y = 340; y < 380; ++y)
    for (int x = 95; x < 200; ++x) ink += written[size_t(y) * 640 + size_t(x)] != kCyan;
  EXPECT_GT(ink, 30);  // the text
  // Equal sizes are required before the loop, which indexes both vectors by the same i.
  ASSERT_EQ(viaSendSide.size(), written.size());
  for (size_t i = 0; i < written.size(); ++i)
    ASSERT_EQ(viaSendSide[i], written[i]) << "at " << i % 640 << "," << i / 640;
}

// These calls fail on their arguments. 40000 is beyond a signed 16-bit value, a 2 x 1 picture at
// 32 bits needs 2 * 4 = 8 bytes where one is given, 8-bit pixels come without a palette, and the
// clip has three numbers for four.
TEST(ShareBuilderTest, SendSideCallsThatCannotRunAreRefused) {
  struct Case {
    const char* call;
    const char* message;
  } cases[] = {
      {"Nothing:x=1", "Nothing is not a send-side call"},
      {"PointerMove:x=40000", "x=40000 is not a number from -32768 to 32767"},
      {"MemoryBlt:bitmapWidth=2:bitmapHeight=1:bits=32:pixels=00", "pixels= must be 8 bytes of hex"},
      {"MemoryBlt:bitmapWidth=2:bitmapHeight=1:bits=8:fill=01", "palette= must be 256 RGB entries"},
      {"MemoryBlt:bitmapWidth=2:bitmapHeight=1:bits=32:fill=00:clip=1,2,3", "clip= takes left,top,right,bottom"},
  };
  for (const Case& c : cases) {
    // The sender is shared by the whole process, so it is reset before each case and once more
    // after the loop; otherwise a refused call could affect a later case or test.
    qvxrec::ResetShareSender();
    std::string error;
    EXPECT_FALSE(qvxrec::BuildSentShareRecord(Args({{"call", c.call}}), &error)) << c.call;
    EXPECT_NE(error.find(c.message), std::string::npos) << error;
  }
  qvxrec::ResetShareSender();
}
