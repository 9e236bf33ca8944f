// Writes the dispatcher fuzz target's seeds with our own PDU writers, each
// behind a sender byte: the session-level types, every family (with its
// trailing data) and a node command for the embedded-object runtime.
#include <string>
#include <vector>

#include "documentshare/zpdf/pdcore/pdnode/pd_node_cmd.h"
#include "documentshare/include/hmf/kq/pd_archive.h"
#include "documentshare/zpdf/pdcore/pddoc/pd_document.h"
#include "documentshare/zpdf/pdcore/model/pd_document_header.h"
#include "documentshare/zpdf/pdcore/pdpage/pd_wb_page_header.h"
#include "documentshare/zpdf/pdcore/pdu/pd_event_pdu.h"
#include "documentshare/zpdf/pdcore/pdu/pd_session_pdu.h"
#include "fuzz/documentshare/dvsrc/dv_seed_file.h"

namespace {

// Each seed is one archive: the sender byte, the serialized PDU, then the optional tail with the
// data that follows the record. The target uses the low two bits of the first byte to pick the
// sender: 0 the server, 1 the presenter, 2 a replay, 3 someone else. Document 7 is the one the
// target has open, with pages 0 to 4, so the PDUs meant for an existing document name it. A PDU
// that fails to serialize leaves no file.
void Save(const std::string& dir, const std::string& name, unsigned char sender, CPDNetworkPDU& pdu,
          const std::vector<unsigned char>& tail = {}) {
  CPDMemArchive ar;
  ar.Write(&sender, 1);
  if (!pdu.SerializeToArchive(ar, nullptr, 3)) return;
  if (!tail.empty()) ar.Write(tail.data(), static_cast<unsigned long>(tail.size()));
  dvseeds::Save(dir, name, ar);
}

// Copies the whole archive out, because Save takes a tail as plain bytes and builds an archive of
// its own.
std::vector<unsigned char> Bytes(CPDMemArchive& ar) {
  return std::vector<unsigned char>(ar.GetBuffer(), ar.GetBuffer() + ar.GetArchiveSize());
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return 1;
  const std::string dir = argv[1];
  CPDApplicationPDU app;
  app.SetApplication(5);
  Save(dir, "application", 0, app);
  CPDPriviledgePDU rights;
  rights.SetAction(1);
  rights.SetPriviledge(0x0F);
  Save(dir, "privileges", 0, rights);
  CPDRequestUpdateSessionDataPdu handOver(0);
  handOver.SetParam(0x300);
  Save(dir, "hand-over", 1, handOver);
  CPDReorderDocPDU order;
  Save(dir, "order", 0, order);
  // Kind 16 goes out with all bits set in place of a document id, while kinds 1 and 256 name the
  // open document 7.
  for (unsigned long kind : {16ul, 1ul, 256ul}) {
    CPDQvxInfo info;
    info.SetType(kind);
    info.SetFlag(0x2001);
    info.SetDocID(kind == 16 ? 0xFFFFFFFFul : 7);
    Save(dir, "recording-" + std::to_string(kind), 2, info);
  }
  CPDAdvancePagePDU advance;
  Save(dir, "advance", 3, advance);
  CPDDocumentSettingsPDU settings;
  Save(dir, "settings", 0, settings);
  CPDSlideStatusPdu status;
  Save(dir, "slide-status", 2, status);
  // The families, with what follows their records.
  CPDDocument source;
  {
    CPDMemArchive tail;
    source.GetPDDocumentHeader()->SerializeToArchive(tail, source, 1);
    // The text follows the header as a 32-bit length and then that many characters with no
    // terminator: 4, then Deck.
    tail << static_cast<uint32_t>(4);
    tail.Write(reinterpret_cast<const unsigned char*>("Deck"), 4);
    CPDDocumentPDU created;
    created.SetAction(1);
    // An id other than the open document's 7, so the target meets a document it does not hold yet.
    created.SetDocumentID(0x30000).SetParam(1ul << 30);
    Save(dir, "document-new", 2, created, Bytes(tail));
  }
  CPDDocumentPDU renamed;
  renamed.SetAction(4);
  // The parameter equals the length of the trailing text, 5 for Intro, which carries no length of
  // its own, unlike the text in the new-document tail.
  renamed.SetDocumentID(7).SetParam(5);
  Save(dir, "document-rename", 1, renamed, {'I', 'n', 't', 'r', 'o'});
  for (unsigned char action : {1, 2}) {
    CPDMemArchive tail;
    CPDWbPageHeader header;
    // The target's pages run from 0 to 4, so 5 is the next free number.
    header.SetPageNo(5);
    header.SerializeToArchive(tail, source, 1);
    tail << static_cast<uint32_t>(2);
    tail.Write(reinterpret_cast<const unsigned char*>("P6"), 2);
    // Only action 1 carries this further 32-bit value; the tail of action 2 ends with the text.
    if (action == 1) tail << static_cast<uint32_t>(0x700);
    CPDPagePDU page;
    page.SetAction(action);
    page.SetPageID(5).SetDocumentID(7);
    Save(dir, "page-append-" + std::to_string(action), 2, page, Bytes(tail));
  }
  CPDPagePDU turn;
  turn.SetAction(8);
  turn.SetPageID(0x80000007).SetDocumentID(7);
  Save(dir, "page-switch", 1, turn);
  CPDObjectTablePDU tables;
  tables.SetDocumentID(7);
  tables.SetObjectTableNum(1);
  Save(dir, "object-tables", 0, tables, {1, 0, 0x11, 0, 0, 0});
  CPDAnnotationPDU cleared;
  cleared.SetAction(3);
  cleared.SetPageID(1).SetDocumentID(7);
  Save(dir, "annotations-cleared", 2, cleared);
  CPDPointerPDU pointers;
  pointers.SetAction(4);
  pointers.SetDocumentID(7);
  Save(dir, "pointers-cleared", 2, pointers);
  // The four actions share one tail: two 32-bit integers, a float and a 16-bit number.
  for (unsigned char action : {4, 5, 7, 9}) {
    CPDMemArchive tail;
    tail << static_cast<int32_t>(16) << static_cast<int32_t>(32) << 1.5f
         << static_cast<uint16_t>(90);
    CPDViewingPDU shown;
    shown.SetAction(action);
    shown.SetDocumentID(7);
    Save(dir, "view-" + std::to_string(action), 1, shown, Bytes(tail));
  }
  CPDAnimationEventPDU step(tagPDAnimationEventPDU{13, 1, 7, 0x44, 3, 13});
  Save(dir, "animation", 1, step);
  for (unsigned char action : {1, 3}) {
    CPDLaserPointerPDU laser;
    laser.SetAction(action);
    laser.SetDocumentID(7);
    laser.SetPosition(tagPDPoint{2250, 1500});
    Save(dir, "laser-" + std::to_string(action), 1, laser);
  }
  CPDNodePath path;
  path.Push(0x10);
  path.Push(2);
  path.Push(7);
  const unsigned char body[] = {1, 2, 3};
  CPDUSender command(path, PD_NODECMD_OBJECT_DATA, CPDUSenderCmdBag(1, body, 3));
  // The sender object already holds its finished bytes, so they go straight behind the sender byte
  // and the Save above, which serializes a network PDU, is bypassed.
  CPDMemArchive node;
  const unsigned char sender = 2;
  node.Write(&sender, 1);
  node.Write(command.GetFirst(), command.GetSize());
  dvseeds::Save(dir, "node-command", node);
  return 0;
}
