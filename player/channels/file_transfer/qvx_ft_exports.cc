// The four exports of the file-transfer bundle.
#include "player/channels/common/qvx_player_mgr.h"
#include "player/channels/file_transfer/qvx_ft_cc_mgr.h"
#include "player/channels/file_transfer/qvx_player_container.h"

QVX_DEFINE_CHANNEL_EXPORTS(CQVXPlayerContainer, CQVXCCMgr)
