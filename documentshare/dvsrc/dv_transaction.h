// One outgoing PDU waiting in a priority queue: its bytes, its priority and
// its destination (a user id; 0 the session channel, 0xFFFF the server).
#pragma once

#include <cstdint>

#include "documentshare/include/hmf/kq/pd_archive.h"
#include "documentshare/zpdf/pdcore/model/pd_object.h"

class CPDTransaction : public CPDObject {
 public:
  CPDMemArchive& GetArchive() { return m_oArchive; }
  void SetPriority(short priority) { m_nPriority = priority; }
  short GetPriority() const { return m_nPriority; }
  void SetUserID(unsigned long id) { m_dwUserID = static_cast<uint32_t>(id); }
  unsigned long GetUserID() const { return m_dwUserID; }

 private:
  int16_t m_nPriority = 0;
  uint32_t m_dwUserID = 0;
  CPDMemArchive m_oArchive;
};
