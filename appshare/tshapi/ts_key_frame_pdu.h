// The key-frame PDU: the ids that the key-frame list's entries name, sent
// into buffer 4 over the packet layer.
#pragma once

#include <cstdint>

#include "appshare/tshapi/ts_asce.h"

// Sends the key-frame PDU into buffer 4 when due: with force, or when the
// list changed and keyFrameInterval milliseconds have passed.
int TShareKeyFrameTimer(tagTsAsce* context, int force);
int TShPCheckSendKeyFramePdu(tagTsAsce* context, int force);

// Tests pin the millisecond clock of the check; null restores the system's.
void TShSetKeyFrameClockForTesting(uint32_t (*clock)());
