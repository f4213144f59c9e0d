/*
 * Converts one TIFF into a PDF file without ever leaving a partial one at the target.
 * ConvertTiffFile refuses unusable passwords, writes into a fresh file beside the target and
 * replaces the target only after the whole write and the close succeeded, removing the temporary
 * file otherwise. WriteTiffAsPdf opens a TiffFrameReader and hands it to PdfBuilder, which
 * reserves the catalog and page-tree numbers first, writes the Encrypt and Info objects, then for
 * each frame an image, a content stream and a page, and last the Pages object, the catalog and the
 * trailer.
 */
#include "TiffToPdfConversion.h"

#include <atomic>
#include <chrono>
#include <ctime>
#include <memory>

#include "deflate.h"
#include "FileStreams.h"
#include "Md5.h"
#include "PageDrawing.h"
#include "PaperSize.h"
#include "PdfNumbers.h"
#include "PdfObjectWriter.h"
#include "TextStrings.h"
#include "TiffFrameReader.h"
#include "stream_buffer.h"

namespace tiff2pdf {
namespace {

// Used both as the output intent's condition identifier and as its Info text.
const char kOutputCondition[] = "sRGB IEC61966-2.1";

// Each text cleaned once, so that Info and the XMP packet carry the same characters.
DocumentInfo CleanDocumentInfo(const DocumentInfo& info) {
  return {DocumentText(info.creator), DocumentText(info.author),  DocumentText(info.producer),
          DocumentText(info.title),   DocumentText(info.subject), DocumentText(info.keywords)};
}

// Distinct for every conversion of the process: the time, a counter and the names.
std::string MakeFileId(const ConversionSettings& settings, int64_t created) {
  // The atomic counter keeps two conversions of the same second and clock tick apart, also across
  // threads.
  static std::atomic<uint64_t> counter{0};
  Md5 md5;
  uint64_t seed[3] = {uint64_t(created), ++counter,
                      uint64_t(std::chrono::steady_clock::now().time_since_epoch().count())};
  md5.Update(seed, sizeof seed);
  md5.Update(settings.info.title);
  md5.Update(settings.info.creator);
  // The digest serves both as the trailer's file identifier and as the input of the security
  // handler.
  return md5.Final();
}

std::string ColourSpace(PdfObjectWriter& writer, int object, const PageImage& page) {
  switch (page.colour) {
    case PageColour::Gray: return "/DeviceGray";
    case PageColour::Rgb: return "/DeviceRGB";
    case PageColour::Indexed: break;
  }
  std::string palette(page.palette.begin(), page.palette.end());
  // The highest index is entries minus one: a 4-bit palette of 48 bytes gives 15. The string is
  // written for the image object it sits in.
  return "[/Indexed /DeviceRGB " + std::to_string(page.palette.size() / 3 - 1) + " " +
         writer.String(object, palette) + "]";
}

class PdfBuilder {
 public:
  PdfBuilder(FILE* pdf, const ConversionSettings& settings, PageDrawing* drawing)
      : m_settings(settings), m_documentInfo(CleanDocumentInfo(settings.info)), m_drawing(drawing),
        m_writer(pdf, "1.4") {
    // A createdUtc of 0 takes the current time, which then dates both Info and the XMP packet.
    m_created = settings.createdUtc ? settings.createdUtc : int64_t(time(nullptr));
    m_fileId = MakeFileId(settings, m_created);
    m_encrypted = settings.encryption.enabled;
    // PDF/A is dropped when encrypting, as the settings' comment says.
    m_pdfa = settings.pdfa && !m_encrypted;
  }

  bool Build(TiffFrameReader& reader, std::string& error) {
    // Reserved first, so that every page can name its parent and the trailer its root before
    // either is written.
    m_catalog = m_writer.Reserve();
    m_pages = m_writer.Reserve();
    if (m_encrypted) {
      m_security = StandardSecurity::Create(m_settings.encryption, m_fileId, error);
      if (!m_security) return false;
      m_encrypt = m_writer.Reserve();
      m_writer.WriteObject(m_encrypt, m_security->Dictionary());
      // Security is set before Info and every page are written.
      m_writer.SetSecurity(m_security.get());
    }
    WriteInfo();
    // The drawing's shared resources are written once, before the pages that refer to them.
    if (m_drawing) m_drawing->WriteResources(m_writer, m_settings.encoding.flate);
    PageImage page;
    // A deflated strip is already the Flate stream the page would get: it is copied as
    // it is, and only other frames are decoded and compressed.
    const bool keepDeflated = m_settings.encoding.flate && !m_settings.encoding.jpeg;
    while (reader.HasMoreFrames()) {
      if (!reader.ReadFrame(page, keepDeflated)) {
        error = "page " + std::to_string(m_kids.size() + 1) + ": " + reader.Error();
        return false;
      }
      if (!WritePage(page, error)) return false;
    }
    // Written after the last page, once every kid and the count are known.
    m_writer.WriteObject(m_pages, "<< /Type /Pages /Kids [" + m_kids + " ] /Count " + std::to_string(m_pageCount) +
                                      " >>");
    WriteCatalog();
    // m_encrypt is still 0 when no encryption was asked for.
    if (!m_writer.Finish(m_catalog, m_info, m_encrypt, m_fileId)) {
      error = "the PDF file cannot be written";
      return false;
    }
    return true;
  }

