// The video RTP library vlxrtporvik. Its parts are the static library
// vlx_rtp, linked in whole: only the names marked for export leave it, and
// its copies of the trace code and of the time values stay hidden.
