// The session's FEC recovery. Rebuilding from FEC packets is not here yet:
// an FEC packet is used for nothing and kept by no one, so the FEC and
// recover lists stay empty.
#include "video/rtp/mm_rtp_session.h"

void CMMRTPSessionBase::recoverPacketWithFEC() { dealRecoverPacketList(); }

void CMMRTPSessionBase::recoverPacketWithFEC(CVlxRtpPacket*, bool& keep) { keep = false; }

void CMMRTPSessionBase::dealRecoverPacketList() {}

CVlxRtpPacket* CMMRTPSessionBase::recoverPacket(unsigned short, CRTPFECPacket*) { return nullptr; }
