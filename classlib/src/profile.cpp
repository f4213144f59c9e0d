/*
 * Stores application settings in an INI file or, once SetRegistryKey has run, in HKEY_CURRENT_USER
 * under Software, the registry key, the profile name and the section. Each Get and Write method
 * branches on m_pszRegistryKey: null goes to the private-profile file calls; otherwise
 * GetSectionKey opens or creates the section key, the value is read or written, and the key is
 * closed before returning. CRecentFileList keeps a fixed-size array of paths with the newest
 * first, reading and writing it as numbered profile entries through the application object.
 */
#include <string>

#include "clinternal.h"

#include "clapp.h"

// ---------------------------------------------------------------------------------
// The profile

void CWinApp::SetRegistryKey(LPCTSTR lpszRegistryKey)
{
    // With no application name set yet, SetCurrentHandles is called before that name is copied
    // below.
    if (m_pszAppName == nullptr)
        SetCurrentHandles();
    m_strRegistryKey = lpszRegistryKey;
    // The pointer members point into the CString members' buffers, so each pair is updated
    // together.
    m_pszRegistryKey = m_strRegistryKey;
    // Under a registry key the profile is named after the application.
    m_strProfileName = m_pszAppName;
    m_pszProfileName = m_strProfileName;
}

void CWinApp::SetRegistryKey(UINT nIDRegistryKey)
{
    SetRegistryKey(AfxLoadString(nIDRegistryKey));
}

HKEY CWinApp::GetAppRegistryKey()
{
    if (m_pszRegistryKey == nullptr || m_pszProfileName == nullptr)
        return nullptr;
    HKEY hSoftware = nullptr, hCompany = nullptr, hApp = nullptr;
    // Software is opened, not created; each level below it is created if missing and closed once
    // used, leaving only the returned key for the caller to close.
    if (::RegOpenKeyExA(HKEY_CURRENT_USER, "Software", 0, KEY_READ | KEY_WRITE, &hSoftware) != ERROR_SUCCESS)
        return nullptr;
    if (::RegCreateKeyExA(hSoftware, m_pszRegistryKey, 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_READ | KEY_WRITE,
                          nullptr, &hCompany, nullptr) == ERROR_SUCCESS) {
        if (::RegCreateKeyExA(hCompany, m_pszProfileName, 0, nullptr, REG_OPTION_NON_VOLATILE,
                              KEY_READ | KEY_WRITE, nullptr, &hApp, nullptr) != ERROR_SUCCESS)
            hApp = nullptr;
        ::RegCloseKey(hCompany);
    }
    ::RegCloseKey(hSoftware);
    return hApp;
}

HKEY CWinApp::GetSectionKey(LPCTSTR lpszSection)
{
    HKEY hApp = GetAppRegistryKey();
    if (hApp == nullptr)
        return nullptr;
    HKEY hSection = nullptr;
    // Created if missing, so even a read can create an empty section key.
    if (::RegCreateKeyExA(hApp, lpszSection, 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_READ | KEY_WRITE, nullptr,
                          &hSection, nullptr) != ERROR_SUCCESS)
        hSection = nullptr;
    ::RegCloseKey(hApp);
    return hSection;
}

UINT CWinApp::GetProfileInt(LPCTSTR lpszSection, LPCTSTR lpszEntry, int nDefault)
{
    // GetPrivateProfileInt converts the text itself and gives nDefault for a missing entry.
    if (m_pszRegistryKey == nullptr)
        return ::GetPrivateProfileIntA(lpszSection, lpszEntry, nDefault, m_pszProfileName);
    HKEY hSection = GetSectionKey(lpszSection);
    if (hSection == nullptr)
        return static_cast<UINT>(nDefault);
    // size starts as the buffer size; a value that is not a DWORD, or is larger, gives the
    // default.
    DWORD type = 0, value = 0, size = sizeof value;
    LONG rc = ::RegQueryValueExA(hSection, lpszEntry, nullptr, &type, reinterpret_cast<BYTE*>(&value), &size);
    ::RegCloseKey(hSection);
    // A negative number written as a DWORD comes back in unsigned form: -1 reads as 0xFFFFFFFF.
    return rc == ERROR_SUCCESS && type == REG_DWORD ? value : static_cast<UINT>(nDefault);
}

