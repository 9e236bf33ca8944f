// One camera through the video engine's own send side: a source channel
// whose encoder wrapper and bundle encode each picture, whose packer cuts
// and protects the units with FEC (set for a fixed loss: a recording gets
// no receiver reports), and whose send controller paces the
// packets out; what leaves it is kept in sending order with the time it
// left. The process clock is the sender's while it lives and the pacer is
// stepped by hand (one sender at a time in a process).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/base/run_loop.h"
#include "tools/qvxcams/camera_encoder.h"

class IVlxEngine;
class CVlxVideoSourceChannel;

namespace qvxcams {

struct SentPacket {
  uint32_t ms = 0;  // when it left
  std::vector<uint8_t> bytes;
};

class CameraSender {
 public:
  // app_dir holds the engine library and the encoder bundle.
  CameraSender(const std::string& app_dir, uint32_t ssrc, const std::vector<CameraLayer>& layers);
  ~CameraSender();
  CameraSender(const CameraSender&) = delete;
  CameraSender& operator=(const CameraSender&) = delete;

  bool ok() const { return ok_; }
  // One I420 picture of the highest layer's size shown at ms (later than
  // the one before); the pacer is stepped up to ms first. False when the
  // channel refused it.
  bool Send(std::vector<uint8_t>& i420, uint32_t ms);
  // Pictures are stamped with their ms plus this (the play time of the
  // sender's time 0), so their time stamps are on the voices' clock.
  void StampFrom(uint32_t play_ms) { stamp_from_ms_ = play_ms; }
  // The next picture is a key frame (what a receiver's picture-loss
  // report asks for). False when the encoder refused the request.
  bool ForceKeyFrame();
  // Steps the pacer to ms, letting out what is queued.
  void PaceUntil(uint32_t ms);
  const std::vector<SentPacket>& sent() const { return sent_; }

 private:
  class Transport;
  platform::ManualClock clock_;
  std::unique_ptr<Transport> transport_;
  IVlxEngine* engine_ = nullptr;
  CVlxVideoSourceChannel* source_ = nullptr;
  std::vector<CameraLayer> layers_;
  std::vector<SentPacket> sent_;
  uint32_t now_ms_ = 0;
  uint32_t stamp_from_ms_ = 0;
  bool ok_ = false;
};

}  // namespace qvxcams
