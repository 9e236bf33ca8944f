// Records of a node's received data: block ids, share information, and the
// dispatch records a node's DispatchCommData receives. Dispatch records
// are built on the stack; their pointers refer to the received bytes (a
// shared-data record to its own copy) and hold only during the call.
#pragma once

#include <cstdint>

#include "documentshare/zpdf/pdcore/pdnode/pd_node_base.h"
#include "documentshare/zpdf/pdcore/pdnode/pd_node_cmd.h"

struct PDFileInfo;

// A shared-data block: the object's id for it and the engine's global id.
struct BlockID {
  unsigned long m_dwID = 0;
  unsigned long m_dwGlobalID = 0;
};

// One announced shared-data block: its id, global id and description.
class PDShareInfo {
 public:
  explicit PDShareInfo(unsigned long id) : m_dwID(id) {}
  PDShareInfo(unsigned long id, unsigned long globalId) : m_dwID(id), m_dwGlobalID(globalId) {}
  // The description is copied only when both data and size are non-zero.
  PDShareInfo(unsigned long id, unsigned long globalId, const unsigned char* data,
              unsigned long size);
  PDShareInfo(const PDShareInfo&) = delete;
  PDShareInfo& operator=(const PDShareInfo&) = delete;
  ~PDShareInfo();

  // Destroys and deletes the record.
  void Release(int state);
  // The global id, then the description as a block.
  void Pack(CPDUWriteArchive& ar) const;

  unsigned long m_dwID = 0;
  unsigned long m_dwGlobalID = 0;
  unsigned long m_dwSize = 0;
  unsigned char* m_pData = nullptr;
  unsigned char m_bRecorded = 0;
};

struct SharedDataInfo {
  unsigned long m_dwID = 0;
  unsigned long m_dwGlobalID = 0;
  unsigned long m_dwSize = 0;
  const unsigned char* m_pData = nullptr;
};

struct RoomData {
  unsigned long m_dwID = 0;
  const unsigned char* m_pData = nullptr;
  unsigned long m_dwSize = 0;
};

enum DispatchType : uint32_t {
  PD_DISP_SHAREDDATA = 1,
  PD_DISP_FILERECEIVING = 2,
  PD_DISP_DATAINFO = 100,
  PD_DISP_CMD = 200,
  PD_DISP_PUBLICDATA = 300,
  PD_DISP_STATUSDATA = 400,
};

// A kind's dispatch type plus the option or command type it carries.
constexpr uint32_t DispOf(DispatchType base, uint32_t n) { return uint32_t{base} + n; }

class CPDCommDisp {
 public:
  explicit CPDCommDisp(uint32_t type) : m_type(type) {}
  uint32_t GetType() const { return m_type; }

 private:
  uint32_t m_type;
};

// A received shared-data block: a private copy of the memory block's
// bytes, freed with the record.
class CPDCommDispSharedData : public CPDCommDisp {
 public:
  // Copies the bytes of the memory-block table's block memHandle (none
  // when the handle names no block).
  CPDCommDispSharedData(unsigned long id, unsigned long memHandle);
  // Copies [data, data + size).
  CPDCommDispSharedData(unsigned long id, const unsigned char* data, unsigned long size);
  CPDCommDispSharedData(const CPDCommDispSharedData&) = delete;
  CPDCommDispSharedData& operator=(const CPDCommDispSharedData&) = delete;
  ~CPDCommDispSharedData();
  unsigned long GetID() const { return m_dwID; }
  const unsigned char* GetFirst() const { return m_pData; }
  unsigned long GetSize() const { return m_dwSize; }

 private:
  unsigned long m_dwID;
  unsigned char* m_pData = nullptr;
  unsigned long m_dwSize = 0;
};

class CPDCommDispFileReceiving : public CPDCommDisp {
 public:
  explicit CPDCommDispFileReceiving(PDFileInfo& info)
      : CPDCommDisp(PD_DISP_FILERECEIVING), m_info(info) {}
  PDFileInfo& GetFileInfo() const { return m_info; }

