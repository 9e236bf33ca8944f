// What the voice mixer pulls its frames from (the engine's channel table):
// per playing voice its frame and the block holding it, or for a frame of
// zeros CTndAeMediaBlock::SilentFrame() and no block.
#pragma once

class CTndAeMediaBlock;

class IMixerSource {
 public:
  virtual int GetSource(unsigned char** buffers, unsigned int length, CTndAeMediaBlock** blocks,
                        unsigned int& count) = 0;
  virtual int GetFrameInterval() = 0;
  virtual int AlignSourceList() = 0;
};
