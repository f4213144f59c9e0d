// Reading the virtual scanner's triplet log (format in TripletLog.h) in tests.
#pragma once

#include <fstream>
#include <map>
#include <string>
#include <vector>

// One parsed log line; text keeps the line as written, for messages when a test fails.
struct LogRecord {
  std::string kind;     // "call", "callback" or "note"
  std::string triplet;  // e.g. "DG_CONTROL/DAT_CAPABILITY/MSG_SET"; for notes the subject
  std::map<std::string, std::string> fields;
  std::string text;

  // Matches on kind and triplet together, e.g. "call DG_CONTROL/DAT_STATUS/MSG_GET".
  bool Is(const std::string& what) const { return kind + " " + triplet == what; }
  // A missing key reads as "", the same as a field written as key="".
  std::string operator[](const std::string& key) const {
    auto it = fields.find(key);
    return it == fields.end() ? std::string() : it->second;
  }
};

// Splits at spaces outside double quotes and drops the quote characters, so value="a b" becomes
// the single token value=a b.
inline LogRecord ParseLogLine(const std::string& line) {
  std::vector<std::string> tokens;
  std::string token;
  bool quoted = false;
  for (char c : line) {
    if (c == '"') {
      quoted = !quoted;
    } else if (c == ' ' && !quoted) {
      if (!token.empty()) tokens.push_back(token);
      token.clear();
    } else {
      token += c;
    }
  }
  if (!token.empty()) tokens.push_back(token);
  LogRecord record;
  record.text = line;
  if (tokens.size() > 0) record.kind = tokens[0];
  if (tokens.size() > 1) record.triplet = tokens[1];
  for (size_t i = 2; i < tokens.size(); ++i) {
    size_t eq = tokens[i].find('=');
    // Tokens without '=' are skipped. A repeated key keeps only its last value, e.g. only the last
    // not-understood field of a config note.
    if (eq != std::string::npos) record.fields[tokens[i].substr(0, eq)] = tokens[i].substr(eq + 1);
  }
  return record;
}

// A missing file gives an empty list, and blank lines are skipped.
inline std::vector<LogRecord> ReadSourceLog(const std::string& path) {
  std::vector<LogRecord> records;
  std::ifstream in(path);
  std::string line;
  while (std::getline(in, line))
    if (!line.empty()) records.push_back(ParseLogLine(line));
  return records;
}

// The records of one kind and triplet, e.g. "call DG_CONTROL/DAT_CAPABILITY/MSG_SET".
inline std::vector<LogRecord> Select(const std::vector<LogRecord>& records,
                                     const std::string& what) {
  std::vector<LogRecord> selected;
  for (const LogRecord& record : records)
    if (record.Is(what)) selected.push_back(record);
  return selected;
}