BOOL CWinApp::WriteProfileInt(LPCTSTR lpszSection, LPCTSTR lpszEntry, int nValue)
{
    if (m_pszRegistryKey == nullptr) {
        CString text;
        // The INI file holds the number as decimal text.
        text.Format("%d", nValue);
        return ::WritePrivateProfileStringA(lpszSection, lpszEntry, text, m_pszProfileName);
    }
    HKEY hSection = GetSectionKey(lpszSection);
    if (hSection == nullptr)
        return FALSE;
    DWORD value = static_cast<DWORD>(nValue);
    LONG rc = ::RegSetValueExA(hSection, lpszEntry, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof value);
    ::RegCloseKey(hSection);
    return rc == ERROR_SUCCESS;
}

CString CWinApp::GetProfileString(LPCTSTR lpszSection, LPCTSTR lpszEntry, LPCTSTR lpszDefault)
{
    if (m_pszRegistryKey == nullptr) {
        // The buffer grows fourfold from 256 to 65536; a result of size-1 means the text was cut,
        // so 300 characters give 255 on the 256 try and succeed on the 1024 try.
        for (DWORD size = 256; size <= 65536; size *= 4) {
            std::string buf(size, '\0');
            DWORD n = ::GetPrivateProfileStringA(lpszSection, lpszEntry, lpszDefault != nullptr ? lpszDefault : "",
                                                 &buf[0], size, m_pszProfileName);
            if (n < size - 1)
                return CString(buf.c_str(), static_cast<int>(n));
        }
        // Text longer than the largest buffer gives the default.
        return CString(lpszDefault);
    }
    HKEY hSection = GetSectionKey(lpszSection);
    if (hSection == nullptr)
        return CString(lpszDefault);
    CString value(lpszDefault);
    // The first query fetches only the type and the size in bytes.
    DWORD type = 0, size = 0;
    if (::RegQueryValueExA(hSection, lpszEntry, nullptr, &type, nullptr, &size) == ERROR_SUCCESS &&
        (type == REG_SZ || type == REG_EXPAND_SZ)) {
        // The extra zero byte ends the text even if it was stored without a terminator.
        std::string buf(size + 1, '\0');
        if (::RegQueryValueExA(hSection, lpszEntry, nullptr, &type, reinterpret_cast<BYTE*>(&buf[0]), &size) ==
            ERROR_SUCCESS)
            value = buf.c_str();
    }
    ::RegCloseKey(hSection);
    return value;
}

BOOL CWinApp::WriteProfileString(LPCTSTR lpszSection, LPCTSTR lpszEntry, LPCTSTR lpszValue)
{
    if (m_pszRegistryKey == nullptr)
        return ::WritePrivateProfileStringA(lpszSection, lpszEntry, lpszValue, m_pszProfileName);
    // A null entry deletes the whole section with its subkeys; a section already missing counts as
    // success.
    if (lpszEntry == nullptr) {
        HKEY hApp = GetAppRegistryKey();
        if (hApp == nullptr)
            return FALSE;
        LONG rc = ::RegDeleteTreeA(hApp, lpszSection);
        ::RegCloseKey(hApp);
        return rc == ERROR_SUCCESS || rc == ERROR_FILE_NOT_FOUND;
    }
    HKEY hSection = GetSectionKey(lpszSection);
    if (hSection == nullptr)
        return FALSE;
    LONG rc;
    // A null value deletes the entry, again treating a missing one as deleted.
    if (lpszValue == nullptr) {
        rc = ::RegDeleteValueA(hSection, lpszEntry);
        if (rc == ERROR_FILE_NOT_FOUND)
            rc = ERROR_SUCCESS;
    } else {
        // The byte count includes the terminating zero.
        rc = ::RegSetValueExA(hSection, lpszEntry, 0, REG_SZ, reinterpret_cast<const BYTE*>(lpszValue),
                              static_cast<DWORD>(lstrlenA(lpszValue) + 1));
    }
    ::RegCloseKey(hSection);
    return rc == ERROR_SUCCESS;
}

