// A viewer for the embedded-object nodes' tests: it decodes the object
// command data every node-command PDU carries to a live object, has the
// page it shows active and ready, and the objects the test puts in it; and
// makers of the nodes' recorded records.
#pragma once

#include <cstdint>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "documentshare/zpdf/pdcore/pdnode/pd_node_cmd.h"
#include "documentshare/qvx2_player/doc_share/pd_pdu_doc.h"
#include "documentshare/qvx2_player/doc_share/tests/doc_share_test_util.h"
#include "documentshare/qvx2_player/doc_share/tests/log_doc_view.h"

namespace docsharetest {

class NodeView : public LogView {
 public:
  // Object command data, in the order the live objects got it.
  std::vector<Bytes> commands;
  // Other node commands: (command type, room) of data requests and answers.
  std::vector<std::pair<uint32_t, uint32_t>> others;
  std::set<std::tuple<unsigned long, unsigned long, unsigned long>> objects;

  int QVX_OnDataIndication(unsigned short priority, unsigned char* bytes, unsigned long length,
                           unsigned long sender) override {
    CPDUReceiver rx(bytes, length);
    if (!rx.bValidPdu()) return LogView::QVX_OnDataIndication(priority, bytes, length, sender);
    CPDUReadArchive& ar = rx.GetArchive();
    if (rx.GetCmdType() == PD_NODECMD_OBJECT_DATA) {
      unsigned char flag = 0;
      unsigned long long reserved = 0;
      const unsigned char* data = nullptr;
      unsigned long size = 0;
      ar >> flag >> reserved;
      if (ar.ReadBlock(data, size)) commands.push_back(Bytes(data, data + size));
      log.push_back("cmd");
    } else {
      unsigned long opt = 0, room = 0;
      ar >> opt >> room;
      others.push_back({rx.GetCmdType(), static_cast<uint32_t>(room)});
      log.push_back("node");
    }
    return 0;
  }
  bool QVX_IsPageReady(unsigned long, int) override { return true; }
  bool QVX_IsHMFObjectExist(unsigned long d, unsigned long p, unsigned long o) override {
    return objects.count({d, p, o}) != 0;
  }
  int QVX_GetActivePageID(unsigned long d) override { return QVX_GetCurrentPagePos(d); }
  // Shows page 0 of the document, as a jump there leaves it.
  void Show(unsigned long doc) {
    docs.insert(doc);
    pages.insert({doc, 0});
    current[doc] = 0;
    active = doc;
  }
  std::vector<Bytes> TakeCommands() { return std::exchange(commands, {}); }
};

// Little-endian u32 words.
inline Bytes Words(std::initializer_list<uint32_t> words) {
  Bytes out;
  for (uint32_t w : words)
    for (int b = 0; b < 4; ++b) out.push_back(static_cast<unsigned char>(w >> (8 * b)));
  return out;
}

// A video-status command (sub-command 10): scene, reserved 0, position
// {0, pos, advance}, properties.
inline Bytes StatusCmd(uint32_t scene, int32_t pos, uint32_t advance = 0, uint32_t p0 = 0, uint32_t p1 = 0,
                       uint32_t p2 = 0) {
  return Words({40, 10, scene, 0, 0, static_cast<uint32_t>(pos), advance, p0, p1, p2});
}

// The same, run on by runOn ms of play since its command: the kind word
// tells how much of the position that is.
inline Bytes RunOnStatusCmd(uint32_t scene, int32_t pos, uint32_t runOn, uint32_t advance = 0) {
  return Words({40, 10, scene, 0, runOn, static_cast<uint32_t>(pos), advance, 0, 0, 0});
}

// A whole node-command PDU to object (doc, page, obj).
inline Bytes NodePdu(uint32_t doc, uint32_t page, uint32_t obj, NodeCmdType type, const CPDUBag& bag) {
  CPDNodePath path;
  path.Push(doc);
  path.Push(page);
  path.Push(obj);
  CPDUSender pdu(path, type, bag);
  return Bytes(pdu.GetFirst(), pdu.GetFirst() + pdu.GetSize());
}

inline Bytes CommandPdu(uint32_t doc, uint32_t page, uint32_t obj, const Bytes& data) {
  return NodePdu(doc, page, obj, PD_NODECMD_OBJECT_DATA,
                 CPDUSenderCmdBag(1, data.empty() ? nullptr : data.data(), static_cast<unsigned long>(data.size())));
}

// A request of the live object (option 18) for a room's recorded data.
inline Bytes RequestPdu(uint32_t doc, uint32_t page, uint32_t obj, uint32_t room,
                        UserDataOpt opt = PD_USERDATA_ASK_ALL) {
  return NodePdu(doc, page, obj, PD_NODECMD_PUBLIC_DATA, CPDUSenderPubdataBag(opt, room, 0, nullptr, 0, nullptr, 0));
}

// A recorded record of an embedded object on a page of tags::kDoc.
inline CPDPduIntp* NodeRec(uint32_t time, unsigned char type, unsigned char event, uint32_t page, uint32_t obj,
                           unsigned char flag, const Bytes& pdu, uint32_t ex1 = kPDNoID, uint32_t ex2 = kPDNoID) {
  auto* r = new CUFNodeCommandPduIntp;
  r->SetTime(time);
  r->SetType(type);
  r->SetEventType(event);
  r->SetDocID(tags::kDoc);
  r->SetPageID(page);
  r->SetObjectID(obj);
  r->SetFlag(flag);
  r->SetExParam1(ex1);
  r->SetExParam2(ex2);
  r->CopyPduData(pdu.data(), static_cast<unsigned long>(pdu.size()));
  return r;
}

inline CPDPduIntp* CommandRec(uint32_t time, uint32_t obj, unsigned char flag, const Bytes& data,
                              uint32_t ex2 = kPDNoID) {
  return NodeRec(time, PD_PDU_TYPE_NODE_COMMAND, 44, 0, obj, flag, CommandPdu(tags::kDoc, 0, obj, data), kPDNoID,
                 ex2);
}

}  // namespace docsharetest

