// Framing of RTSP messages out of received bytes: the class from the first
// word, then start line, header lines (indexed as they pass) and exactly
// Content-Length bytes of body. Whatever is unfinished stays in the
// message, so the next bytes continue it; `consumed` says how many bytes
// went in, so a following message's bytes stay with the caller.
#pragma once

#include "mediasession/common/rtsp/rtspstack/RtspMsg.h"
#include "platform/base/export.h"

class QVX_EXPORT RtspMsgParser {
 public:
  // A new message (one reference, the caller's); a plain message with the
  // bad-message flag when the first word is neither "RTSP" nor a method.
  static bool CreateRtspMsg(const char* aData, unsigned aLength, RtspMsg*& aMsg);
  // aOut: aMsg with a reference added, or a new message; the caller
  // releases it whatever its state.
  static void PreParse(const char* aData, unsigned aLength, unsigned& aConsumed, RtspMsg* aMsg, RtspMsg*& aOut);

 private:
  // Everything past the bytes that only lengthen a line, kept apart so the
  // short path stays small.
  static void ParseOn(const char* aData, unsigned aLength, unsigned& aConsumed, RtspMsg* aMsg);
};
