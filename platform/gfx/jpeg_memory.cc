#include "platform/gfx/jpeg_memory.h"

#include <csetjmp>
#include <cstdio>  // before jpeglib.h, which uses FILE
#include <cstdlib>
#include <cstring>

#include <jpeglib.h>

#include <jerror.h>

namespace platform::gfx {

namespace {

// No C++ object with a destructor lives in a frame that setjmp returns to:
// everything a failure must release is reachable from these plain records.
constexpr size_t kStaging = 4096;
constexpr uint64_t kOutputStep = 65536;

struct ErrorManager {
  jpeg_error_mgr mgr;
  jmp_buf env;
};

void ErrorExit(j_common_ptr cinfo) { std::longjmp(reinterpret_cast<ErrorManager*>(cinfo->err)->env, 1); }
void Quiet(j_common_ptr, int) {}
void QuietOutput(j_common_ptr) {}

// Errors return to the frame's recovery point; warnings go nowhere.
jpeg_error_mgr* QuietErrors(ErrorManager* err) {
  jpeg_error_mgr* mgr = jpeg_std_error(&err->mgr);
  mgr->error_exit = ErrorExit;
  mgr->emit_message = Quiet;
  mgr->output_message = QuietOutput;
  return mgr;
}

struct Destination {
  jpeg_destination_mgr pub;
  JpegEncodeJob* job;
  uint8_t* buffer;     // grown by the job's allocator
  uint64_t allocated;  // bytes at buffer
  uint64_t unwritten;  // bytes of buffer not written yet
  JOCTET staging[kStaging];
};

// Appends n bytes, growing the output by `step` first when they do not fit.
bool Append(Destination* d, const JOCTET* bytes, uint64_t n, uint64_t step) {
  if (d->unwritten < n) {
    void* grown = d->job->allocator.grow(d->buffer, d->allocated + step);
    if (!grown) return false;
    d->buffer = static_cast<uint8_t*>(grown);
    d->allocated += step;
    d->unwritten += step;
  }
  std::memcpy(d->buffer + (d->allocated - d->unwritten), bytes, size_t(n));
  d->unwritten -= n;
  return true;
}

void InitDest(j_compress_ptr cinfo) {
  auto* d = reinterpret_cast<Destination*>(cinfo->dest);
  d->pub.next_output_byte = d->staging;
  d->pub.free_in_buffer = kStaging;
}

boolean EmptyDest(j_compress_ptr cinfo) {
  auto* d = reinterpret_cast<Destination*>(cinfo->dest);
  if (!Append(d, d->staging, kStaging, kOutputStep)) ERREXIT(cinfo, JERR_OUT_OF_MEMORY);
  d->pub.next_output_byte = d->staging;
  d->pub.free_in_buffer = kStaging;
  return TRUE;
}

void TermDest(j_compress_ptr cinfo) {
  auto* d = reinterpret_cast<Destination*>(cinfo->dest);
  const uint64_t pending = kStaging - d->pub.free_in_buffer;
  if (pending > 0 && !Append(d, d->staging, pending, pending)) ERREXIT(cinfo, JERR_OUT_OF_MEMORY);
}

struct Source {
  jpeg_source_mgr pub;
  const uint8_t* data;
  uint64_t length;
  uint64_t offset;  // bytes handed to libjpeg
};

void InitSource(j_decompress_ptr cinfo) {
  auto* s = reinterpret_cast<Source*>(cinfo->src);
  s->pub.next_input_byte = nullptr;
  s->pub.bytes_in_buffer = 0;
}

// The stream is in memory already: libjpeg reads it in place, all that is
// left at once (its fast Huffman path wants a few kilobytes ahead).
boolean FillSource(j_decompress_ptr cinfo) {
  auto* s = reinterpret_cast<Source*>(cinfo->src);
  if (s->offset >= s->length) return FALSE;  // suspend: the data ended
  s->pub.next_input_byte = s->data + s->offset;
  s->pub.bytes_in_buffer = size_t(s->length - s->offset);
  s->offset = s->length;
  return TRUE;
}

void SkipSource(j_decompress_ptr cinfo, long n) {
  auto* s = reinterpret_cast<Source*>(cinfo->src);
  if (n <= 0) return;
  if (uint64_t(n) <= s->pub.bytes_in_buffer) {
    s->pub.next_input_byte += n;
    s->pub.bytes_in_buffer -= size_t(n);
    return;
  }
  const uint64_t rest = uint64_t(n) - s->pub.bytes_in_buffer;
  s->offset = rest > s->length - s->offset ? s->length : s->offset + rest;
  s->pub.bytes_in_buffer = 0;
}

void TermSource(j_decompress_ptr) {}

struct EncodeFrame {
  jpeg_compress_struct cinfo;
  ErrorManager err;
  Destination dest;
  JSAMPLE* row;
};

bool Encode(EncodeFrame* f, JpegEncodeJob* job) {
  f->row = nullptr;
  f->dest.job = job;
  f->dest.buffer = nullptr;
  f->dest.allocated = 0;
  f->dest.unwritten = 0;
  f->cinfo.err = QuietErrors(&f->err);
  if (setjmp(f->err.env)) {
    std::free(f->row);
    job->allocator.release(f->dest.buffer);
    jpeg_destroy_compress(&f->cinfo);
    return false;
  }
  jpeg_create_compress(&f->cinfo);
  f->dest.buffer = static_cast<uint8_t*>(job->allocator.grow(nullptr, kOutputStep));
  if (!f->dest.buffer) {
    jpeg_destroy_compress(&f->cinfo);
    return false;
  }
  f->dest.allocated = f->dest.unwritten = kOutputStep;
  f->dest.pub.init_destination = InitDest;
  f->dest.pub.empty_output_buffer = EmptyDest;
  f->dest.pub.term_destination = TermDest;
  f->cinfo.dest = &f->dest.pub;
  f->cinfo.image_width = JDIMENSION(job->width);
  f->cinfo.image_height = JDIMENSION(job->height);
  f->cinfo.input_components = 3;
  f->cinfo.in_color_space = JCS_RGB;
  jpeg_set_defaults(&f->cinfo);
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
  f->row = nullptr;
  jpeg_destroy_compress(&f->cinfo);
  job->data = f->dest.buffer;
  job->size = f->dest.allocated - f->dest.unwritten;
  return true;
}

struct DecodeFrame {
  jpeg_decompress_struct cinfo;
  ErrorManager err;
  Source src;
  JSAMPLE* row;
  bool started;
};

bool Decode(DecodeFrame* f, JpegDecodeJob* job) {
  f->row = nullptr;
  f->started = false;
  f->cinfo.err = QuietErrors(&f->err);
  if (setjmp(f->err.env)) {
    std::free(f->row);
    if (f->started && job->abandon) job->abandon(job->context);
    jpeg_destroy_decompress(&f->cinfo);
    return false;
  }
  jpeg_create_decompress(&f->cinfo);
  f->src.data = job->data;
  f->src.length = job->length;
  f->src.offset = 0;
  f->src.pub.init_source = InitSource;
  f->src.pub.fill_input_buffer = FillSource;
  f->src.pub.skip_input_data = SkipSource;
  f->src.pub.resync_to_restart = jpeg_resync_to_restart;
  f->src.pub.term_source = TermSource;
  f->cinfo.src = &f->src.pub;
  if (jpeg_read_header(&f->cinfo, TRUE) != JPEG_HEADER_OK) {
    jpeg_destroy_decompress(&f->cinfo);
    return false;
  }
  // Every row is read as red, green, blue, whatever the stream holds.
  f->cinfo.out_color_space = JCS_RGB;
  if (!job->start(job->context, int(f->cinfo.image_width), int(f->cinfo.image_height))) {
    jpeg_destroy_decompress(&f->cinfo);
    return false;
  }
  f->started = true;
  // Suspension inside start_decompress (the data ended) reports false.
  if (!jpeg_start_decompress(&f->cinfo) || f->cinfo.output_components != 3) ERREXIT(&f->cinfo, JERR_INPUT_EOF);
  f->row =
      static_cast<JSAMPLE*>(std::malloc(size_t(((uint64_t(f->cinfo.output_width) * 24 + 607) / 8) & ~uint64_t(3))));
  if (!f->row) ERREXIT(&f->cinfo, JERR_OUT_OF_MEMORY);
  while (f->cinfo.output_scanline < f->cinfo.output_height) {
    JSAMPROW rows[1] = {f->row};
    if (jpeg_read_scanlines(&f->cinfo, rows, 1) != 1) ERREXIT(&f->cinfo, JERR_INPUT_EOF);
    job->row(job->context, int(f->cinfo.output_scanline), f->row);
  }
  jpeg_finish_decompress(&f->cinfo);
  std::free(f->row);
  f->row = nullptr;
  jpeg_destroy_decompress(&f->cinfo);
  return true;
}

}  // namespace

bool JpegEncodeRgb(JpegEncodeJob& job) {
  job.data = nullptr;
  job.size = 0;
  if (job.width <= 0 || job.height <= 0 || job.width > JPEG_MAX_DIMENSION || job.height > JPEG_MAX_DIMENSION ||
      !job.row || !job.allocator.grow || !job.allocator.release)
    return false;
  auto* frame = static_cast<EncodeFrame*>(std::calloc(1, sizeof(EncodeFrame)));
  if (!frame) return false;
  const bool ok = Encode(frame, &job);
  std::free(frame);
  return ok;
}

bool JpegDecodeRgb(JpegDecodeJob& job) {
  if (!job.data || job.length == 0 || !job.start || !job.row) return false;
  auto* frame = static_cast<DecodeFrame*>(std::calloc(1, sizeof(DecodeFrame)));
  if (!frame) return false;
  const bool ok = Decode(frame, &job);
  std::free(frame);
  return ok;
}

}  // namespace platform::gfx
