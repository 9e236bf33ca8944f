// Node-command PDUs: delivery through a small node tree (its object's
// transport and transfer pool take public and private data), then the header
// and path, then the public- or private-data records of the body. Every
// record handed out must lie inside the input.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "documentshare/zpdf/pdcore/pdnode/pd_comm.h"
#include "documentshare/zpdf/pdcore/pdnode/pd_node_base.h"
#include "documentshare/zpdf/pdcore/pdnode/pd_node_cmd.h"

namespace {

struct Node : CPDNodeBase {
  Node(CPDNodeBase* parent, unsigned long id) : CPDNodeBase(parent), m_id(id) {}
  unsigned long GetNodeID() const override { return m_id; }
  unsigned long m_id;
};

Node* g_object = nullptr;

// Root, document 0x10, page 2, object 7: the seeds' path.
Node* Tree() {
  static Node* root = [] {
    auto* r = new Node(nullptr, 0);
    g_object = new Node(new Node(new Node(r, 0x10), 2), 7);
    PDSetRootNode(r);
    return r;
  }();
  return root;
}

void CheckInside(const CPDUReceiverBase& rx, const uint8_t* data, size_t size) {
  const auto inside = [&](const unsigned char* p, unsigned long n) {
    if (n == 0) return;
    if (p < data || n > size || p + n > data + size) std::abort();
  };
  inside(rx.GetData(), rx.GetDataSize());
  inside(rx.GetAddedData(), rx.GetAddedSize());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Tree();
  std::vector<unsigned char> copy(data, data + size);
  CPDComm::OnDataIndication(copy.data(), copy.size(), 0, 1);
  // What the transport and the pool kept goes before the next input.
  g_object->GetDataTranser().DestroyCommPool();
  g_object->CloseCommLinks();

  CPDUReceiver pdu(data, size);
  if (!pdu.bValidPdu() || !pdu.bValidPath()) return 0;
  if (pdu.GetPath().GetCount() > 10) std::abort();
  CPDUReadArchive& ar = pdu.GetArchive();
  if (pdu.GetCmdType() == PD_NODECMD_PUBLIC_DATA) {
    CPDUReceiverPubdata rx(ar);
    for (; !rx.Eof(); rx.Next()) CheckInside(rx, data, size);
  } else if (pdu.GetCmdType() == PD_NODECMD_PRIVATE_DATA) {
    CPDUReceiverPridata rx(ar);
    for (; !rx.Eof(); rx.Next()) CheckInside(rx, data, size);
  }
  return 0;
}
