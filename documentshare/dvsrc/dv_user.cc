#include "documentshare/dvsrc/dv_user.h"

#include <utility>

#include "documentshare/include/hmf/kq/pd_archive.h"

int CDvUser::SerializeToArchive(CPDArchive& ar) {
  ar << kRecordLength << kRecordVersion << m_dwUserType << m_dwNodeID << m_dwUserID << m_nOsType
     << m_dwOsVersion << m_nDesktopXRes << m_nDesktopYRes << m_nDesktopXSize << m_nDesktopYSize
     << m_nColorNumber;
  return 1;
}

int CDvUser::SerializeFromArchive(CPDArchive& ar) {
  uint32_t length = 0;
  uint16_t version = 0;
  ar >> length >> version;
  if (ar.HasReadError() || length != kRecordLength || version != kRecordVersion) return 0;
  // Read into a copy so that a record cut short changes nothing.
  uint32_t u[5] = {};
  int32_t s[5] = {};
  ar >> u[0] >> u[1] >> u[2] >> u[3] >> u[4] >> s[0] >> s[1] >> s[2] >> s[3] >> s[4];
  if (ar.HasReadError()) return 0;
  m_dwUserType = u[0];
  m_dwNodeID = u[1];
  m_dwUserID = u[2];
  m_nOsType = static_cast<int32_t>(u[3]);
  m_dwOsVersion = u[4];
  m_nDesktopXRes = s[0];
  m_nDesktopYRes = s[1];
  m_nDesktopXSize = s[2];
  m_nDesktopYSize = s[3];
  m_nColorNumber = s[4];
  return 1;
}

unsigned long CDvUser::DvSwap(unsigned char* buffer, unsigned long length) {
  if (buffer == nullptr) return 0;
  for (unsigned long i = 0; i < length / 2; ++i) std::swap(buffer[i], buffer[length - 1 - i]);
  return length / 2;
}
