// The video engine library. Its code is the static library vlx_svc_engine,
// linked in whole; only the names marked QVX_EXPORT leave it.
#include "video/SvcClientEngine/vlx_main.h"
