// The chat bundle's exports.
#include "player/channels/chat/chat_cc_mgr.h"
#include "player/channels/chat/chat_container.h"
#include "player/channels/common/qvx_player_mgr.h"

// The container class is passed first, the message manager class second.
QVX_DEFINE_CHANNEL_EXPORTS(CQVXPlayerContainer, CQVXCCMgr)
