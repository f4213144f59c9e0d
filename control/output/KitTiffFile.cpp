#include "KitTiffFile.h"

#include "tiff_page_writer.h"

CKitTiffFile::CKitTiffFile(const char* path, int pageCount) : m_file(std::fopen(path, "w+b"), &std::fclose)
{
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
