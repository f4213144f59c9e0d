#include "KitTiffFile.h"

#include "tiff_page_writer.h"

namespace {

// The rows reach the file through a stream buffer of this size: with the C runtime's
// default of a few kilobytes every strip would be a call into the system.
const size_t kStreamBufferBytes = size_t(1) << 20;

} // namespace

CKitTiffFile::CKitTiffFile(const char* path, int pageCount) : m_file(std::fopen(path, "w+b"), &std::fclose)
{
    if (m_file)
        std::setvbuf(m_file.get(), nullptr, _IOFBF, kStreamBufferBytes);
    try {
        if (m_file)
            m_pages = std::make_unique<imaging::TiffPageWriter>(m_file.get(), pageCount);
    } catch (...) {
        m_pages.reset();
    }
}

CKitTiffFile::~CKitTiffFile() = default;

bool CKitTiffFile::Add(const CxImage& page)
{
    try {
        return m_pages != nullptr && m_pages->AddPage(page);
    } catch (...) {
        return false;
    }
}

bool CKitTiffFile::Finish()
{
    bool finished = false;
    try {
        finished = m_pages != nullptr && m_pages->Finish();
    } catch (...) {
        finished = false;
    }
    m_pages.reset();
    FILE* file = m_file.release();
    return file != nullptr && std::fclose(file) == 0 && finished;
}
