/*
 * Process and file helpers for the tests: a temporary folder removed with all it holds, shell
 * commands run with their output captured, ImageMagick used as a reference decoder, and small
 * binary PPM/PGM fixtures. Run underlies HaveTool, ToolOutput, Magick and MagickDecode.
 */
#include "support.h"

#include <stdio.h>
#include <stdlib.h>
#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace imaging_test {

TempDir::TempDir() {
  const char* base = std::getenv("TMPDIR");
  // TMPDIR is used only when set and non-empty; mkdtemp rewrites the trailing XXXXXX in place, so
  // the pattern needs a writable, null-terminated buffer.
  std::string pattern = std::string(base && *base ? base : "/tmp") + "/imaging-test-XXXXXX";
  std::vector<char> buf(pattern.begin(), pattern.end());
  buf.push_back('\0');
  if (mkdtemp(buf.data())) m_path = buf.data();
}

TempDir::~TempDir() {
  std::error_code ec;
  // The error_code overload keeps a failed removal from throwing out of the destructor.
  if (!m_path.empty()) std::filesystem::remove_all(m_path, ec);
}

bool HaveTool(const std::string& name) { return Run("command -v " + name + " >/dev/null 2>&1") == 0; }

int Run(const std::string& command, std::vector<uint8_t>* out) {
  FILE* p = popen(command.c_str(), "r");
  if (!p) return -1;
  char buf[65536];
  size_t n;
  // Output is read to the end even when it is discarded, so the command finishes before pclose
  // waits on it.
  while ((n = std::fread(buf, 1, sizeof buf, p)) > 0)
    if (out) out->insert(out->end(), buf, buf + n);
  int status = pclose(p);
  // A command ended by a signal gives -1, as a failed popen does.
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string ToolOutput(const std::string& command) {
  std::vector<uint8_t> out;
  Run(command + " 2>&1", &out);
  return std::string(out.begin(), out.end());
}

bool Magick(const std::string& args) { return Run("convert " + args + " 2>/dev/null") == 0; }

bool MagickDecode(const std::string& file, Pixels& out, const std::string& options) {
  std::string source = file.find('[') == std::string::npos ? file + "[0]" : file;
  std::vector<uint8_t> size;
  if (Run("identify -format '%w %h' '" + source + "' 2>/dev/null", &size) != 0) return false;
  std::istringstream in(std::string(size.begin(), size.end()));
  if (!(in >> out.width >> out.height) || out.width <= 0 || out.height <= 0) return false;
  // Run appends to its buffer, so the buffer is emptied first.
  out.rgba.clear();
  // Orientation the format records (a bottom-up TGA) is applied, as a viewer shows it.
  if (Run("convert '" + source + "' -auto-orient " + options + " -depth 8 rgba:- 2>/dev/null", &out.rgba) != 0) return false;
  // A decode counts only when convert wrote exactly width * height * 4 bytes; for example, 16 x 16
  // gives 1024.
  return out.rgba.size() == size_t(out.width) * out.height * 4;
}

bool WritePattern(const std::string& path, int width, int height) {
  std::vector<uint8_t> bytes;
  std::string header = "P6\n" + std::to_string(width) + " " + std::to_string(height) + "\n255\n";
  bytes.assign(header.begin(), header.end());
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      // Red ramps across x and green down y, reaching 255 at the last column and row; a one-pixel
      // side divides by 1 instead. Blue alternates in 4 x 3 cells between 40 and x * y * 7.
      bytes.push_back(uint8_t(x * 255 / (width > 1 ? width - 1 : 1)));
      bytes.push_back(uint8_t(y * 255 / (height > 1 ? height - 1 : 1)));
      bytes.push_back(uint8_t(((x / 4 + y / 3) & 1) ? (x * y * 7) & 255 : 40));
    }
  return WriteFile(path, bytes);
}

bool WriteAlphaPattern(const std::string& path, int width, int height) {
  std::vector<uint8_t> bytes;
  std::string header = "P5\n" + std::to_string(width) + " " + std::to_string(height) + "\n255\n";
  bytes.assign(header.begin(), header.end());
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) bytes.push_back(x < width / 4 ? 0 : uint8_t((x + y) * 255 / (width + height)));
  return WriteFile(path, bytes);
}

bool WriteFile(const std::string& path, const std::vector<uint8_t>& bytes) {
  std::ofstream f(path, std::ios::binary);
  f.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
  // Returns the stream's state after the write, which is false if the file could not be opened.
  return bool(f);
}

std::vector<uint8_t> ReadFile(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  // A file that cannot be opened reads as an empty vector.
  return std::vector<uint8_t>((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
}

}  // namespace imaging_test
