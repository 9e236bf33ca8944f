// The four exports of the Q&A bundle.
#include "player/channels/common/qvx_player_mgr.h"
#include "player/channels/q_and_a/qa_list_box.h"
#include "player/channels/q_and_a/qvx_qa_cc_mgr.h"

QVX_DEFINE_CHANNEL_EXPORTS(CQVXPlayerContainer, CQVXCCMgr)
