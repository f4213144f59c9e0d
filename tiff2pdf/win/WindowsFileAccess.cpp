/*
 * File operations for a conversion on Windows: paths arrive as UTF-8 and are converted to UTF-16
 * for the wide file API, new files are created only if absent and turned into stdio streams, and
 * the finished file is moved over the target. ReadWholeFile loads image files for the drawing.
 */
#include "WindowsFileAccess.h"

#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include "WindowsText.h"

namespace tiff2pdf {

FILE* WindowsFileAccess::OpenForReading(const std::string& path) {
  return _wfopen(Utf8ToWide(path).c_str(), L"rb");
}

FILE* WindowsFileAccess::CreateNew(const std::string& path) {
  // CREATE_NEW fails when the file exists, and share mode 0 keeps others out while it is written.
  HANDLE handle = CreateFileW(Utf8ToWide(path).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return nullptr;
  // The descriptor now owns the handle.
  int fd = _open_osfhandle(intptr_t(handle), _O_WRONLY | _O_BINARY);
  if (fd < 0) {
    // On failure the handle still belongs to this code, so it is closed here.
    CloseHandle(handle);
    return nullptr;
  }
  FILE* file = _fdopen(fd, "wb");
  // Closing the descriptor also closes the handle it owns.
  if (!file) _close(fd);
  return file;
}

bool WindowsFileAccess::Replace(const std::string& from, const std::string& to) {
  // Overwrites the target, and WRITE_THROUGH returns only once the move is flushed to disk.
  return MoveFileExW(Utf8ToWide(from).c_str(), Utf8ToWide(to).c_str(),
                     MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0;
}

void WindowsFileAccess::Remove(const std::string& path) { DeleteFileW(Utf8ToWide(path).c_str()); }

bool ReadWholeFile(const std::wstring& path, std::string& bytes) {
  FILE* file = _wfopen(path.c_str(), L"rb");
  if (!file) return false;
  // The buffer is cleared only after the file opens, so a failed open leaves it as it was.
  bytes.clear();
  char buffer[65536];
  size_t n;
  while ((n = fread(buffer, 1, sizeof buffer, file)) > 0) bytes.append(buffer, n);
  // fread returns 0 at both end of file and error; ferror tells them apart.
  bool ok = !ferror(file);
  fclose(file);
  return ok;
}

}  // namespace tiff2pdf
