// What the video plug-in's tests share: recorded records written with the
// channel's own record classes, index payloads, a recording sink and host.
#pragma once

#include <gtest/gtest.h>

#include <condition_variable>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include "mediachannels/video/video_ctl.h"
#include "outside/playercontract/qvx_pdu.h"
#include "rtp/rtplib/rtp_packet.h"

namespace video_test {

using Bytes = std::vector<uint8_t>;

// Stores v with its low byte first: 0x01020304 becomes 04 03 02 01. The four bytes from at must
// already exist in b, as nothing here grows it.
inline void Put32(Bytes& b, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + i] = static_cast<uint8_t>(v >> (8 * i));
}

// A plain index item of the given version (high nibble of the event type).
inline Bytes IndexItem(uint8_t version, uint32_t time, uint32_t offset) {
  // The plain item is 23 bytes long: its size at 0, the offset at 4, the time at 10, the count of
  // bytes from 14 on at 14 (23 - 14 = 9) and the event type at 18. The last four bytes stay 0, so
  // the item carries no data.
  Bytes item(23, 0);
  Put32(item, 0, 23);
  Put32(item, 4, offset);
  Put32(item, 10, time);
  Put32(item, 14, 9);
  item[18] = version;
  return item;
}

// An index item carrying event data in its first block.
inline Bytes EventItem(uint8_t type, uint32_t time, const Bytes& data) {
  // Both sizes are written again once the data is appended, because IndexItem filled them for a
  // plain item. Five data bytes give an item of 28 bytes, with 14 at offset 14.
  Bytes item = IndexItem(type, time, 72);
  Put32(item, 19, static_cast<uint32_t>(data.size()));
  item.insert(item.end(), data.begin(), data.end());
  Put32(item, 0, static_cast<uint32_t>(item.size()));
  Put32(item, 14, static_cast<uint32_t>(item.size() - 14));
  return item;
}

// The items stand back to back with nothing between them, so a reader finds the next one only
// through the size each item begins with.
inline Bytes IndexRecord(uint32_t fileId, const std::vector<Bytes>& items) {
  Bytes payload;
  for (const Bytes& i : items) payload.insert(payload.end(), i.begin(), i.end());
  CPSESendInitPDU pdu;
  pdu.Set(kVideoChannel, fileId, false, payload);
  return QVXPduToBytes(pdu);
}

// The default flag sends the record down the media path of CVideoCtl::OnDataIndication; flags
// without that bit make the same bytes a command.
inline Bytes RawRecord(const Bytes& packet, uint16_t flags = kRawMediaPacketFlag, uint32_t time = 0) {
  CPSESendRawPDU pdu;
  pdu.Set(0, time, flags, packet);
  return QVXPduToBytes(pdu);
}

inline Bytes UserRecord(uint32_t token, uint32_t start, uint32_t end) {
  CPSESendUserPDU pdu;
  pdu.SetTimes(token, start, end, 0, 0);
  return QVXPduToBytes(pdu);
}

// An RTP packet with the 4-byte extension of profile 0: e0, e1, then the
// fragment's index and the frame's fragment count.
inline Bytes RtpPacket(uint16_t seq, uint32_t ssrc, uint8_t e0, uint8_t e1, const Bytes& payload,
                       bool marker = true, uint32_t timestamp = 0, uint8_t index = 0, uint8_t count = 1) {
  // 0x90 means version 2 with a header extension and no sources, and 96 is the payload type under
  // the marker bit. The extension header 0, 0, 0, 1 announces one 4-byte word, which puts e0 at
  // offset 16, the byte that takes the hidden mark.
  Bytes p = {0x90, static_cast<uint8_t>((marker ? 0x80 : 0) | 96), static_cast<uint8_t>(seq >> 8),
             static_cast<uint8_t>(seq), static_cast<uint8_t>(timestamp >> 24), static_cast<uint8_t>(timestamp >> 16),
             static_cast<uint8_t>(timestamp >> 8), static_cast<uint8_t>(timestamp), static_cast<uint8_t>(ssrc >> 24),
             static_cast<uint8_t>(ssrc >> 16), static_cast<uint8_t>(ssrc >> 8), static_cast<uint8_t>(ssrc),
             0, 0, 0, 1, e0, e1, index, count};
  p.insert(p.end(), payload.begin(), payload.end());
  return p;
}

