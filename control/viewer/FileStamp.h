// What a file was at one moment, by its size and its last write: a page read from the
// user's file long after it was listed reads it only while it is still that file.
#pragma once

#include <windows.h>

class CFileStamp
{
public:
    // The stamp of the file as it is now; that of no file when it cannot be looked up.
    static CFileStamp Of(const char* path)
    {
        CFileStamp stamp;
        WIN32_FILE_ATTRIBUTE_DATA data = {};
        if (path == nullptr || !::GetFileAttributesExA(path, GetFileExInfoStandard, &data))
            return stamp;
        stamp.m_exists = true;
        stamp.m_size = ULONGLONG(data.nFileSizeHigh) << 32 | data.nFileSizeLow;
        stamp.m_written = ULONGLONG(data.ftLastWriteTime.dwHighDateTime) << 32 | data.ftLastWriteTime.dwLowDateTime;
        return stamp;
    }

    // Whether the file is there and still of this size and last write.
    bool Matches(const char* path) const
    {
        const CFileStamp now = Of(path);
        return m_exists && now.m_exists && now.m_size == m_size && now.m_written == m_written;
    }

private:
    bool m_exists = false;
    ULONGLONG m_size = 0;
    ULONGLONG m_written = 0;
};
