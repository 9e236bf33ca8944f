/*
 * Keeps one program-wide host pointer; the latest set wins.
 */
#include "documentshare/qvx2_player/doc_share/pd_qvx_host.h"

namespace {
IPDQvxHost* g_qvxHost = nullptr;
}  // namespace

void PDSetQvxHost(IPDQvxHost* host) { g_qvxHost = host; }
// Null until a host is set.
IPDQvxHost* PDQvxHost() { return g_qvxHost; }
