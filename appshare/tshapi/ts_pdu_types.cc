#include "appshare/tshapi/ts_pdu_types.h"

#include <array>
#include <cstdio>

#include "appshare/tshapi/ts_annotation_records.h"
#include "appshare/tshapi/ts_cache_records.h"
#include "appshare/tshapi/ts_order_records.h"
#include "appshare/tshapi/ts_session_records.h"
#include "appshare/util/as_trace.h"

namespace {

template <class R>
uint64_t VariableSizeOf(const uint8_t* fixedPart) {
  if constexpr (requires(const R& r) { r.VariableSize(); }) {
    R record;
    record.SerializeFrom(fixedPart);
    return record.VariableSize();
  } else {
    (void)fixedPart;
    return 0;
  }
}

template <class R>
uint32_t Rewrite(const uint8_t* fixedPart, TSMemArchive& out) {
  R record;
  record.SerializeFrom(fixedPart);
  return record.SerializeTo(out);
}

template <class R>
constexpr bool kSizeFirst = requires(R r) { r.recordSize; };

#define TS_ROW(type, cls, variable, received, played, message, variableMessage)                    \
  TSPduTypeInfo {                                                                                    \
    type, #cls, cls::kSize, variable, received, played, message, variableMessage, kSizeFirst<cls>, \
        &VariableSizeOf<cls>, &Rewrite<cls>                                                          \
  }
#define TS_CHECK_TYPE(type, cls, ...) static_assert(cls::kType == type);

constexpr bool Y = true;
constexpr bool N = false;

#define TS_PDU_LIST(X)                                                                             \
  X(1, TSAscePDU, "name, then data", Y, Y, "", "")                                                 \
  X(2, TSUpdateLocalInfoPDU, "none", Y, Y, "TS_UPDATELOCALINFO_PDU Invalid Pdu", "")               \
  X(3, TSUpdateLocalInfoExPDU, "monitor records", Y, N, "TS_UPDATELOCALINFOEX_PDU Invalid Pdu",    \
    "TS_UPDATELOCALINFOEX_PDU Invalid Pdu")                                                        \
  X(5, TSApplicationPDU, "name", Y, N, "", "")                                                     \
  X(10, TSUpdateWindowPDU, "none", Y, N, "", "")                                                   \
  X(12, TSClearCachePDU, "none", Y, Y, "", "")                                                     \
  X(16, TSCapibilityPDU, "capability data", Y, N, "", "")                                          \
  X(20, TSPointerMovePDU, "none", Y, Y, "TS_POINTERMOVE_PDU Invalid Pdu ", "")                     \
  X(25, TSSystemPointerPDU, "none", Y, Y, "", "")                                                  \
  X(26, TSMonoPointerPDU, "none", Y, Y, "", "")                                                    \
  X(27, TSColorPointerPDU, "none", Y, Y, "", "")                                                   \
  X(30, TSUpdateRegionOrder, "rectangles", Y, Y, "TS_UPDATEREGION_ORDER_PDU Invalid Pdu",          \
    "TS_UPDATEREGION_ORDER_PDU Invalid Pdu")                                                       \
  X(31, TSCacheBitmapOrder, "bitmap data", Y, Y, "", "")                                           \
  X(32, TSCacheBrushOrder, "none", Y, Y, "", "")                                                   \
  X(33, TSCachePenOrder, "none", Y, Y, "", "")                                                     \
  X(34, TSCacheColorOrder, "none", Y, Y, "", "")                                                   \
  X(35, TSCacheColorTableOrder, "colour entries", Y, Y, "", "")                                    \
  X(36, TSUpdateMonoPointerPDU, "pointer masks", Y, Y, "TS_UPDATEMONOPOINTER_ORDER_PDU Invalid Pdu", \
    "TS_UPDATEMONOPOINTER_ORDER_PDU Invalid Pdu")                                                  \
  X(37, TSUpdateColorPointerPDU, "pointer masks", Y, Y,                                            \
    "TS_UPDATEMONOPOINTER_ORDER_PDU Invalid Pdu", "")                                              \
  X(38, TSUpdateFontPDU, "none", Y, Y, "TS_UPDATEFONT_PDU Invalid Pdu", "")                        \
  X(39, TSUpdateStringPDU, "characters", Y, Y, "TS_UPDATESTRING_PDU Invalid Pdu",                  \
    "TS_UPDATESTRING_PDU Invalid Pdu")                                                             \
  X(40, TSUpdateFontFaceNamePDU, "characters", Y, Y, "TS_UPDATEFONTFACENAME_PDU Invalid Pdu",      \
    "TS_UPDATEFONTFACENAME_PDU Invalid Pdu")                                                       \
  X(41, TSUpdateDeltaXPDU, "advances", Y, Y, "", "")                                               \
  X(42, TSIE5MemoryDCPDU, "none", Y, Y, "TS_IE5MEMORYDC_ORDER_PDU Invalid Pdu", "")                \
  X(50, TSDestinationBltOrder, "none", Y, Y, "", "")                                               \
  X(51, TSPatternBltOrder, "none", Y, Y, " TS_PATTERNBLT_ORDER_PDU Invalid Pdu ", "")              \
  X(52, TSScreenBltOrder, "none", Y, Y, "TS_SCREENBLT_ORDER_PDU Invalid Pdu", "")                  \
  X(53, TSMemoryBltOrder, "none", Y, Y, "", "")                                                    \
  X(54, TSMemory3WayBltOrder, "none", Y, Y, "", "")                                                \
  X(55, TSFrameOrder, "none", Y, Y, "TS_FRAME_ORDER_PDU Invalid Pdu", "")                          \
  X(56, TSRectangleOrder, "none", Y, Y, "TS_RECTANGLE_ORDER_PDU Invalid Pdu", "")                  \
  X(57, TSOpaqueRectangleOrder, "none", Y, Y, "TS_OPAQUERECTANGLE_ORDER_PDU Invalid Pdu", "")      \
  X(58, TSLineOrder, "none", Y, Y, "TS_LINE_ORDER_PDU Invalid Pdu", "")                            \
  X(59, TSDesktopSaveOrder, "none", Y, Y, "TS_DESKTOPSAVE_ORDER_PDU Invalid Pdu", "")              \
  X(60, TSTextOrder, "none", Y, Y, "TS_TEXT_ORDER_PDU Invalid Pdu", "")                            \
  X(61, TSExtTextOrder, "none", Y, Y, "TS_EXTTEXT_ORDER_PDU Invalid Pdu", "")                      \
  X(62, TSIE5BitBltPDU, "none", Y, Y, "TS_IE5BITBLT_ORDER_PDU Invalid Pdu", "")                    \
  X(110, TSPointingDeviceEvent, "none", Y, Y, "", "")                                              \
  X(111, TSCodePointEvent, "none", Y, N, "", "")                                                   \
  X(112, TSVirtualKeyEvent, "none", Y, N, "", "")                                                  \
  X(113, TSHilightAnnotationPDU, "points", Y, N, "TS_HILIGHT_ANNOTATION_PDU Invalid Pdu",          \
    "TS_HILIGHT_ANNOTATION_PDU Invalid Pdu")                                                       \
  X(114, TSFreehandAnnotationPDU, "points", Y, N, "TS_FREEHAND_ANNOTATION_PDU Invalid Pdu",        \
    "TS_FREEHAND_ANNOTATION_PDU Invalid Pdu")                                                      \
  X(115, TSLineAnnotationPDU, "none", Y, N, " TS_LINE_ANNOTATION_PDU Invalid Pdu ", "")            \
  X(116, TSEllipseAnnotationPDU, "none", Y, N, " TS_ELLIPSE_ANNOTATION_PDU Invalid Pdu ", "")      \
  X(117, TSRectAnnotationPDU, "none", Y, N, " TS_RECT_ANNOTATION_PDU Invalid Pdu ", "")            \
  X(118, TSTextAnnotationPDU, "font, text", Y, N, "TS_TEXT_ANNOTATION_PDU Invalid Pdu",            \
    "TS_TEXT_ANNOTATION_PDU Invalid Pdu")                                                          \
  X(121, TSCheckAnnotationPDU, "none", Y, N, "", "")                                               \
  X(122, TSXMarkAnnotationPDU, "none", Y, N, "", "")                                               \
  X(123, TSNewHilightAnnotationPDU, "points", Y, N, "TS_NEWHILIGHT_ANNOTATION_PDU Invalid Pdu",    \
    "TS_NEWHILIGHT_ANNOTATION_PDU Invalid Pdu")                                                    \
  X(124, TSPointerAnnotationPDU, "text", Y, N, "", "")                                             \
  X(125, TSLaserPointerAnnotationPDU, "none", Y, N, "", "")                                        \
  X(126, TSDelAnnotationPDU, "none", Y, N, "", "")                                                 \
  X(127, TSReplyAnnotationPDU, "none", Y, N, "", "")                                               \
  X(128, TSPathOrder, "points, point types", Y, Y, "TS_PATH_ORDER_PDU Invalid Pdu",                \
    "TS_PATH_ORDER_PDU Invalid Pdu")                                                               \
  X(129, TSFloodFillOrder, "none", Y, Y, "TS_FLOODFILL_ORDER_PDU Invalid Pdu", "")                 \
  X(130, TSPieOrder, "none", Y, Y, "TS_PIE_ORDER_PDU Invalid Pdu", "")                             \
  X(140, TSCreateConsolePDU, "none", Y, N, "", "")                                                 \
  X(141, TSCloseConsolePDU, "none", Y, N, "", "")                                                  \
  X(142, TSRemoteCloseConsolePDU, "none", Y, N, "", "")                                            \
  X(143, TSOutputToConsolePDU, "none", Y, N, "", "")                                               \
  X(144, TSSetConsoleCursorPDU, "none", Y, N, "", "")                                              \
  X(146, TSInputControlPDU, "none", Y, N, "", "")                                                  \
  X(147, TSControlCommandPDU, "none", Y, N, "", "")                                                \
  X(151, TSCursorImagePDU, "colour table, image", N, N, "", "")                                    \
  X(153, TSClipboardPDU, "clipboard data", Y, N, "", "")                                           \
  X(154, TSBinaryDataPDU, "binary data", Y, N, "", "")                                             \
  X(155, TSUndoRedoAnnotationPDU, "none", Y, N, "", "")                                            \
  X(180, TSKeyFrameOrder, "none", N, Y, "", "")                                                    \
  X(181, TSNewCacheBitmapOrder, "bitmap data", Y, Y, "", "")                                       \
  X(182, TSNewMemoryBltOrder, "none", Y, Y, "Invalid Pdu TS_MEMORYBLT_NEWPDU", "")                 \
  X(183, TSUpdateScreenRectOrder, "none", N, Y, "", "")                                            \
  X(184, TSNewPatternBltOrder, "none", Y, Y, "TS_PATTERNBLT_ORDER_NEWPDU Invalid Pdu", "")         \
  X(185, TSChangeColorBitsPointerPDU, "pointer masks", Y, Y,                                       \
    "TS_CHANGECOLORBITSPOINTER_PDU Invalid Pdu", "TS_CHANGECOLORBITSPOINTER_PDU Invalid PDU")      \
  X(187, TSMemoryBltOrderRAP, "block records", Y, Y, "TS_MEMORYBLT_ORDER_RAPPDU Invalid Pdu",      \
    "TS_MEMORYBLT_ORDER_RAPPDU Invalid Pdu")                                                       \
  X(199, TSNewSpecialOptionOrder, "u16 values", N, N, "", "")

TS_PDU_LIST(TS_CHECK_TYPE)

#define TS_ROW_COMMA(...) TS_ROW(__VA_ARGS__),
constexpr TSPduTypeInfo kTypes[] = {TS_PDU_LIST(TS_ROW_COMMA)};

void Trace(const char* message, std::string* trace) {
  if (message[0] == '\0') return;
  AsTrace(8, "%s", message);
  if (trace != nullptr) *trace = message;
}

}  // namespace

