/*
 * Writes a multi-page TIFF through the kit's page writer, turning every failure, exceptions
 * included, into a false result and a trace line.
 */
#include "KitTiffFile.h"

#include "DebugLine.h"
#include "stream_buffer.h"
#include "tiff_page_writer.h"

#include <cerrno>
#include <cstring>

CKitTiffFile::CKitTiffFile(const char* path, int pageCount, imaging::TiffFileFormat format)
    : m_file(std::fopen(path, "w+b"), &std::fclose)
{
    if (!m_file) {
        DebugLine("output", "\"%s\" is not created: %s", path, std::strerror(errno));
        return;
    }
    imaging::UseLargeBuffer(m_file.get());
    try {
        m_pages = std::make_unique<imaging::TiffPageWriter>(m_file.get(), pageCount, format);
    } catch (...) {
        // m_pages stays null, and every later call fails.
        DebugLineCaught("output", "no TIFF writer for %d pages", pageCount);
    }
}

CKitTiffFile::~CKitTiffFile() = default;

bool CKitTiffFile::Add(const CxImage& page)
{
    try {
        if (m_pages != nullptr && m_pages->AddPage(page))
            return true;
    } catch (...) {
        DebugLineCaught("output", "a TIFF page is not added");
        return false;
    }
    // Only a refused page sets the flag; an add that throws leaves it as it was.
    m_tooLarge = m_pages != nullptr && m_pages->TooLargeForClassic();
    return false;
}

bool CKitTiffFile::TooLargeForClassic() const
{
    return m_tooLarge;
}

bool CKitTiffFile::Finish()
{
    bool finished = false;
    try {
        finished = m_pages != nullptr && m_pages->Finish();
    } catch (...) {
        // Not finished; the file is closed all the same.
        DebugLineCaught("output", "the TIFF file is not finished");
    }
    // The writer is destroyed before its FILE is closed; fclose is called here so that its result
    // counts, and the emptied m_file keeps the destructor from closing the file again.
    m_pages.reset();
    FILE* file = m_file.release();
    return file != nullptr && std::fclose(file) == 0 && finished;
}
