// Builders of file-transfer payloads and channel records for the tests.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "outside/playercontract/qvx_pdu.h"
#include "outside/tndbase/tnd_stream.h"
#include "player/channels/file_transfer/fs_file_pdu.h"

inline std::vector<uint8_t> FtPayload(CDvPdu& pdu) { return FsPduToPayload(pdu); }

// The reference takes a temporary of any file kind without slicing it, so fields that only the
// subclass has still reach the payload.
inline std::vector<uint8_t> FtFile(CFsFilePdu&& pdu, const char* sender, const char* src, const char* dest,
                                   long from, long to) {
  pdu.SetSenderName(sender);
  pdu.SetFNameSrc(src);
  pdu.SetFNameDest(dest);
  pdu.SetUserIDFrom(from);
  pdu.SetUserIDTo(to);
  return FtPayload(pdu);
}

inline std::vector<uint8_t> FtOffer(const char* src, uint32_t size, long from) {
  CFsFileOfferPdu pdu;
  // std::move is only a cast, so FtFile completes this same object and the size set here is kept.
  pdu.SetFileSize(size);
  return FtFile(std::move(pdu), "x", src, "", from, 0);
}

inline std::vector<uint8_t> FtIpUser(long node, long user, const char* ip, const char* name) {
  CIpUserInfoPdu pdu;
  pdu.SetNodeID(node);
  pdu.SetUserID(user);
  pdu.SetIpAddress(ip);
  pdu.SetUserName(name);
  return FtPayload(pdu);
}

// No terminating zero is added; a reader gets exactly the bytes of the text.
inline std::vector<uint8_t> Bytes(const std::string& s) { return {s.begin(), s.end()}; }

// The time goes into the record around the payload, and the parse pass sorts by it.
inline std::vector<uint8_t> RawRecordOf(uint32_t time, const std::vector<uint8_t>& payload) {
  CPSESendRawPDU raw;
  raw.Set(0, time, 0, payload);
  return QVXPduToBytes(raw);
}

// Same wrapping for the cache form, which the manager test feeds under a different kind number
// than raw records.
inline std::vector<uint8_t> CacheRecordOf(uint32_t time, const std::vector<uint8_t>& payload) {
  CPSESendCommonCachePDU cache(2);
  cache.Set(0, time, 0, 0, 0, 0, 0, payload);
  return QVXPduToBytes(cache);
}
