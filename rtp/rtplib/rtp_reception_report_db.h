// The session's store of received report blocks. Stand-in: only the type
// exists so far; it is built with the sources and reception reports.
#pragma once

class CRTPReceptionReportDB {};
