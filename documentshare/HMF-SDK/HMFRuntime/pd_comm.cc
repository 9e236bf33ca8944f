#include "documentshare/HMF-SDK/HMFRuntime/pd_comm.h"

#include "documentshare/HMF-SDK/HMFRuntime/pd_node_base.h"
#include "documentshare/HMF-SDK/HMFRuntime/pd_node_pdu.h"

int CPDComm::OnDataIndication(unsigned char* data, unsigned long length, short priority,
                              unsigned long senderId) {
  if (data == nullptr) return 0;
  CPDUReceiver rx(data, length);
  if (!rx.bValidPdu()) return 0;
  // A path that could not be read names no node: the command is dropped.
  if (!rx.bValidPath()) return 1;
  CPDNodeBase* root = PDGetRootNode();
  if (root == nullptr) return 1;
  CPDNodePath path = rx.GetPath();  // the lookup consumes its path
  CPDNodeBase* target = root->GetNodeByPath(path);
  // Commands for nodes that do not exist are dropped; parking object commands
  // for playback needs the recorder and comes with it.
  if (target != nullptr) {
    target->OnDataIndication(rx.GetCmdType(), rx.GetArchive(), priority, senderId);
  }
  return 1;
}
