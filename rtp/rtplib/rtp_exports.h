// The library's plain exported entry points.
#pragma once

#include "platform/base/export.h"
#include "rtp/rtplib/i_mm_rtp_session.h"

extern "C" {

// A new session for sink through *outSession (nothing for a null out
// pointer); SSRC 0 becomes a random one. The session is the caller's.
QVX_EXPORT void CreateMMRTPSession(IMMRTPSessionSink* sink, RTPMediaType mediaType,
                                   IMMRTPSession** outSession, unsigned int ssrc, bool mcsMode,
                                   unsigned int timestampIncrement, bool voipMode, int fecKind);
QVX_EXPORT void DestroyMMRTPSession(IMMRTPSession* session);
// The pools stop at process exit.
QVX_EXPORT void StopRTPThreadPool();
// Reads the first 12 bytes of buffer: the SSRC of the first report block of
// a receiver report, else 0.
QVX_EXPORT unsigned int GetRRSourceId(unsigned char* buffer);

QVX_EXPORT extern const int JITTER_BUFFER_SIZE;
}
