// Framing of RTSP messages out of received bytes: the class from the first
// word, then start line, header lines (indexed as they pass) and exactly
// Content-Length bytes of body. Whatever is unfinished stays in the
// message, so the next bytes continue it; `consumed` says how many bytes
// went in, so a following message's bytes stay with the caller.
#pragma once

#include <string>

#include "mediasession/common/rtsp/rtspstack/RtspMsg.h"
#include "platform/base/export.h"

class QVX_EXPORT RtspMsgParser {
 public:
  // A new message (one reference, the caller's); a plain message with the
  // bad-message flag when the first word is neither "RTSP" nor a method.
  static bool CreateRtspMsg(const char* aData, unsigned aLength, RtspMsg*& aMsg);
  // aOut: aMsg with a reference added, or a new message; the caller
  // releases it whatever its state. Inline, as a feed of a few bytes
  // inside a line costs little more than the call itself.
  static void PreParse(const char* aData, unsigned aLength, unsigned& aConsumed, RtspMsg* aMsg, RtspMsg*& aOut) {
    if (aMsg != nullptr && aData != nullptr && aLength > 0 && LengthenLine(aData, aLength, *aMsg)) {
      aMsg->AddReference();
      aOut = aMsg;
      aConsumed = aLength;
      return;
    }
    PreParseOn(aData, aLength, aConsumed, aMsg, aOut);
  }

 private:
  // Bytes inside a start or header line under way, with no LF and no CR
  // but as the last byte (a CR that ends the data waits for its LF), only
  // lengthen that line (unless it holds a CR whose LF may be next): false,
  // and the message untouched, when they do more.
  static bool LengthenLine(const char* aData, unsigned aLength, RtspMsg& aMsg) {
    const bool startLine = aMsg.m_parseState <= RtspMsg::kStartLine;
    if (!startLine && aMsg.m_parseState != RtspMsg::kHeaders) return false;
    std::string& text = startLine ? aMsg.m_startLine : aMsg.m_headers;
    const bool held = startLine ? !text.empty() : aMsg.m_pendingLen != 0;
    if (held && text.back() == '\r') return false;
    for (unsigned i = 0; i < aLength; ++i)
      if (aData[i] == '\n' || (aData[i] == '\r' && i + 1 != aLength)) return false;
    text.append(aData, aLength);
    if (!startLine) aMsg.m_pendingLen += aLength;
    return true;
  }
  // Everything else: a new message, line ends, the body.
  static void PreParseOn(const char* aData, unsigned aLength, unsigned& aConsumed, RtspMsg* aMsg, RtspMsg*& aOut);
  static void ParseOn(const char* aData, unsigned aLength, unsigned& aConsumed, RtspMsg* aMsg);
};
