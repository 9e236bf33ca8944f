// Recorded-camera test streams for the video listen side: a moving test
// pattern encoded at test time by OpenH264's encoder (by default several
// slices, two spatial layers, a key frame every 30 frames; or the layers
// a caller lists), packetised by our SVC RTP
// session (SPS and PPS as STAP-A, FU-A above 1,000 octets) with
// Reed-Solomon FEC, and a wire order that loses and reorders packets.
#pragma once

#include <cstdint>
#include <random>
#include <vector>

namespace vlx_test {

using Bytes = std::vector<uint8_t>;

// One spatial layer of a listed layout, lowest first.
struct StreamLayer {
  int width = 0;
  int height = 0;
  int bitrate = 0;      // bit/s
  float frameRate = 0;  // a halving of the stream's rate
  int slices = 1;
};

struct StreamOptions {
  int width = 320;
  int height = 240;
  int frames = 60;
  int slices = 2;          // per spatial layer
  int intraPeriod = 30;
  int bitrate = 1500000;   // bit/s, both layers
  unsigned int ssrc = 0x1234;
  int fuaAbove = 1000;     // octets of one unit before FU-A
  int fecK = 10;           // media packets per FEC group (groups stay in one frame)
  int fecM = 2;            // Reed-Solomon packets per group
  // When not empty, these layers instead of the two above (the top one at
  // width x height), with temporalLayers and frameRate pictures a second.
  std::vector<StreamLayer> layers;
  int temporalLayers = 1;
  float frameRate = 30;
};

struct TestFrame {
  uint32_t timestamp90 = 0;     // RTP time, 90 kHz
  Bytes accessUnit;             // every unit with its start code, in order
  // Groups of this frame: media packets, then their FEC packets.
  std::vector<std::vector<Bytes>> groups;
  std::vector<int> mediaInGroup;
};

struct TestStream {
  bool ok = false;
  std::vector<TestFrame> frames;
};

// An I420 picture of the moving pattern.
Bytes TestPattern(int width, int height, int index);
TestStream MakeTestStream(const StreamOptions& options);

// The packets in sending order, one list per frame: from each group up to
// maxLoss packets are left out at random (lossGroup, counted over the
// whole stream, when not -1, loses its first bigLoss packets instead), and each frame's packets are shuffled among themselves.
std::vector<std::vector<Bytes>> WireOrder(const TestStream& stream, std::mt19937& rng, int maxLoss,
                                          int lossGroup = -1, int bigLoss = 0);

// An access unit's units, each with a 4-octet start code, as the packer
// takes them.
std::vector<Bytes> SplitUnits(const Bytes& au);

}  // namespace vlx_test
