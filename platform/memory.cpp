// Physical memory figures from /proc/meminfo.
#include "platform/memory.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>

namespace orv::platform {
namespace {

constexpr uint64_t kSaturated = 0xFFFFFFFFu;
constexpr uint64_t kKilobyteCap = kSaturated;  // kB beyond this are far above 4 GiB anyway

// The kB figure after "Name:" on a line, capped so that the byte count
// cannot wrap; false when the line holds no digits.
bool Kilobytes(std::string_view line, uint64_t* kb) {
  size_t i = line.find(':');
  if (i == std::string_view::npos) return false;
  ++i;
  while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
  uint64_t v = 0;
  size_t digits = 0;
  for (; i < line.size() && line[i] >= '0' && line[i] <= '9'; ++i, ++digits)
    v = std::min(v * 10 + static_cast<uint64_t>(line[i] - '0'), kKilobyteCap);
  if (digits == 0) return false;
  *kb = v;
  return true;
}

uint32_t Bytes32(uint64_t kb) { return static_cast<uint32_t>(std::min(kb * 1024, kSaturated)); }

}  // namespace

MemoryStatus ParseMemoryInfo(std::string_view text) {
  uint64_t total = 0, available = 0, freeKb = 0;
  bool haveAvailable = false;
  while (!text.empty()) {
    size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
    uint64_t kb;
    if (line.starts_with("MemTotal:") && Kilobytes(line, &kb)) {
      total = kb;
    } else if (line.starts_with("MemAvailable:") && Kilobytes(line, &kb)) {
      available = kb;
      haveAvailable = true;
    } else if (line.starts_with("MemFree:") && Kilobytes(line, &kb)) {
      freeKb = kb;
    }
  }
  if (!haveAvailable) available = freeKb;
  available = std::min(available, total);
  MemoryStatus s;
  s.totalPhysical = Bytes32(total);
  s.availablePhysical = Bytes32(available);
  // The load is figured from the true sizes, not the saturated ones.
  s.loadPercent = total == 0 ? 0 : static_cast<uint32_t>((total - available) * 100 / total);
  return s;
}

MemoryStatus GetMemoryStatus() {
  int fd = open("/proc/meminfo", O_RDONLY | O_CLOEXEC);
  if (fd < 0) return {};
  char buffer[8192];
  size_t used = 0;
  while (used < sizeof(buffer)) {
    ssize_t n = read(fd, buffer + used, sizeof(buffer) - used);
    if (n <= 0) break;
    used += static_cast<size_t>(n);
  }
  close(fd);
  return ParseMemoryInfo(std::string_view(buffer, used));
}

}  // namespace orv::platform
