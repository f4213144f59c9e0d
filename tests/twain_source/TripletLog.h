// The source's log: one line per triplet received or sent, appended to a file that the
// tests read, e.g.
//   call DG_CONTROL/DAT_CAPABILITY/MSG_SET cap=CAP_XFERCOUNT con=TWON_ONEVALUE
//        type=TWTY_INT16 value=-1 current=-1 rc=TWRC_SUCCESS state=4
//   callback DG_CONTROL/DAT_NULL/MSG_XFERREADY rc=TWRC_SUCCESS state=6
// (one line each). Fields are key=value; values with spaces are in double quotes.
#pragma once

#include <string>

class LogLine {
 public:
  LogLine() = default;
  explicit LogLine(const std::string& head) : text_(head) {}
  LogLine& Add(const char* key, const std::string& value);
  LogLine& Add(const char* key, long long value);
  const std::string& Text() const { return text_; }

 private:
  std::string text_;
};

class TripletLog {
 public:
  // An empty path turns the log off.
  void Open(const std::string& path) { path_ = path; }
  void Write(const LogLine& line) const;

 private:
  std::string path_;
};
