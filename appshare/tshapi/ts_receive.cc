/*
 * Decodes one share PDU, chosen by its type, and hands its values to the callback slot registered
 * for it, or passes the bytes on to the cache and drawing code. TShReceiveDataCallBack picks the
 * case; the cases here decode through Read, which checks the length first, and call a slot only
 * when it is set. The state they share is the context: Adopt, a flagged join and a clear-cache
 * record set the remote sender's id, and several cases drop a record when TShGetRemoteASCEInfo
 * finds no set for its sender. EnumPDU and TShPeekSpecialPDU form a separate read-only path that
 * needs no context and reports to a single callback.
 */
#include "appshare/tshapi/ts_receive.h"

#include <span>
#include <vector>

#include "appshare/tshapi/ts_cache_receive.h"
#include "appshare/tshapi/ts_cache_records.h"
#include "appshare/tshapi/ts_annotation_records.h"
#include "appshare/tshapi/ts_pdu_types.h"
#include "appshare/tshapi/ts_session_records.h"
#include "appshare/util/as_trace.h"

namespace {

using Bytes = std::span<const uint8_t>;

// Proc has to be the handler type that belongs to the slot, since the result is called with that
// signature. The result may be null, so callers test it before the call.
template <class Proc>
Proc Slot(tagTsAsce* context, int slot) {
  return TShCallbackAt<Proc>(context->registration, slot);
}

// The record's fixed part, when the PDU holds it and the variable part it
// announces; otherwise traced with the record's message and false.
template <class R>
bool Read(uint8_t type, Bytes pdu, R& record) {
  // The check has to come first: SerializeFrom gets a bare pointer here and no length. After a
  // true result callers also rely on the announced variable part being present, and index past
  // kSize without testing again.
  if (!TSCheckPduLength(type, pdu)) return false;
  record.SerializeFrom(pdu.data());
  return true;
}

// The first sender heard from becomes the remote one; both cache sets are
// cleared for it.
void Adopt(tagTsAsce* context, uint32_t asceId) {
  // An id of 0 stands for no remote sender yet, so later senders change nothing here. The new id
  // is stored before the clear-cache handler runs, which therefore already sees it in the context.
  if (context->remoteASCEInfo.asceId != 0) return;
  context->remoteASCEInfo.asceId = asceId;
  if (auto clear = Slot<TShClearCacheProc>(context, kTShClearCacheSlot)) clear(context, asceId, 0);
}

// Joins carrying the local id are ignored, as are joins from anyone while option bit 0x20 is set.
// The variable part is the name followed directly by the data: with a nameLength of 6, the data
// starts 6 bytes after the name.
void Join(tagTsAsce* context, Bytes pdu) {
  TSAscePDU r;
  if (!Read(TSAscePDU::kType, pdu, r)) return;
  if (r.asceId == context->localASCEInfo.asceId || (context->optionFlags & 0x20)) return;
  const uint8_t* name = pdu.data() + r.kSize;
  if (auto join = Slot<TShJoinProc>(context, kTShJoinSlot)) {
    join(context, r.asceId, r.flags, r.nameLength, name, r.dataLength, name + r.nameLength);
  }
  // A join reply would go out here; playback registers no send buffer.
  if ((r.flags & 0x02) && context->remoteASCEInfo.asceId == 0 && (r.flags & 0x10)) {
    // Needs both flag bits: flags 0x12 set the remote id, 0x02 alone does not. This happens after
    // the join handler has run, and unlike Adopt it calls no clear-cache handler.
    context->remoteASCEInfo.asceId = r.asceId;
  }
}

// Both sides must lie between 1 and kTShMaxDesktopSide: 8192 by 1 passes, 0 by 600 and 8193 by 600
// do not.
bool DesktopFits(const TSLocalInfo& info) {
  return info.desktopWidth > 0 && info.desktopHeight > 0 && info.desktopWidth <= kTShMaxDesktopSide &&
         info.desktopHeight <= kTShMaxDesktopSide;
}

void LocalInfo(tagTsAsce* context, Bytes pdu) {
  TSUpdateLocalInfoPDU r;
  if (!Read(TSUpdateLocalInfoPDU::kType, pdu, r)) return;
  const TSLocalInfo info = r.localInfo;
  // Tested before Adopt, so a desktop size that is refused cannot make its sender the remote one.
  if (!DesktopFits(info)) {
    AsTrace(8, "TS_UPDATELOCALINFO_PDU Invalid Pdu");
    return;
  }
  AsTrace(2, "TS_UPDATELOCALINFO_PDU local info {%d, %d} and clear cache action=0!", info.desktopWidth,
          info.desktopHeight);
  // Adopt runs before the lookup, so the lookup already finds the remote id set when this is the
  // first sender heard from.
  Adopt(context, r.asceId);
  if (TShGetRemoteASCEInfo(context, r.asceId) == nullptr) return;
  AsTrace(1, "TS_UPDATELOCALINFO_PDU local info {%d, %d}", info.desktopWidth, info.desktopHeight);
  if (auto proc = Slot<TShLocalInfoProc>(context, kTShLocalInfoSlot)) proc(context, r.asceId, &info);
}

void LocalInfoEx(tagTsAsce* context, Bytes pdu) {
  // Without a handler the record is not even read, so it does not adopt its sender either;
  // LocalInfo adopts with or without a handler.
  auto proc = Slot<TShLocalInfoExProc>(context, kTShLocalInfoExSlot);
  if (proc == nullptr) return;
  TSUpdateLocalInfoExPDU r;
  if (!Read(TSUpdateLocalInfoExPDU::kType, pdu, r)) return;
  Adopt(context, r.asceId);
  auto monitors = TSReadRecords<TSMonitorInfo>(pdu.subspan(r.kSize), r.MonitorCount());
  if (!monitors) return;
  const TSLocalInfoEx info = r.localInfo;
  // The handler gets null for an empty monitor list and no separate count. info and the monitor
  // array are local, so a handler that needs them later must copy them.
  proc(context, r.asceId, &info, monitors->empty() ? nullptr : monitors->data());
}

// Records which pointer the sender now shows, then tells the handler. The state in the set is
// updated even when the slot is empty. In both conditions set is assigned only after Read has
// succeeded, because || stops at the first true operand.
void Pointer(tagTsAsce* context, uint8_t type, Bytes pdu) {
  tagTShASCEInfo* set;
  if (type == TSSystemPointerPDU::kType) {
    TSSystemPointerPDU r;
    if (!Read(type, pdu, r) || (set = TShGetRemoteASCEInfo(context, r.asceId)) == nullptr) return;
    // pointerKind is 1 for the system pointer, 2 for a mono and 3 for a colour one; pointerIndex
    // is written only for the last two.
    set->pointerKind = 1;
    if (auto proc = Slot<TShSystemPointerProc>(context, kTShSystemPointerSlot)) proc(context, r.asceId);
    return;
  }
  TSMonoPointerPDU r;  // the colour record has the same layout
  if (!Read(type, pdu, r) || (set = TShGetRemoteASCEInfo(context, r.asceId)) == nullptr) return;
  const bool mono = type == TSMonoPointerPDU::kType;
  const TSPointerCacheStruct* entry =
      mono ? TShGetMonoPointerCacheItem(set, r.cacheIndex) : TShGetColorPointerCacheItem(set, r.cacheIndex);
  // A cache index without an entry leaves the previous pointerKind and pointerIndex as they were.
  if (entry == nullptr) return;
  set->pointerKind = mono ? 2 : 3;
  set->pointerIndex = r.cacheIndex;
  TSPoint16 hotSpot;
  hotSpot.x = entry->hotSpotX;
  hotSpot.y = entry->hotSpotY;
  const uint8_t* mask = entry->Data();
  // The entry holds two planes back to back: the mask at one bit per pixel, then the second plane
  // right after it. The PDU carries only the cache index, so both pointers handed on lead into the
  // cache entry and not into the PDU.
  const uint8_t* second = mask + TSPlaneBytes(entry->width, 1, entry->height);
  if (mono) {
    if (auto proc = Slot<TShMonoPointerProc>(context, kTShMonoPointerSlot))
      proc(context, r.asceId, hotSpot, entry->width, entry->height, mask, second);
  } else if (auto proc = Slot<TShColorPointerProc>(context, kTShColorPointerSlot)) {
    proc(context, r.asceId, hotSpot, entry->width, entry->height, 24, mask, second);
  }
}

// Cache updates: the region and new-bitmap records adopt their sender.
void CacheUpdate(tagTsAsce* context, uint8_t type, Bytes pdu) {
  // The header is read through a bare pointer, so shorter PDUs are dropped before it is touched.
  if (pdu.size() < 4) return;
  TSShareDataHeader header;
  header.SerializeFrom(pdu.data());
  // Only these two types adopt; the other cache updates are dropped below when the lookup has no
  // set for their sender.
  if (type == 30 || type == 181) Adopt(context, header.asceId);
  tagTShASCEInfo* set = TShGetRemoteASCEInfo(context, header.asceId);
  if (set == nullptr) return;
  TShReceiveCacheUpdate(context, set, type, pdu);
}

// How a record without a drawing case reaches its handler.
struct RecordRoute {
  int slot;
  bool onlyWhenSet;  // not even decoded without a handler
  // Drops the decoded record when its sender has no remote set. The console routes, slots 29 to
  // 33, are the ones that ask for this.
  bool needsRemote;
};

// R must be the record class of type, because the length check goes by type and the decoding by R.
// With onlyWhenSet false, a record is still checked, and a refusal traced, when nobody handles it.
template <class R>
void RecordCase(tagTsAsce* context, uint8_t type, Bytes pdu, RecordRoute route) {
  auto proc = Slot<TShRecordProc>(context, route.slot);
  if (route.onlyWhenSet && proc == nullptr) return;
  R r;
  if (!Read(type, pdu, r)) return;
  if (route.needsRemote && TShGetRemoteASCEInfo(context, r.asceId) == nullptr) return;
  if (proc == nullptr) return;
  uint64_t variable = 0;
  // Records without a VariableSize member keep 0 and give the handler a null pointer and length 0.
  // One that announces 10 bytes gives the address just past its fixed part and 10.
  if constexpr (requires { r.VariableSize(); }) variable = r.VariableSize();
  proc(context, r.asceId, &r, variable ? pdu.data() + r.kSize : nullptr, uint32_t(variable));
}

// Like RecordCase, but the variable part is decoded into an array of points that lives only for
// the handler's call. With a pointCount of 0 the pointer may be null, so the handler has to go by
// the count.
template <class R>
void PointsCase(tagTsAsce* context, uint8_t type, Bytes pdu, int slot, bool onlyWhenSet) {
  auto proc = Slot<TShPointsAnnotationProc>(context, slot);
  if (onlyWhenSet && proc == nullptr) return;
  R r;
  if (!Read(type, pdu, r) || proc == nullptr) return;
  auto points = TSReadRecords<TSPoint16>(pdu.subspan(r.kSize), r.pointCount);
  if (!points) return;
  proc(context, r.asceId, &r, points->data(), r.pointCount);
}

// Reads and traces the annotation even when slot 49 is empty. The text follows the face name
// directly in the PDU.
void TextAnnotation(tagTsAsce* context, Bytes pdu) {
  auto proc = Slot<TShTextAnnotationProc>(context, 49);
  TSTextAnnotationPDU r;
  if (!Read(TSTextAnnotationPDU::kType, pdu, r)) return;
  // Copies that end in a 0, so the trace can print them.
  const uint8_t* face = pdu.data() + r.kSize;
  std::vector<uint8_t> faceName(face, face + r.faceNameLength);
  std::vector<uint8_t> text(face + r.faceNameLength, face + r.faceNameLength + r.textLength);
  // The added 0 is not counted in the lengths passed on: a 5-byte face name becomes a 6-byte copy
  // handed over with length 5.
  faceName.push_back(0);
  text.push_back(0);
  const tagTSAnnotFontAttribute font = r.font;
  // The number after fontsize is the face name's length in bytes, not a point size.
  AsTrace(1, "send2 text annotation font:%s, text:%s, fontsize:%d, textsize:%d\n",
          reinterpret_cast<const char*>(faceName.data()), reinterpret_cast<const char*>(text.data()),
          r.faceNameLength, r.textLength);
  if (proc != nullptr) proc(context, r.asceId, &r, &font, faceName.data(), r.faceNameLength, text.data(), r.textLength);
}

// The records playback's type table never lets through.
bool OtherRecord(tagTsAsce* context, uint8_t type, Bytes pdu) {
  // The braces give slot, onlyWhenSet and needsRemote. True means only that the type has a case
  // here; the record may still have been refused or found no handler.
  switch (type) {
    case TSHilightAnnotationPDU::kType: PointsCase<TSHilightAnnotationPDU>(context, type, pdu, 40, false); return true;
    case TSFreehandAnnotationPDU::kType: PointsCase<TSFreehandAnnotationPDU>(context, type, pdu, 45, true); return true;
    case TSNewHilightAnnotationPDU::kType:
      PointsCase<TSNewHilightAnnotationPDU>(context, type, pdu, 52, true);
      return true;
    case TSLineAnnotationPDU::kType: RecordCase<TSLineAnnotationPDU>(context, type, pdu, {46, false, false}); return true;
    case TSEllipseAnnotationPDU::kType:
      RecordCase<TSEllipseAnnotationPDU>(context, type, pdu, {47, false, false});
      return true;
    case TSRectAnnotationPDU::kType: RecordCase<TSRectAnnotationPDU>(context, type, pdu, {48, false, false}); return true;
    case TSTextAnnotationPDU::kType: TextAnnotation(context, pdu); return true;
    case TSCheckAnnotationPDU::kType: RecordCase<TSCheckAnnotationPDU>(context, type, pdu, {50, true, false}); return true;
    case TSXMarkAnnotationPDU::kType: RecordCase<TSXMarkAnnotationPDU>(context, type, pdu, {51, true, false}); return true;
    case TSPointerAnnotationPDU::kType:
      RecordCase<TSPointerAnnotationPDU>(context, type, pdu, {53, true, false});
      return true;
    case TSLaserPointerAnnotationPDU::kType:
      RecordCase<TSLaserPointerAnnotationPDU>(context, type, pdu, {54, true, false});
      return true;
    case TSDelAnnotationPDU::kType: RecordCase<TSDelAnnotationPDU>(context, type, pdu, {55, true, false}); return true;
    case TSReplyAnnotationPDU::kType: RecordCase<TSReplyAnnotationPDU>(context, type, pdu, {56, true, false}); return true;
    case TSUndoRedoAnnotationPDU::kType:
      RecordCase<TSUndoRedoAnnotationPDU>(context, type, pdu, {57, true, false});
      return true;
    case TSCreateConsolePDU::kType: RecordCase<TSCreateConsolePDU>(context, type, pdu, {29, false, true}); return true;
    case TSCloseConsolePDU::kType: RecordCase<TSCloseConsolePDU>(context, type, pdu, {30, false, true}); return true;
    case TSRemoteCloseConsolePDU::kType:
      RecordCase<TSRemoteCloseConsolePDU>(context, type, pdu, {31, false, true});
      return true;
    case TSOutputToConsolePDU::kType: RecordCase<TSOutputToConsolePDU>(context, type, pdu, {32, false, true}); return true;
    case TSSetConsoleCursorPDU::kType:
      RecordCase<TSSetConsoleCursorPDU>(context, type, pdu, {33, false, true});
      return true;
    case TSClipboardPDU::kType: RecordCase<TSClipboardPDU>(context, type, pdu, {43, false, false}); return true;
    case TSBinaryDataPDU::kType: RecordCase<TSBinaryDataPDU>(context, type, pdu, {44, false, false}); return true;
    default: return false;
  }
}

}  // namespace

