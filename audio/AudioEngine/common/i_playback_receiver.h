// Takes playback blocks; a receiver that keeps a block adds its own reference.
#pragma once

class CTndAeMediaBlock;

class IPlaybackReceiver {
 public:
  virtual int OnPlaybackData(CTndAeMediaBlock* block) = 0;
};
