// Session, pointer and input records. Each begins with the sender's ASCE id;
// a variable part, where there is one, follows the fixed part and is
// announced by it (VariableSize, in bytes, never negative).
#pragma once

#include <cstdint>

#include "appshare/tshapi/ts_value_records.h"

#pragma pack(push, 1)

// Join: the name (not terminated), then the data.
struct TSAscePDU : TSRecord<TSAscePDU, 8> {
  static constexpr uint8_t kType = 1;
  uint32_t asceId = 0;
  uint8_t flags = 0;
  uint8_t nameLength = 0;
  uint16_t dataLength = 0;
  TS_FIELDS(asceId, flags, nameLength, dataLength)
  uint64_t VariableSize() const { return uint64_t{nameLength} + dataLength; }
};

struct TSUpdateLocalInfoPDU : TSRecord<TSUpdateLocalInfoPDU, 8> {
  static constexpr uint8_t kType = 2;
  uint32_t asceId = 0;
  TSLocalInfo localInfo;
  TS_FIELDS(asceId, localInfo)
};

// Followed by 1 to 16 monitor records; any other count carries none.
struct TSUpdateLocalInfoExPDU : TSRecord<TSUpdateLocalInfoExPDU, 28> {
  static constexpr uint8_t kType = 3;
  static constexpr uint32_t kMaxMonitors = 16;
  uint32_t asceId = 0;
  TSLocalInfoEx localInfo;
  TS_FIELDS(asceId, localInfo)
  uint32_t MonitorCount() const {
    uint32_t n = localInfo.monitorCount;
    return n <= kMaxMonitors ? n : 0;
  }
  uint64_t VariableSize() const { return uint64_t{MonitorCount()} * TSMonitorInfo::kSize; }
};

// Action 0: the application is hosted; nonzero: no longer hosted.
struct TSApplicationPDU : TSRecord<TSApplicationPDU, 8> {
  static constexpr uint8_t kType = 5;
  uint32_t asceId = 0;
  uint8_t action = 0;
  uint16_t applicationId = 0;
  uint8_t nameLength = 0;
  TS_FIELDS(asceId, action, applicationId, nameLength)
  uint64_t VariableSize() const { return nameLength; }
};

struct TSUpdateWindowPDU : TSRecord<TSUpdateWindowPDU, 19> {
  static constexpr uint8_t kType = 10;
  uint32_t asceId = 0;
  uint16_t applicationId = 0;
  uint32_t windowId = 0;
  uint8_t windowFlags = 0;
  TSRect16 windowRect;
  TS_FIELDS(asceId, applicationId, windowId, windowFlags, windowRect)
};

struct TSClearCachePDU : TSRecord<TSClearCachePDU, 5> {
  static constexpr uint8_t kType = 12;
  uint32_t asceId = 0;
  uint8_t action = 0;
  TS_FIELDS(asceId, action)
};

struct TSCapibilityPDU : TSRecord<TSCapibilityPDU, 6> {
  static constexpr uint8_t kType = 16;
  uint32_t asceId = 0;
  uint16_t dataLength = 0;
  TS_FIELDS(asceId, dataLength)
  uint64_t VariableSize() const { return dataLength; }
};

struct TSPointerMovePDU : TSRecord<TSPointerMovePDU, 8> {
  static constexpr uint8_t kType = 20;
  uint32_t asceId = 0;
  int16_t x = 0;
  int16_t y = 0;
  TS_FIELDS(asceId, x, y)
};

// Records that are the header alone.
template <class Derived, uint8_t Type>
struct TSHeaderOnlyRecord : TSRecord<Derived, 4> {
  static constexpr uint8_t kType = Type;
  uint32_t asceId = 0;
  TS_FIELDS(asceId)
};
// Show the system pointer.
struct TSSystemPointerPDU : TSHeaderOnlyRecord<TSSystemPointerPDU, 25> {};
struct TSKeyFrameOrder : TSHeaderOnlyRecord<TSKeyFrameOrder, 180> {};
struct TSUpdateScreenRectOrder : TSHeaderOnlyRecord<TSUpdateScreenRectOrder, 183> {};

// Show the pointer cached at the index.
template <class Derived, uint8_t Type>
struct TSPointerIndexRecord : TSRecord<Derived, 5> {
  static constexpr uint8_t kType = Type;
  uint32_t asceId = 0;
  uint8_t cacheIndex = 0;
  TS_FIELDS(asceId, cacheIndex)
};
struct TSMonoPointerPDU : TSPointerIndexRecord<TSMonoPointerPDU, 26> {};
struct TSColorPointerPDU : TSPointerIndexRecord<TSColorPointerPDU, 27> {};

struct TSPointingDeviceEvent : TSRecord<TSPointingDeviceEvent, 9> {
  static constexpr uint8_t kType = 110;
  uint32_t asceId = 0;
  uint8_t event = 0;
  int16_t x = 0;
  int16_t y = 0;
  TS_FIELDS(asceId, event, x, y)
};

struct TSCodePointEvent : TSRecord<TSCodePointEvent, 7> {
  static constexpr uint8_t kType = 111;
  uint32_t asceId = 0;
  uint8_t event = 0;
  uint16_t codePoint = 0;
  TS_FIELDS(asceId, event, codePoint)
};

struct TSVirtualKeyEvent : TSRecord<TSVirtualKeyEvent, 9> {
  static constexpr uint8_t kType = 112;
  uint32_t asceId = 0;
  uint8_t event = 0;
  uint16_t key1 = 0;
  uint16_t key2 = 0;
  TS_FIELDS(asceId, event, key1, key2)
};

struct TSInputControlPDU : TSRecord<TSInputControlPDU, 5> {
  static constexpr uint8_t kType = 146;
  uint32_t asceId = 0;
  uint8_t action = 0;
  TS_FIELDS(asceId, action)
};

struct TSControlCommandPDU : TSRecord<TSControlCommandPDU, 10> {
  static constexpr uint8_t kType = 147;
  uint32_t asceId = 0;
  uint8_t command = 0;
  uint8_t argument = 0;
  uint32_t value = 0;
  TS_FIELDS(asceId, command, argument, value)
};

// The sender appends u16 values after the option; how many depends on the
// option, so no variable part is announced.
struct TSNewSpecialOptionOrder : TSRecord<TSNewSpecialOptionOrder, 10> {
  static constexpr uint8_t kType = 199;
  uint32_t asceId = 0;
  uint32_t pduId = 0;
  uint16_t option = 0;
  TS_FIELDS(asceId, pduId, option)
};

#pragma pack(pop)