// The result does not tell whether the record was accepted. Names and data handed to handlers from
// here point into the caller's buffer and are valid only as long as it is.
int TShReceiveDataCallBack(tagTsAsce* context, uint8_t type, const uint8_t* data, int length, uint32_t pduId) {
  if (context == nullptr || data == nullptr || length <= 0) {
    AsTrace(8, "TShReceiveDataCallBack invalid argument");
    return 0;
  }
  // A negative length would turn into a huge size in this cast; the test above rules that out.
  const Bytes pdu(data, size_t(length));
  switch (type) {
    case TSAscePDU::kType: Join(context, pdu); break;
    case TSUpdateLocalInfoPDU::kType: LocalInfo(context, pdu); break;
    case TSUpdateLocalInfoExPDU::kType: LocalInfoEx(context, pdu); break;
    case TSApplicationPDU::kType: {
      TSApplicationPDU r;
      if (!Read(type, pdu, r) || TShGetRemoteASCEInfo(context, r.asceId) == nullptr) break;
      // Action 0 hosts the application and passes its name; any other value unhosts it by id
      // alone.
      if (r.action == 0) {
        if (auto proc = Slot<TShHostProc>(context, kTShHostSlot))
          proc(context, r.asceId, r.applicationId, r.nameLength, pdu.data() + r.kSize);
      } else if (auto proc = Slot<TShUnhostProc>(context, kTShUnhostSlot)) {
        proc(context, r.asceId, r.applicationId);
      }
      break;
    }
    case TSUpdateWindowPDU::kType: {
      TSUpdateWindowPDU r;
      if (!Read(type, pdu, r) || TShGetRemoteASCEInfo(context, r.asceId) == nullptr) break;
      if (auto proc = Slot<TShUpdateWindowProc>(context, kTShUpdateWindowSlot))
        proc(context, r.asceId, r.applicationId, r.windowId, r.windowFlags, r.windowRect);
      break;
    }
    case TSClearCachePDU::kType: {
      TSClearCachePDU r;
      if (!Read(type, pdu, r)) break;
      AsTrace(2, "TS_CLEARCACHE_PDU -----> action=%d", r.action);
      // Replaces the remote id even when one is set, which Adopt never does. With remote id 5, a
      // record from 9 with action 8 makes it 9, while action 1 leaves 5. The handler runs
      // afterwards, for any action, and sees the new id.
      if (r.action == 0 || r.action == 8) context->remoteASCEInfo.asceId = r.asceId;
      if (auto proc = Slot<TShClearCacheProc>(context, kTShClearCacheSlot)) proc(context, r.asceId, r.action);
      break;
    }
    case TSCapibilityPDU::kType: {
      auto proc = Slot<TShCapabilityProc>(context, kTShCapabilitySlot);
      TSCapibilityPDU r;
      // The slot is tested first, so without a handler a bad record is not even traced.
      if (proc == nullptr || !Read(type, pdu, r)) break;
      proc(context, r.asceId, r.dataLength, pdu.data() + r.kSize);
      break;
    }
    // Pointer moves, the input events and the two control records below skip the remote lookup and
    // are passed on whoever sent them.
    case TSPointerMovePDU::kType: {
      TSPointerMovePDU r;
      if (!Read(type, pdu, r)) break;
      TSPoint16 position;
      position.x = r.x;
      position.y = r.y;
      if (auto proc = Slot<TShPointerMoveProc>(context, kTShPointerMoveSlot)) proc(context, r.asceId, position);
      break;
    }
    case TSSystemPointerPDU::kType:
    case TSMonoPointerPDU::kType:
    case TSColorPointerPDU::kType: Pointer(context, type, pdu); break;
    // Plain type numbers, which must stay distinct from the kType values used as cases here, or
    // the switch does not compile.
    case 30: case 31: case 32: case 33: case 34: case 35: case 36: case 37: case 38: case 39: case 40: case 41:
    case 181: case 185: CacheUpdate(context, type, pdu); break;
    case TSPointingDeviceEvent::kType: {
      TSPointingDeviceEvent r;
      if (!Read(type, pdu, r)) break;
      // The 0 fills the parameter the handler type names unused; the code point and virtual key
      // calls do the same.
      if (auto proc = Slot<TShPointingDeviceProc>(context, kTShPointingDeviceSlot))
        proc(context, r.asceId, 0, r.event, r.x, r.y);
      break;
    }
    case TSCodePointEvent::kType: {
      TSCodePointEvent r;
      if (!Read(type, pdu, r)) break;
      if (auto proc = Slot<TShCodePointProc>(context, kTShCodePointSlot))
        proc(context, r.asceId, 0, r.event, r.codePoint);
      break;
    }
    case TSVirtualKeyEvent::kType: {
      TSVirtualKeyEvent r;
      if (!Read(type, pdu, r)) break;
      if (auto proc = Slot<TShVirtualKeyProc>(context, kTShVirtualKeySlot))
        proc(context, r.asceId, 0, r.event, r.key1, r.key2);
      break;
    }
    case TSInputControlPDU::kType: {
      TSInputControlPDU r;
      if (!Read(type, pdu, r)) break;
      AsTrace(4, "TS_INPUTCONTROL_PDU, pdu->action=%d", r.action);
      if (auto proc = Slot<TShInputControlProc>(context, kTShInputControlSlot)) proc(context, r.asceId, r.action);
      break;
    }
    case TSControlCommandPDU::kType: {
      TSControlCommandPDU r;
      if (!Read(type, pdu, r)) break;
      if (auto proc = Slot<TShControlCommandProc>(context, kTShControlCommandSlot))
        proc(context, r.asceId, r.command, r.argument, r.value);
      break;
    }
    default:
      // Drawing orders get the first look, and OtherRecord sees only types they have no case for.
      // A type that neither knows is ignored without a trace.
      if (!TShReceiveDrawingOrder(context, type, pdu, pduId)) OtherRecord(context, type, pdu);
      break;
  }
  return 0;
}

