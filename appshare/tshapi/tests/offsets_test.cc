// Every field at the offset the layout gives it: records read from bytes
// whose value is their own offset, each field compared with the bytes at
// its offset.
#include <gtest/gtest.h>

#include <cstdint>
#include <type_traits>
#include <vector>

#include "appshare/tshapi/ts_annotation_records.h"
#include "appshare/tshapi/ts_cache_records.h"
#include "appshare/tshapi/ts_order_records.h"
#include "appshare/tshapi/ts_session_records.h"

namespace {

template <class R>
R FromOffsets() {
  std::vector<uint8_t> bytes(R::kSize);
  for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<uint8_t>(i);
  R record;
  record.SerializeFrom(bytes.data());
  return record;
}

uint64_t AtOffset(size_t offset, size_t width) {
  uint64_t v = 0;
  for (size_t i = 0; i < width; ++i) v |= uint64_t((offset + i) & 0xFF) << (8 * i);
  return v;
}

template <class T>
uint64_t Bits(T v) {
  return static_cast<uint64_t>(static_cast<std::make_unsigned_t<T>>(v));
}

#define PIN(r, field, offset) \
  EXPECT_EQ(Bits(r.field), AtOffset(offset, sizeof(r.field))) << #field " at " #offset

TEST(RecordOffsets, SessionRecords) {
  auto join = FromOffsets<TSAscePDU>();
  PIN(join, asceId, 0);
  PIN(join, flags, 4);
  PIN(join, nameLength, 5);
  PIN(join, dataLength, 6);
  auto local = FromOffsets<TSUpdateLocalInfoPDU>();
  PIN(local, localInfo.desktopWidth, 4);
  PIN(local, localInfo.desktopHeight, 6);
  auto ex = FromOffsets<TSUpdateLocalInfoExPDU>();
  PIN(ex, localInfo.screenRect.left, 4);
  PIN(ex, localInfo.imageRect.left, 12);
  PIN(ex, localInfo.imageRect.bottom, 18);
  PIN(ex, localInfo.monitorCount, 20);
  PIN(ex, localInfo.reserved, 24);
  auto app = FromOffsets<TSApplicationPDU>();
  PIN(app, action, 4);
  PIN(app, applicationId, 5);
  PIN(app, nameLength, 7);
  auto clear = FromOffsets<TSClearCachePDU>();
  PIN(clear, action, 4);
  auto caps = FromOffsets<TSCapibilityPDU>();
  PIN(caps, dataLength, 4);
  auto move = FromOffsets<TSPointerMovePDU>();
  PIN(move, x, 4);
  PIN(move, y, 6);
  auto mono = FromOffsets<TSMonoPointerPDU>();
  PIN(mono, cacheIndex, 4);
  auto color = FromOffsets<TSColorPointerPDU>();
  PIN(color, cacheIndex, 4);
  auto pointing = FromOffsets<TSPointingDeviceEvent>();
  PIN(pointing, event, 4);
  PIN(pointing, x, 5);
  PIN(pointing, y, 7);
  auto code = FromOffsets<TSCodePointEvent>();
  PIN(code, event, 4);
  PIN(code, codePoint, 5);
  auto key = FromOffsets<TSVirtualKeyEvent>();
  PIN(key, key1, 5);
  PIN(key, key2, 7);
  auto input = FromOffsets<TSInputControlPDU>();
  PIN(input, action, 4);
  auto option = FromOffsets<TSNewSpecialOptionOrder>();
  PIN(option, pduId, 4);
  PIN(option, option, 8);
  auto keyFrame = FromOffsets<TSKeyFrameOrder>();
  PIN(keyFrame, asceId, 0);
}

TEST(RecordOffsets, CacheRecords) {
  auto region = FromOffsets<TSUpdateRegionOrder>();
  PIN(region, regionIndex, 4);
  PIN(region, rectCount, 5);
  auto brush = FromOffsets<TSCacheBrushOrder>();
  PIN(brush, brushIndex, 4);
  PIN(brush, brush.originX, 5);
  PIN(brush, brush.originY, 6);
  PIN(brush, brush.style, 7);
  PIN(brush, brush.hatch, 8);
  PIN(brush, brush.color.red, 9);
  PIN(brush, brush.color.blue, 11);
  PIN(brush, brush.pattern[0], 12);
  PIN(brush, brush.pattern[7], 19);
  auto pen = FromOffsets<TSCachePenOrder>();
  PIN(pen, penIndex, 4);
  PIN(pen, pen.style, 5);
  PIN(pen, pen.width, 6);
  PIN(pen, pen.color.red, 7);
  PIN(pen, pen.color.blue, 9);
  auto color = FromOffsets<TSCacheColorOrder>();
  PIN(color, colorIndex, 4);
  PIN(color, color.green, 6);
  auto table = FromOffsets<TSCacheColorTableOrder>();
  PIN(table, colorTableIndex, 4);
  PIN(table, entryCount, 5);
  auto mono = FromOffsets<TSUpdateMonoPointerPDU>();
  PIN(mono, pointerIndex, 4);
  PIN(mono, hotSpot.x, 5);
  PIN(mono, hotSpot.y, 7);
  PIN(mono, width, 9);
  PIN(mono, height, 11);
  auto colorPointer = FromOffsets<TSUpdateColorPointerPDU>();
  PIN(colorPointer, width, 9);
  auto string = FromOffsets<TSUpdateStringPDU>();
  PIN(string, index, 4);
  PIN(string, count, 5);
  auto face = FromOffsets<TSUpdateFontFaceNamePDU>();
  PIN(face, count, 5);
  auto delta = FromOffsets<TSUpdateDeltaXPDU>();
  PIN(delta, count, 5);
  auto bits = FromOffsets<TSChangeColorBitsPointerPDU>();
  PIN(bits, hotSpot.x, 4);
  PIN(bits, hotSpot.y, 6);
  PIN(bits, width, 8);
  PIN(bits, height, 10);
  PIN(bits, bitsPerPixel, 12);
}

TEST(RecordOffsets, DrawingOrders) {
  auto dc = FromOffsets<TSIE5MemoryDCPDU>();
  PIN(dc, applicationID, 4);
  PIN(dc, bitmapID, 6);
  PIN(dc, nAction, 8);
  PIN(dc, bitmapWidth, 9);
  PIN(dc, bitmapHeight, 11);
  PIN(dc, bitsPixel, 13);
  auto dst = FromOffsets<TSDestinationBltOrder>();
  PIN(dst, x, 8);
  PIN(dst, height, 14);
  PIN(dst, rop3, 16);
  PIN(dst, regionIndex, 17);
  auto pat = FromOffsets<TSPatternBltOrder>();
  PIN(pat, rop3, 16);
  PIN(pat, backColorIndex, 17);
  PIN(pat, foreColorIndex, 18);
  PIN(pat, brushIndex, 19);
  PIN(pat, colorTableIndex, 20);
  PIN(pat, brushCacheId, 21);
  PIN(pat, brushCacheIndex, 22);
  PIN(pat, regionIndex, 23);
  PIN(pat, fillOption, 24);
  auto scr = FromOffsets<TSScreenBltOrder>();
  PIN(scr, rop3, 16);
  PIN(scr, sourceX, 17);
  PIN(scr, sourceY, 19);
  PIN(scr, regionIndex, 21);
  auto m3 = FromOffsets<TSMemory3WayBltOrder>();
  PIN(m3, colorTableIndex, 8);
  PIN(m3, cacheId, 9);
  PIN(m3, cacheIndex, 10);
  PIN(m3, x, 11);
  PIN(m3, height, 17);
  PIN(m3, rop3, 19);
  PIN(m3, sourceX, 20);
  PIN(m3, sourceY, 22);
  PIN(m3, backColorIndex, 24);
  PIN(m3, foreColorIndex, 25);
  PIN(m3, brushIndex, 26);
  PIN(m3, brushCacheId, 27);
  PIN(m3, brushCacheIndex, 28);
  PIN(m3, regionIndex, 29);
  auto frame = FromOffsets<TSFrameOrder>();
  PIN(frame, frameRegionIndex, 8);
  PIN(frame, frameWidth, 9);
  PIN(frame, frameHeight, 11);
  PIN(frame, rop3, 13);
  PIN(frame, backColorIndex, 14);
  PIN(frame, foreColorIndex, 15);
  PIN(frame, brushIndex, 16);
  PIN(frame, colorTableIndex, 17);
  PIN(frame, brushCacheId, 18);
  PIN(frame, brushCacheIndex, 19);
  PIN(frame, regionIndex, 20);
  auto rect = FromOffsets<TSRectangleOrder>();
  PIN(rect, backgroundMode, 8);
  PIN(rect, left, 9);
  PIN(rect, top, 11);
  PIN(rect, right, 13);
  PIN(rect, bottom, 15);
  PIN(rect, backColorIndex, 17);
  PIN(rect, foreColorIndex, 18);
  PIN(rect, brushIndex, 19);
  PIN(rect, colorTableIndex, 20);
  PIN(rect, brushCacheId, 21);
  PIN(rect, brushCacheIndex, 22);
  PIN(rect, rop2, 23);
  PIN(rect, penIndex, 24);
  PIN(rect, regionIndex, 25);
  auto opaque = FromOffsets<TSOpaqueRectangleOrder>();
  PIN(opaque, width, 12);
  PIN(opaque, fillColorIndex, 16);
  PIN(opaque, regionIndex, 17);
  auto line = FromOffsets<TSLineOrder>();
  PIN(line, backgroundMode, 8);
  PIN(line, startX, 9);
  PIN(line, startY, 11);
  PIN(line, endX, 13);
  PIN(line, endY, 15);
  PIN(line, backColorIndex, 17);
  PIN(line, foreColorIndex, 18);
  PIN(line, rop2, 19);
  PIN(line, penIndex, 20);
  PIN(line, regionIndex, 21);
  auto save = FromOffsets<TSDesktopSaveOrder>();
  PIN(save, action, 8);
  PIN(save, saveId, 9);
  PIN(save, left, 13);
  PIN(save, bottom, 19);
  auto text = FromOffsets<TSTextOrder>();
  PIN(text, backgroundMode, 8);
  PIN(text, startX, 9);
  PIN(text, startY, 11);
  PIN(text, backColorIndex, 13);
  PIN(text, foreColorIndex, 14);
  PIN(text, charExtra, 15);
  PIN(text, textOptions, 17);
  PIN(text, fontIndex, 21);
  PIN(text, numOfChars, 22);
  PIN(text, stringIndex, 24);
  PIN(text, regionIndex, 25);
  PIN(text, extra1, 26);
  PIN(text, extra2, 28);
  auto ext = FromOffsets<TSExtTextOrder>();
  PIN(ext, charExtra, 15);
  PIN(ext, textOptions, 17);
  PIN(ext, fontIndex, 21);
  PIN(ext, textRect.left, 22);
  PIN(ext, textRect.bottom, 28);
  PIN(ext, numOfChars, 30);
  PIN(ext, stringIndex, 32);
  PIN(ext, deltaXIndex, 33);
  PIN(ext, regionIndex, 34);
  PIN(ext, extra1, 35);
  PIN(ext, extra2, 37);
  auto blt = FromOffsets<TSIE5BitBltPDU>();
  PIN(blt, sourceX, 16);
  PIN(blt, sourceY, 18);
  PIN(blt, rop3, 20);
  PIN(blt, backColorIndex, 21);
  PIN(blt, foreColorIndex, 22);
  PIN(blt, regionIndex, 23);
  PIN(blt, unused, 24);
  auto path = FromOffsets<TSPathOrder>();
  PIN(path, backgroundMode, 8);
  PIN(path, pathAction, 9);
  PIN(path, pathOption, 10);
  PIN(path, backColorIndex, 11);
  PIN(path, foreColorIndex, 12);
  PIN(path, rop2, 13);
  PIN(path, brushOption, 15);
  PIN(path, brushIndex, 16);
  PIN(path, colorTableIndex, 17);
  PIN(path, brushCacheId, 18);
  PIN(path, brushCacheIndex, 19);
  PIN(path, regionIndex, 20);
  PIN(path, pointCount, 21);
  auto flood = FromOffsets<TSFloodFillOrder>();
  PIN(flood, x, 8);
  PIN(flood, y, 10);
  PIN(flood, boundaryColorIndex, 12);
  PIN(flood, backColorIndex, 13);
  PIN(flood, foreColorIndex, 14);
  PIN(flood, fillType, 15);
  PIN(flood, brushIndex, 16);
  PIN(flood, colorTableIndex, 17);
  PIN(flood, brushCacheId, 18);
  PIN(flood, brushCacheIndex, 19);
  PIN(flood, regionIndex, 20);
  auto pie = FromOffsets<TSPieOrder>();
  PIN(pie, pieKind, 8);
  PIN(pie, boundRect.left, 9);
  PIN(pie, boundRect.bottom, 15);
  PIN(pie, firstRadial.x, 17);
  PIN(pie, secondRadial.y, 23);
  PIN(pie, arcDirection, 25);
  PIN(pie, backgroundMode, 26);
  PIN(pie, rop2, 27);
  PIN(pie, backColorIndex, 28);
  PIN(pie, foreColorIndex, 29);
  PIN(pie, penIndex, 30);
  PIN(pie, brushIndex, 31);
  PIN(pie, colorTableIndex, 32);
  PIN(pie, brushCacheId, 33);
  PIN(pie, brushCacheIndex, 34);
  PIN(pie, regionIndex, 35);
  auto rap = FromOffsets<TSMemoryBltOrderRAP>();
  PIN(rap, order.cacheIndex, 25);
  PIN(rap, order.regionIndex, 26);
  PIN(rap, blockCount, 27);
  PIN(rap, transparentColor, 29);
}

TEST(RecordOffsets, AnnotationConsoleAndTransferRecords) {
  auto hilight = FromOffsets<TSHilightAnnotationPDU>();
  PIN(hilight, value, 4);
  PIN(hilight, pen.style, 8);
  PIN(hilight, pointCount, 13);
  auto newHilight = FromOffsets<TSNewHilightAnnotationPDU>();
  PIN(newHilight, asceId, 4);
  PIN(newHilight, value1, 8);
  PIN(newHilight, value2, 12);
  PIN(newHilight, pen.style, 13);
  PIN(newHilight, pointCount, 18);
  auto ellipse = FromOffsets<TSEllipseAnnotationPDU>();
  PIN(ellipse, pen.color.blue, 17);
  PIN(ellipse, x1, 18);
  PIN(ellipse, y1, 20);
  PIN(ellipse, x2, 22);
  PIN(ellipse, y2, 24);
  auto text = FromOffsets<TSTextAnnotationPDU>();
  PIN(text, value2, 12);
  PIN(text, color.red, 13);
  PIN(text, x, 16);
  PIN(text, y, 18);
  PIN(text, faceNameLength, 42);
  PIN(text, textLength, 44);
  auto pointer = FromOffsets<TSPointerAnnotationPDU>();
  PIN(pointer, value1, 8);
  PIN(pointer, value2, 9);
  PIN(pointer, value3, 13);
  PIN(pointer, color.red, 17);
  PIN(pointer, x, 20);
  PIN(pointer, y, 22);
  PIN(pointer, value4, 24);
  PIN(pointer, textLength, 25);
  auto laser = FromOffsets<TSLaserPointerAnnotationPDU>();
  PIN(laser, value, 8);
  PIN(laser, x, 9);
  PIN(laser, y, 11);
  auto del = FromOffsets<TSDelAnnotationPDU>();
  PIN(del, value1, 8);
  PIN(del, value2, 9);
  PIN(del, value3, 11);
  auto reply = FromOffsets<TSReplyAnnotationPDU>();
  PIN(reply, value1, 8);
  PIN(reply, value2, 12);
  PIN(reply, value3, 13);
  PIN(reply, value4, 17);
  PIN(reply, value5, 21);
  auto undo = FromOffsets<TSUndoRedoAnnotationPDU>();
  PIN(undo, value1, 8);
  PIN(undo, value2, 9);
  PIN(undo, value3, 10);
  PIN(undo, value4, 14);
  PIN(undo, value5, 18);
  auto create = FromOffsets<TSCreateConsolePDU>();
  PIN(create, consoleId, 4);
  auto output = FromOffsets<TSOutputToConsolePDU>();
  PIN(output, consoleId, 4);
  PIN(output, value1, 6);
  PIN(output, value4, 9);
  PIN(output, text[0], 10);
  PIN(output, text[3999], 4009);
  auto cursor = FromOffsets<TSSetConsoleCursorPDU>();
  PIN(cursor, value1, 6);
  PIN(cursor, value4, 9);
  auto clip = FromOffsets<TSClipboardPDU>();
  PIN(clip, value1, 4);
  PIN(clip, firstLength, 6);
  PIN(clip, size, 7);
  PIN(clip, secondLength, 11);
  PIN(clip, value2, 15);
  auto binary = FromOffsets<TSBinaryDataPDU>();
  PIN(binary, value2, 6);
  PIN(binary, value3, 10);
  PIN(binary, value4, 14);
  PIN(binary, dataLength, 18);
  PIN(binary, value5, 22);
  auto image = FromOffsets<TSCursorImagePDU>();
  PIN(image, value1, 4);
  PIN(image, width, 5);
  PIN(image, height, 6);
  PIN(image, value2, 7);
  PIN(image, value3, 8);
  PIN(image, color.red, 9);
  PIN(image, imageSize, 12);
  auto updated = FromOffsets<TSUpdatedBitmapPDU>();
  PIN(updated, width, 4);
  PIN(updated, height, 6);
  PIN(updated, bitsPerPixel, 8);
  PIN(updated, value1, 9);
  PIN(updated, value2, 13);
  PIN(updated, value3, 14);
  PIN(updated, value4, 16);
  EXPECT_EQ(updated.GetPDUSize(), 18u);
}

}  // namespace
