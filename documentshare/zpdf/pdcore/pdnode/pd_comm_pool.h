// A node's file transfers. A file travels as shared-data blocks of at most
// 64000 bytes (each a 32-bit network-order offset, then the data), one
// global id per block; its description travels as public data of the node
// (room 3 when it starts, room 5 as blocks go out). Senders advance on a
// 50 ms run-loop timer shared by every pool, which exists while a pool
// does; receivers request their blocks one at a time and write them into a
// private temporary file.
//
// Packed file information (network order): size, name length B, B / 2
// 16-bit name units (zero-filled; the writer uses B = 12 * (L + 1) for a
// name of L characters), added length n, n bytes, first id, end id.
#pragma once

#include <cstdint>
#include <deque>
#include <list>
#include <string>
#include <vector>

#include "documentshare/include/hmf/kq/zu_file.h"
#include "documentshare/include/hmf/kq/zu_timer.h"
#include "documentshare/zpdf/pdcore/pdnode/pd_comm.h"
#include "documentshare/zpdf/pdcore/pdnode/pd_node_base.h"
#include "documentshare/zpdf/pdcore/pdnode/pd_node_cmd.h"

constexpr unsigned long kPDFileBlockSize = 64000;

// Blocks (and ids) of a file of s bytes: s / 64000 + 1.
inline unsigned long BlockNum(unsigned long s) { return s / kPDFileBlockSize + 1; }

// A temporary file of our own: "KQ" and a random number, plus the sender's
// extension when it is 1 to 8 letters or digits, created exclusively with
// mode 0600 in the private temporary folder; removed when destroyed.
class CPDPoolTempFile {
 public:
  CPDPoolTempFile() = default;
  CPDPoolTempFile(const CPDPoolTempFile&) = delete;
  CPDPoolTempFile& operator=(const CPDPoolTempFile&) = delete;
  ~CPDPoolTempFile() { Remove(); }

  // Creates the empty file; false when none could be made.
  bool Create(const std::wstring& extension);
  void Remove();
  const std::string& GetPath() const { return m_path; }

  // The extension kept for a name, empty when it does not qualify.
  static std::string SafeExtension(const std::wstring& extension);

 private:
  std::string m_path;
};

// One file's information record.
struct PDFileInfo {
  PDFileInfo() = default;
  // A local file to send (origin 1).
  PDFileInfo(unsigned long id, const wchar_t* path, const unsigned char* added,
             unsigned long addedSize);
  // Received packed bytes (origin 0): unpacked, and a temporary file made
  // for them; Valid() tells whether both worked.
  PDFileInfo(unsigned long id, const unsigned char* first, const unsigned char* last);
  PDFileInfo(const PDFileInfo&) = delete;
  PDFileInfo& operator=(const PDFileInfo&) = delete;

  void Pack(CPDUWriteArchive& ar) const;
  // False, with the fields as they were, for bytes that do not hold one
  // whole record.
  bool Unpack(const unsigned char* first, const unsigned char* last);
  // Non-zero state: the file's blocks are deleted on the server and their
  // ids given back. Then the record is deleted.
  void Release(int state);
  static void _Release(PDFileInfo* info) {
    if (info != nullptr) info->Release(0);
  }

  bool Valid() const { return m_bValid; }
  // The extension of the sender's file name (after the last dot of its
  // last part).
  std::wstring GetExtension() const;

  unsigned long m_dwID = 0;
  CPDPoolTempFile m_oTempName;
  int m_nOrigin = 0;
  std::wstring m_strFileName;
  std::vector<unsigned char> m_added;
  unsigned long m_dwSize = 0;
  unsigned long m_dwFirstID = 0;
  unsigned long m_dwEndID = 0;
  unsigned long m_dwTransferred = 0;
  // A block of the file lay past the size its record gives: the record's
  // size is damaged.
  bool m_bOverrun = false;

 private:
  bool m_bValid = false;
};

// The options of one timer tick; bit 0: shared data may be sent.
class CrackOpt {
 public:
  enum Opt : uint32_t { OPT_SEND_SHAREDDATA = 1 };
  bool CanSendSharedData() const { return (m_flags & OPT_SEND_SHAREDDATA) != 0; }
  uint32_t Valid() const { return m_flags; }
  void SetFlag(uint32_t opt) { m_flags |= opt; }

 private:
  uint32_t m_flags = 7;
};

class CDataRequest;

class ISharedDataSink {
 public:
  virtual void OnSharedData(CDataRequest& request, unsigned long globalId,
                            unsigned long memHandle) = 0;

 protected:
  ~ISharedDataSink() = default;
};

// Fetches a series of blocks, one outstanding at a time. A block that comes
// without memory is asked for again, three times at most; then the request
// has failed.
class CDataRequest : public IArmSharedDataSink {
 public:
  explicit CDataRequest(ISharedDataSink* sink) : m_pSink(sink) {}
  CDataRequest(const CDataRequest&) = delete;
  CDataRequest& operator=(const CDataRequest&) = delete;
  virtual ~CDataRequest();

