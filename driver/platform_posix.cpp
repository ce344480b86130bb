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
#include <cstring>
#include <ctime>
#include <limits>

#include "driver/exit_status.h"
#include "driver/far_heap.h"
#include "driver/free_memory.h"

namespace {

constexpr uint64_t free_figure_cap = std::numeric_limits<uint32_t>::max();
constexpr uint64_t allocations_per_run = 2;  // the real and the imaginary array
constexpr uint64_t element_bytes = sizeof(double);
constexpr uint64_t bytes_per_kib = 1024;
constexpr long nanoseconds_per_millisecond = 1000000;
constexpr long milliseconds_per_second = 1000;
constexpr const char* clear_sequence = "\033[H\033[2J";
constexpr const char* bell = "\a";
constexpr const char* proc_root = "/proc";
constexpr const char* cgroup_root = "/sys/fs/cgroup";

// Fixed buffers: the free memory is read without allocating, so that it
// works however little memory the process may get.
constexpr std::size_t path_capacity = 4096 + 128;  // a group path and a file name
constexpr std::size_t line_capacity = 4096 + 64;   // a line of /proc/self/cgroup
constexpr std::size_t figure_capacity = 64;        // a control file holding one number
constexpr std::size_t chunk_capacity = 512;
constexpr uint64_t decimal_base = 10;

// A path put together in a fixed buffer; `fits` turns false when it would
// not fit.
struct PathBuffer {
    char text[path_capacity];
    std::size_t length = 0;
    bool fits = true;

    explicit PathBuffer(const char* start) {
        text[0] = '\0';
        append(start);
    }
    void append(const char* part) {
        const std::size_t extra = std::strlen(part);
        if (!fits || length + extra >= path_capacity) {
            fits = false;
            return;
        }
        std::memcpy(text + length, part, extra + 1);
        length += extra;
    }
    void truncate(std::size_t new_length) {
        length = new_length;
        text[length] = '\0';
    }
};

// Reads a file from its start through a fixed buffer.
class FileReader {
  public:
    explicit FileReader(const char* path) : fd_(open(path, O_RDONLY | O_CLOEXEC)) {}
    ~FileReader() {
        if (fd_ >= 0) close(fd_);
    }
    FileReader(const FileReader&) = delete;
    FileReader& operator=(const FileReader&) = delete;

    // The next line, without its newline, NUL-terminated in `line`; false at
    // the end of the file. A line too long for the buffer is consumed whole
    // and comes back with `whole` false and its start in `line`.
    bool next_line(char* line, std::size_t capacity, bool& whole) {
        std::size_t length = 0;
        whole = true;
        int c = next_char();
        if (c < 0) return false;
        for (; c >= 0 && c != '\n'; c = next_char()) {
            if (length + 1 < capacity) {
                line[length++] = static_cast<char>(c);
            } else {
                whole = false;
            }
        }
        line[length] = '\0';
        return true;
    }

  private:
    // The next byte, or -1 at the end of the file or on a read error.
    int next_char() {
        if (position_ == filled_) {
            if (fd_ < 0) return -1;
            do {
                filled_ = read(fd_, chunk_, sizeof chunk_);
            } while (filled_ < 0 && errno == EINTR);
            position_ = 0;
            if (filled_ <= 0) {
                filled_ = 0;
                return -1;
            }
        }
        return static_cast<unsigned char>(chunk_[position_++]);
    }

