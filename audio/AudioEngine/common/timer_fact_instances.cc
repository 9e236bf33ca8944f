// The engine library carries the three stopwatches in its exported symbols.
#include "outside/util/low_tick_policy.h"
#include "outside/util/tick_policy.h"
#include "outside/util/timer_fact.h"
#include "outside/util/timer_policy.h"
#include "platform/base/export.h"

template class QVX_EXPORT timer_fact<timer_policy>;
template class QVX_EXPORT timer_fact<tick_policy>;
template class QVX_EXPORT timer_fact<low_tick_policy>;
