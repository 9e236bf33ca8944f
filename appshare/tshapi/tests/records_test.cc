#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "appshare/tshapi/tests/ts_test_bytes.h"
#include "appshare/tshapi/ts_annotation_records.h"
#include "appshare/tshapi/ts_cache_records.h"
#include "appshare/tshapi/ts_order_records.h"
#include "appshare/tshapi/ts_pdu_types.h"
#include "appshare/tshapi/ts_session_records.h"

namespace {

using tstest::Hex;
using tstest::Written;

struct TypeRow {
  int type;
  const char* recordClass;
  uint32_t fixedSize;
  const char* variablePart;
  bool received;
  bool played;
};

constexpr bool Y = true;
constexpr bool N = false;

// The type table as the layout gives it.
const TypeRow kLayoutTypes[] = {
    {1, "TSAscePDU", 8, "name, then data", Y, Y},
    {2, "TSUpdateLocalInfoPDU", 8, "none", Y, Y},
    {3, "TSUpdateLocalInfoExPDU", 28, "monitor records", Y, N},
    {5, "TSApplicationPDU", 8, "name", Y, N},
    {10, "TSUpdateWindowPDU", 19, "none", Y, N},
    {12, "TSClearCachePDU", 5, "none", Y, Y},
    {16, "TSCapibilityPDU", 6, "capability data", Y, N},
    {20, "TSPointerMovePDU", 8, "none", Y, Y},
    {25, "TSSystemPointerPDU", 4, "none", Y, Y},
    {26, "TSMonoPointerPDU", 5, "none", Y, Y},
    {27, "TSColorPointerPDU", 5, "none", Y, Y},
    {30, "TSUpdateRegionOrder", 7, "rectangles", Y, Y},
    {31, "TSCacheBitmapOrder", 16, "bitmap data", Y, Y},
    {32, "TSCacheBrushOrder", 20, "none", Y, Y},
    {33, "TSCachePenOrder", 10, "none", Y, Y},
    {34, "TSCacheColorOrder", 8, "none", Y, Y},
    {35, "TSCacheColorTableOrder", 7, "colour entries", Y, Y},
    {36, "TSUpdateMonoPointerPDU", 13, "pointer masks", Y, Y},
    {37, "TSUpdateColorPointerPDU", 13, "pointer masks", Y, Y},
    {38, "TSUpdateFontPDU", 23, "none", Y, Y},
    {39, "TSUpdateStringPDU", 7, "characters", Y, Y},
    {40, "TSUpdateFontFaceNamePDU", 7, "characters", Y, Y},
    {41, "TSUpdateDeltaXPDU", 7, "advances", Y, Y},
    {42, "TSIE5MemoryDCPDU", 14, "none", Y, Y},
    {50, "TSDestinationBltOrder", 18, "none", Y, Y},
    {51, "TSPatternBltOrder", 25, "none", Y, Y},
    {52, "TSScreenBltOrder", 22, "none", Y, Y},
    {53, "TSMemoryBltOrder", 27, "none", Y, Y},
    {54, "TSMemory3WayBltOrder", 30, "none", Y, Y},
    {55, "TSFrameOrder", 21, "none", Y, Y},
    {56, "TSRectangleOrder", 26, "none", Y, Y},
    {57, "TSOpaqueRectangleOrder", 18, "none", Y, Y},
    {58, "TSLineOrder", 22, "none", Y, Y},
    {59, "TSDesktopSaveOrder", 21, "none", Y, Y},
    {60, "TSTextOrder", 30, "none", Y, Y},
    {61, "TSExtTextOrder", 39, "none", Y, Y},
    {62, "TSIE5BitBltPDU", 26, "none", Y, Y},
    {110, "TSPointingDeviceEvent", 9, "none", Y, Y},
    {111, "TSCodePointEvent", 7, "none", Y, N},
    {112, "TSVirtualKeyEvent", 9, "none", Y, N},
    {113, "TSHilightAnnotationPDU", 15, "points", Y, N},
    {114, "TSFreehandAnnotationPDU", 20, "points", Y, N},
    {115, "TSLineAnnotationPDU", 26, "none", Y, N},
    {116, "TSEllipseAnnotationPDU", 26, "none", Y, N},
    {117, "TSRectAnnotationPDU", 26, "none", Y, N},
    {118, "TSTextAnnotationPDU", 46, "font, text", Y, N},
    {121, "TSCheckAnnotationPDU", 26, "none", Y, N},
    {122, "TSXMarkAnnotationPDU", 26, "none", Y, N},
    {123, "TSNewHilightAnnotationPDU", 20, "points", Y, N},
    {124, "TSPointerAnnotationPDU", 27, "text", Y, N},
    {125, "TSLaserPointerAnnotationPDU", 13, "none", Y, N},
    {126, "TSDelAnnotationPDU", 13, "none", Y, N},
    {127, "TSReplyAnnotationPDU", 25, "none", Y, N},
    {128, "TSPathOrder", 23, "points, point types", Y, Y},
    {129, "TSFloodFillOrder", 21, "none", Y, Y},
    {130, "TSPieOrder", 36, "none", Y, Y},
    {140, "TSCreateConsolePDU", 6, "none", Y, N},
    {141, "TSCloseConsolePDU", 6, "none", Y, N},
    {142, "TSRemoteCloseConsolePDU", 6, "none", Y, N},
    {143, "TSOutputToConsolePDU", 4010, "none", Y, N},
    {144, "TSSetConsoleCursorPDU", 10, "none", Y, N},
    {146, "TSInputControlPDU", 5, "none", Y, N},
    {147, "TSControlCommandPDU", 10, "none", Y, N},
    {151, "TSCursorImagePDU", 16, "colour table, image", N, N},
    {153, "TSClipboardPDU", 16, "clipboard data", Y, N},
    {154, "TSBinaryDataPDU", 24, "binary data", Y, N},
    {155, "TSUndoRedoAnnotationPDU", 22, "none", Y, N},
    {180, "TSKeyFrameOrder", 4, "none", N, Y},
    {181, "TSNewCacheBitmapOrder", 21, "bitmap data", Y, Y},
    {182, "TSNewMemoryBltOrder", 32, "none", Y, Y},
    {183, "TSUpdateScreenRectOrder", 4, "none", N, Y},
    {184, "TSNewPatternBltOrder", 43, "none", Y, Y},
    {185, "TSChangeColorBitsPointerPDU", 14, "pointer masks", Y, Y},
    {187, "TSMemoryBltOrderRAP", 33, "block records", Y, Y},
    {199, "TSNewSpecialOptionOrder", 10, "u16 values", N, N},
};

TEST(PduTypeTable, HoldsTheLayoutsTypesAndNoOthers) {
  std::vector<int> layoutTypes;
  for (const TypeRow& row : kLayoutTypes) {
    SCOPED_TRACE(row.type);
    layoutTypes.push_back(row.type);
    const TSPduTypeInfo* info = TSFindPduType(static_cast<uint8_t>(row.type));
    ASSERT_NE(info, nullptr);
    EXPECT_STREQ(info->recordClass, row.recordClass);
    EXPECT_EQ(info->fixedSize, row.fixedSize);
    EXPECT_STREQ(info->variablePart, row.variablePart);
    EXPECT_EQ(info->received, row.received);
    EXPECT_EQ(info->played, row.played);
  }
  std::vector<int> ours;
  for (const TSPduTypeInfo& info : TSPduTypes()) ours.push_back(info.type);
  EXPECT_EQ(ours, layoutTypes);
  for (int type : {0, 4, 11, 119, 120, 145, 150, 152, 186, 200, 255}) {
    EXPECT_EQ(TSFindPduType(static_cast<uint8_t>(type)), nullptr) << type;
  }
}

// Bytes that differ at every offset, with what the writer always writes
// put in place: the newer annotations' own size and the text annotation's
// zero word.
std::vector<uint8_t> Pattern(const TSPduTypeInfo& info) {
  std::vector<uint8_t> bytes(info.fixedSize);
  for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<uint8_t>(i * 7 + 3);
  if (info.sizeFirst) {
    TSWriteDWORD(bytes.data(), info.fixedSize);
  }
  if (info.type == TSTextAnnotationPDU::kType) {
    bytes[40] = bytes[41] = 0;
  }
  return bytes;
}

TEST(PduRecords, EveryTypeRoundTripsByteIdenticalAtItsFixedSize) {
  for (const TSPduTypeInfo& info : TSPduTypes()) {
    SCOPED_TRACE(info.recordClass);
    std::vector<uint8_t> in = Pattern(info);
    std::vector<uint8_t> out(info.fixedSize + 8, 0xEE);
    TSMemArchive archive(out.data(), static_cast<uint32_t>(out.size()));
    EXPECT_EQ(info.rewrite(in.data(), archive), info.fixedSize);
    EXPECT_EQ(std::vector<uint8_t>(out.begin(), out.begin() + info.fixedSize), in);
    EXPECT_EQ(out[info.fixedSize], 0xEE);

    // One byte short of room: nothing written, position kept.
    std::vector<uint8_t> tight(info.fixedSize - 1, 0xEE);
    TSMemArchive small(tight.data(), info.fixedSize - 1);
    EXPECT_EQ(info.rewrite(in.data(), small), 0u);
    EXPECT_EQ(small.GetPosition(), 0u);
    EXPECT_EQ(tight, std::vector<uint8_t>(info.fixedSize - 1, 0xEE));
  }
}

TEST(PduRecords, ExactFixedSizeFitsAndOneByteShortIsRefused) {
  for (const TSPduTypeInfo& info : TSPduTypes()) {
    SCOPED_TRACE(info.recordClass);
    std::vector<uint8_t> zeros(info.fixedSize, 0);
    EXPECT_TRUE(TSCheckPduLength(info.type, zeros));
    std::string trace;
    EXPECT_FALSE(TSCheckPduLength(info.type, std::span(zeros).first(info.fixedSize - 1), &trace));
    EXPECT_EQ(trace, info.invalidMessage);
  }
  EXPECT_FALSE(TSCheckPduLength(4, std::vector<uint8_t>(64, 0)));
}

TEST(PduRecords, ShortSpanIsRefusedAndChangesNothing) {
  TSMemoryBltOrder order;
  order.cacheIndex = 9;
  std::vector<uint8_t> bytes(26, 0x55);
  EXPECT_FALSE(order.SerializeFrom(std::span<const uint8_t>(bytes)));
  EXPECT_EQ(+order.cacheIndex, 9);
  EXPECT_EQ(+order.rop3, 0);
  bytes.push_back(0x55);
  EXPECT_TRUE(order.SerializeFrom(std::span<const uint8_t>(bytes)));
  EXPECT_EQ(+order.cacheIndex, 0x55);
}

// Hand-written layouts, each read by the record and compared with what the
// record's own writer writes.
TEST(PduRecords, MemoryBltFieldsSitAtTheirOffsets) {
  const auto wire = Hex(
      "04030201 0a00 0b00 0c 03 1400 1e00 2800 3200 cc 05 06 f6ff 0400 09 07");
  ASSERT_EQ(wire.size(), 27u);
  TSMemoryBltOrder order;
  order.SerializeFrom(wire.data());
  EXPECT_EQ(+order.asceId, 0x01020304u);
  EXPECT_EQ(+order.applicationId, 10);
  EXPECT_EQ(+order.bitmapId, 11);
  EXPECT_EQ(+order.colorTableIndex, 12);
  EXPECT_EQ(+order.cacheId, 3);
  EXPECT_EQ(+order.x, 20);
  EXPECT_EQ(+order.y, 30);
  EXPECT_EQ(+order.width, 40);
  EXPECT_EQ(+order.height, 50);
  EXPECT_EQ(+order.rop3, 0xCC);
  EXPECT_EQ(+order.backColorIndex, 5);
  EXPECT_EQ(+order.foreColorIndex, 6);
  EXPECT_EQ(+order.sourceX, -10);
  EXPECT_EQ(+order.sourceY, 4);
  EXPECT_EQ(+order.cacheIndex, 9);  // byte 25
  EXPECT_EQ(+order.regionIndex, 7);
  EXPECT_EQ(Written(order), wire);
}

TEST(PduRecords, NewMemoryBltCarriesAWordIndexAndThePduId) {
  TSNewMemoryBltOrder order;
  order.asceId = 7;
  order.x = 1;
  order.sourceY = 2;
  order.cacheIndex = 900;
  order.pduId = 0xA1B2C3D4;
  order.regionIndex = 3;
  const auto wire = Hex(
      "07000000 0000 0000 00 00 0100 0000 0000 0000 00 00 00 0000 0200 8403 d4c3b2a1 03");
  ASSERT_EQ(wire.size(), 32u);
  EXPECT_EQ(Written(order), wire);
  TSNewMemoryBltOrder back;
  back.SerializeFrom(wire.data());
  EXPECT_EQ(+back.cacheIndex, 900);
  EXPECT_EQ(+back.pduId, 0xA1B2C3D4u);
}

TEST(PduRecords, MemoryBltRapAnnouncesThirteenBytesPerBlock) {
  TSMemoryBltOrderRAP rap;
  rap.order.cacheIndex = 4;
  rap.blockCount = 2;
  rap.transparentColor = TSMemoryBltOrderRAP::kTransparent;
  std::vector<uint8_t> pdu = Written(rap);
  const auto fixedTail = Hex("0200 ff00ff00");
  EXPECT_EQ(pdu[25], 4);
  EXPECT_EQ(std::vector<uint8_t>(pdu.begin() + 27, pdu.end()), fixedTail);

  TSRAPBlockCache block;
  block.action = 1;
  block.cacheIndex = 0x01020304;
  block.x = 16;
  block.y = 32;
  block.width = 8;
  block.height = 9;
  EXPECT_EQ(Written(block), Hex("01 04030201 1000 2000 0800 0900"));
  for (int i = 0; i < 2; ++i) {
    auto b = Written(block);
    pdu.insert(pdu.end(), b.begin(), b.end());
  }
  ASSERT_EQ(pdu.size(), 33u + 13 * 2);
  EXPECT_TRUE(TSCheckPduLength(TSMemoryBltOrderRAP::kType, pdu));
  std::string trace;
  EXPECT_FALSE(TSCheckPduLength(TSMemoryBltOrderRAP::kType, std::span(pdu).first(pdu.size() - 1), &trace));
  EXPECT_EQ(trace, "TS_MEMORYBLT_ORDER_RAPPDU Invalid Pdu");
}

TEST(PduRecords, PathAnnouncesAPointAndATypeBytePerPoint) {
  TSPathOrder path;
  path.penIndex = 6;
  path.pointCount = 3;
  std::vector<uint8_t> pdu = Written(path);
  EXPECT_EQ(pdu[14], 6);
  EXPECT_EQ(std::vector<uint8_t>(pdu.begin() + 21, pdu.end()), Hex("0300"));
  pdu.resize(23 + 5 * 3);
  EXPECT_TRUE(TSCheckPduLength(TSPathOrder::kType, pdu));
  std::string trace;
  EXPECT_FALSE(TSCheckPduLength(TSPathOrder::kType, std::span(pdu).first(23 + 14), &trace));
  EXPECT_EQ(trace, "TS_PATH_ORDER_PDU Invalid Pdu");
  // The count is unsigned: 0xFFFF points are announced, not a negative count.
  pdu[21] = pdu[22] = 0xFF;
  EXPECT_FALSE(TSCheckPduLength(TSPathOrder::kType, pdu));
}

TEST(PduRecords, ExtTextDeltaXFlagIsBitTwoOfByteNineteen) {
  std::vector<uint8_t> wire(39, 0);
  wire[19] = 0x04;
  TSExtTextOrder order;
  order.SerializeFrom(wire.data());
  EXPECT_TRUE(order.UsesDeltaX());
  EXPECT_EQ(+order.textOptions, 1u << 18);
  wire[19] = 0xFB;
  order.SerializeFrom(wire.data());
  EXPECT_FALSE(order.UsesDeltaX());

  TSExtTextOrder written;
  written.textOptions = TSExtTextOrder::kDeltaXOption;
  written.textRect.right = 0x0102;
  written.numOfChars = 5;
  written.deltaXIndex = 8;
  auto bytes = Written(written);
  EXPECT_EQ(bytes[19], 0x04);
  EXPECT_EQ(bytes[26], 0x02);
  EXPECT_EQ(bytes[27], 0x01);
  EXPECT_EQ(bytes[30], 5);
  EXPECT_EQ(bytes[33], 8);
}

TEST(PduRecords, NewPatternBltCarriesColoursAndBrushInline) {
  TSNewPatternBltOrder order;
  order.rop3 = 0xF0;
  order.backColor.red = 0x11;
  order.backColor.green = 0x12;
  order.backColor.blue = 0x13;
  order.foreColor.red = 0x21;
  order.foreColor.green = 0x22;
  order.foreColor.blue = 0x23;
  order.brush.originX = 1;
  order.brush.originY = 2;
  order.brush.style = 3;
  order.brush.hatch = 4;
  order.brush.color.red = 0x31;
  order.brush.color.green = 0x32;
  order.brush.color.blue = 0x33;
  for (int i = 0; i < 8; ++i) order.brush.pattern[i] = static_cast<uint8_t>(0x40 + i);
  order.regionIndex = 9;
  order.fillOption = 1;
  const auto wire = Hex(
      "00000000 0000 0000 0000 0000 0000 0000 f0 111213 212223"
      " 01 02 03 04 313233 4041424344454647 000000 09 01");
  ASSERT_EQ(wire.size(), 43u);
  EXPECT_EQ(Written(order), wire);
  TSNewPatternBltOrder back;
  back.SerializeFrom(wire.data());
  EXPECT_EQ(+back.foreColor.blue, 0x23);
  EXPECT_EQ(back.brush.pattern[7], 0x47);
}

// More fixed layouts, one table: a record built field by field, then the
// bytes the layout gives for it.
TEST(PduRecords, FixedLayoutsMatchHandWrittenBytes) {
  TSUpdateWindowPDU window;
  window.asceId = 1;
  window.applicationId = 0x0203;
  window.windowId = 0x04050607;
  window.windowFlags = 8;
  window.windowRect.left = 9;
  window.windowRect.bottom = -1;

  TSCacheBitmapOrder bitmap;
  bitmap.cacheId = 3;
  bitmap.width = 0x0102;
  bitmap.height = 0x0304;
  bitmap.bitsPerPixel = 24;
  bitmap.dataSize = 0x0A0B0C0D;
  bitmap.cacheIndex = 9;
  bitmap.compression = 16;

  TSNewCacheBitmapOrder newBitmap;
  newBitmap.cacheIndex = 900;
  newBitmap.pduId = 0x11223344;
  newBitmap.cacheId = 5;
  newBitmap.width = 2;
  newBitmap.height = 3;
  newBitmap.bitsPerPixel = 8;
  newBitmap.dataSize = 12;
  newBitmap.compression = 2;

  TSUpdateFontPDU font;
  font.fontIndex = 1;
  font.faceNameLength = 5;
  font.faceNameIndex = 2;
  font.height = -12;
  font.weight = 700;
  font.byte1 = 0xA1;
  font.byte5 = 0xA5;

  TSTextOrder text;
  text.startX = 3;
  text.charExtra = -1;
  text.textOptions = 0x01020304;
  text.fontIndex = 7;
  text.numOfChars = 4;
  text.stringIndex = 8;
  text.regionIndex = 9;
  text.extra2 = 0xBEEF;

  TSPointerAnnotationPDU pointer;
  pointer.recordSize = 999;  // the writer writes its own size
  pointer.asceId = 2;
  pointer.value1 = 1;
  pointer.value2 = 0x0A0B0C0D;
  pointer.color.green = 0x80;
  pointer.x = -2;
  pointer.value4 = 6;
  pointer.textLength = 3;

  TSBinaryDataPDU binary;
  binary.value1 = 1;
  binary.value4 = 4;
  binary.dataLength = 0x100;
  binary.value5 = 0xFFFF;

  TSCursorImagePDU cursor;
  cursor.value1 = 1;
  cursor.width = 32;
  cursor.height = 16;
  cursor.color.blue = 0xFF;
  cursor.imageSize = 2048;

  TSUpdateLocalInfoExPDU localEx;
  localEx.asceId = 5;
  localEx.localInfo.screenRect.right = 1920;
  localEx.localInfo.imageRect.bottom = 1200;
  localEx.localInfo.monitorCount = 2;

  TSControlCommandPDU command;
  command.command = 1;
  command.argument = 2;
  command.value = 3;

  struct Case {
    const char* name;
    std::vector<uint8_t> written;
    const char* wire;
  } cases[] = {
      {"window", Written(window), "01000000 0302 07060504 08 0900 0000 0000 ffff"},
      {"bitmap", Written(bitmap), "00000000 03 0201 0403 18 0d0c0b0a 09 10"},
      {"new bitmap", Written(newBitmap), "00000000 8403 44332211 05 0200 0300 08 0c000000 02"},
      {"font", Written(font), "00000000 01 0500 02 f4ff 0000 0000 0000 bc02 a1 00 00 00 a5"},
      {"text", Written(text),
       "00000000 0000 0000 00 0300 0000 00 00 ffff 04030201 07 0400 08 09 0000 efbe"},
      {"pointer annotation", Written(pointer),
       "1b000000 02000000 01 0d0c0b0a 00000000 008000 feff 0000 06 0300"},
      {"binary data", Written(binary), "00000000 0100 00000000 00000000 04000000 00010000 ffff"},
      {"cursor image", Written(cursor), "00000000 01 20 10 00 00 0000ff 00080000"},
      {"local info ex", Written(localEx),
       "05000000 0000 0000 8007 0000 0000 0000 0000 b004 02000000 00000000"},
      {"control command", Written(command), "00000000 01 02 03000000"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.written, Hex(c.wire)) << c.name;
  }
  TSUpdateFontPDU fontBack;
  fontBack.SerializeFrom(Hex(cases[3].wire).data());
  EXPECT_EQ(+fontBack.height, -12);
  EXPECT_EQ(+fontBack.weight, 700);
  EXPECT_EQ(+fontBack.byte5, 0xA5);
}

TEST(PduRecords, TextAnnotationFontComesBackAlthoughItTravelsShuffled) {
  TSTextAnnotationPDU record;
  record.asceId = 3;
  record.x = 10;
  record.y = 20;
  record.font.a = 0x0A0A;
  record.font.b = 0x0B0B;
  record.font.c = 0x0C0C;
  record.font.d = 0xDD;
  record.font.e0 = 0xE0E0;
  record.font.e1 = 0xE1E1;
  record.font.e2 = 0xE2E2;
  record.font.e3 = 0xE3E3;
  record.font.e4 = 0xE4E4;
  record.font.f = 0xFF;
  record.font.g = 0x0909;
  record.zero = 0x7777;  // written as 0 whatever it holds
  record.faceNameLength = 5;
  record.textLength = 11;
  const auto wire = Hex(
      "2e000000 03000000 00000000 00 000000 0a00 1400"
      " 0a0a e1e1 dd 0b0b 0c0c e0e0 e3e3 0909 e2e2 ff e4e4"
      " 0000 0500 0b00");
  ASSERT_EQ(wire.size(), 46u);
  EXPECT_EQ(Written(record), wire);

  TSTextAnnotationPDU back;
  back.SerializeFrom(wire.data());
  static_assert(sizeof(tagTSAnnotFontAttribute) == 20);
  EXPECT_EQ(std::memcmp(&back.font, &record.font, sizeof(tagTSAnnotFontAttribute)), 0);
  EXPECT_EQ(+back.font.e1, 0xE1E1);
  EXPECT_EQ(+back.font.g, 0x0909);
  EXPECT_EQ(back.VariableSize(), 16u);
}

TEST(PduRecords, NewerAnnotationsWriteTheirOwnSize) {
  TSFreehandAnnotationPDU freehand;
  freehand.recordSize = 0;
  freehand.asceId = 0x0102;
  freehand.pen.width = 3;
  freehand.pointCount = 2;
  EXPECT_EQ(Written(freehand), Hex("14000000 02010000 00000000 00 00 03 000000 0200"));
  TSUndoRedoAnnotationPDU undo;
  EXPECT_EQ(Written(undo).front(), 22);
  TSDelAnnotationPDU del;
  EXPECT_EQ(Written(del).front(), 13);
  TSHilightAnnotationPDU older;  // begins with the ASCE id
  older.asceId = 9;
  older.pointCount = 1;
  EXPECT_EQ(Written(older), Hex("09000000 00000000 0000000000 0100"));
}

TEST(PduRecords, MonitorCountOutsideOneToSixteenCarriesNoRecords) {
  auto pdu = [](uint32_t count, size_t monitors) {
    TSUpdateLocalInfoExPDU record;
    record.localInfo.monitorCount = count;
    std::vector<uint8_t> bytes = Written(record);
    bytes.resize(bytes.size() + monitors * TSMonitorInfo::kSize, 0x01);
    return bytes;
  };
  std::string trace;
  EXPECT_TRUE(TSCheckPduLength(3, pdu(0, 0), &trace));
  EXPECT_EQ(trace, "");

  EXPECT_TRUE(TSCheckPduLength(3, pdu(17, 0), &trace));
  EXPECT_EQ(trace, " -> TS_UPDATELOCALINFOEX_PDU monitors count ERROR! count=[17] reset to 0!");
  TSUpdateLocalInfoExPDU seventeen;
  seventeen.SerializeFrom(pdu(17, 0).data());
  EXPECT_EQ(seventeen.MonitorCount(), 0u);
  EXPECT_EQ(seventeen.VariableSize(), 0u);

  trace.clear();
  EXPECT_TRUE(TSCheckPduLength(3, pdu(16, 16), &trace));
  EXPECT_EQ(trace, "");
  EXPECT_FALSE(TSCheckPduLength(3, pdu(2, 1), &trace));
  EXPECT_EQ(trace, "TS_UPDATELOCALINFOEX_PDU Invalid Pdu");

  auto two = pdu(2, 2);
  TSUpdateLocalInfoExPDU header;
  header.SerializeFrom(two.data());
  std::span<const uint8_t> after = std::span<const uint8_t>(two).subspan(header.GetPDUSize());
  auto monitors = TSReadRecords<TSMonitorInfo>(after, header.MonitorCount());
  ASSERT_TRUE(monitors);
  ASSERT_EQ(monitors->size(), 2u);
  EXPECT_EQ(+(*monitors)[1].monitorIndex, 0x0101);
  EXPECT_FALSE(TSReadRecords<TSMonitorInfo>(after.first(39), 2));
  EXPECT_FALSE(TSReadRecords<TSMonitorInfo>(after, 0xFFFFFFFFFFFFFFFFull));
  EXPECT_TRUE(TSReadRecords<TSMonitorInfo>(after.first(0), 0));

  TSMonitorInfo monitor;
  monitor.monitorIndex = 1;
  monitor.bitsPerPixel = 32;
  monitor.monitorRect.right = 1920;
  monitor.imageRect.top = -5;
  EXPECT_EQ(Written(monitor), Hex("0100 2000 0000 0000 8007 0000 0000 fbff 0000 0000"));
  EXPECT_EQ(monitor.GetSize(), 20u);
}

TEST(PduRecords, ClipboardMustHoldItsSizeAndBothParts) {
  struct Case {
    uint8_t first;
    uint32_t size;
    uint32_t second;
    size_t following;
    bool fits;
  } cases[] = {
      {4, 10, 6, 10, true},  {4, 11, 6, 10, false},  // size beyond the bytes
      {4, 2, 6, 10, true},   {5, 2, 6, 10, false},   // the parts together beyond them
      {0, 0, 0xFFFFFFFF, 64, false},                 // a part past 4 GiB stays unsigned
      {0, 0, 0, 0, true},
  };
  for (const Case& c : cases) {
    TSClipboardPDU record;
    record.firstLength = c.first;
    record.size = c.size;
    record.secondLength = c.second;
    std::vector<uint8_t> pdu = Written(record);
    EXPECT_EQ(pdu[6], c.first);
    pdu.resize(pdu.size() + c.following, 0x42);
    std::string trace;
    EXPECT_EQ(TSCheckPduLength(TSClipboardPDU::kType, pdu, &trace), c.fits)
        << int(c.first) << " " << c.size << " " << c.second;
    EXPECT_EQ(trace, "");  // ignored without a message
  }
  TSClipboardPDU layout;
  layout.value1 = 0x0102;
  layout.firstLength = 3;
  layout.size = 0x0A0B0C0D;
  layout.secondLength = 0x11121314;
  layout.value2 = 0x99;
  EXPECT_EQ(Written(layout), Hex("00000000 0201 03 0d0c0b0a 14131211 99"));
}

TEST(PduRecords, VariablePartsAreCheckedWithTheirOwnRules) {
  struct Case {
    const char* name;
    uint8_t type;
    std::vector<uint8_t> fixed;
    size_t enough;  // bytes the fixed part announces
    const char* message;
  };
  TSAscePDU join;
  join.nameLength = 3;
  join.dataLength = 0x0102;
  TSUpdateRegionOrder region;
  region.rectCount = 2;
  TSUpdateRegionOrder negative;
  negative.rectCount = -3;
  TSUpdateMonoPointerPDU mono;
  mono.width = 33;  // two words a row
  mono.height = 2;
  TSUpdateColorPointerPDU color;
  color.width = 1;
  color.height = 1;
  TSChangeColorBitsPointerPDU bits;
  bits.width = 2;
  bits.height = 2;
  bits.bitsPerPixel = 32;
  TSUpdateStringPDU text;
  text.count = 3;
  TSCacheColorTableOrder table;
  table.entryCount = 2;
  TSCacheBitmapOrder bitmap;
  bitmap.dataSize = 100;
  const Case cases[] = {
      {"join", 1, Written(join), 3 + 0x102, ""},
      {"region", 30, Written(region), 16, "TS_UPDATEREGION_ORDER_PDU Invalid Pdu"},
      {"negative region", 30, Written(negative), 0, ""},
      {"mono pointer", 36, Written(mono), 2 * 8 * 2, "TS_UPDATEMONOPOINTER_ORDER_PDU Invalid Pdu"},
      {"colour pointer", 37, Written(color), 4 + 4, ""},
      {"colour bits pointer", 185, Written(bits), 8 + 16,
       "TS_CHANGECOLORBITSPOINTER_PDU Invalid PDU"},
      {"string", 39, Written(text), 6, "TS_UPDATESTRING_PDU Invalid Pdu"},
      {"colour table", 35, Written(table), 6, ""},
      {"bitmap", 31, Written(bitmap), 100, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<uint8_t> pdu = c.fixed;
    pdu.resize(pdu.size() + c.enough, 0x33);
    std::string trace;
    EXPECT_TRUE(TSCheckPduLength(c.type, pdu, &trace));
    EXPECT_EQ(trace, "");
    if (c.enough == 0) continue;
    pdu.pop_back();
    EXPECT_FALSE(TSCheckPduLength(c.type, pdu, &trace));
    EXPECT_EQ(trace, c.message);
  }
}

}  // namespace
