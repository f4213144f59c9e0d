// Files made under a name that no other writer holds: the temporary files of the output,
// printing and transfer members, and the attempt a save writes beside its target before
// it replaces it. No existing file is ever opened or replaced by the creation.
#pragma once

#include <string>

// Creates folder + prefix + a part unique to this process and call + extension, empty,
// with CREATE_NEW; returns its path, or "" when the folder refuses it or the path would
// exceed 259 characters. A folder without a trailing separator gets a backslash; ""
// stands for the current folder.
std::string CreateUniqueFile(const std::string& folder, const std::string& prefix, const std::string& extension);

// The same in the user's temporary folder; "" also when there is none.
std::string CreateTempFile(const std::string& prefix, const std::string& extension);

// An attempt file in target's folder, for a write that must not touch target until it
// succeeded; "" when none can be made.
std::string CreateFileBeside(const std::string& target);

// Renames attempt over target, replacing it. On failure attempt is deleted and target is
// left as it was.
bool ReplaceWithAttempt(const std::string& attempt, const std::string& target);

// Deletes the file it names when it goes out of scope, unless released.
class CScopedFile
{
public:
    explicit CScopedFile(std::string path) : m_path(std::move(path)) {}
    ~CScopedFile();
    CScopedFile(const CScopedFile&) = delete;
    CScopedFile& operator=(const CScopedFile&) = delete;
    const std::string& Path() const { return m_path; }
    bool Empty() const { return m_path.empty(); }
    // Keeps the file; the holder forgets it.
    void Release() { m_path.clear(); }

private:
    std::string m_path;
};
