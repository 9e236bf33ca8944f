// A node's records of its shared data: the block ids it knows, the
// information of its files and the share information of each block, in
// the order they were added. The bag
// owns every record; removing one releases it.
#pragma once

#include <algorithm>
#include <list>

#include "documentshare/zpdf/pdcore/pdnode/pd_comm_disp.h"
#include "documentshare/zpdf/pdcore/pdnode/pd_comm_pool.h"

// Releases a record with the given state.
struct Release_FileInfo {
  int m_state;
  explicit Release_FileInfo(int state) : m_state(state) {}
  template <class T>
  void operator()(T* record) const {
    if (record != nullptr) record->Release(m_state);
  }
};

// A record with the given own id.
struct FindByID {
  unsigned long m_id;
  explicit FindByID(unsigned long id) : m_id(id) {}
  template <class T>
  bool operator()(const T* record) const {
    return record != nullptr && record->m_dwID == m_id;
  }
  bool operator()(const BlockID& block) const { return block.m_dwID == m_id; }
};

// A block id with the given global id.
struct FindByGlobalID {
  unsigned long m_globalId;
  explicit FindByGlobalID(unsigned long globalId) : m_globalId(globalId) {}
  bool operator()(const BlockID& block) const { return block.m_dwGlobalID == m_globalId; }
};

// A cursor over an owned list of records, at the first record to begin
// with; lookups stop at the first match in list order.
template <class T>
class CInfoRecd {
 public:
  explicit CInfoRecd(std::list<T*>& records) : m_list(records), m_it(records.begin()) {}

  template <class Pred>
  T* find(Pred pred) {
    m_it = std::find_if(m_list.begin(), m_list.end(), pred);
    return get();
  }
  T* get() const { return m_it == m_list.end() ? nullptr : *m_it; }
  bool eof() const { return m_it == m_list.end(); }
  void next() {
    if (m_it != m_list.end()) ++m_it;
  }
  void push_back(T* record) { m_list.push_back(record); }
  size_t size() const { return m_list.size(); }

  // Removes and releases the record under the cursor; the cursor moves to
  // the one after it.
  void erase(int state) {
    if (m_it == m_list.end()) return;
    T* record = *m_it;
    m_it = m_list.erase(m_it);
    Release_FileInfo{state}(record);
  }
  // Removes and releases every record.
  void clear(int state) {
    while (!m_list.empty()) {
      T* record = m_list.front();
      m_list.pop_front();
      Release_FileInfo{state}(record);
    }
    m_it = m_list.end();
  }

 private:
  std::list<T*>& m_list;
  typename std::list<T*>::iterator m_it;
};

typedef CInfoRecd<PDShareInfo> CShareInfoRecd;
typedef CInfoRecd<PDFileInfo> CFileInfoRecd;

class CPDDataInfoBag {
 public:
  CPDDataInfoBag() = default;
  CPDDataInfoBag(const CPDDataInfoBag&) = delete;
  CPDDataInfoBag& operator=(const CPDDataInfoBag&) = delete;
  ~CPDDataInfoBag() {
    GetFileInfoRec().clear(0);
    GetShareInfoRec().clear(0);
  }

  // Releases the records with the given state and deletes the bag.
  void Release(int state) {
    GetFileInfoRec().clear(state);
    GetShareInfoRec().clear(state);
    delete this;
  }

  std::list<BlockID>& GetBlockIDRec() { return m_blockIds; }
  // The first block id that matches, or null.
  template <class Pred>
  BlockID* FindBlockID(Pred pred) {
    auto it = std::find_if(m_blockIds.begin(), m_blockIds.end(), pred);
    return it == m_blockIds.end() ? nullptr : &*it;
  }
  // Removes the first block id that matches; false when none does.
  template <class Pred>
  bool EraseBlockID(Pred pred, BlockID* removed = nullptr) {
    auto it = std::find_if(m_blockIds.begin(), m_blockIds.end(), pred);
    if (it == m_blockIds.end()) return false;
    if (removed != nullptr) *removed = *it;
    m_blockIds.erase(it);
    return true;
  }
  CShareInfoRecd GetShareInfoRec() { return CShareInfoRecd(m_shareInfos); }
  CFileInfoRecd GetFileInfoRec() { return CFileInfoRecd(m_fileInfos); }

 private:
  std::list<BlockID> m_blockIds;
  std::list<PDFileInfo*> m_fileInfos;
  std::list<PDShareInfo*> m_shareInfos;
};
