// The quality pipeline as the playback front end sees it: a pull of ms
// milliseconds of playback audio.
#pragma once

class ITndAeAQEBase {
 public:
  virtual ~ITndAeAQEBase() = default;
  virtual int RequestData(long ms) = 0;
};