    int fd_;
    char chunk_[chunk_capacity];
    ssize_t filled_ = 0;
    ssize_t position_ = 0;
};

bool is_blank(char c) { return c == ' ' || c == '\t'; }

// Reads the decimal number at `text` (after blanks) into `value`; false when
// there is no digit or it overflows 64 bits. `end` gets the first character
// after the digits.
bool parse_number(const char* text, uint64_t& value, const char*& end) {
    while (is_blank(*text)) ++text;
    if (*text < '0' || *text > '9') return false;
    uint64_t parsed = 0;
    for (; *text >= '0' && *text <= '9'; ++text) {
        const uint64_t digit = static_cast<uint64_t>(*text - '0');
        if (parsed > (std::numeric_limits<uint64_t>::max() - digit) / decimal_base) return false;
        parsed = parsed * decimal_base + digit;
    }
    value = parsed;
    end = text;
    return true;
}

// True when nothing but blanks follows.
bool only_blanks(const char* text) {
    while (is_blank(*text)) ++text;
    return *text == '\0';
}

// Reads a control file holding one number; false when the file is absent,
// holds "max" or anything else that is not a single number.
bool read_figure(const char* path, uint64_t& value) {
    FileReader file(path);
    char line[figure_capacity];
    bool whole = true;
    if (!file.next_line(line, sizeof line, whole) || !whole) return false;
    const char* end = nullptr;
    uint64_t parsed = 0;
    if (!parse_number(line, parsed, end) || !only_blanks(end)) return false;
    value = parsed;
    return true;
}

// True when `text` begins with `prefix`.
bool starts_with(const char* text, const char* prefix) {
    return std::strncmp(text, prefix, std::strlen(prefix)) == 0;
}

// True when the comma-separated list [list, list_end) holds `name`.
bool list_holds(const char* list, const char* list_end, const char* name) {
    const std::size_t name_length = std::strlen(name);
    while (list < list_end) {
        const char* comma = static_cast<const char*>(std::memchr(list, ',', list_end - list));
        const char* item_end = comma != nullptr ? comma : list_end;
        if (static_cast<std::size_t>(item_end - list) == name_length &&
            std::strncmp(list, name, name_length) == 0) {
            return true;
        }
        list = item_end + 1;
    }
    return false;
}

// A group path usable below a hierarchy's root: absolute, and with no ".."
// component that would leave it.
bool is_usable_group(const char* group) {
    if (group[0] != '/') return false;
    for (const char* p = group; (p = std::strstr(p, "/..")) != nullptr; ++p) {
        if (p[3] == '/' || p[3] == '\0') return false;
    }
    return true;
}

// Copies `group` into `target` when it is usable and fits.
void keep_group(const char* group, char* target, std::size_t capacity) {
    if (is_usable_group(group) && std::strlen(group) < capacity) {
        std::memcpy(target, group, std::strlen(group) + 1);
    }
}

// The least room under the limits of `group` and of every group above it up
// to the hierarchy's root `base`: the limit file less the usage file (taken as
// 0 when unreadable), at each level that has a readable limit.
uint64_t room_along_path(const char* base, const char* group, const char* limit_name,
                         const char* usage_name) {
    PathBuffer dir(base);
    const std::size_t base_length = dir.length;
    dir.append(group);
    if (!dir.fits) return free_memory::no_bound;
    while (dir.length > base_length && dir.text[dir.length - 1] == '/') dir.truncate(dir.length - 1);

    uint64_t least = free_memory::no_bound;
    for (;;) {
        const std::size_t dir_length = dir.length;
        uint64_t limit = 0;
        dir.append("/");
        dir.append(limit_name);
        const bool limited = dir.fits && read_figure(dir.text, limit);
        dir.fits = true;
        dir.truncate(dir_length);
        if (limited) {
            uint64_t usage = 0;
            dir.append("/");
            dir.append(usage_name);
            if (!dir.fits || !read_figure(dir.text, usage)) usage = 0;
            dir.fits = true;
            dir.truncate(dir_length);
            least = std::min(least, limit > usage ? limit - usage : 0);
        }
        if (dir_length <= base_length) return least;
        std::size_t parent = dir_length;
        while (parent > base_length && dir.text[parent - 1] != '/') --parent;
        dir.truncate(parent > base_length ? parent - 1 : base_length);
    }
}

}  // namespace

