// The notes readers: the cache payload (lengths, expansion, note record),
// the raw payload, or the note record text, chosen at build time.
#include <cstddef>
#include <cstdint>
#include <string>

#include "player/channels/note_taker/qvx_note_cc_mgr.h"
#include "player/channels/note_taker/tnd_note_xml.h"
#if QVX_FUZZ_NOTE != 1 && QVX_FUZZ_NOTE != 2
#include "fuzz/player/channels/guarded_xml.h"
#endif

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
#if QVX_FUZZ_NOTE == 1
  IQVXUICtrl ui;
  CQVXCCMgr mgr(&ui);
  IQVXCCMgr::CTempPdu pdu(0, 1009, 0, std::span<const uint8_t>(data, size));
  mgr.ParseCacheNotesPdu(&pdu);
  // Twice: the second note is compared with the first.
  mgr.ParseCacheNotesPdu(&pdu);
#elif QVX_FUZZ_NOTE == 2
  IQVXUICtrl ui;
  CQVXCCMgr mgr(&ui);
  IQVXCCMgr::CTempPdu pdu(0, 1004, 0, std::span<const uint8_t>(data, size));
  mgr.ParseNotesPdu(&pdu);
#else
  ParseXmlAtAGuardPage(data, size);
  std::string text(reinterpret_cast<const char*>(data), size);
  CNoteChangeInfoPDU note;
  CTndNoteBaseXML probe;
  probe.GetPDUType(text);
  if (note.ParseXMLPDU(text)) {
    note.GetNoteMsg(true);
    note.GetNoteMsg(false);
  }
#endif
  return 0;
}
