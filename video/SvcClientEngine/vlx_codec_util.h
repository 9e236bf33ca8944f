// What the codec wrappers share: the colour-space tables, the NAL unit
// header fields and the long-term-reference feedback messages.
#pragma once

#include "video/SvcClientEngine/vlx_client_util.h"
#include "video/common/svc_nal.h"
#include "video/common/vlx_app_message.h"