void CWinApp::LoadStdProfileSettings(UINT nMaxMRU)
{
    // A list already loaded is replaced; zero entries means no list, which disables the menu item.
    delete m_pRecentFileList;
    m_pRecentFileList = nullptr;
    if (nMaxMRU == 0)
        return;
    // Entries are stored in this section under names such as File1 and File2.
    m_pRecentFileList = new CRecentFileList(0, "Recent File List", "File%d", static_cast<int>(nMaxMRU));
    m_pRecentFileList->ReadList();
}

void CWinApp::SaveStdProfileSettings()
{
    if (m_pRecentFileList != nullptr)
        m_pRecentFileList->WriteList();
}

void CWinApp::AddToRecentFileList(LPCTSTR lpszPathName)
{
    if (m_pRecentFileList != nullptr)
        m_pRecentFileList->Add(lpszPathName);
}

void CWinApp::OnUpdateRecentFileMenu(CCmdUI* pCmdUI)
{
    if (m_pRecentFileList == nullptr)
        pCmdUI->Enable(FALSE);
    else
        m_pRecentFileList->UpdateMenu(pCmdUI);
}

void CWinApp::OnOpenRecentFile(UINT nID)
{
    if (m_pRecentFileList == nullptr)
        return;
    // ID_FILE_MRU_FILE1 maps to entry 0 and each following ID to the next entry; an ID below it
    // wraps to a negative index through the cast and is ignored.
    const int index = static_cast<int>(nID - ID_FILE_MRU_FILE1);
    if (index < 0 || index >= m_pRecentFileList->GetSize() || (*m_pRecentFileList)[index].IsEmpty())
        return;
    // A file that no longer opens leaves the list.
    if (OpenDocumentFile((*m_pRecentFileList)[index]) == nullptr)
        m_pRecentFileList->Remove(index);
}

// ---------------------------------------------------------------------------------
// CRecentFileList

CRecentFileList::CRecentFileList(UINT nStart, LPCTSTR lpszSection, LPCTSTR lpszEntryFormat, int nSize,
                                 int nMaxDispLen)
    : m_nStart(nStart), m_strSectionName(lpszSection), m_strEntryFormat(lpszEntryFormat),
      m_nMaxDisplayLength(nMaxDispLen)
{
    // A negative size is treated as zero, which makes Add do nothing.
    m_arrNames.SetSize(nSize > 0 ? nSize : 0);
}

void CRecentFileList::Add(LPCTSTR lpszPathName)
{
    if (lpszPathName == nullptr || *lpszPathName == '\0' || GetSize() == 0)
        return;
    // Paths are stored in full form so one file named two ways becomes one entry.
    const CString path = AfxFullPath(lpszPathName);
    // An unknown path takes over the last slot, which falls off; a path found at i moves to the
    // front as entries before it shift down: with A,B,C,D, adding C gives C,A,B,D and adding E
    // gives E,A,B,C.
    int found = GetSize() - 1;
    for (int i = 0; i < GetSize(); ++i) {
        if (m_arrNames[i].CompareNoCase(path) == 0) {
            found = i;
            break;
        }
    }
    for (int i = found; i > 0; --i)
        m_arrNames[i] = m_arrNames[i - 1];
    m_arrNames[0] = path;
}

