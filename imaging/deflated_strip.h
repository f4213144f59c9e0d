// A TIFF page's rows as one deflated strip, the one zlib stream a PDF writer can take as
// it is. The rows are laid out on every core, then compressed and written with the page's
// directory on other threads while the caller goes on (reading its next page), which waits
// for them before it touches the TIFF again. The buffers are kept from page to page: buffers made afresh
// for every page cost the first touch of every memory page again, which under Wine is as
// dear as the compression.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "deflate.h"

struct tiff;

namespace imaging {

class DeflatedStrip {
 public:
  DeflatedStrip() = default;
  // Waits for a compression under way.
  ~DeflatedStrip();
  DeflatedStrip(const DeflatedStrip&) = delete;
  DeflatedStrip& operator=(const DeflatedStrip&) = delete;

  // rowCount rows of lineBytes bytes, each laid out by fillRow(y, row), which is called on
  // several threads at once. With predictorStep (the bytes of a pixel of 8-bit samples),
  // each byte is then less the same sample of the pixel on its left: the TIFF horizontal
  // predictor, which a PDF's Flate filter undoes too. False when there is no memory.
  bool LayOut(size_t rowCount, size_t lineBytes, const std::function<void(size_t, uint8_t*)>& fillRow,
              size_t predictorStep);
  // Compresses the rows laid out and writes them as the strip and the directory of the
  // page whose tags tif holds, on another thread where one can be started; tif is not
  // to be touched until Finish.
  void Start(struct tiff* tif);
  // A strip started and not yet finished.
  bool IsPending() const;
  // Waits for the strip and its directory; false with the reason in error.
  bool Finish(std::string& error);

 private:
  void CompressAndWrite(struct tiff* tif);

  std::vector<uint8_t> m_rows;
  std::vector<uint8_t> m_packed;
  FlateInput m_input = FlateInput::Any;
  std::thread m_worker;
  bool m_pending = false;
  const char* m_failure = nullptr;  // why the strip was not written
};

}  // namespace imaging
