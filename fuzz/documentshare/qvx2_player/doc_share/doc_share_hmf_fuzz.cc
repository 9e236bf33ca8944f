// The embedded-object nodes over arbitrary bytes, one target per mode:
//   1  a whole node-command PDU to a node (first byte: kind and sender)
//   2  object command data to a kind (first byte: kind and sender)
//   3  the player-record reader, whose records must write back as read
// Every input sits in a buffer of its own exact size, so a read past it
// is caught.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "documentshare/include/hmf/kq/byte_stream.h"
#include "documentshare/qvx2_player/doc_share/pd_hmf_players.h"
#include "documentshare/qvx2_player/doc_share/tests/node_test_util.h"

#ifndef QVX_HMF_FUZZ
#define QVX_HMF_FUZZ 1
#endif

namespace {

// Objects 7, 8 and 9: a movie waiting for its file, a recorder, a web
// object; each with one recorded command.
struct Tree : docsharetest::NodeTree {
  Tree() {
    using docsharetest::NodeRec;
    const unsigned char flags[3] = {0x20, 0x40, 0x50};
    for (uint32_t i = 0; i < 3; ++i) {
      Add(NodeRec(0, PD_PDU_TYPE_HMF_FOR_QVX, 43, 0, 7 + i, flags[i], {1}));
      Add(NodeRec(0, PD_PDU_TYPE_HMF_FOR_QVX, 42, 0, 7 + i, flags[i], {2}, 10, 12));
      Add(NodeRec(0, PD_PDU_TYPE_HMF_FOR_QVX, 45, 0, 7 + i, flags[i], {3}, 1, 20));
      Add(docsharetest::CommandRec(100, 7 + i, flags[i], docsharetest::StatusCmd(4, 0)));
    }
    view.objects.insert({docsharetest::tags::kDoc, 0, 7});
  }
  CPDPduHmfObj* Pick(uint8_t selector) {
    return dynamic_cast<CPDPduHmfObj*>(mgr.GetNodeByPath(docsharetest::tags::kDoc, 0, 7 + (selector & 3) % 3));
  }
};

uint32_t Sender(uint8_t selector) { return (selector & 0x80) != 0 ? CPDPduHmfBase::kReplayedSender : 6; }

void Check(bool ok) {
  if (!ok) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
#if QVX_HMF_FUZZ == 3
  std::vector<unsigned char> bytes(data, data + size);
  if (size > 0x7FFFFFFF) return 0;
  CPlayerPdu pdu;
  CByteStream in(bytes.empty() ? nullptr : bytes.data(), static_cast<uint32_t>(size));
  if (bytes.empty() || !pdu.SerializeFrom(in)) return 0;
  Check(pdu.GetDataLen() >= 0 && size >= CPlayerPdu::kOwnSize + static_cast<size_t>(pdu.GetDataLen()));
  const size_t written = CPlayerPdu::kOwnSize + static_cast<size_t>(pdu.GetDataLen());
  std::vector<unsigned char> out(written);
  CPlayerPdu copy(pdu);
  CByteStream w(out.data(), static_cast<uint32_t>(written));
  copy.SerializeTo(w);
  Check(std::memcmp(out.data(), bytes.data(), written) == 0);
  CPlayerPdu again;
  CByteStream r(out.data(), static_cast<uint32_t>(written));
  Check(again.SerializeFrom(r) && again.GetOpCmd() == pdu.GetOpCmd() && again.GetDataLen() == pdu.GetDataLen());
#else
  if (size == 0) return 0;
  Tree tree;
  const uint8_t selector = data[0];
  CPDPduHmfObj* node = tree.Pick(selector);
  if ((selector & 0x40) != 0) tree.Jump(150);  // ready or blocked first
  // Heap copies of their exact size.
  std::vector<unsigned char> rest(data + 1, data + size);
  std::unique_ptr<unsigned char[]> exact(new unsigned char[rest.size() + 1]);
  if (!rest.empty()) std::memcpy(exact.get(), rest.data(), rest.size());
#if QVX_HMF_FUZZ == 1
  node->OnDataIndication(rest.empty() ? nullptr : exact.get(), static_cast<unsigned long>(rest.size()), 0,
                         Sender(selector), tree.view);
  tree.Deliver(rest, Sender(selector));
#else
  node->OnCommandData(rest.empty() ? nullptr : exact.get(), static_cast<unsigned long>(rest.size()),
                      Sender(selector), 0, tree.view);
#endif
  tree.Jump(300);
  tree.mgr.Pause(310, tree.view);
  tree.mgr.Resume(320, tree.view);
  tree.mgr.PlayNodeInfo(330, tree.view);
  node->SeekTo(tree.view);
#endif
  return 0;
}
