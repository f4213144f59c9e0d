// Flate (zlib) compression of large buffers: PDF streams and deflated TIFF strips. A large
// buffer is compressed in slices on every core, each slice primed with the 32 KB before
// it, and the slices joined into one zlib stream, which reads back as the whole input and
// is within a fraction of a percent of one stream's size. Never throws.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace imaging {

// What the bytes are, which decides how they are searched for repeats.
enum class FlateInput {
  // Any bytes: zlib's usual search for earlier strings.
  Any,
  // Image samples differenced from their left neighbour (the TIFF and PDF horizontal
  // predictor): on grainy scans runs are nearly all that such bytes repeat, so runs
  // alone are looked for first, several times faster there and smaller; a slice that
  // runs compress to under a quarter (paper, text) gets the usual search as well, which
  // finds the shapes of text and costs little there, and keeps the smaller stream.
  PredictedSamples,
};

// The zlib stream of the bytes in out (its size set to the stream's); false when zlib
// failed or out cannot be allocated, out then holds nothing of use. out's storage is
// reused when it is large enough. A thread that cannot be started leaves its slices to
// the threads that run, down to the caller's alone.
bool DeflateBytes(const uint8_t* data, size_t size, std::vector<uint8_t>& out, FlateInput input = FlateInput::Any);

}  // namespace imaging
