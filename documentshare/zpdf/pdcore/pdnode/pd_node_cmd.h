// The node-command PDU, written and read by the node tree's
// communication nodes and by recorded playback alike: the header (header
// length, an extension byte when that length is 5 or more, flags, PDU type,
// a reserved word), the target node's path, the command type, then the
// command's body. Every multi-byte field is little-endian on every host
// (built byte by byte); a block is a u32 byte count followed by that many
// bytes.
//
// Bodies by command type:
//   2 public data   option, room, data id; data block; added-data block
//   3 private data  option, room, data id, user id; data block; added block
//   4 object data   an 8-bit 0, a 64-bit 0, then the data block
//   5 token request the data block
// A received public-data body may carry more records (data id, data
// block) after the added-data block, a private-data body more (user id,
// data block); a full listing (option 17) carries no added-data block.
//
// Readers never read past the bytes they were given: a field or block cut
// short ends the records (or fails the header) instead.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "documentshare/zpdf/pdcore/pdnode/pd_node_path.h"

enum : unsigned char {
  PD_PDU_TYPE_NODE_COMMAND = 34,
  PD_PDU_TYPE_HMF_FOR_QVX = 80,
};

enum NodeCmdType : uint32_t {
  PD_NODECMD_PUBLIC_DATA = 2,
  PD_NODECMD_PRIVATE_DATA = 3,
  PD_NODECMD_OBJECT_DATA = 4,
  PD_NODECMD_TOKEN_REQUEST = 5,
  PD_NODECMD_SYNC_TIME = 6,
};
// The option of a public or private record.
enum UserDataOpt : uint32_t {
  PD_USERDATA_APPEND = 1,
  PD_USERDATA_SET = 2,
  PD_USERDATA_REMOVE = 5,
  PD_USERDATA_ASK = 10,
  PD_USERDATA_REMOVE_ALL = 16,
  PD_USERDATA_LISTING = 17,
  PD_USERDATA_ASK_ALL = 18,
};
enum PublicDataRoom : uint32_t {
  PD_PUBROOM_READY = 0,
  PD_PUBROOM_PARAMETER = 1,
  PD_PUBROOM_SHAREINFO = 2,
  PD_PUBROOM_FILEINFO = 3,
  PD_PUBROOM_TOKEN = 4,
  PD_PUBROOM_FILEDATAIDS = 5,
};
enum PrivateDataRoom : uint32_t {
  PD_PRIROOM_STATUS = 1,
};

// A growable little-endian byte buffer.
class CPDUWriteArchive {
 public:
  CPDUWriteArchive& operator<<(unsigned char v);
  CPDUWriteArchive& operator<<(unsigned long v);  // 32 bits
  CPDUWriteArchive& operator<<(unsigned long long v);
  void Write(const unsigned char* p, size_t n);
  // A 32-bit count, then the bytes (none when p is null).
  void WriteBlock(const unsigned char* p, unsigned long n);

  const unsigned char* GetFirst() const { return m_bytes.data(); }
  unsigned long GetSize() const { return static_cast<unsigned long>(m_bytes.size()); }

 private:
  std::vector<unsigned char> m_bytes;
};

// A little-endian reader over borrowed bytes. A read that would pass the
// end reads nothing, gives 0 and marks the reader Failed() for good.
class CPDUReadArchive {
 public:
  CPDUReadArchive(const unsigned char* data, size_t length)
      : m_p(data), m_size(data ? length : 0) {}

  CPDUReadArchive& operator>>(unsigned char& v);
  CPDUReadArchive& operator>>(unsigned long& v);  // 32 bits
  CPDUReadArchive& operator>>(unsigned long long& v);
  // A block inside the bytes: its start (null for an empty one) and size;
  // false, with the position kept, when the count passes the end.
  bool ReadBlock(const unsigned char*& first, unsigned long& size);

  bool Failed() const { return m_failed; }
  bool AtEnd() const { return m_off >= m_size; }
  size_t Remaining() const { return m_size - m_off; }
  size_t Tell() const { return m_off; }
  const unsigned char* GetCurrent() const { return m_p + m_off; }
  const unsigned char* GetFirst() const { return m_p; }
  size_t GetSize() const { return m_size; }

 private:
  bool Take(size_t n, const unsigned char*& at);

  const unsigned char* m_p;
  size_t m_size;
  size_t m_off = 0;
  bool m_failed = false;
};

// The body of a node command.
class CPDUBag {
 public:
  virtual void SerializeTo(CPDUWriteArchive& ar) const = 0;

 protected:
  ~CPDUBag() = default;
};

class CPDUSenderCmdBag : public CPDUBag {
 public:
  // prefixed: the 8-bit and 64-bit zeros come first (object commands).
  CPDUSenderCmdBag(int prefixed, const unsigned char* data, unsigned long length)
      : m_prefixed(prefixed), m_data(data), m_length(length) {}
  void SerializeTo(CPDUWriteArchive& ar) const override;

