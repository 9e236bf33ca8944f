// Small text and id checks the session's join and data-transport code share.
#pragma once

#include <cstdint>

#include "outside/util/cm_string.h"

namespace _NEWCS_ {

// Host and port joined by a colon; the port stays as given when none is
// written. False for an empty host or a written port outside 1 to 65535.
bool MmSplitHostPort(const char* text, int len, CCmString& host, std::uint16_t& port);

// A conference id at or above the short-id limit of the client server type
// (10,000 for type 1, 1,000,000 otherwise), or with high 32 bits set, goes
// through the data centre's gateway rather than the proxy SSL gateway.
bool MmIsLongConfId(std::uint64_t aId, std::uint32_t aServerType);

}  // namespace _NEWCS_
