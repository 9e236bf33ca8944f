// A session user and its 46-byte enrolment record (little-endian):
//   u32 length (46), u16 version (0x0100), u32 user type, u32 node id,
//   u32 user id, u32 OS type, u32 OS version, i32 desktop X and Y
//   resolution, i32 desktop X and Y size, i32 colour number.
#pragma once

#include <cstdint>

#include "documentshare/zpdf/pdcore/model/pd_object.h"

class CPDArchive;

class CDvUser : public CPDObject {
 public:
  static constexpr uint32_t kRecordLength = 46;
  static constexpr uint16_t kRecordVersion = 0x0100;
  // User type bits.
  static constexpr unsigned long kServer = 1;
  static constexpr unsigned long kPresenter = 2;
  static constexpr unsigned long kAttendee = 8;
  static constexpr unsigned long kRecordingUser = 16;
  // OS types.
  static constexpr long kMacOs = 3;
  static constexpr long kJavaOs = 100;

  CDvUser() = default;

  virtual void SetUserType(unsigned long v) { m_dwUserType = static_cast<uint32_t>(v); }
  virtual unsigned long GetUserType() const { return m_dwUserType; }
  virtual void SetNodeID(unsigned long v) { m_dwNodeID = static_cast<uint32_t>(v); }
  virtual unsigned long GetNodeID() const { return m_dwNodeID; }
  virtual void SetUserID(unsigned long v) { m_dwUserID = static_cast<uint32_t>(v); }
  virtual unsigned long GetUserID() const { return m_dwUserID; }
  virtual void SetOsType(long v) { m_nOsType = static_cast<int32_t>(v); }
  virtual long GetOsType() const { return m_nOsType; }
  virtual void SetOsVersion(unsigned long v) { m_dwOsVersion = static_cast<uint32_t>(v); }
  virtual unsigned long GetOsVersion() const { return m_dwOsVersion; }
  virtual void SetDesktopResolution(long x, long y) {
    m_nDesktopXRes = static_cast<int32_t>(x);
    m_nDesktopYRes = static_cast<int32_t>(y);
  }
  virtual long GetDesktopXResolution() const { return m_nDesktopXRes; }
  virtual long GetDesktopYResolution() const { return m_nDesktopYRes; }
  virtual void SetDesktopSize(long x, long y) {
    m_nDesktopXSize = static_cast<int32_t>(x);
    m_nDesktopYSize = static_cast<int32_t>(y);
  }
  virtual long GetDesktopXSize() const { return m_nDesktopXSize; }
  virtual long GetDesktopYSize() const { return m_nDesktopYSize; }
  virtual void SetColorNumber(long v) { m_nColorNumber = static_cast<int32_t>(v); }
  virtual long GetColorNumber() const { return m_nColorNumber; }
  virtual void SetClientID(unsigned long v) { m_dwClientID = static_cast<uint32_t>(v); }
  virtual unsigned long GetClientID() const { return m_dwClientID; }
  // Writes the record; 1.
  virtual int SerializeToArchive(CPDArchive& ar);
  // 1 when a whole record of length 46 and version 0x0100 was read; 0
  // otherwise, with the user unchanged. Bytes behind the 46 are not read.
  virtual int SerializeFromArchive(CPDArchive& ar);

  // Reverses length bytes in place; length / 2.
  static unsigned long DvSwap(unsigned char* buffer, unsigned long length);

 private:
  uint32_t m_dwUserType = kAttendee;
  uint32_t m_dwNodeID = 0;
  uint32_t m_dwUserID = 0;
  int32_t m_nOsType = 0;
  uint32_t m_dwOsVersion = 0;
  int32_t m_nDesktopXRes = 800;
  int32_t m_nDesktopYRes = 600;
  int32_t m_nDesktopXSize = 800;
  int32_t m_nDesktopYSize = 600;
  int32_t m_nColorNumber = 16;
  uint32_t m_dwClientID = 0;
};

class CDvWinUser : public CDvUser {};

class CDvMacUser : public CDvUser {
 public:
  CDvMacUser() { SetOsType(kMacOs); }
};