void CRecentFileList::Remove(int nIndex)
{
    if (nIndex < 0 || nIndex >= GetSize())
        return;
    // Later entries move up one and the last slot is emptied: removing index 1 of A,B,C gives A,C
    // and an empty slot.
    for (int i = nIndex; i + 1 < GetSize(); ++i)
        m_arrNames[i] = m_arrNames[i + 1];
    m_arrNames[GetSize() - 1].Empty();
}

void CRecentFileList::ReadList()
{
    CWinApp* pApp = AfxGetApp();
    if (pApp == nullptr)
        return;
    for (int i = 0; i < GetSize(); ++i) {
        CString entry;
        // Entry names count from 1, so slot 0 reads File1; a missing entry leaves the slot empty.
        entry.Format(m_strEntryFormat, i + 1);
        m_arrNames[i] = pApp->GetProfileString(m_strSectionName, entry, "");
    }
}

void CRecentFileList::WriteList()
{
    CWinApp* pApp = AfxGetApp();
    if (pApp == nullptr)
        return;
    // The section is written afresh, so entries beyond the list do not linger.
    pApp->WriteProfileString(m_strSectionName, nullptr, nullptr);
    for (int i = 0; i < GetSize(); ++i) {
        // Empty slots are not written, so they read back empty.
        if (m_arrNames[i].IsEmpty())
            continue;
        CString entry;
        entry.Format(m_strEntryFormat, i + 1);
        pApp->WriteProfileString(m_strSectionName, entry, m_arrNames[i]);
    }
}

void CRecentFileList::UpdateMenu(CCmdUI* pCmdUI)
{
    CMenu* pMenu = pCmdUI->m_pMenu;
    if (pMenu == nullptr)
        return;
    // The item's own text is kept once, to show again whenever the list is empty.
    if (m_strOriginal.IsEmpty())
        pMenu->GetMenuString(pCmdUI->m_nID, m_strOriginal, MF_BYCOMMAND);
    if (GetSize() == 0 || m_arrNames[0].IsEmpty()) {
        if (!m_strOriginal.IsEmpty())
            pCmdUI->SetText(m_strOriginal);
        pCmdUI->Enable(FALSE);
        return;
    }
    // Every ID the list can use is removed first, so entries from an earlier update do not pile
    // up.
    for (int i = 0; i < GetSize(); ++i)
        pMenu->DeleteMenu(pCmdUI->m_nID + static_cast<UINT>(i), MF_BYCOMMAND);
    UINT nIndex = pCmdUI->m_nIndex;
    // Entries stop at the first empty slot; Add and Remove keep the filled ones at the front.
    for (int i = 0; i < GetSize() && !m_arrNames[i].IsEmpty(); ++i) {
        CString name = m_arrNames[i];
        // Long paths keep their end behind an ellipsis: with a limit of 20, a 30-character path
        // shows "..." and its last 17 characters.
        if (m_nMaxDisplayLength > 0 && name.GetLength() > m_nMaxDisplayLength)
            name = "..." + name.Right(m_nMaxDisplayLength - 3);
        // Ampersands are doubled so the menu shows them instead of treating them as mnemonics.
        name.Replace("&", "&&");
        CString text;
        // Each entry gets a digit mnemonic; with m_nStart 0 the tenth entry gets &0 from the
        // modulo.
        text.Format("&%d %s", (i + 1 + static_cast<int>(m_nStart)) % 10, name.GetString());
        pMenu->InsertMenu(nIndex++, MF_STRING | MF_BYPOSITION, pCmdUI->m_nID + static_cast<UINT>(i), text);
    }
    // The walk over the menu goes on after the entries just inserted, which are enabled.
    pCmdUI->m_nIndex = nIndex - 1;
    // The walk's upper bound moves to the menu's new item count.
    pCmdUI->m_nIndexMax = static_cast<UINT>(pMenu->GetMenuItemCount());
    pCmdUI->m_bEnableChanged = TRUE;
}