namespace docsharetest {

class RecordingOwner : public IPDPduMgrOwner {
 public:
  std::vector<std::tuple<unsigned long, unsigned long, unsigned long>> blocks;
  int unblocks = 0;
  bool Block(unsigned long d, unsigned long p, unsigned long o) override {
    blocks.push_back({d, p, o});
    return true;
  }
  bool UnBlock() override {
    ++unblocks;
    return true;
  }
  // The meeting's time, as the test moves it.
  uint32_t now = 0;
  uint32_t MeetingTime() override { return now; }
};

// A tree with one document of one page (0), shown from 0, and the view
// showing it.
struct NodeTree {
  NodeTree() {
    using namespace tags;
    mgr.AddPduIntp(Rec(0, kDocT, kDocNew, kDoc, kPDNoID, 1));
    mgr.AddPduIntp(Rec(0, kDocT, kDocSwitch, kDoc, kPDNoID, 2));
    mgr.AddPduIntp(Rec(0, kPageT, kPageNew, kDoc, 0, 3));
    mgr.AddPduIntp(Rec(0, kPageT, kPageSwitch, kDoc, 0, 4));
    view.Show(kDoc);
  }
  void Add(CPDPduIntp* r) { mgr.AddPduIntp(r); }
  template <class T>
  T* Node(uint32_t obj) {
    return dynamic_cast<T*>(mgr.GetNodeByPath(tags::kDoc, 0, obj));
  }
  // A PDU of the live object, as the player loops it back.
  bool Deliver(const Bytes& pdu, uint32_t channel = 6) {
    return mgr.OnDataIndication(pdu.data(), static_cast<unsigned long>(pdu.size()), 0, channel, view);
  }
  bool Jump(uint32_t t) { return mgr.FindDoc(tags::kDoc)->Jump(t, view); }

  RecordingOwner owner;
  CPDPduMgr mgr{owner};
  NodeView view;
};

}  // namespace docsharetest
