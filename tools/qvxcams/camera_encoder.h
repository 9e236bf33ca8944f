// One camera's pictures through the encoder wrapper and its bundle, as the
// send side encodes them: each picture in every spatial layer of the mode
// set (at 15 frames a second the encoder makes two temporal layers). The
// encoder reads the process clock, so the encoder sets a clock of its own
// to each picture's time while it lives (one at a time in a process).
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/base/run_loop.h"

class CVlxH264SvcEncoder;

namespace qvxcams {

struct CameraLayer {
  int width = 0, height = 0;
  int bitrate = 0;  // bit/s
};

// 640 x 360 over 320 x 180, and a single 640 x 360 layer.
std::vector<CameraLayer> TwoSpatialLayers();
std::vector<CameraLayer> OneLayer();

// One layer as the encoder hands it to the send side: its NAL units, each
// with its start code; picture when it carries picture data (its last
// unit ends the frame), not for the parameter sets.
struct CodedLayer {
  std::vector<std::vector<uint8_t>> units;
  bool picture = false;
};

struct EncodedPicture {
  uint32_t ms = 0;
  // Every coded layer's units back to back, lowest layer first.
  std::vector<uint8_t> access_unit;
  std::vector<CodedLayer> layers;
  bool key = false;  // holds an IDR unit
};

class CameraEncoder {
 public:
  // app_dir holds the engine library and the encoder bundle; layers go
  // from the lowest up, at most four.
  CameraEncoder(const std::string& app_dir, std::vector<CameraLayer> layers);
  ~CameraEncoder();
  CameraEncoder(const CameraEncoder&) = delete;
  CameraEncoder& operator=(const CameraEncoder&) = delete;

  bool ok() const { return ok_; }
  // An I420 picture of the highest layer's size, shown at ms (later than
  // the one before). Nullopt when the encoder failed; an empty access unit
  // when it left the picture out.
  std::optional<EncodedPicture> Encode(std::vector<uint8_t>& i420, uint32_t ms);
  // The next picture is a key frame.
  void ForceKeyFrame();

 private:
  class Sink;
  std::vector<CameraLayer> layers_;
  platform::ManualClock clock_;
  std::unique_ptr<Sink> sink_;
  CVlxH264SvcEncoder* encoder_ = nullptr;
  bool ok_ = false;
};

}  // namespace qvxcams
