// Elements and search predicates of the shapes the communication node tree
// and the recorded-document player use the containers and archives with
// (transfer jobs, information records, block ids, sink mappings, nodes), and
// a node path written to an archive, for the container and archive tests.
#pragma once

#include <cstddef>

#include "documentshare/zpdf/pdcore/pdnode/pd_node_path.h"
#include "documentshare/include/hmf/kq/kq_container.h"

// Jobs with GetID().
struct FindByGetID {
  template <class Job>
  int operator()(Job* job, unsigned long id) const {
    return job != nullptr && job->GetID() == id;
  }
};

// Nodes with GetNodeID().
struct FindByNodeID {
  template <class Node>
  int operator()(Node* node, unsigned long id) const {
    return node != nullptr && node->GetNodeID() == id;
  }
};

// A data block's local and global id.
struct BlockID {
  unsigned long nLocalID;
  unsigned long nGlobalID;
};

// Information records keep their id in their first field, nID; a block id
// is found by its local id.
struct FindByID {
  template <class Record>
  int operator()(Record* rec, unsigned long id) const {
    return rec != nullptr && rec->nID == id;
  }
  int operator()(const BlockID& b, unsigned long id) const { return b.nLocalID == id; }
};

struct FindByGlobalID {
  int operator()(const BlockID& b, unsigned long id) const { return b.nGlobalID == id; }
};

class IRequestGlobalIDSink;

class CAllocHandleSinkMap {
 public:
  struct SinkMapping {
    unsigned long nNum;
    IRequestGlobalIDSink* pSink;
    bool operator==(const SinkMapping& o) const { return nNum == o.nNum && pSink == o.pSink; }
  };
  struct FindBySink {
    int operator()(const SinkMapping& m, IRequestGlobalIDSink* sink) const {
      return m.pSink == sink;
    }
  };
  struct FindByNum {
    int operator()(const SinkMapping& m, unsigned long num) const { return m.nNum == num; }
  };
};

namespace ZU {

template <class Archive, class T, unsigned long N>
Archive& operator<<(Archive& ar, const CPath<T, N>& path) {
  path.SerialTo(ar);
  return ar;
}

}  // namespace ZU
