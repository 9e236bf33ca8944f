/*
 * Connects libjpeg to memory and to callers' callbacks. The first part holds the hooks libjpeg
 * calls: errors long-jump to the caller's recovery point, output passes through a staging block
 * into a growing buffer, and input is read in place. JpegEncodeRgb and JpegDecodeRgb check a job,
 * allocate a zeroed frame on the heap and run the coding loop in it. A failure after setjmp
 * returns to that loop's function, which releases what the frame records. The hooks cast the
 * library's pointer back to the enclosing record, so pub and mgr have to stay the first members.
 */
#include "platform/gfx/jpeg_memory.h"

#include <cstdlib>
#include <cstring>

#include <jerror.h>

namespace platform::gfx {

namespace {

// libjpeg carries on after a warning, so a stream with minor damage still decodes, without a word
// on stderr.
void Quiet(j_common_ptr, int) {}
void QuietOutput(j_common_ptr) {}

using Destination = JpegMemoryDestination;

// Appends n bytes, growing the output by `step` first when they do not fit.
bool Append(Destination* d, const JOCTET* bytes, uint64_t n, uint64_t step) {
  // One growth has to be enough, so step must be at least n: callers pass 4096 with 65536, or the
  // same number twice. Sixteen full stagings fill the first 65536 bytes and the seventeenth grows
  // the buffer to 131072. A refusal leaves the record unchanged, so the old buffer can still be
  // released.
  if (d->unwritten < n) {
    void* grown = d->allocator.grow(d->buffer, d->allocated + step);
    if (!grown) return false;
    d->buffer = static_cast<uint8_t*>(grown);
    d->allocated += step;
    d->unwritten += step;
  }
  std::memcpy(d->buffer + (d->allocated - d->unwritten), bytes, size_t(n));
  d->unwritten -= n;
  return true;
}

void JpegInitBitmapDest(j_compress_ptr cinfo) {
  auto* d = reinterpret_cast<Destination*>(cinfo->dest);
  d->pub.next_output_byte = d->staging;
  d->pub.free_in_buffer = kJpegStaging;
}

boolean JpegEmptyBitmapDest(j_compress_ptr cinfo) {
  auto* d = reinterpret_cast<Destination*>(cinfo->dest);
  // libjpeg calls this when staging is full and expects the whole block to be written, whatever
  // free_in_buffer says.
  if (!Append(d, d->staging, kJpegStaging, kJpegOutputStep)) ERREXIT(cinfo, JERR_OUT_OF_MEMORY);
  d->pub.next_output_byte = d->staging;
  d->pub.free_in_buffer = kJpegStaging;
  return TRUE;
}

void JpegTermBitmapDest(j_compress_ptr cinfo) {
  auto* d = reinterpret_cast<Destination*>(cinfo->dest);
  // With 3996 bytes free, 100 are pending. If they do not fit, the buffer grows by just those 100.
  const uint64_t pending = kJpegStaging - d->pub.free_in_buffer;
  if (pending > 0 && !Append(d, d->staging, pending, pending)) ERREXIT(cinfo, JERR_OUT_OF_MEMORY);
}

using Source = JpegMemorySource;

void JpegInitBitmapSrc(j_decompress_ptr cinfo) {
  auto* s = reinterpret_cast<Source*>(cinfo->src);
  // An empty buffer makes libjpeg ask for data at its first read, which leads to
  // JpegReadBitmapSrc.
  s->pub.next_input_byte = nullptr;
  s->pub.bytes_in_buffer = 0;
}

// The stream is in memory already: libjpeg reads it in place, all that is
// left at once (its fast Huffman path wants a few kilobytes ahead).
boolean JpegReadBitmapSrc(j_decompress_ptr cinfo) {
  auto* s = reinterpret_cast<Source*>(cinfo->src);
  if (s->offset >= s->length) return FALSE;  // suspend: the data ended
  s->pub.next_input_byte = s->data + s->offset;
  s->pub.bytes_in_buffer = size_t(s->length - s->offset);
  // All of it is handed over, so the next call finds nothing left and suspends.
  s->offset = s->length;
  return TRUE;
}

void JpegSkipBitmapSrcData(j_decompress_ptr cinfo, long n) {
  auto* s = reinterpret_cast<Source*>(cinfo->src);
  if (n <= 0) return;
  if (uint64_t(n) <= s->pub.bytes_in_buffer) {
    s->pub.next_input_byte += n;
    s->pub.bytes_in_buffer -= size_t(n);
    return;
  }
  // The skip goes past what libjpeg holds. The comparison is by subtraction, so offset cannot
  // overflow, and it stops at length: with 10 bytes buffered, a skip of 30 after the stream was
  // handed over leaves offset at the end, and the next read suspends.
  const uint64_t rest = uint64_t(n) - s->pub.bytes_in_buffer;
  s->offset = rest > s->length - s->offset ? s->length : s->offset + rest;
  s->pub.bytes_in_buffer = 0;
}

// The library's own resync: it answers true unless the data ended.
boolean JpegRestartBitmapSrc(j_decompress_ptr cinfo, int desired) { return jpeg_resync_to_restart(cinfo, desired); }

// The stream is borrowed, so there is nothing to release, but libjpeg calls the hook and needs
// one.
void JpegTermBitmapSrc(j_decompress_ptr) {}

}  // namespace

jpeg_error_mgr* JpegUseErrors(JpegErrors* errors) {
  // jpeg_std_error fills in every hook, so the replacements have to come after it.
  jpeg_error_mgr* mgr = jpeg_std_error(&errors->mgr);
  mgr->error_exit = JpegErrorExit;
  mgr->emit_message = Quiet;
  mgr->output_message = QuietOutput;
  return mgr;
}

void JpegErrorExit(j_common_ptr cinfo) { std::longjmp(reinterpret_cast<JpegErrors*>(cinfo->err)->recovery, 1); }

bool JpegUseMemoryDestination(j_compress_ptr cinfo, JpegMemoryDestination* dest, JpegAllocator allocator) {
  dest->allocator = allocator;
  // Growing a null block serves as the first allocation. On refusal buffer stays null and nothing
  // needs releasing.
  dest->buffer = static_cast<uint8_t*>(allocator.grow(nullptr, kJpegOutputStep));
  if (!dest->buffer) return false;
  dest->allocated = dest->unwritten = kJpegOutputStep;
  dest->pub.init_destination = JpegInitBitmapDest;
  dest->pub.empty_output_buffer = JpegEmptyBitmapDest;
  dest->pub.term_destination = JpegTermBitmapDest;
  // Install this after jpeg_create_compress, which clears the object and would lose the pointer.
  cinfo->dest = &dest->pub;
  return true;
}

void JpegUseMemorySource(j_decompress_ptr cinfo, JpegMemorySource* src, const uint8_t* data, uint64_t length) {
  src->data = data;
  src->length = length;
  src->offset = 0;
  src->pub.init_source = JpegInitBitmapSrc;
  src->pub.fill_input_buffer = JpegReadBitmapSrc;
  src->pub.skip_input_data = JpegSkipBitmapSrcData;
  src->pub.resync_to_restart = JpegRestartBitmapSrc;
  src->pub.term_source = JpegTermBitmapSrc;
  cinfo->src = &src->pub;
}

namespace {

// No C++ object with a destructor lives in a frame that setjmp returns to:
// everything a failure must release is reachable from these plain records.
struct EncodeFrame {
  jpeg_compress_struct cinfo;
  JpegErrors err;
  Destination dest;
  JSAMPLE* row;
};

// Fields changed after setjmp are reached through f, not kept in locals, so their values are still
// defined after a long jump. Clearing row and buffer first lets the recovery branch tell what was
// allocated.
bool Encode(EncodeFrame* f, JpegEncodeJob* job) {
  f->row = nullptr;
  f->dest.buffer = nullptr;
  f->cinfo.err = JpegUseErrors(&f->err);
  if (setjmp(f->err.recovery)) {
    std::free(f->row);
    if (f->dest.buffer) job->allocator.release(f->dest.buffer);
    jpeg_destroy_compress(&f->cinfo);
    return false;
  }
  jpeg_create_compress(&f->cinfo);
  if (!JpegUseMemoryDestination(&f->cinfo, &f->dest, job->allocator)) {
    jpeg_destroy_compress(&f->cinfo);
    return false;
  }
  f->cinfo.image_width = JDIMENSION(job->width);
  f->cinfo.image_height = JDIMENSION(job->height);
  f->cinfo.input_components = 3;
  f->cinfo.in_color_space = JCS_RGB;
  jpeg_set_defaults(&f->cinfo);
  // A negative quality keeps what jpeg_set_defaults chose.
  if (job->quality >= 0) jpeg_set_quality(&f->cinfo, job->quality, TRUE);
  jpeg_start_compress(&f->cinfo, TRUE);
  // A 24-bit row and 96 bytes of slack.
  f->row = static_cast<JSAMPLE*>(std::malloc(size_t(((uint64_t(job->width) * 24 + 799) / 32) * 4)));
  if (!f->row) ERREXIT(&f->cinfo, JERR_OUT_OF_MEMORY);
  while (f->cinfo.next_scanline < f->cinfo.image_height) {
    job->row(job->context, int(f->cinfo.next_scanline), f->row);
    JSAMPROW rows[1] = {f->row};
    jpeg_write_scanlines(&f->cinfo, rows, 1);
  }
  jpeg_finish_compress(&f->cinfo);
  std::free(f->row);
  // The pointer is cleared with the free, so that no later recovery could free the row twice.
  f->row = nullptr;
  jpeg_destroy_compress(&f->cinfo);
  // Ownership of the buffer passes to the job only here, after the last step that can fail. On
  // failure job->data stays null.
  job->data = f->dest.buffer;
  job->size = JpegWrittenSize(f->dest);
  return true;
}

struct DecodeFrame {
  jpeg_decompress_struct cinfo;
  JpegErrors err;
  Source src;
  JSAMPLE* row;
  bool started;
};

// Follows the same scheme as Encode, with one more state: whether the caller's start has
// succeeded.
bool Decode(DecodeFrame* f, JpegDecodeJob* job) {
  f->row = nullptr;
  f->started = false;
  f->cinfo.err = JpegUseErrors(&f->err);
  if (setjmp(f->err.recovery)) {
    std::free(f->row);
    if (f->started && job->abandon) job->abandon(job->context);
    jpeg_destroy_decompress(&f->cinfo);
    return false;
  }
  jpeg_create_decompress(&f->cinfo);
  JpegUseMemorySource(&f->cinfo, &f->src, job->data, job->length);
  if (jpeg_read_header(&f->cinfo, TRUE) != JPEG_HEADER_OK) {
    jpeg_destroy_decompress(&f->cinfo);
    return false;
  }
  // Every row is read as red, green, blue, whatever the stream holds.
  f->cinfo.out_color_space = JCS_RGB;
  // A refusal returns without calling abandon, so start must leave nothing behind when it answers
  // false. This is also the caller's chance to turn down a size before rows are allocated.
  if (!job->start(job->context, int(f->cinfo.image_width), int(f->cinfo.image_height))) {
    jpeg_destroy_decompress(&f->cinfo);
    return false;
  }
  // Set before the next libjpeg call, so each failure from here on reaches abandon.
  f->started = true;
  // Suspension (the data ended) is a failure like any other.
  if (!jpeg_start_decompress(&f->cinfo) || f->cinfo.output_components != 3) ERREXIT(&f->cinfo, JERR_INPUT_EOF);
  // Leaves slack past the pixels: a width of 10 needs 30 bytes and gets (240 + 607) / 8 = 105,
  // rounded down to 104.
  f->row =
      static_cast<JSAMPLE*>(std::malloc(size_t(((uint64_t(f->cinfo.output_width) * 24 + 607) / 8) & ~uint64_t(3))));
  if (!f->row) ERREXIT(&f->cinfo, JERR_OUT_OF_MEMORY);
  while (f->cinfo.output_scanline < f->cinfo.output_height) {
    JSAMPROW rows[1] = {f->row};
    if (jpeg_read_scanlines(&f->cinfo, rows, 1) != 1) ERREXIT(&f->cinfo, JERR_INPUT_EOF);
    job->row(job->context, int(f->cinfo.output_scanline), f->row);
  }
  // Every row is in: a trailer cut short (suspension here) loses nothing.
  jpeg_finish_decompress(&f->cinfo);
  std::free(f->row);
  f->row = nullptr;
  jpeg_destroy_decompress(&f->cinfo);
  return true;
}

}  // namespace

bool JpegEncodeRgb(JpegEncodeJob& job) {
  // The outputs are cleared before the checks, so a refused job does not show an earlier result.
  job.data = nullptr;
  job.size = 0;
  if (job.width <= 0 || job.height <= 0 || job.width > JPEG_MAX_DIMENSION || job.height > JPEG_MAX_DIMENSION ||
      !job.row || !job.allocator.grow || !job.allocator.release)
    return false;
  auto* frame = static_cast<EncodeFrame*>(std::calloc(1, sizeof(EncodeFrame)));
  if (!frame) return false;
  const bool ok = Encode(frame, &job);
  // Encode catches the long jumps itself, so control comes back here and the frame is freed on
  // success and failure alike.
  std::free(frame);
  return ok;
}

bool JpegDecodeRgb(JpegDecodeJob& job) {
  // abandon is optional and so not checked here; Decode tests it before calling.
  if (!job.data || job.length == 0 || !job.start || !job.row) return false;
  auto* frame = static_cast<DecodeFrame*>(std::calloc(1, sizeof(DecodeFrame)));
  if (!frame) return false;
  const bool ok = Decode(frame, &job);
  std::free(frame);
  return ok;
}

}  // namespace platform::gfx