 private:
  void WriteInfo() {
    m_info = m_writer.Reserve();
    const DocumentInfo& info = m_documentInfo;
    std::string body = "<<";
    auto entry = [&](const char* key, const std::string& value) {
      // Empty values are left out; the rest become PDF text strings written for the Info object.
      if (!value.empty()) body += std::string(" /") + key + " " + m_writer.String(m_info, PdfTextStringBytes(value));
    };
    entry("Title", info.title);
    entry("Author", info.author);
    entry("Subject", info.subject);
    entry("Keywords", info.keywords);
    entry("Creator", info.creator);
    entry("Producer", info.producer);
    // Both dates are m_created, as the file is made in one go.
    entry("CreationDate", PdfDate(m_created));
    entry("ModDate", PdfDate(m_created));
    m_writer.WriteObject(m_info, body + " >>");
  }

  bool WritePage(const PageImage& page, std::string& error) {
    // Only decoded frames are encoded, into the buffer kept from page to page.
    if (!page.deflated && !EncodePageImage(page, m_settings.encoding, m_encoded, error)) return false;
    const std::string filter = page.deflated ? std::string("/FlateDecode") : m_encoded.filter;
    const std::vector<uint8_t>& data = page.deflated ? page.samples : m_encoded.data;
    int image = m_writer.Reserve();
    std::string entries = "/Type /XObject /Subtype /Image /Width " + std::to_string(page.width) + " /Height " +
                          std::to_string(page.height) + " /ColorSpace " + ColourSpace(m_writer, image, page) +
                          " /BitsPerComponent " + std::to_string(page.bitsPerComponent);
    // An empty filter leaves the image stream uncompressed.
    if (!filter.empty()) entries += " /Filter " + filter;
    // Predictor 2 is the TIFF predictor; 8 bits per component holds since IsDeflatedAsKept keeps
    // the predictor only on 8-bit frames.
    if (page.deflated && page.predicted)
      entries += " /DecodeParms << /Predictor 2 /Colors " + std::to_string(page.Components()) +
                 " /BitsPerComponent 8 /Columns " + std::to_string(page.width) + " >>";
    m_writer.WriteStream(image, entries, data.data(), data.size());

    // The image's size in points is pixels times 72 over dpi: 2480 pixels at 300 dpi gives 595.2
    // points.
    PageLayout layout = LayoutPage(page.width * 72.0 / page.xdpi, page.height * 72.0 / page.ydpi,
                                   m_settings.paperSize);
    ++m_pageCount;
    // The image's unit square is scaled to the layout's size and moved to its origin.
    std::string content = "q " + PdfNumber(layout.imageWidth) + " 0 0 " + PdfNumber(layout.imageHeight) + " " +
                          PdfNumber(layout.imageX) + " " + PdfNumber(layout.imageY) + " cm /Im0 Do Q\n";
    std::string fonts, images;
    if (m_drawing) {
      // The drawn items come after the image in the content, so they paint over it; pages are
      // numbered from 1.
      content += m_drawing->PageContent(m_pageCount, layout.pageHeight);
      fonts = m_drawing->FontEntries();
      images = m_drawing->ImageEntries();
    }
    int contents = m_writer.Reserve();
    std::vector<uint8_t> packed;
    // A content stream that fails to deflate is written plain instead.
    if (m_settings.encoding.flate &&
        imaging::DeflateBytes(reinterpret_cast<const uint8_t*>(content.data()), content.size(), packed))
      m_writer.WriteStream(contents, "/Filter /FlateDecode", packed.data(), packed.size());
    else
      m_writer.WriteStream(contents, "", content);

    int pageObject = m_writer.Reserve();
    // Images of the drawing join the page's own Im0 in one XObject dictionary.
    std::string resources = "<< /XObject << /Im0 " + std::to_string(image) + " 0 R" + images + " >>";
    if (!fonts.empty()) resources += " /Font <<" + fonts + " >>";
    resources += " >>";
    m_writer.WriteObject(pageObject, "<< /Type /Page /Parent " + std::to_string(m_pages) + " 0 R /MediaBox [0 0 " +
                                         PdfNumber(layout.pageWidth) + " " + PdfNumber(layout.pageHeight) +
                                         "] /Resources " + resources + " /Contents " + std::to_string(contents) +
                                         " 0 R >>");
    m_kids += " " + std::to_string(pageObject) + " 0 R";
    return true;
  }

