// What an open descriptor of this process reaches, read from /proc: for
// tests of files that must exist only behind their descriptor.
#pragma once

#include <sys/stat.h>
#include <unistd.h>

#include <string>

namespace zentavo::testing {

// The target of /proc/self/fd/FD ("" when the descriptor is not open): a
// file removed from its folder reads as its old name and " (deleted)".
inline std::string DescriptorTarget(int fd) {
  std::string link = "/proc/self/fd/" + std::to_string(fd);
  char buffer[4096];
  ssize_t n = readlink(link.c_str(), buffer, sizeof buffer);
  return n <= 0 ? std::string() : std::string(buffer, static_cast<std::size_t>(n));
}

struct OpenFile {
  bool open = false;
  unsigned mode = 0;         // permission bits
  unsigned long links = 0;   // names the file has in any folder
  std::string target;
};

inline OpenFile DescribeDescriptor(int fd) {
  OpenFile f;
  struct stat st{};
  if (fd < 0 || fstat(fd, &st) != 0) return f;
  f.open = true;
  f.mode = st.st_mode & 07777;
  f.links = static_cast<unsigned long>(st.st_nlink);
  f.target = DescriptorTarget(fd);
  return f;
}

}  // namespace zentavo::testing
