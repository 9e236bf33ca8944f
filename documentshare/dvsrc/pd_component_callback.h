// The engine's one call into the user interface: each numbered message
// becomes a call on the UI manager, on the facade or on the host sink.
// Answers go into *data (records, bytes, pointers) or *result (32-bit, or
// one byte for yes/no), never through a null pointer, and not at all when
// the UI manager a message needs is missing. Images handed out (6085: a
// platform::gfx::Image*, 6087: a platform::gfx::RetainedImage*, null when
// there is none) are the caller's to delete. Main thread only. The UI
// bridge defines it and hands it to the engine module and (through
// PDSetComponentCallBack) to the viewer.
#pragma once

void PDComponentCallBack(unsigned int id, long value1, long value2, void* data, void* data2, void* result, void* data4);
