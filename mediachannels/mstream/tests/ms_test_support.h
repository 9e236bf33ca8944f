// What the media-stream tests share: records written by hand or with the
// channel's record classes, a recording host, and recording players.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "mediachannels/mstream/media_stream_ctl.h"
#include "outside/playercontract/qvx_pdu.h"
#include "platform/base/testing/hex_bytes.h"

namespace mstest {

using Bytes = std::vector<uint8_t>;

inline Bytes Hex(const std::string& text) { return qvx_testing::Hex(text); }

// Writes v lowest byte first over four bytes that must already exist, since the buffer is not
// grown: 0x01020304 is stored as 04 03 02 01.
inline void Put32(Bytes& b, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + i] = static_cast<uint8_t>(v >> (8 * i));
}

// An index item: the 23-byte header, an empty first block and the event
// data as the second block; type is version (high nibble) + event kind.
inline Bytes IndexItem(uint8_t type, uint32_t time, uint32_t offset, const Bytes& data = {}) {
  // 23 bytes of header and the four-byte size of the second block; what is not set below stays
  // zero.
  Bytes item(27, 0);
  Put32(item, 23, static_cast<uint32_t>(data.size()));
  item.insert(item.end(), data.begin(), data.end());
  // The sizes are written after the data is appended because they count it. This one covers the
  // whole item: 27 + 3 = 30 for three data bytes.
  Put32(item, 0, static_cast<uint32_t>(item.size()));
  Put32(item, 4, offset);
  Put32(item, 10, time);
  // Counts from this field to the end of the item, its own four bytes included: 16 for an item of
  // 30.
  Put32(item, 14, static_cast<uint32_t>(item.size() - 14));
  item[18] = type;
  return item;
}

// Joins the items back to back with no separator; the size at the start of each item tells where
// the next one begins.
inline Bytes IndexRecord(uint32_t fileId, const std::vector<Bytes>& items) {
  Bytes payload;
  for (const Bytes& i : items) payload.insert(payload.end(), i.begin(), i.end());
  CPSESendInitPDU pdu;
  pdu.Set(kMediaStreamChannel, fileId, false, payload);
  return QVXPduToBytes(pdu);
}

inline Bytes RawRecord(const Bytes& payload, uint16_t flags) {
  CPSESendRawPDU pdu;
  pdu.Set(0, 0, flags, payload);
  return QVXPduToBytes(pdu);
}

inline Bytes UserRecord(uint32_t start, uint32_t end) {
  CPSESendUserPDU pdu;
  pdu.SetTimes(0, start, end, 0, 0);
  return QVXPduToBytes(pdu);
}

// Builds the fixed 12-byte header in network order, so the body starts at byte 12. 0x80 is version
// 2 without padding, extension or sources, and the timestamp is zero. payloadType fills the whole
// second byte: 224 sets the marker bit and type 96.
inline Bytes Rtp(uint8_t payloadType, uint32_t ssrc, uint16_t seq = 1, const Bytes& body = {1, 2, 3, 4}) {
  Bytes p = {0x80, payloadType, static_cast<uint8_t>(seq >> 8), static_cast<uint8_t>(seq), 0, 0, 0, 0,
             static_cast<uint8_t>(ssrc >> 24), static_cast<uint8_t>(ssrc >> 16), static_cast<uint8_t>(ssrc >> 8),
             static_cast<uint8_t>(ssrc)};
  p.insert(p.end(), body.begin(), body.end());
  return p;
}

// The pause-video command, network order.
inline Bytes PausePdu(uint32_t source, uint32_t status, const Bytes& picture, uint16_t w, uint16_t h,
                      uint32_t declaredLength) {
  // After this byte come ten four-byte fields, which puts source at byte 13, status at 33, the
  // declared length at 37 and the picture at 41.
  Bytes b = {kMsPduPauseVideo};
  // Appends the low n bytes of v, highest first: be(1234, 4) adds 00 00 04 D2.
  auto be = [&b](uint32_t v, int n) {
    for (int i = n - 1; i >= 0; --i) b.push_back(static_cast<uint8_t>(v >> (8 * i)));
  };
  be(7, 4);
  be(0, 4);
  be(7, 4);
  be(source, 4);
  be(0, 4);
  be(0, 4);
  be(1234, 4);
  be(0, 4);
  be(status, 4);
  // Independent of the picture's real size, so a test can declare more or less than follows; width
  // and height come after the real bytes.
  be(declaredLength, 4);
  b.insert(b.end(), picture.begin(), picture.end());
  be(w, 2);
  be(h, 2);
  return b;
}

