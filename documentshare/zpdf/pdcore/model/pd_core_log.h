// The log line of record-reading failures and document numbering; it goes
// to the engine log (PDLog::DebugInfo) with the text as an argument, never
// as the format.
#pragma once

void PDCoreLogInfo(const wchar_t* text);
