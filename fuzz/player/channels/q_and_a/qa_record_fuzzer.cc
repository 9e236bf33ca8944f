// Q&A record payloads through the channel's reader and list: every record
// is parsed, its items stored, then applied to the rows by a jump.
#include <cstddef>
#include <cstdint>
#include <span>

#include "player/channels/q_and_a/qvx_qa_cc_mgr.h"
#include "player/channels/q_and_a/qvx_qa_list_box.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  CQVXCCMgr::ResetForTesting();
  CQVXQaListBox list;
  CQVXCCMgr mgr(&list);
  IQVXCCMgr::CTempPdu pdu(0, 1004, 0, std::span<const uint8_t>(data, size));
  pdu.m_dwTimeStamp = 1000;
  mgr.ParseQaMessage(&pdu);
  list.m_dwCommand = QVX_PFW_CC_CMD_JUMP;
  list.m_dwPlayTime = 60000;
  list.HandleCmd();
  return 0;
}