 private:
  int m_prefixed;
  const unsigned char* m_data;
  unsigned long m_length;
};

class CPDUSenderPubdataBag : public CPDUBag {
 public:
  CPDUSenderPubdataBag(UserDataOpt opt, unsigned long room, unsigned long dataId,
                       const unsigned char* data, unsigned long size, const unsigned char* added,
                       unsigned long addedSize)
      : m_opt(opt), m_room(room), m_dataId(dataId), m_data(data), m_size(size), m_added(added),
        m_addedSize(addedSize) {}
  void SerializeTo(CPDUWriteArchive& ar) const override;

 private:
  UserDataOpt m_opt;
  unsigned long m_room, m_dataId;
  const unsigned char* m_data;
  unsigned long m_size;
  const unsigned char* m_added;
  unsigned long m_addedSize;
};

class CPDUSenderPridataBag : public CPDUBag {
 public:
  CPDUSenderPridataBag(UserDataOpt opt, unsigned long room, unsigned long dataId,
                       unsigned long userId, const unsigned char* data, unsigned long size,
                       const unsigned char* added, unsigned long addedSize)
      : m_opt(opt), m_room(room), m_dataId(dataId), m_userId(userId), m_data(data), m_size(size),
        m_added(added), m_addedSize(addedSize) {}
  void SerializeTo(CPDUWriteArchive& ar) const override;

 private:
  UserDataOpt m_opt;
  unsigned long m_room, m_dataId, m_userId;
  const unsigned char* m_data;
  unsigned long m_size;
  const unsigned char* m_added;
  unsigned long m_addedSize;
};

// Writes a whole node-command PDU: 7, 8, 0, 34, a 32-bit 0, the path, the
// command type, the body.
class CPDUSender {
 public:
  CPDUSender(const CPDNodePath& path, NodeCmdType type, const CPDUBag& bag);
  const unsigned char* GetFirst() const { return m_ar.GetFirst(); }
  unsigned long GetSize() const { return m_ar.GetSize(); }

 private:
  CPDUWriteArchive m_ar;
};

// Reads a PDU header over borrowed bytes; for a node command also the path
// and the command type, and the archive then stands at the body.
class CPDUReceiver {
 public:
  CPDUReceiver(const unsigned char* data, size_t length);
  // A node command whose header, path (at most 10 ids, all there) and
  // command type were read whole.
  bool bValidPdu() const { return m_valid; }
  // The same: a valid PDU is one whose path was read.
  bool bValidPath() const { return m_pathValid; }
  unsigned char GetPduType() const { return m_type; }
  unsigned char GetPDUType() const { return m_type; }
  const CPDNodePath& GetPath() const { return m_path; }
  CPDNodePath& GetPath() { return m_path; }
  // 0 when not valid.
  NodeCmdType GetCmdType() const { return m_cmd; }
  CPDUReadArchive& GetArchive() { return m_ar; }

 private:
  CPDUReadArchive m_ar;
  CPDNodePath m_path;
  unsigned char m_type = 0;
  NodeCmdType m_cmd = static_cast<NodeCmdType>(0);
  bool m_valid = false;
  bool m_pathValid = false;
};

// The records of a public- or private-data body, one at a time.
class CPDUReceiverBase {
 public:
  virtual ~CPDUReceiverBase() = default;
  // No record is current.
  bool Eof() const { return m_eof; }
  UserDataOpt GetOpt() const { return m_opt; }
  unsigned long GetRoomID() const { return m_room; }
  unsigned long GetDataID() const { return m_dataId; }
  const unsigned char* GetData() const { return m_data; }
  unsigned long GetDataSize() const { return m_dataSize; }
  const unsigned char* GetAddedData() const { return m_added; }
  unsigned long GetAddedSize() const { return m_addedSize; }
  // The next record; Eof() when the body holds no whole one.
  virtual void Next() = 0;

 protected:
  explicit CPDUReceiverBase(CPDUReadArchive& ar) : m_ar(ar) {}
  // Reads (id, data block) into id; false (and Eof) when cut short.
  bool ReadRecord(unsigned long& id);
  void ReadAdded();

  CPDUReadArchive& m_ar;
  UserDataOpt m_opt = static_cast<UserDataOpt>(0);
  unsigned long m_room = 0;
  unsigned long m_dataId = 0;
  const unsigned char* m_data = nullptr;
  unsigned long m_dataSize = 0;
  const unsigned char* m_added = nullptr;
  unsigned long m_addedSize = 0;
  bool m_eof = true;
};

// Records are (data id, data).
class CPDUReceiverPubdata : public CPDUReceiverBase {
 public:
  explicit CPDUReceiverPubdata(CPDUReadArchive& ar);
  void Next() override;
};

// One data id for the body; records are (user id, data).
class CPDUReceiverPridata : public CPDUReceiverBase {
 public:
  explicit CPDUReceiverPridata(CPDUReadArchive& ar);
  unsigned long GetUserID() const { return m_userId; }
  void Next() override;

 private:
  unsigned long m_userId = 0;
};
