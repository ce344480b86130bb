// How the POSIX platform layer sizes the free memory, on /proc and control-
// group trees that each case writes into a directory of its own: the
// process's own group and every group above it, v1 and v2, "max", missing
// files and garbage.
#include <gtest/gtest.h>

#include <stdlib.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "driver/free_memory.h"
#include "driver/platform.h"

namespace {

namespace fs = std::filesystem;
using free_memory::no_bound;

constexpr uint64_t gib = 1ull << 30;
constexpr uint64_t mib = 1ull << 20;
// This is 2^63 less 4096, an ordinary number that parses, unlike the word "max" of v2. A group
// holding it still yields a room, but one too large to win against the real limits in the cases.
constexpr const char* v1_unlimited = "9223372036854771712\n";  // what v1 reads for no limit

using Files = std::vector<std::pair<std::string, std::string>>;

// A temporary directory holding proc/ and cgroup/ trees with the given
// files (paths relative to it), removed at the end of the case.
class Trees {
  public:
    // Builds the whole tree before the code under test runs. mkdtemp writes the final name over
    // the X's, so the pattern has to be a writable array and not a string literal.
    explicit Trees(const Files& files) {
        char pattern[] = "/tmp/free_memory_test_XXXXXX";
        const char* made = mkdtemp(pattern);
        EXPECT_NE(made, nullptr);
        // EXPECT_NE records a failure but does not stop the constructor, and a path made from a
        // null pointer is undefined behaviour, hence the substitute name.
        root_ = made != nullptr ? made : "/nonexistent";
        // Both directories exist even for an empty file list, so that case meets missing files
        // inside existing trees.
        fs::create_directories(root_ / "proc");
        fs::create_directories(root_ / "cgroup");
        for (const auto& [path, text] : files) {
            fs::create_directories((root_ / path).parent_path());
            // The temporary stream is closed at the end of this statement, so the text is on disk
            // before anything reads it. An empty text still creates a file, which is a different
            // case from a missing one.
            std::ofstream(root_ / path) << text;
        }
        // Kept as members because proc() and cgroup() hand out pointers into these strings; the
        // pointers hold only as long as the object lives.
        proc_ = (root_ / "proc").string();
        cgroup_ = (root_ / "cgroup").string();
    }
    ~Trees() { fs::remove_all(root_); }
    // A copy would share the directory, and the first destructor to run would delete it under the
    // other object.
    Trees(const Trees&) = delete;
    Trees& operator=(const Trees&) = delete;

    const char* proc() const { return proc_.c_str(); }
    const char* cgroup() const { return cgroup_.c_str(); }

