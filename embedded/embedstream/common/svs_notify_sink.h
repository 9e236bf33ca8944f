// How the stream player and its proxy report to their stream object: one
// operation with a code (1 to 15) and two arguments whose meaning the code
// gives. Never owned by the player.
#pragma once

class ISVSPlayerNotifySink {
 public:
  virtual ~ISVSPlayerNotifySink() = default;
  virtual int OnNotify(int code, void* p1 = nullptr, void* p2 = nullptr) = 0;
};

// The codes.
enum SVSNotifyCode : int {
  kSVSNotifyRenderResult = 1,
  kSVSNotifyPlayState = 4,
  kSVSNotifyAudioFormat = 5,
  kSVSNotifyVideoFormat = 6,
  kSVSNotifySample = 7,
  kSVSNotifyMediaInfo = 8,
  kSVSNotifySeek = 9,
  kSVSNotifyVolume = 10,
  kSVSNotifyFullscreen = 11,
  kSVSNotifyPlayer = 12,
  kSVSNotifyRenderSize = 13,
  kSVSNotifyTick = 14,
  kSVSNotifyAllowPlay = 15,
};