  void AddTask(unsigned long firstId, unsigned long count);
  void TrimTask();
  int SharedDataReceived(unsigned long session, unsigned long globalId, unsigned long memHandle,
                         short result) override;
  using IArmSharedDataSink::SharedDataReceivedEx;
  virtual int SharedDataReceivedEx(unsigned long, unsigned long, unsigned long, unsigned long,
                                   unsigned long, short);
  // Nothing queued and nothing outstanding.
  bool Eof() const { return m_queue.empty() && m_outstanding.empty(); }
  bool Failed() const { return m_bFailed; }
  size_t QueuedCount() const { return m_queue.size(); }

  static CDataRequest* pFirstSink;

 private:
  ISharedDataSink* m_pSink;
  std::deque<unsigned long> m_queue;
  std::list<unsigned long> m_outstanding;
  std::list<std::pair<unsigned long, int>> m_retries;  // id, times asked again
  bool m_bInTrim = false;
  bool m_bTrimAgain = false;
  bool m_bFailed = false;
};

class CFileSending : public IRequestGlobalIDSink {
 public:
  CFileSending(CPDNodeComm& owner, PDFileInfo& info);
  CFileSending(const CFileSending&) = delete;
  CFileSending& operator=(const CFileSending&) = delete;
  virtual ~CFileSending();

  bool Valid() const { return m_file.GetFD() != -1; }
  unsigned long GetID() const { return m_dwID; }
  CPDNodeComm& GetOwner() const { return m_owner; }
  void OnGlobalID(unsigned long count, unsigned long firstId) override;
  bool ReadFile();
  // True when the whole file went out (or its ids were refused).
  bool Crack(CrackOpt& opt);

 private:
  void Announce(PublicDataRoom room, unsigned long param0, unsigned long param1);

  CPDNodeComm& m_owner;
  PDFileInfo* m_pInfo;
  unsigned long m_dwID;
  ZU::CAnsiFileT<ZU::CNullArchiveBaseT<ZU::swap_traits_auto>> m_file;
  unsigned long m_dwSize = 0;
  unsigned long m_dwReadOffset = 0;
  unsigned long m_dwCurID = 0;
  unsigned long m_dwEndID = 0;
  ZU::CMemory m_block;  // read, not sent yet
  bool m_bRefused = false;
};

class CFileReceiving : public ISharedDataSink {
 public:
  CFileReceiving(CPDNodeComm& owner, PDFileInfo& info);
  CFileReceiving(const CFileReceiving&) = delete;
  CFileReceiving& operator=(const CFileReceiving&) = delete;
  virtual ~CFileReceiving();

  bool Valid() const { return m_fd != -1 || m_bClosed; }
  unsigned long GetID() const { return m_dwID; }
  CPDNodeComm& GetOwner() const { return m_owner; }
  int AddTask(const PDFileInfo& announced);
  void OnSharedData(CDataRequest& request, unsigned long globalId,
                    unsigned long memHandle) override;
  void NotifyOwner();
  bool IsClosed() const { return m_bClosed; }
  unsigned long GetWritten() const { return m_dwWritten; }

 private:
  void Close();

  CDataRequest m_oRequest;
  PDFileInfo* m_pInfo;
  CPDNodeComm& m_owner;
  unsigned long m_dwID;
  int m_fd = -1;
  unsigned long m_dwWritten = 0;
  unsigned long m_dwNextID = 0;
  bool m_bClosed = false;
};

class CPDCommPool {
 public:
  explicit CPDCommPool(CPDNodeComm& owner);
  CPDCommPool(const CPDCommPool&) = delete;
  CPDCommPool& operator=(const CPDCommPool&) = delete;
  ~CPDCommPool();

  bool SendFile(unsigned long fileId, const wchar_t* path, const unsigned char* added,
                unsigned long addedSize);
  bool ReceiveFile(unsigned long fileId, const unsigned char* first, const unsigned char* last);
  bool ReceiveFileDataIDs(unsigned long fileId, const unsigned char* first,
                          const unsigned char* last);
  bool DeleteFile(unsigned long fileId);
  bool Crack(CrackOpt& opt);
  static int OnTimer(unsigned long);
  CPDNodeComm& GetOwner() const { return m_owner; }

  CFileReceiving* FindReceiver(unsigned long fileId);
  size_t SenderCount() const { return m_senders.size(); }
  size_t ReceiverCount() const { return m_receivers.size(); }

  // Every live pool, in the order they were made.
  static std::vector<CPDCommPool*> s_aPoll;
  typedef ZU::CTimer<50ul, CPDCommPool> Timer;

 private:
  CPDNodeComm& m_owner;
  std::list<CFileSending*> m_senders;
  std::list<CFileReceiving*> m_receivers;
  std::list<CDataRequest*> m_requests;  // nothing fills it
};
