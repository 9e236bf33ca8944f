// Writes the node-command PDU fuzz target's seeds with our own writers:
// one PDU of each command type, and a file's announcements.
#include <cstdio>
#include <string>

#include "documentshare/zpdf/pdcore/pdnode/pd_comm_pool.h"
#include "documentshare/zpdf/pdcore/pdnode/pd_node_cmd.h"

namespace {

// Wraps small payloads in sender bags and writes each finished PDU unchanged as one file, with no
// selector byte in front, because the target takes the whole input as the PDU. All of them carry
// the path 0x10, 2, 7, which the target's node tree is built to match, so delivery can reach its
// object node.
void Save(const std::string& dir, const char* name, const CPDUSender& pdu) {
  FILE* f = std::fopen((dir + "/" + name).c_str(), "wb");
  if (f == nullptr) return;
  std::fwrite(pdu.GetFirst(), 1, pdu.GetSize(), f);
  std::fclose(f);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return 1;
  const std::string dir = argv[1];
  CPDNodePath path;
  // Pushed from the outside in: document, page, object.
  path.Push(0x10);
  path.Push(2);
  path.Push(7);
  const unsigned char data[] = {0xAB, 0xCD, 0x01};
  const unsigned char added[] = {0xFF, 0xEE};
  Save(dir, "object", CPDUSender(path, PD_NODECMD_OBJECT_DATA, CPDUSenderCmdBag(1, data, 2)));
  Save(dir, "token", CPDUSender(path, PD_NODECMD_TOKEN_REQUEST, CPDUSenderCmdBag(0, data, 3)));
  Save(dir, "public",
       CPDUSender(path, PD_NODECMD_PUBLIC_DATA,
                  CPDUSenderPubdataBag(PD_USERDATA_SET, 2, 5, data, 3, added, 2)));
  Save(dir, "listing",
       CPDUSender(path, PD_NODECMD_PUBLIC_DATA,
                  CPDUSenderPubdataBag(PD_USERDATA_LISTING, 3, 1, data, 3, nullptr, 0)));
  Save(dir, "private",
       CPDUSender(path, PD_NODECMD_PRIVATE_DATA,
                  CPDUSenderPridataBag(PD_USERDATA_SET, 1, 9, 4, data, 1, added, 2)));
  // A file announced (room 3), then its blocks so far (room 5).
  PDFileInfo info(4, L"a.b", added, 2);
  info.m_dwSize = 128001;
  info.m_dwFirstID = 100;
  // The end id is the first id plus the number of blocks, here 100 + 3.
  info.m_dwEndID = 103;
  CPDUWriteArchive packed;
  // Packing takes the fields as they stand, so the size and ids have to be set before it. Both
  // file seeds below send these same packed bytes and differ only in the room.
  info.Pack(packed);
  Save(dir, "fileinfo",
       CPDUSender(path, PD_NODECMD_PUBLIC_DATA,
                  CPDUSenderPubdataBag(PD_USERDATA_SET, 3, 4, packed.GetFirst(), packed.GetSize(),
                                       nullptr, 0)));
  Save(dir, "fileids",
       CPDUSender(path, PD_NODECMD_PUBLIC_DATA,
                  CPDUSenderPubdataBag(PD_USERDATA_SET, 5, 4, packed.GetFirst(), packed.GetSize(),
                                       nullptr, 0)));
  return 0;
}
