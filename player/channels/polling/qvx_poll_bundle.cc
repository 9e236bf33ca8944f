// The four exports of the polling bundle.
#include "player/channels/common/qvx_player_mgr.h"
#include "player/channels/polling/poll_container.h"
#include "player/channels/polling/qvx_poll_cc_mgr.h"

QVX_DEFINE_CHANNEL_EXPORTS(CQVXPlayerContainer, CQVXCCMgr)
