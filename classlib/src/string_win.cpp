/*
 * Adds the Windows-only CString members: loading text from the module's string resources and
 * producing BSTRs after widening the text through CA2W.
 */
#include "clwnd.h"

#include <oleauto.h>

BOOL CString::LoadString(UINT nID)
{
    // LoadStringA with a zero buffer length is not a length query, so read in steps.
    for (int size = 256; size <= 65536; size *= 4) {
        // Sizes go 256, 1024, 4096, 16384, 65536; a count of size - 1 may mean the text was cut
        // short, so the next size is tried.
        std::string buf(static_cast<size_t>(size), '\0');
        int n = ::LoadStringA(AfxGetResourceHandle(), nID, &buf[0], size);
        if (n <= 0) {
            m_str.clear();
            return FALSE;
        }
        if (n < size - 1) {
            m_str.assign(buf.data(), static_cast<size_t>(n));
            return TRUE;
        }
    }
    return FALSE;
}

BSTR CString::AllocSysString() const
{
    CA2W wide(m_str.c_str());
    return ::SysAllocStringLen(wide, static_cast<UINT>(wide.GetLength()));
}

BSTR CString::SetSysString(BSTR* pbstr) const
{
    CA2W wide(m_str.c_str());
    ::SysReAllocStringLen(pbstr, wide, static_cast<UINT>(wide.GetLength()));
    return *pbstr;
}
