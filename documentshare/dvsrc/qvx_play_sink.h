// What the viewer asks of recorded playback: the binding to the player and
// the view and render notices of embedded stream objects. The playback
// adapter implements it; the viewer borrows it. Virtual slots in this order.
#pragma once

class IQVXDocView;

typedef int PDCallbackType;
typedef int PDCallbackCommand;

class IQVXPlaySink {
 public:
  virtual ~IQVXPlaySink() = default;
  virtual bool AttachDocView(IQVXDocView& view) = 0;
  // record: a message record of 32-bit words, read during the call only.
  virtual bool CBNotify(PDCallbackType type, PDCallbackCommand command, void* value, void* record) = 0;
};
