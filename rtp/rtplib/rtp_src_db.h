// The session's source store. Stand-in: only the type exists so far; the
// per-source accounting is built with the sources and reception reports.
#pragma once

struct _source_t;

class CRTPSrcDB {};
