// A holder of one GDI bitmap: deleted when the holder goes.
#pragma once

#include <windows.h>

class CBitmapHandle
{
public:
    explicit CBitmapHandle(HBITMAP handle) : m_handle(handle) {}
    ~CBitmapHandle()
    {
        if (m_handle != nullptr)
            ::DeleteObject(m_handle);
    }
    CBitmapHandle(const CBitmapHandle&) = delete;
    CBitmapHandle& operator=(const CBitmapHandle&) = delete;
    HBITMAP Get() const { return m_handle; }

private:
    HBITMAP m_handle;
};
