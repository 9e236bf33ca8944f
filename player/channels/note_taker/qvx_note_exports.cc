// The exports of the notes bundle (QVXClearAll stays inside it).
#include "player/channels/common/qvx_player_mgr.h"
#include "player/channels/note_taker/qvx_note_cc_mgr.h"
#include "player/channels/note_taker/qvx_note_container.h"

QVX_DEFINE_CHANNEL_EXPORTS(CQVXPlayerContainer, CQVXCCMgr)