// Returns -1 only when the callback answers 0. Types without a case and records that do not fit
// also give 0, so a walk carries on past them.
int EnumPDU(TShPeekCallback callback, void* user, uint8_t type, const uint8_t* data, int length) {
  if (callback == nullptr || data == nullptr || length <= 0) return 0;
  const Bytes pdu(data, size_t(length));
  // The name and data handed on lie inside the PDU.
  auto fits = [&](auto& record) {
    if (!record.SerializeFrom(pdu)) return false;
    // The subtraction cannot wrap, because SerializeFrom has just accepted the span as holding the
    // fixed part. With 10 bytes left after it, a variable part of 10 fits and one of 11 does not.
    if constexpr (requires { record.VariableSize(); }) return record.VariableSize() <= pdu.size() - record.kSize;
    return true;
  };
  int goOn = 1;
  switch (type) {
    case TSAscePDU::kType: {
      TSAscePDU r;
      if (!fits(r)) return 0;
      const uint8_t* name = data + r.kSize;
      // The name and data pointers travel as integers, each right after its own length, and are
      // valid only while the PDU's bytes are.
      goOn = callback(type, r.asceId, r.flags, r.nameLength, uintptr_t(name), r.dataLength,
                      uintptr_t(name + r.nameLength), user);
      break;
    }
    case TSUpdateLocalInfoPDU::kType: {
      TSUpdateLocalInfoPDU r;
      if (!fits(r)) return 0;
      // Going through int32_t keeps the sign within 32 bits: a width of -1 arrives as 0xFFFFFFFF
      // even where uintptr_t has 64 bits, and the callback gets it back by casting to int32_t.
      goOn = callback(type, r.asceId, uint32_t(int32_t(r.localInfo.desktopWidth)),
                      uint32_t(int32_t(r.localInfo.desktopHeight)), 0, 0, 0, user);
      break;
    }
    case TSApplicationPDU::kType: {
      TSApplicationPDU r;
      // Only hosting is reported; an unhost record is skipped and does not stop a walk.
      if (!fits(r) || r.action != 0) return 0;
      goOn = callback(type, r.asceId, r.nameLength, uintptr_t(data + r.kSize), 0, 0, 0, user);
      break;
    }
    case TSClearCachePDU::kType: {
      TSClearCachePDU r;
      if (!fits(r)) return 0;
      goOn = callback(type, r.asceId, r.action, 0, 0, 0, 0, user);
      break;
    }
    default: return 0;
  }
  return goOn ? 0 : -1;
}

int TShPeekSpecialPDU(TShPeekCallback callback, void* user, const uint8_t* run, int size) {
  int result = 0;
  // The walk's own result is dropped, so a run that breaks off at an invalid packet gives 0 just
  // like one read to its end; packets before the break have already reached the callback.
  TShWalkPackets(run, size, [&](uint8_t type, const uint8_t* pdu, uint32_t length) {
    // length excludes the 5-byte packet header: packets of 12 and 18 bytes arrive here as 7 and
    // 13. It never exceeds size, so the cast to int keeps its value.
    result = EnumPDU(callback, user, type, pdu, int(length));
    return result == 0;
  });
  return result;
}
