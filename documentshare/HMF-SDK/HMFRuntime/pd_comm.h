#ifndef DOCUMENTSHARE_HMF_SDK_HMFRUNTIME_PD_COMM_H_
#define DOCUMENTSHARE_HMF_SDK_HMFRUNTIME_PD_COMM_H_

// The runtime's link to the conference: receives every node-command PDU of
// the session and hands it to the node its path names.

class CPDComm {
 public:
  CPDComm() = delete;

  // Non-zero when the bytes were a node command; it is then consumed, also
  // when no node took it (unknown node, unreadable path, no root node).
  // 0 for any other PDU.
  static int OnDataIndication(unsigned char* data, unsigned long length, short priority,
                              unsigned long senderId);
};

#endif  // DOCUMENTSHARE_HMF_SDK_HMFRUNTIME_PD_COMM_H_
