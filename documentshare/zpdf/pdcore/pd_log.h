// The document engine's log line for record-reading failures. Goes to the
// engine log (PDLog::DebugInfo) once the base library provides it.
#pragma once

void PDCoreLogInfo(const wchar_t* text);
