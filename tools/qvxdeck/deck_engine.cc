/*
 * Forwards engine registration to the page engine's own setup call.
 */
#include "documentshare/zpdf/mppt/pd_engine_setup.h"
#include "tools/qvxdeck/deck_builder.h"

namespace qvxdeck {

void RegisterEngine() { PDRegisterPageEngine(); }

}  // namespace qvxdeck
