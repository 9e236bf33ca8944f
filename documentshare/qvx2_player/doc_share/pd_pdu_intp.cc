/*
 * Holds the bytes of a recorded event together with a mark of where they came from, which decides
 * how they are freed, and plays them by handing them to a target.
 */
#include "documentshare/qvx2_player/doc_share/pd_pdu_intp.h"

#include <cstring>

#include "documentshare/include/hmf/kq/pd_mem.h"
#include "documentshare/include/hmf/kq/pd_archive.h"

CPDPduIntp::~CPDPduIntp() { FreePduData(); }

void CPDPduIntp::FreePduData() {
  switch (m_nDataKind) {
    case kAllocData: PDFreeMem(m_pPduData); break;
    case kPooledData: pdintp_pool::Free(m_pPduData); break;
    case kInlineData: break;  // freed with the interpreter
  }
  m_pPduData = nullptr;
  m_nPduLen = 0;
  m_nDataKind = kAllocData;
}

bool CPDPduIntp::SetPduData(unsigned char* bytes, unsigned long length) {
  if (bytes == nullptr || length == 0) return false;
  // Passing the block already held must not free it, since it is kept just below.
  if (bytes != m_pPduData) FreePduData();
  m_pPduData = bytes;
  m_nPduLen = static_cast<uint32_t>(length);
  m_nDataKind = kAllocData;
  return true;
}

bool CPDPduIntp::CopyPduData(const unsigned char* bytes, unsigned long length) {
  if (bytes == nullptr || length == 0) return false;
  auto* copy = static_cast<unsigned char*>(pdintp_pool::Alloc(length));
  std::memcpy(copy, bytes, length);
  // Freed only after the copy is made, so the source may lie inside the bytes held so far.
  FreePduData();
  m_pPduData = copy;
  m_nPduLen = static_cast<uint32_t>(length);
  m_nDataKind = kPooledData;
  return true;
}

// The archive only borrows the bytes, so they must stay in place while it is read.
bool CPDPduIntp::GetPduData(CPDMemArchive& archive) { return archive.Attach(m_pPduData, m_nPduLen, 0); }

bool CPDPduIntp::Play(CPDPduTarget* target) {
  if (target == nullptr) return false;
  // Cleared before the target is asked: an interpreter that has nothing to
  // play is not played again until its page or object rewinds.
  m_bDirty = 0;
  return target->Action(m_pPduData, m_nPduLen);
}

CUFNodeCommandPduIntpEx::CUFNodeCommandPduIntpEx() { SetStopped(); }

CUFNodeCommandPduIntpEx::CUFNodeCommandPduIntpEx(unsigned long docId, unsigned long pageId,
                                                 unsigned long objectId)
    : CUFNodeCommandPduIntpEx() {
  SetDocID(docId);
  SetPageID(pageId);
  // Extra parameter 0 keeps its default here, whereas construction from CPDPduFields copies the
  // object id into it.
  SetObjectID(objectId);
}