std::span<const TSPduTypeInfo> TSPduTypes() { return kTypes; }

const TSPduTypeInfo* TSFindPduType(uint8_t type) {
  // Every received PDU asks: one look-up by type, not a scan.
  static const auto byType = [] {
    std::array<const TSPduTypeInfo*, 256> table{};
    for (const TSPduTypeInfo& info : kTypes) table[info.type] = &info;
    return table;
  }();
  return byType[type];
}

bool TSCheckPduLength(uint8_t type, std::span<const uint8_t> pdu, std::string* trace) {
  const TSPduTypeInfo* info = TSFindPduType(type);
  if (info == nullptr) return false;
  if (pdu.size() < info->fixedSize) {
    Trace(info->invalidMessage, trace);
    return false;
  }
  if (type == TSUpdateLocalInfoExPDU::kType) {
    TSUpdateLocalInfoExPDU record;
    record.SerializeFrom(pdu.data());
    uint32_t count = record.localInfo.monitorCount;
    if (count != 0 && record.MonitorCount() == 0) {
      char line[128];
      std::snprintf(line, sizeof(line),
                    " -> TS_UPDATELOCALINFOEX_PDU monitors count ERROR! count=[%d] reset to 0!",
                    static_cast<int>(count));
      Trace(line, trace);
    }
  }
  if (info->variableSize(pdu.data()) > pdu.size() - info->fixedSize) {
    Trace(info->variableMessage, trace);
    return false;
  }
  return true;
}
