/*
 * Saves a window's client area as a 24-bit bottom-up BMP. WriteClientScreenshot checks the
 * extension, forces pending painting and reads the client size; CaptureClient then copies the
 * pixels from the window's DC into a DIB section, and WriteBmp writes the two headers and the
 * rows. Any failure gives an HRESULT and a text in *reason, and a partly written file is deleted.
 */
#include "Screenshot.h"

#include "Output.h"

#include <vector>

namespace {

HRESULT LastError() {
  DWORD code = GetLastError();
  return code ? HRESULT_FROM_WIN32(code) : E_FAIL;
}

bool EndsWithBmp(const std::wstring& path) {
  // Needs at least one character before the extension, so ".bmp" alone is refused; the comparison
  // ignores case.
  return path.size() > 4 && _wcsicmp(path.c_str() + path.size() - 4, L".bmp") == 0;
}

// Copies the client area from the window's own DC: children draw into the same
// surface, and PrintWindow would leave them out where WM_PRINT skips children.
HRESULT CaptureClient(HWND window, int width, int height, std::vector<BYTE>* pixels) {
  // Once obtained, the DC is released at the end on every path.
  HDC windowDc = GetDCEx(window, nullptr, DCX_CACHE);
  if (!windowDc)
    return LastError();
  HDC memoryDc = CreateCompatibleDC(windowDc);
  BITMAPINFO info = {};
  info.bmiHeader.biSize = sizeof(info.bmiHeader);
  info.bmiHeader.biWidth = width;
  // A positive height makes a bottom-up DIB, the row order a BMP file stores, so the rows can be
  // written as they are.
  info.bmiHeader.biHeight = height;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 24;
  info.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  // The section owns the pixel memory and frees it on DeleteObject, which is why the rows are
  // copied out before that.
  HBITMAP bitmap = CreateDIBSection(windowDc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  HRESULT hr = S_OK;
  if (!memoryDc || !bitmap) {
    hr = LastError();
  } else {
    HGDIOBJ old = SelectObject(memoryDc, bitmap);
    if (!BitBlt(memoryDc, 0, 0, width, height, windowDc, 0, 0, SRCCOPY))
      hr = LastError();
    // Makes sure the blit has finished writing the section's memory before it is read.
    GdiFlush();
    SelectObject(memoryDc, old);
    // Rows are padded to a multiple of 4 bytes; example: width 641 gives 1923 bytes, rounded up to
    // 1924.
    const size_t stride = (static_cast<size_t>(width) * 3 + 3) & ~static_cast<size_t>(3);
    const BYTE* first = static_cast<const BYTE*>(bits);
    pixels->assign(first, first + stride * static_cast<size_t>(height));
  }
  if (bitmap)
    DeleteObject(bitmap);
  if (memoryDc)
    DeleteDC(memoryDc);
  ReleaseDC(window, windowDc);
  return hr;
}

HRESULT WriteBmp(const std::wstring& path, int width, int height, const std::vector<BYTE>& pixels) {
  BITMAPINFOHEADER info = {};
  info.biSize = sizeof(info);
  info.biWidth = width;
  info.biHeight = height;
  info.biPlanes = 1;
  info.biBitCount = 24;
  info.biCompression = BI_RGB;
  info.biSizeImage = static_cast<DWORD>(pixels.size());
  BITMAPFILEHEADER file = {};
  file.bfType = 0x4D42;
  // The pixels follow the file header and the info header directly, with no colour table, which a
  // 24-bit image has none of.
  file.bfOffBits = sizeof(file) + sizeof(info);
  file.bfSize = file.bfOffBits + info.biSizeImage;

  // CREATE_ALWAYS replaces an existing file; no sharing is allowed while it is written.
  HANDLE handle = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle == INVALID_HANDLE_VALUE)
    return LastError();
  DWORD written = 0;
  // `written` only holds the last write's count, so only the pixel write is checked for being
  // short.
  bool ok = WriteFile(handle, &file, sizeof(file), &written, nullptr) &&
            WriteFile(handle, &info, sizeof(info), &written, nullptr) &&
            WriteFile(handle, pixels.data(), info.biSizeImage, &written, nullptr) &&
            written == info.biSizeImage;
  HRESULT hr = ok ? S_OK : LastError();
  CloseHandle(handle);
  // Removes the partly written file, so a failed call leaves no broken image behind.
  if (!ok)
    DeleteFileW(path.c_str());
  return hr;
}

}  // namespace

HRESULT WriteClientScreenshot(HWND window, const std::wstring& path, std::wstring* reason) {
  if (!EndsWithBmp(path)) {
    *reason = L"screenshots are written as .bmp files";
    return E_INVALIDARG;
  }
  // Everything pending is painted first, the control's window included.
  RedrawWindow(window, nullptr, nullptr,
               RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW | RDW_ALLCHILDREN);
  // The size is read after repainting; a zero-size client area is refused below.
  RECT client;
  GetClientRect(window, &client);
  if (client.right <= 0 || client.bottom <= 0) {
    *reason = L"the window has no client area";
    return E_FAIL;
  }
  std::vector<BYTE> pixels;
  HRESULT hr = CaptureClient(window, client.right, client.bottom, &pixels);
  if (SUCCEEDED(hr))
    hr = WriteBmp(path, client.right, client.bottom, pixels);
  if (FAILED(hr))
    *reason = HResultText(hr);
  return hr;
}
