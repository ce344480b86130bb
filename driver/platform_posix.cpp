// The dialogue's platform services on a Linux/POSIX console.
#include "driver/platform.h"

#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <limits>
#include <string>

namespace {

constexpr uint64_t free_figure_cap = std::numeric_limits<uint32_t>::max();
constexpr uint64_t bytes_per_kib = 1024;
constexpr long nanoseconds_per_millisecond = 1000000;
constexpr long milliseconds_per_second = 1000;
constexpr const char* clear_sequence = "\033[H\033[2J";
constexpr const char* bell = "\a";

// Physical memory the kernel says can be had without swapping.
uint64_t available_physical() {
    std::ifstream meminfo("/proc/meminfo");
    std::string key;
    uint64_t kib = 0;
    std::string unit;
    while (meminfo >> key >> kib) {
        std::getline(meminfo, unit);
        if (key == "MemAvailable:") return kib * bytes_per_kib;
    }
    const long pages = sysconf(_SC_AVPHYS_PAGES);
    const long page_size = sysconf(_SC_PAGESIZE);
    if (pages > 0 && page_size > 0) return static_cast<uint64_t>(pages) * page_size;
    return 0;
}

// Room left under an address-space limit, or no bound.
uint64_t address_space_room() {
    rlimit limit{};
    if (getrlimit(RLIMIT_AS, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) {
        return std::numeric_limits<uint64_t>::max();
    }
    std::ifstream statm("/proc/self/statm");
    uint64_t pages = 0;
    statm >> pages;
    const uint64_t used = pages * static_cast<uint64_t>(sysconf(_SC_PAGESIZE));
    return limit.rlim_cur > used ? limit.rlim_cur - used : 0;
}

// Reads one number from a control file; false when absent or "max".
bool read_figure(const std::string& path, uint64_t& value) {
    std::ifstream file(path);
    std::string text;
    if (!(file >> text) || text == "max") return false;
    char* end = nullptr;
    errno = 0;
    const unsigned long long parsed = std::strtoull(text.c_str(), &end, 10);
    if (errno != 0 || end == text.c_str()) return false;
    value = parsed;
    return true;
}

// Room left under a control-group memory limit (v2, then v1), or no bound.
uint64_t cgroup_room() {
    std::string group;
    std::ifstream self("/proc/self/cgroup");
    std::string line;
    while (std::getline(self, line)) {
        if (line.rfind("0::", 0) == 0) group = line.substr(3);
    }
    uint64_t limit = 0;
    uint64_t usage = 0;
    for (const std::string& dir : {"/sys/fs/cgroup" + group, std::string("/sys/fs/cgroup")}) {
        if (read_figure(dir + "/memory.max", limit)) {
            read_figure(dir + "/memory.current", usage);
            return limit > usage ? limit - usage : 0;
        }
    }
    if (read_figure("/sys/fs/cgroup/memory/memory.limit_in_bytes", limit)) {
        read_figure("/sys/fs/cgroup/memory/memory.usage_in_bytes", usage);
        return limit > usage ? limit - usage : 0;
    }
    return std::numeric_limits<uint64_t>::max();
}

}  // namespace

uint32_t platform_free_far_heap() {
    const uint64_t room = std::min({available_physical(), address_space_room(), cgroup_room()});
    return static_cast<uint32_t>(std::min(room, free_figure_cap));
}

void* platform_zero_alloc(uint32_t count, uint32_t size) { return std::calloc(count, size); }

void platform_print(const char* format, ...) {
    va_list args;
    va_start(args, format);
    std::vprintf(format, args);
    va_end(args);
    std::fflush(stdout);
}

int platform_read_char() {
    const int c = std::getchar();
    return c == EOF ? -1 : c;
}

void platform_clear_screen() {
    if (isatty(STDOUT_FILENO)) {
        std::fputs(clear_sequence, stdout);
        std::fflush(stdout);
    }
}

int64_t platform_clock() { return static_cast<int64_t>(std::time(nullptr)); }

double platform_clock_difference(int64_t later, int64_t earlier) {
    return std::difftime(static_cast<time_t>(later), static_cast<time_t>(earlier));
}

// The terminal bell goes to the controlling terminal, never into the output.
void platform_tone(uint32_t /*hertz*/) {
    const int tty = open("/dev/tty", O_WRONLY | O_NOCTTY | O_CLOEXEC);
    if (tty < 0) return;
    const ssize_t written = write(tty, bell, 1);
    static_cast<void>(written);
    close(tty);
}

void platform_wait_ms(uint32_t milliseconds) {
    timespec remaining{static_cast<time_t>(milliseconds / milliseconds_per_second),
                       static_cast<long>(milliseconds % milliseconds_per_second) *
                           nanoseconds_per_millisecond};
    while (nanosleep(&remaining, &remaining) != 0 && errno == EINTR) {
    }
}

void platform_tone_off() {}

void platform_exit(int status) {
    std::fflush(stdout);
    std::exit(status);
}