namespace free_memory {

uint64_t available_physical(const char* proc_root_dir) {
    PathBuffer path(proc_root_dir);
    path.append("/meminfo");
    if (path.fits) {
        FileReader meminfo(path.text);
        char line[figure_capacity];
        bool whole = true;
        while (meminfo.next_line(line, sizeof line, whole)) {
            if (!whole || !starts_with(line, "MemAvailable:")) continue;
            const char* end = nullptr;
            uint64_t kib = 0;
            if (parse_number(line + std::strlen("MemAvailable:"), kib, end) && starts_with(end, " kB") &&
                only_blanks(end + std::strlen(" kB")) &&
                kib <= std::numeric_limits<uint64_t>::max() / bytes_per_kib) {
                return kib * bytes_per_kib;
            }
            break;
        }
    }
    const long pages = sysconf(_SC_AVPHYS_PAGES);
    const long page_size = sysconf(_SC_PAGESIZE);
    if (pages > 0 && page_size > 0) return static_cast<uint64_t>(pages) * static_cast<uint64_t>(page_size);
    return 0;
}

uint64_t address_space_room(const char* proc_root_dir, uint64_t limit) {
    if (limit == no_bound) return no_bound;
    PathBuffer path(proc_root_dir);
    path.append("/self/statm");
    uint64_t pages = 0;
    if (path.fits) {
        FileReader statm(path.text);
        char line[figure_capacity];
        bool whole = true;
        const char* end = nullptr;
        // The first figure, the pages of the whole address space, is all that is read.
        if (!statm.next_line(line, sizeof line, whole) || !parse_number(line, pages, end)) pages = 0;
    }
    const long page_size = sysconf(_SC_PAGESIZE);
    const uint64_t page_bytes = page_size > 0 ? static_cast<uint64_t>(page_size) : 1;
    const uint64_t used =
        pages <= std::numeric_limits<uint64_t>::max() / page_bytes ? pages * page_bytes : no_bound;
    return limit > used ? limit - used : 0;
}

uint64_t cgroup_room(const char* proc_root_dir, const char* cgroup_root_dir) {
    char v1_group[line_capacity] = "/";
    char v2_group[line_capacity] = "/";
    PathBuffer self(proc_root_dir);
    self.append("/self/cgroup");
    if (self.fits) {
        // Lines "id:controllers:path"; v2 has id 0 and no controllers.
        FileReader groups(self.text);
        char line[line_capacity];
        bool whole = true;
        while (groups.next_line(line, sizeof line, whole)) {
            if (!whole) continue;
            const char* controllers = std::strchr(line, ':');
            const char* path = controllers != nullptr ? std::strchr(controllers + 1, ':') : nullptr;
            if (path == nullptr) continue;
            if (starts_with(line, "0::")) {
                keep_group(path + 1, v2_group, sizeof v2_group);
            } else if (list_holds(controllers + 1, path, "memory")) {
                keep_group(path + 1, v1_group, sizeof v1_group);
            }
        }
    }
    PathBuffer v1_base(cgroup_root_dir);
    v1_base.append("/memory");
    PathBuffer hybrid_base(cgroup_root_dir);
    hybrid_base.append("/unified");
    uint64_t least = room_along_path(cgroup_root_dir, v2_group, "memory.max", "memory.current");
    if (hybrid_base.fits) {
        least = std::min(least, room_along_path(hybrid_base.text, v2_group, "memory.max", "memory.current"));
    }
    if (v1_base.fits) {
        least = std::min(least, room_along_path(v1_base.text, v1_group, "memory.limit_in_bytes",
                                                "memory.usage_in_bytes"));
    }
    return least;
}

uint64_t room(const char* proc_root_dir, const char* cgroup_root_dir) {
    rlimit limit{};
    const uint64_t address_limit =
        getrlimit(RLIMIT_AS, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY ? no_bound : limit.rlim_cur;
    return std::min({available_physical(proc_root_dir), address_space_room(proc_root_dir, address_limit),
                     cgroup_room(proc_root_dir, cgroup_root_dir)});
}

}  // namespace free_memory

namespace {

// Ends the run when console output was lost (the print failed, or what it
// left in the buffer could not be written): a message on the error stream
// and its own exit status, instead of going on as though it had been seen.
void require_console_written(bool printed) {
    if (printed && std::fflush(stdout) == 0 && std::ferror(stdout) == 0) return;
    const int error = errno;
    std::fprintf(stderr, "\nConsole output failed: %s\n", std::strerror(error));
    std::_Exit(exit_status::console_write_failed);
}

}  // namespace

// What the run's allocations can share of the room, so that arrays as large
// as the figure allows are had in full.
uint32_t platform_free_far_heap() {
    const uint64_t room = free_memory::room(proc_root, cgroup_root);
    const uint64_t shared =
        far_heap::shareable(room, far_heap::page_bytes(), allocations_per_run, element_bytes);
    return static_cast<uint32_t>(std::min(shared, free_figure_cap));
}

void* platform_zero_alloc(uint32_t count, uint32_t size) { return far_heap::zero_pages(count, size); }

void platform_print(const char* format, ...) {
    va_list args;
    va_start(args, format);
    const int printed = std::vprintf(format, args);
    va_end(args);
    require_console_written(printed >= 0);
}

int platform_read_char() {
    const int c = std::getchar();
    return c == EOF ? -1 : c;
}

void platform_clear_screen() {
    if (isatty(STDOUT_FILENO)) require_console_written(std::fputs(clear_sequence, stdout) >= 0);
}

int64_t platform_clock() { return static_cast<int64_t>(std::time(nullptr)); }

double platform_clock_difference(int64_t later, int64_t earlier) {
    return std::difftime(static_cast<time_t>(later), static_cast<time_t>(earlier));
}

// The terminal bell goes to the controlling terminal, never into the output;
// it is no console output, so a bell that cannot ring is no failure.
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