  private:
    fs::path root_;
    std::string proc_;
    std::string cgroup_;
};

// The room is the expected result in bytes: the least of limit minus usage over the groups that
// have a readable limit, or no_bound when none has one.
struct CgroupCase {
    const char* name;
    Files files;
    uint64_t room;
};

// Each row places the deciding limit at a different level. In the first, the parent leaves
// 200000000 - 50000000 = 150000000 while the group itself and the root are unlimited; in the
// hybrid row, v1 leaves 9000000 and v2 leaves 7000000 - 1000000 = 6000000, which wins.
TEST(CgroupRoom, OwnGroupAndEveryGroupAboveIt) {
    // A group line far longer than the others, with no matching directory; it comes last in the
    // garbage case, whose answer must still be the root's 7000000 - 2000000.
    const std::string long_line = "4:memory:/" + std::string(10000, 'x') + "\n";
    // Wrong parsing shows up in the number. Reading "12abc" as 12 would give a room of 12 instead
    // of 6000000, and following the relative path would find a limit of 1. With 8192 used of 4096
    // the answer is 0, where a plain unsigned subtraction would wrap to a huge value.
    const std::vector<CgroupCase> cases = {
        {"v1 nested group, the limit in its parent",
         {{"proc/self/cgroup", "12:pids:/user.slice\n4:memory:/user.slice/foo\n0::/\n"},
          {"cgroup/memory/memory.limit_in_bytes", v1_unlimited},
          {"cgroup/memory/memory.usage_in_bytes", "8000000000\n"},
          {"cgroup/memory/user.slice/memory.limit_in_bytes", "200000000\n"},
          {"cgroup/memory/user.slice/memory.usage_in_bytes", "50000000\n"},
          {"cgroup/memory/user.slice/foo/memory.limit_in_bytes", v1_unlimited},
          {"cgroup/memory/user.slice/foo/memory.usage_in_bytes", "1000\n"}},
         150000000},
        {"v1 own group smaller than its parent, memory among other controllers",
         {{"proc/self/cgroup", "5:cpu,memory,blkio:/a/b\n"},
          {"cgroup/memory/a/memory.limit_in_bytes", "4000000\n"},
          {"cgroup/memory/a/memory.usage_in_bytes", "1000000\n"},
          {"cgroup/memory/a/b/memory.limit_in_bytes", "2500000\n"},
          {"cgroup/memory/a/b/memory.usage_in_bytes", "500000\n"}},
         2000000},
        {"v1 limit at the hierarchy root only",
         {{"proc/self/cgroup", "4:memory:/\n"},
          {"cgroup/memory/memory.limit_in_bytes", "3000000\n"},
          {"cgroup/memory/memory.usage_in_bytes", "1000000\n"}},
         2000000},
        {"v2 nested group, max in its own, a limit above",
         {{"proc/self/cgroup", "0::/a/b/c\n"},
          {"cgroup/a/b/c/memory.max", "max\n"},
          {"cgroup/a/b/c/memory.current", "10\n"},
          {"cgroup/a/b/memory.max", "max\n"},
          {"cgroup/a/memory.max", "1073741824\n"},
          {"cgroup/a/memory.current", "73741824\n"}},
         1000000000},
        {"v2 own group's limit, trailing slash",
         {{"proc/self/cgroup", "0::/a/b/\n"},
          {"cgroup/a/memory.max", "1073741824\n"},
          {"cgroup/a/memory.current", "0\n"},
          {"cgroup/a/b/memory.max", "5000000\n"},
          {"cgroup/a/b/memory.current", "4000000\n"}},
         1000000},
        {"v2 beside v1 (hybrid: cgroup/unified), the smaller wins",
         {{"proc/self/cgroup", "4:memory:/s\n0::/s\n"},
          {"cgroup/memory/s/memory.limit_in_bytes", "9000000\n"},
          {"cgroup/memory/s/memory.usage_in_bytes", "0\n"},
          {"cgroup/unified/s/memory.max", "7000000\n"},
          {"cgroup/unified/s/memory.current", "1000000\n"}},
         6000000},
        {"max everywhere",
         {{"proc/self/cgroup", "0::/a\n"}, {"cgroup/memory.max", "max\n"}, {"cgroup/a/memory.max", "max\n"}},
         no_bound},
        {"no files at all", {}, no_bound},
        {"group path in no tree: the roots still count",
         {{"proc/self/cgroup", "4:memory:/gone/away\n0::/gone/away\n"},
          {"cgroup/memory/memory.limit_in_bytes", "8000000\n"},
          {"cgroup/memory/memory.usage_in_bytes", "3000000\n"}},
         5000000},
        {"usage missing: taken as 0",
         {{"proc/self/cgroup", "0::/a\n"}, {"cgroup/a/memory.max", "4096\n"}},
         4096},
        {"usage above the limit: no room",
         {{"proc/self/cgroup", "0::/a\n"},
          {"cgroup/a/memory.max", "4096\n"},
          {"cgroup/a/memory.current", "8192\n"}},
         0},
        {"garbage limits set no bound; the readable one counts",
         {{"proc/self/cgroup", "0::/a/b/c/d/e\n"},
          {"cgroup/a/b/c/d/e/memory.max", "12abc\n"},
          {"cgroup/a/b/c/d/memory.max", "-5\n"},
          {"cgroup/a/b/c/memory.max", "99999999999999999999999\n"},
          {"cgroup/a/b/memory.max", ""},
          {"cgroup/a/memory.max", "123456 789\n"},
          {"cgroup/memory.max", "6000000\n"},
          {"cgroup/memory.current", "not a number\n"}},
         6000000},
        {"garbage group lines: the roots only",
         {{"proc/self/cgroup", "nonsense\n4:memory\n4:memory:relative/path\n4:memory:/../../etc\n" + long_line},
          {"cgroup/memory/memory.limit_in_bytes", "7000000\n"},
          {"cgroup/memory/memory.usage_in_bytes", "2000000\n"},
          {"cgroup/memory/relative/path/memory.limit_in_bytes", "1\n"},
          {"cgroup/etc/memory.limit_in_bytes", "1\n"}},
         5000000},
    };
    for (const CgroupCase& c : cases) {
        // A new tree for each case, removed at the end of the iteration, so no file of one case is
        // seen by the next.
        const Trees trees(c.files);
        EXPECT_EQ(free_memory::cgroup_room(trees.proc(), trees.cgroup()), c.room) << c.name;
    }
}

TEST(AvailablePhysical, MemAvailableOrTheSystemsCount) {
    const Trees meminfo(Files{{"proc/meminfo", "MemTotal:       32000000 kB\nMemFree:         1000000 kB\n"
                                          "MemAvailable:   24218512 kB\nBuffers:          100 kB\n"}});
    // The figure is in units of 1024 bytes: 24218512 kB is 24799756288 bytes, more than 32 bits
    // hold. The MemFree line before it must not be taken instead.
    EXPECT_EQ(free_memory::available_physical(meminfo.proc()), 24218512ull * 1024);
    // Missing, malformed or overflowing: the system's count of available
    // pages (which moves, so within a factor of two of a reading of it).
    const double system_count = static_cast<double>(sysconf(_SC_AVPHYS_PAGES)) *
                                static_cast<double>(sysconf(_SC_PAGESIZE));
    // In order: an empty file, no such line, no number, a unit other than kB, and a number beyond
    // 64 bits.
    for (const char* text : {"", "MemTotal: 1 kB\n", "MemAvailable: lots kB\n", "MemAvailable: 12 MB\n",
                             "MemAvailable: 99999999999999999999 kB\n"}) {
        const Trees odd(Files{{"proc/meminfo", text}});
        const double got = static_cast<double>(free_memory::available_physical(odd.proc()));
        EXPECT_GT(got, system_count / 2) << text;
        EXPECT_LT(got, system_count * 2) << text;
    }
}

TEST(AddressSpaceRoom, LimitLessThePagesInUse) {
    const uint64_t page = static_cast<uint64_t>(sysconf(_SC_PAGESIZE));
    const Trees statm(Files{{"proc/self/statm", "1000 200 100 10 0 300 0\n"}});
    // Only the first number of statm counts, the total size in pages. With 4096-byte pages the
    // room is 1073741824 - 4096000 = 1069645824.
    EXPECT_EQ(free_memory::address_space_room(statm.proc(), gib), gib - 1000 * page);
    // A limit used up exactly leaves 0.
    EXPECT_EQ(free_memory::address_space_room(statm.proc(), 1000 * page), 0u);
    // No limit stays no_bound; the pages in use are not taken off it.
    EXPECT_EQ(free_memory::address_space_room(statm.proc(), no_bound), no_bound);
    const Trees garbage(Files{{"proc/self/statm", "x\n"}});
    // With an unreadable page count nothing is subtracted, so the whole limit is returned.
    EXPECT_EQ(free_memory::address_space_room(garbage.proc(), gib), gib);
}

// The least of physical memory, address space and control group: here the
// group's room, then the physical memory (when this process runs under no
// address-space limit; under one, no more than they).
TEST(FreeMemoryRoom, SmallestRoomWins) {
    rlimit limit{};
    // The trees cannot replace the limit of the running test process, so it decides below whether
    // the results can be checked exactly.
    const bool unlimited = getrlimit(RLIMIT_AS, &limit) == 0 && limit.rlim_cur == RLIM_INFINITY;
    // The group leaves 3145728 - 2097152 = 1048576 bytes, exactly one mib, far less than the 8 GiB
    // of MemAvailable.
    const Trees trees(Files{{"proc/meminfo", "MemAvailable:   8388608 kB\n"},
                       {"proc/self/statm", "1 1 1 1 0 1 0\n"},
                       {"proc/self/cgroup", "0::/job\n"},
                       {"cgroup/job/memory.max", "3145728\n"},
                       {"cgroup/job/memory.current", "2097152\n"}});
    // Without any group files the 1024 kB of physical memory decide, again one mib.
    const Trees no_group(Files{{"proc/meminfo", "MemAvailable:   1024 kB\n"}, {"proc/self/statm", "1\n"}});
    if (unlimited) {
        EXPECT_EQ(free_memory::room(trees.proc(), trees.cgroup()), mib);
        EXPECT_EQ(free_memory::room(no_group.proc(), no_group.cgroup()), mib);
    } else {
        // A limit on the address space can only lower the minimum, so one mib remains an upper
        // bound.
        EXPECT_LE(free_memory::room(trees.proc(), trees.cgroup()), mib);
        EXPECT_LE(free_memory::room(no_group.proc(), no_group.cgroup()), mib);
    }
    // The real system: some memory, within the 32-bit figure.
    EXPECT_GT(platform_free_far_heap(), 0u);
}

}  // namespace
