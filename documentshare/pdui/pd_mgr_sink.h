// What a live meeting host registers to hear the document UI's messages.
// Playback has none. The operations keep their slot order; slots 5 to 9
// carry the media-streaming messages named after them.
#pragma once

#include <cstdint>

class IPDMgrSink {
 public:
  virtual int OnUINotify(unsigned int id, long value1, long value2, void* data) = 0;        // 0
  virtual int OnDownloadInfo(int32_t a, int32_t b, int16_t c, int32_t d) = 0;               // 1
  virtual int OnSendSnapshot(void* p, void* q) = 0;                                          // 2
  virtual int OnQsAction(long a, long b) = 0;                                                // 3
  virtual void Reserved() {}                                                                 // 4
  virtual bool OnMediaStreaming1816(long value1, long value2) = 0;                           // 5
  virtual int32_t OnMediaStreaming1820(long value1, long value2) = 0;                        // 6
  virtual int32_t OnMediaStreaming1817(long value1, long value2) = 0;                        // 7
  virtual int32_t QueryMediaStreaming1818(long value1, long value2, void* data) = 0;         // 8
  virtual int32_t QueryMediaStreaming1819(long value1, long value2, void* data) = 0;         // 9

 protected:
  ~IPDMgrSink() = default;
};
