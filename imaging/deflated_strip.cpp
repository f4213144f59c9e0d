#include "deflated_strip.h"

#include <tiffio.h>

#include <algorithm>
#include <atomic>
#include <exception>
#include <new>

#include "cores.h"

namespace imaging {
namespace {

// Rows laid out by one thread at a time: enough to share a page among the cores.
const size_t kRowsAPart = 64;

// Each byte of row less the byte step before it, from the right so that every left
// neighbour is still whole.
void DifferenceRow(uint8_t* row, size_t lineBytes, size_t step) {
  for (size_t i = lineBytes - 1; i >= step; --i) row[i] = uint8_t(row[i] - row[i - step]);
}

}  // namespace

DeflatedStrip::~DeflatedStrip() {
  if (m_worker.joinable()) m_worker.join();
}

bool DeflatedStrip::LayOut(size_t rowCount, size_t lineBytes, const std::function<void(size_t, uint8_t*)>& fillRow,
                           size_t predictorStep) {
  if (m_worker.joinable()) m_worker.join();
  try {
    m_rows.resize(rowCount * lineBytes);
  } catch (const std::bad_alloc&) {
    return false;
  }
  const size_t parts = (rowCount + kRowsAPart - 1) / kRowsAPart;
  std::atomic<size_t> next{0};
  auto work = [&] {
    for (size_t part = next++; part < parts; part = next++) {
      for (size_t y = part * kRowsAPart, end = std::min(rowCount, y + kRowsAPart); y < end; ++y) {
        uint8_t* row = m_rows.data() + y * lineBytes;
        fillRow(y, row);
        if (predictorStep != 0) DifferenceRow(row, lineBytes, predictorStep);
      }
    }
  };
  RunOnCores(work, parts);
  m_input = predictorStep != 0 ? FlateInput::PredictedSamples : FlateInput::Any;
  return true;
}

void DeflatedStrip::CompressAndWrite(TIFF* tif) {
  m_failure = nullptr;
  if (!DeflateBytes(m_rows.data(), m_rows.size(), m_packed, m_input)) {
    m_failure = "cannot deflate the TIFF strip";
    return;
  }
  const tmsize_t size = tmsize_t(m_packed.size());
  if (TIFFWriteRawStrip(tif, 0, m_packed.data(), size) != size)
    m_failure = "cannot write the deflated TIFF strip";
  else if (!TIFFWriteDirectory(tif))
    m_failure = "cannot write the TIFF directory";
}

void DeflatedStrip::Start(TIFF* tif) {
  m_pending = true;
  try {
    m_worker = std::thread([this, tif] { CompressAndWrite(tif); });
  } catch (const std::exception&) {
    // No thread for it (system_error, or no memory for one): done here, before the
    // caller goes on.
    CompressAndWrite(tif);
  }
}

bool DeflatedStrip::IsPending() const { return m_pending; }

bool DeflatedStrip::Finish(std::string& error) {
  if (m_worker.joinable()) m_worker.join();
  m_pending = false;
  if (m_failure == nullptr) return true;
  error = m_failure;
  return false;
}

}  // namespace imaging
