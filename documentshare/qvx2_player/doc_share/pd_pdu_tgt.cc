/*
 * Passes PDU bytes straight on to the attached view, keeping no copy.
 */
#include "documentshare/qvx2_player/doc_share/pd_pdu_tgt.h"

bool CPDPduTarget::Action(unsigned char* bytes, unsigned long length) {
  if (m_pView == nullptr || bytes == nullptr) return false;
  m_pView->QVX_OnDataIndication(0, bytes, length, 0xFFFFFFFF);
  return true;
}
