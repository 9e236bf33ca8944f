// The outside transport framework's connection interfaces, as the session
// code names them.
#pragma once

#include "mediasession/common/cm_result.h"
#include "outside/quorvan/cm_transport.h"
