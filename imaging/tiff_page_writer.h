// Pages written one at a time into one multi-page TIFF file, each as the kit's TIFF
// encoder writes a page (the page's TIFF codec option, or the default by depth), so that
// only the page at hand is held in memory.
#pragma once

#include <cstdio>
#include <memory>
#include <string>

class CxImage;

namespace imaging {

// A classic TIFF holds at most 4 GiB, which every reader reads; a BigTIFF has no such
// limit, but older readers (GDI+ among them) cannot read it.
enum class TiffFileFormat { Classic, Big };

class TiffPageWriter {
 public:
  // file is opened for update ("w+b": libtiff reads back what it wrote to link the
  // pages and the page totals are set in place) and stays the caller's. pageCount is the
  // number of pages announced, written in each page's number; when fewer are written,
  // Finish sets the totals to the pages written.
  TiffPageWriter(FILE* file, int pageCount, TiffFileFormat format = TiffFileFormat::Classic);
  ~TiffPageWriter();
  TiffPageWriter(const TiffPageWriter&) = delete;
  TiffPageWriter& operator=(const TiffPageWriter&) = delete;

  // Writes the page after the ones before; false, with the reason in Error(), when it
  // cannot be written. A Deflate page is compressed on other threads while the caller
  // goes on, and written by the next call, which fails when that page could not be.
  // After a failure the file is unusable and every later call fails.
  bool AddPage(const CxImage& page);
  // Completes the file; false when it could not be started, a page failed or the last
  // write failed. The file then holds no usable TIFF.
  bool Finish();
  const std::string& Error() const;
  // Whether a classic file failed because the next page could take it past 4 GiB: the
  // pages fit a BigTIFF.
  bool TooLargeForClassic() const;

 private:
  struct State;
  std::unique_ptr<State> m_state;
};

}  // namespace imaging