struct Request {
  uint32_t id, channel, start, end, kind;
  Bytes record;
};

// Requests and ready calls share one event list, so a test can check their order as well as their
// content.
class RecordingHost : public IQVXCCPSECtl {
 public:
  int RequestChannelData(uint32_t id, uint32_t channel, uint32_t start, uint32_t end, uint32_t kind,
                         uint32_t length, const unsigned char* bytes) override {
    // The bytes are copied because the control passes a buffer that lives only during the call. A
    // request without bytes is kept with an empty record.
    requests.push_back({id, channel, start, end, kind, bytes ? Bytes(bytes, bytes + length) : Bytes{}});
    events.push_back("request");
    return 0;
  }
  int OnPlayReady(uint32_t channel) override {
    events.push_back("ready " + std::to_string(channel));
    return 0;
  }
  std::vector<Request> requests;
  std::vector<std::string> events;
};

struct Frame {
  Bytes packet;
  Bytes extension;
  uint32_t timestamp;
};

// The mutex guards only frames, the list that the two waiting methods read; calls, types and names
// are filled without it.
class RecordingSink : public IMMVideoCtlSink {
 public:
  void ShowIncomingFrame(CRTPPacket& packet) override {
    unsigned char ext[4] = {};
    int n = 4;
    // Zero from get_extension means there is no extension, and the frame is then kept with an
    // empty one instead of four zero bytes.
    if (packet.get_extension(0, ext, &n) == 0) n = 0;
    std::lock_guard<std::mutex> lock(mutex);
    frames.push_back({Bytes(packet.get_payload_ptr(), packet.get_payload_ptr() + packet.get_payload_size()),
                      Bytes(ext, ext + n), packet.get_timestamp()});
    arrived.notify_all();
  }
  void ShowBlankFrame() override { calls.push_back("blank"); }
  void WaitForKeyFrame(bool w) override { calls.push_back(w ? "wait" : "nowait"); }
  void SetPlayReady(bool r) override { calls.push_back(r ? "ready" : "notready"); }
  void SetPlayDataType(uint32_t t) override { types.push_back(t); }
  int RenderFrame(uint32_t, unsigned char*, int, video_frame_struct_*) override { return 0; }
  void SetPlayUserName(const unsigned char* b, int n) override { names.push_back(b ? std::string(b, b + n) : ""); }

  // The condition is tested before the first wait, so frames that came earlier count. False means
  // fewer than n came within 20 seconds.
  bool WaitFrames(size_t n) {
    std::unique_lock<std::mutex> lock(mutex);
    return arrived.wait_for(lock, std::chrono::seconds(20), [&] { return frames.size() >= n; });
  }
  // The frame of that RTP time stamp, once it came.
  bool WaitFrame(uint32_t timestamp, Frame& out) {
    // The frame is copied into out under the lock, since a later push_back may move the list's
    // elements. After a time-out out is unchanged.
    std::unique_lock<std::mutex> lock(mutex);
    return arrived.wait_for(lock, std::chrono::seconds(20), [&] {
      for (const Frame& f : frames) {
        if (f.timestamp == timestamp) {
          out = f;
          return true;
        }
      }
      return false;
    });
  }
  std::mutex mutex;
  std::condition_variable arrived;
  std::vector<Frame> frames;
  std::vector<std::string> calls;
  std::vector<uint32_t> types;
  std::vector<std::string> names;
};

}  // namespace video_test
