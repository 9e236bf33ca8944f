// The log line of record-reading failures and document numbering. It is
// to go to the engine log (PDLog::DebugInfo) once the base library's log
// header can be included beside the archive and object base (it still
// carries stand-ins of both); until then the lines are dropped.
#pragma once

void PDCoreLogInfo(const wchar_t* text);
