/*
 * Makes and deletes sessions behind the exported interface: kind 2 gives a session the caller must
 * destroy, any other kind a null result and a warning.
 */
#include "video/rtp/mm_rtp_session_svc.h"
#include "video/rtp/vlx_rtp_session.h"
#include "video/rtp/vlx_rtp_trace.h"

void CreateVlxRTPSession(IVlxRTPSession** session, IVlxRTPSessionSink* sink, unsigned int ssrc, int kind) {
  if (session == nullptr) return;
  if (kind == 2) {
    *session = new CMMRTPSession4SVC(sink, ssrc);
    return;
  }
  *session = nullptr;
  VLXRTP_WARNING_TRACE("CreateVlxRTPSession rtp version isn't support, version = " << kind);
}

void DestroyVlxRTPSession(IVlxRTPSession* session) { delete session; }
