// A test's configuration and log of the virtual scanner: files in the temporary folder,
// named in the environment variables that the source reads when it is loaded and at
// every MSG_OPENDS. The files and the variables go away with the object.
#pragma once

#include "SourceLog.h"

#include <windows.h>

#include <fstream>
#include <string>
#include <vector>

class SourceSetup {
 public:
  explicit SourceSetup(const std::string& tag) {
    char folder[MAX_PATH];
    GetTempPathA(MAX_PATH, folder);
    std::string base = std::string(folder) + "vscan-" + tag + "-" +
                       std::to_string(GetCurrentProcessId());
    config_ = base + ".cfg";
    log_ = base + ".log";
    SetEnvironmentVariableA("SCANNER_TWAIN_SOURCE_CONFIG", config_.c_str());
    SetEnvironmentVariableA("SCANNER_TWAIN_SOURCE_LOG", log_.c_str());
    Configure("");
  }
  ~SourceSetup() {
    SetEnvironmentVariableA("SCANNER_TWAIN_SOURCE_CONFIG", nullptr);
    SetEnvironmentVariableA("SCANNER_TWAIN_SOURCE_LOG", nullptr);
    DeleteFileA(config_.c_str());
    DeleteFileA(log_.c_str());
  }
  SourceSetup(const SourceSetup&) = delete;
  SourceSetup& operator=(const SourceSetup&) = delete;

  // Replaces the configuration (key=value lines) and empties the log.
  void Configure(const std::string& lines) {
    std::ofstream(config_, std::ios::trunc) << lines;
    DeleteFileA(log_.c_str());
  }
  std::vector<LogRecord> Log() const { return ReadSourceLog(log_); }

 private:
  std::string config_;
  std::string log_;
};
