// Takes captured blocks; a receiver that keeps a block adds its own reference.
#pragma once

class CTndAeMediaBlock;

class ICaptureReceiver {
 public:
  virtual int OnCaptureData(int channel, CTndAeMediaBlock* block) = 0;
};
