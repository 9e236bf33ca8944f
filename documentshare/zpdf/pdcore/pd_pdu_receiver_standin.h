// Stand-in for the conference data view's receiving dispatch, reduced to
// what decides whether a received PDU may change who controls the session.
// The conference data view takes this over, with its sender rule, when it
// is written.
//
// Sender rule: privileges, a presenter change (a session-data request with
// user id 0) and the clearing of the recorder's cache (recording
// information of kind 16) take effect only when they come from the
// presenter's node or the server's node. In playback, PDUs replayed from
// the recording carry the recorded source 0xFFFFFFFF as sender and keep
// their path.
#pragma once

#include "documentshare/zpdf/pdcore/pd_archive.h"
#include "documentshare/zpdf/pdcore/pd_network_pdu.h"

constexpr unsigned long PD_RECORDED_SOURCE = 0xFFFFFFFF;

struct PDSessionNodes {
  unsigned long presenter = 0;  // the presenter's node id
  unsigned long server = 0;     // the server's node id
  bool playMode = false;        // replaying a recording
};

// True when sender may change who controls the session.
bool PDMayControlSession(unsigned long sender, const PDSessionNodes& nodes);

// What the dispatch applies; the session view and the recorder behind it.
class IPDSessionEffects {
 public:
  virtual ~IPDSessionEffects() = default;
  // Every PDU read, before its effects.
  virtual void OnPdu(CPDNetworkPDU& /*pdu*/, unsigned long /*sender*/) {}
  virtual void OnPriviledge(unsigned long /*bits*/) {}
  virtual void OnPresenterChange(unsigned long /*userId*/) {}
  virtual void OnRecorderStart(unsigned long /*docId*/) {}
  virtual void OnClearRecorderCache() {}
};

class CPDPduReceiverStandin {
 public:
  CPDPduReceiverStandin(IPDSessionEffects& effects, const PDSessionNodes& nodes)
      : m_effects(effects), m_nodes(nodes) {}

  // One received PDU at the archive position; false (nothing applied) when
  // it cannot be read.
  bool DataIndication(CPDArchive& ar, unsigned long sender);

 private:
  IPDSessionEffects& m_effects;
  PDSessionNodes m_nodes;
};
