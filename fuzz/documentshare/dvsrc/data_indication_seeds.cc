// Writes the dispatcher fuzz target's seeds with our own PDU writers, each
// behind a sender byte: the session-level types, a few families and a node
// command for the embedded-object runtime.
#include <string>

#include "documentshare/qvx2_player/doc_share/pd_node_cmd.h"
#include "documentshare/zpdf/pdcore/pd_archive.h"
#include "documentshare/zpdf/pdcore/pd_event_pdu.h"
#include "documentshare/zpdf/pdcore/pd_session_pdu.h"
#include "fuzz/documentshare/dvsrc/dv_seed_file.h"

namespace {

void Save(const std::string& dir, const std::string& name, unsigned char sender, CPDNetworkPDU& pdu) {
  CPDMemArchive ar;
  ar.Write(&sender, 1);
  if (pdu.SerializeToArchive(ar, nullptr, 3)) dvseeds::Save(dir, name, ar);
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
  CPDNodePath path;
  path.Push(0x10);
  path.Push(2);
  path.Push(7);
  const unsigned char body[] = {1, 2, 3};
  CPDUSender command(path, PD_NODECMD_OBJECT_DATA, CPDUSenderCmdBag(1, body, 3));
  CPDMemArchive node;
  const unsigned char sender = 2;
  node.Write(&sender, 1);
  node.Write(command.GetFirst(), command.GetSize());
  dvseeds::Save(dir, "node-command", node);
  return 0;
}
