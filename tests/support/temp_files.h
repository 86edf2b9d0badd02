// Temporary files and directories for tests, removed when the test ends.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace zant::testing {

// A fresh directory of its own under the system's temporary directory.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::filesystem::path& path() const { return path_; }
  std::string file(const std::string& name) const { return (path_ / name).string(); }
  // Writes bytes to a file in the directory and returns its path.
  std::string write(const std::string& name, const std::vector<std::uint8_t>& bytes) const;
  std::string writeText(const std::string& name, const std::string& text) const;

 private:
  std::filesystem::path path_;
};

// Makes a directory the current one for the lifetime of the object.
class WorkingDirectory {
 public:
  explicit WorkingDirectory(const std::filesystem::path& path);
  ~WorkingDirectory();
  WorkingDirectory(const WorkingDirectory&) = delete;
  WorkingDirectory& operator=(const WorkingDirectory&) = delete;

 private:
  std::filesystem::path previous_;
};

std::vector<std::uint8_t> readFileBytes(const std::string& path);

}  // namespace zant::testing
