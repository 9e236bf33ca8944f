// The viewer application's media-streaming operations, as an embedded
// object's node reaches them when the object routes a message to the
// media-streaming module. The viewer registers them while it lives; the
// node answers -1 while none is registered.
#pragma once

class IPDMediaStreamingHost {
 public:
  virtual ~IPDMediaStreamingHost() = default;
  virtual int StartMediaStreamingSession(int presenter) = 0;
  virtual int StopMediaStreamingSession(int) = 0;
  virtual bool IsFullScreen() const = 0;
  virtual int SendMediaStreamingFullscreenMsg(unsigned int param, void* p1, void* p2) = 0;
  virtual int GetOnLineWorkMode() const = 0;
  virtual int StopAdvancePage(unsigned long docId) = 0;
  virtual int SendMediaStreamingData(unsigned int param, void* p1, void* p2) = 0;
  virtual int SendMediaStreamingMessage(unsigned int param, void* p1, void* p2) = 0;
};

// Main thread only.
void PDSetMediaStreamingHost(IPDMediaStreamingHost* host);
IPDMediaStreamingHost* PDGetMediaStreamingHost();