struct Host : IQVXCCPSECtl {
  struct Request {
    uint32_t id, channel, start, end, kind;
    Bytes bytes;
  };
  std::vector<Request> requests;
  std::vector<uint32_t> ready;
  int RequestChannelData(uint32_t id, uint32_t channel, uint32_t start, uint32_t end, uint32_t kind,
                         uint32_t length, const unsigned char* bytes) override {
    // The bytes are copied, so the record stays readable whatever the caller does with its buffer;
    // null is recorded as empty.
    requests.push_back({id, channel, start, end, kind, bytes == nullptr ? Bytes{} : Bytes(bytes, bytes + length)});
    // With answer set to 1, a request of length 0 still returns 0 and one of length 8 returns 1.
    return length == 0 ? 0 : answer;
  }
  int answer = 0;  // to a request that names ranges: 0 taken, else refused
  int OnPlayReady(uint32_t channel) override {
    ready.push_back(channel);
    return 0;
  }
};

// Writes every call, in order, into one shared log.
struct LogPlayer : IMediaStreamPlay {
  // The log is borrowed and must outlive the player; the name in front of each line tells apart
  // players that share it.
  LogPlayer(std::string name, std::vector<std::string>* log) : name(std::move(name)), log(log) {}
  std::string name;
  std::vector<std::string>* log;
  IMediaStreamPlaySink* sink = nullptr;
  std::vector<Bytes> packets;
  Bytes pauseData;
  bool pauseDataNull = true;
  void Say(const std::string& s) { log->push_back(name + "." + s); }
  int SetPlaySink(IMediaStreamPlaySink* s) override {
    sink = s;
    return 0;
  }
  int SetPlayReady(signed char r) override {
    // to_string takes the signed char as an int, so 1 is logged as "ready 1" and not as a control
    // character.
    Say("ready " + std::to_string(r));
    return 0;
  }
  int SetPlayPause(signed char p) override {
    Say("pause " + std::to_string(p));
    return 0;
  }
  int ResetPlaySource() override {
    Say("reset");
    return 0;
  }
  int InputPlayData(unsigned char* p, int n) override {
    packets.emplace_back(p, p + n);
    // Reads the second byte, so a packet needs at least two. The mask drops the marker bit: 0xE0
    // is logged as 96.
    Say("packet " + std::to_string(p[1] & 0x7F));
    return 0;
  }
  int InputPauseData(unsigned source, signed char pause, unsigned char* data, int length) override {
    // Kept apart from pauseData, which is empty both for null and for a non-null pointer with
    // length 0.
    pauseDataNull = data == nullptr;
    pauseData = data == nullptr ? Bytes{} : Bytes(data, data + length);
    Say("pausedata " + std::to_string(source) + " " + std::to_string(pause) + " " + std::to_string(length));
    return 0;
  }
  int CreatePlayRender(const tagMSRenderInfo* info) override {
    Say("create " + std::to_string(info == nullptr ? 0 : info->docId));
    return 0;
  }
  int DestroyPlayRender(const tagMSRenderInfo* info) override {
    Say("destroy " + std::to_string(info == nullptr ? 0 : info->docId));
    return 0;
  }
  int SetPlayInfo(IMSPlayInfoType type, uintptr_t value) override {
    // The value is a plain number for the volume and otherwise a pointer to a render info, which
    // must not be null here.
    Say("info " + std::to_string(type) + " " +
        std::to_string(type == MSPlayInfo_Volume ? value : reinterpret_cast<const tagMSRenderInfo*>(value)->docId));
    return 0;
  }
  int GetPlayInfo(IMSPlayInfoType, unsigned&) override { return 0; }
  // Each change of the jump-data state, with the packets taken by then.
  std::vector<std::string> jumpData;
  int SetTakingJumpData(bool taking) override {
    // Kept out of the shared log; the packet count gives the position: true after two packets adds
    // "on after 2".
    jumpData.push_back(std::string(taking ? "on" : "off") + " after " + std::to_string(packets.size()));
    return 0;
  }
};

}  // namespace mstest
