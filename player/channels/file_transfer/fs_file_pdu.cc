#include "player/channels/file_transfer/fs_file_pdu.h"

#include <cstring>

CDvPdu::OwnedString CDvPdu::CopyString(const char* text) {
  if (!text) return nullptr;
  size_t n = strlen(text);
  OwnedString s(new char[n + 1]());
  memcpy(s.get(), text, n);
  return s;
}

void CDvPdu::WriteString(TNDDataStream& stream, const OwnedString& s) {
  int32_t n = s ? static_cast<int32_t>(strlen(s.get())) : 0;
  stream << n;
  if (n > 0) stream.Write8(s.get(), static_cast<size_t>(n));
}

bool CDvPdu::ReadString(TNDDataStream& stream, OwnedString& s) {
  int32_t n = 0;
  stream >> n;
  // The count comes from the recording: refuse it before allocating.
  if (!stream.IsOK() || n < 0 || static_cast<size_t>(n) > stream.Available()) {
    stream.SetError();
    return false;
  }
  OwnedString read(new char[static_cast<size_t>(n) + 1]());
  stream.Read8(read.get(), static_cast<size_t>(n));
  if (!stream.IsOK()) return false;
  s = std::move(read);
  return true;
}

int CFsFilePdu::SerializeTo(TNDDataStream& stream) {
  WriteString(stream, m_pSenderName);
  WriteString(stream, m_pFNameSrc);
  WriteString(stream, m_pFNameDest);
  stream << m_lUserIdFrom << m_lUserIdTo;
  return 1;
}

int CFsFilePdu::SerializeFrom(TNDDataStream& stream) {
  if (!ReadString(stream, m_pSenderName) || !ReadString(stream, m_pFNameSrc) ||
      !ReadString(stream, m_pFNameDest))
    return 0;
  stream >> m_lUserIdFrom >> m_lUserIdTo;
  return stream.IsOK() ? 1 : 0;
}

int CFsFileOfferPdu::SerializeTo(TNDDataStream& stream) {
  CFsFilePdu::SerializeTo(stream);
  stream << m_ulFileSize;
  return 1;
}

int CFsFileOfferPdu::SerializeFrom(TNDDataStream& stream) {
  if (!CFsFilePdu::SerializeFrom(stream)) return 0;
  stream >> m_ulFileSize;
  return stream.IsOK() ? 1 : 0;
}

int CFsNewFilePdu::SerializeTo(TNDDataStream& stream) {
  WriteString(stream, m_pSenderName);
  WriteString(stream, m_pFNameSrc);
  WriteString(stream, m_pFNameDest);
  WriteString(stream, m_pLastWrite);
  stream << m_lUserIdFrom << m_lUserIdTo << m_ulFileSize;
  return 1;
}

int CFsNewFilePdu::SerializeFrom(TNDDataStream& stream) {
  if (!ReadString(stream, m_pSenderName) || !ReadString(stream, m_pFNameSrc) ||
      !ReadString(stream, m_pFNameDest) || !ReadString(stream, m_pLastWrite))
    return 0;
  stream >> m_lUserIdFrom >> m_lUserIdTo >> m_ulFileSize;
  return stream.IsOK() ? 1 : 0;
}

int CIpUserInfoPdu::SerializeTo(TNDDataStream& stream) {
  stream << m_lNodeId << m_lUserId;
  WriteString(stream, m_pIp);
  WriteString(stream, m_pUserName);
  return 1;
}

int CIpUserInfoPdu::SerializeFrom(TNDDataStream& stream) {
  stream >> m_lNodeId >> m_lUserId;
  if (!stream.IsOK() || !ReadString(stream, m_pIp) || !ReadString(stream, m_pUserName)) return 0;
  return 1;
}

std::vector<uint8_t> FsPduToPayload(CDvPdu& pdu) {
  TNDMemoryOutputStream out;
  TNDDataStream s(&out);
  s.SetByteOrder(TNDDataStream::kNetworkOrder);
  s << uint16_t{0} << pdu.GetPduType();
  pdu.SerializeTo(s);
  return out.TakeBytes();
}