  void WriteCatalog() {
    std::string catalog = "<< /Type /Catalog /Pages " + std::to_string(m_pages) + " 0 R";
    if (m_pdfa) {
      int profile = m_writer.Reserve();
      std::string icc = SrgbIccProfileV2();
      std::vector<uint8_t> packed;
      // The profile stream is /N 3 for RGB; DeflateBytes' result is not checked here.
      imaging::DeflateBytes(reinterpret_cast<const uint8_t*>(icc.data()), icc.size(), packed);
      m_writer.WriteStream(profile, "/N 3 /Filter /FlateDecode", packed.data(), packed.size());
      int metadata = m_writer.Reserve();
      // Left uncompressed, so that programs without a PDF parser find the packet.
      m_writer.WriteStream(metadata, "/Type /Metadata /Subtype /XML",
                           PdfaXmpPacket(m_documentInfo, m_created));
      // The output intent uses the PDF/A-1 subtype and points at the sRGB profile just written.
      catalog += " /Metadata " + std::to_string(metadata) + " 0 R /OutputIntents [<< /Type /OutputIntent /S " +
                 "/GTS_PDFA1 /OutputConditionIdentifier " + m_writer.String(m_catalog, kOutputCondition) +
                 " /Info " + m_writer.String(m_catalog, kOutputCondition) + " /DestOutputProfile " +
                 std::to_string(profile) + " 0 R >>]";
    }
    m_writer.WriteObject(m_catalog, catalog + " >>");
  }

  const ConversionSettings& m_settings;
  const DocumentInfo m_documentInfo;
  PageDrawing* m_drawing;
  PdfObjectWriter m_writer;
  std::unique_ptr<StandardSecurity> m_security;
  int64_t m_created = 0;
  std::string m_fileId;
  bool m_encrypted = false;
  bool m_pdfa = false;
  int m_catalog = 0, m_pages = 0, m_info = 0, m_encrypt = 0;
  int m_pageCount = 0;
  std::string m_kids;
  // The encoded image of the page at hand, kept from page to page: a buffer made afresh
  // for every page costs its first touch of every memory page again, which under Wine is
  // as dear as the copy.
  EncodedImage m_encoded;
};

// A name beside the target that no file holds yet, created empty.
FILE* CreateBeside(FileAccess& files, const std::string& target, std::string& name) {
  static std::atomic<uint32_t> counter{0};
  // Names look like "out.pdf.~123456.tmp": the clock seed plus the counter times 7919, modulo a
  // million, tried up to 100 times.
  uint32_t seed = uint32_t(std::chrono::steady_clock::now().time_since_epoch().count());
  for (int attempt = 0; attempt < 100; ++attempt) {
    name = target + ".~" + std::to_string((seed + ++counter * 7919u) % 1000000u) + ".tmp";
    if (FILE* file = files.CreateNew(name)) return file;
  }
  return nullptr;
}

}  // namespace

bool WriteTiffAsPdf(FILE* tiff, FILE* pdf, const ConversionSettings& settings, PageDrawing* drawing,
                    std::string& error) {
  TiffFrameReader reader(tiff, settings.maxFrameBytes);
  // The reader's message says why the file is not a readable TIFF.
  if (!reader.IsOpen()) {
    error = reader.Error();
    return false;
  }
  PdfBuilder builder(pdf, settings, drawing);
  return builder.Build(reader, error);
}

int ConvertTiffFile(FileAccess& files, const std::string& tiffPath, const std::string& pdfPath,
                    const ConversionSettings& settings, PageDrawing* drawing, std::string* error) {
  std::string message;
  // A password that would have to be changed is refused before any file is made.
  if (settings.encryption.enabled) {
    message = PasswordRefusal(settings.encryption);
    if (!message.empty()) {
      if (error) *error = message;
      return 0;
    }
  }
  FILE* tiff = files.OpenForReading(tiffPath);
  if (!tiff) {
    if (error) *error = "cannot open " + tiffPath;
    return 0;
  }
  // Both files get large buffers before any read or write.
  imaging::UseLargeBuffer(tiff);
  std::string temporary;
  FILE* pdf = CreateBeside(files, pdfPath, temporary);
  bool written = false;
  if (!pdf) {
    message = "cannot create a file beside " + pdfPath;
  } else {
    imaging::UseLargeBuffer(pdf);
    written = WriteTiffAsPdf(tiff, pdf, settings, drawing, message);
    // A failed close only counts when writing had succeeded, so an earlier message is not
    // overwritten.
    if (fclose(pdf) != 0 && written) {
      written = false;
      message = "the PDF file cannot be written";
    }
    // The target is only replaced once the closed file is complete.
    if (written && !files.Replace(temporary, pdfPath)) {
      written = false;
      message = "cannot rename the PDF file to " + pdfPath;
    }
    // The temporary file is removed on any failure, so nothing is left beside the target.
    if (!written) files.Remove(temporary);
  }
  fclose(tiff);
  // The message stays empty when the file was written.
  if (error) *error = message;
  return written ? 1 : 0;
}

}  // namespace tiff2pdf