 private:
  PDFileInfo& m_info;
};

// Added data: first and last pointer, both null when none.
class CPDCommDispAdded {
 public:
  const unsigned char* GetAddedFirst() const { return m_addedFirst; }
  const unsigned char* GetAddedLast() const { return m_addedLast; }

 protected:
  CPDCommDispAdded(const unsigned char* added, unsigned long size)
      : m_addedFirst(added && size ? added : nullptr),
        m_addedLast(added && size ? added + size : nullptr) {}

 private:
  const unsigned char* m_addedFirst;
  const unsigned char* m_addedLast;
};

class CPDCommDispDataInfo : public CPDCommDisp, public CPDCommDispAdded {
 public:
  CPDCommDispDataInfo(UserDataOpt opt, unsigned long num, const SharedDataInfo* info,
                      const unsigned char* added = nullptr, unsigned long addedSize = 0)
      : CPDCommDisp(DispOf(PD_DISP_DATAINFO, opt)),
        CPDCommDispAdded(added, addedSize), m_opt(opt),
        m_num(num), m_info(info) {}
  UserDataOpt GetOpt() const { return m_opt; }
  unsigned long GetNum() const { return m_num; }
  const SharedDataInfo* GetInfo() const { return m_info; }

 private:
  UserDataOpt m_opt;
  unsigned long m_num;
  const SharedDataInfo* m_info;
};

// A node command handed on unread: the archive stands at its body.
class CPDCommDispCmd : public CPDCommDisp {
 public:
  CPDCommDispCmd(NodeCmdType type, CPDUReadArchive& ar, short priority, unsigned long senderId)
      : CPDCommDisp(DispOf(PD_DISP_CMD, type)),
        m_cmd(type), m_ar(ar), m_priority(priority),
        m_senderId(senderId) {}
  CPDUReadArchive& GetStream() const { return m_ar; }
  NodeCmdType GetCmdType() const { return m_cmd; }
  unsigned long GetSenderId() const { return m_senderId; }
  short GetPriority() const { return m_priority; }

 private:
  NodeCmdType m_cmd;
  CPDUReadArchive& m_ar;
  short m_priority;
  unsigned long m_senderId;
};

class CPDCommDispPublicData : public CPDCommDisp, public CPDCommDispAdded {
 public:
  CPDCommDispPublicData(UserDataOpt opt, unsigned long num, const RoomData* data,
                        const unsigned char* added, unsigned long addedSize)
      : CPDCommDisp(DispOf(PD_DISP_PUBLICDATA, opt)),
        CPDCommDispAdded(added, addedSize), m_opt(opt),
        m_num(num), m_data(data) {}
  UserDataOpt GetOpt() const { return m_opt; }
  unsigned long GetNum() const { return m_num; }
  const RoomData* GetData() const { return m_data; }

 private:
  UserDataOpt m_opt;
  unsigned long m_num;
  const RoomData* m_data;
};

class CPDCommDispStatueData : public CPDCommDisp, public CPDCommDispAdded {
 public:
  CPDCommDispStatueData(UserDataOpt opt, unsigned long dataId, unsigned long num,
                        const RoomData* data, const unsigned char* added, unsigned long addedSize)
      : CPDCommDisp(DispOf(PD_DISP_STATUSDATA, opt)),
        CPDCommDispAdded(added, addedSize), m_opt(opt),
        m_dataId(dataId), m_num(num), m_data(data) {}
  UserDataOpt GetOpt() const { return m_opt; }
  unsigned long GetType() const { return m_dataId; }
  unsigned long GetNum() const { return m_num; }
  const RoomData* GetData() const { return m_data; }
  const unsigned char* GetAddedMem() const { return GetAddedFirst(); }
  uint32_t GetDispatchType() const { return CPDCommDisp::GetType(); }

 private:
  UserDataOpt m_opt;
  unsigned long m_dataId;
  unsigned long m_num;
  const RoomData* m_data;
};
