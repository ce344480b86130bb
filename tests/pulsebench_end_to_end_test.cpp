// The real console binary, fed by scripted input: output and exit status.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <ostream>
#include <string>

namespace {

constexpr int child_setup_failed = 125;  // the test could not start the binary as asked
constexpr int signal_status_offset = 128;

struct BinaryRun {
    int status;  // the exit status, or 128 + the signal that ended the process
    std::string output;
    std::string errors;
};

// How the binary is started: its input, where its standard output goes (a
// pipe that the test reads, or the named file) and its address-space limit.
struct Launch {
    std::string input;
    const char* output_file = nullptr;
    rlim_t address_space = RLIM_INFINITY;
};

std::string read_all(int fd) {
    std::string text;
    char buffer[4096];
    ssize_t got = 0;
    while ((got = read(fd, buffer, sizeof buffer)) > 0) text.append(buffer, static_cast<std::size_t>(got));
    return text;
}

// Starts the binary in a child process with the launch's input, output and
// limit (set in the child before exec), and collects what it wrote.
BinaryRun run_pulsebench(const Launch& launch) {
    char input_path[] = "/tmp/pulsebench_input_XXXXXX";
    const int input_fd = mkstemp(input_path);
    EXPECT_GE(input_fd, 0);
    EXPECT_EQ(write(input_fd, launch.input.data(), launch.input.size()),
              static_cast<ssize_t>(launch.input.size()));
    close(input_fd);
    char errors_path[] = "/tmp/pulsebench_errors_XXXXXX";
    const int errors_fd = mkstemp(errors_path);
    EXPECT_GE(errors_fd, 0);
    int output_pipe[2] = {-1, -1};
    EXPECT_EQ(pipe(output_pipe), 0);
    char binary[] = PULSEBENCH_PATH;
    char* const arguments[] = {binary, nullptr};

    const pid_t child = fork();
    if (child == 0) {
        // Only async-signal-safe calls until exec.
        const int in = open(input_path, O_RDONLY);
        const int out = launch.output_file != nullptr ? open(launch.output_file, O_WRONLY) : output_pipe[1];
        if (in < 0 || out < 0 || dup2(in, STDIN_FILENO) < 0 || dup2(out, STDOUT_FILENO) < 0 ||
            dup2(errors_fd, STDERR_FILENO) < 0) {
            _exit(child_setup_failed);
        }
        close(output_pipe[0]);
        const rlimit limit{launch.address_space, launch.address_space};
        if (launch.address_space != RLIM_INFINITY && setrlimit(RLIMIT_AS, &limit) != 0) {
            _exit(child_setup_failed);
        }
        execv(binary, arguments);
        _exit(child_setup_failed);
    }
    close(output_pipe[1]);
    BinaryRun run{-1, read_all(output_pipe[0]), ""};
    close(output_pipe[0]);
    int status = 0;
    EXPECT_EQ(waitpid(child, &status, 0), child);
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : signal_status_offset + WTERMSIG(status);
    lseek(errors_fd, 0, SEEK_SET);
    run.errors = read_all(errors_fd);
    close(errors_fd);
    unlink(errors_path);
    unlink(input_path);
    return run;
}

BinaryRun run_pulsebench(const std::string& input) { return run_pulsebench(Launch{input}); }

TEST(PulsebenchBinary, HalfLengthOneEndsInTheEngineAfterTheAddressLine) {
    const BinaryRun run = run_pulsebench("1\n1\n");
    EXPECT_EQ(run.status, 1);
    const std::string width = "\nWidth of rectangular pulse ?  ";
    const std::size_t address = run.output.find("\nThe real e imaginary parts start at ");
    ASSERT_NE(address, std::string::npos);
    EXPECT_EQ(run.output.substr(run.output.size() - 1), "\n");  // nothing after the address line
    EXPECT_EQ(run.output.find('\n', address + 1), run.output.size() - 1);
}

TEST(PulsebenchBinary, WholeRunEndsWithStatusZero) {
    const BinaryRun run = run_pulsebench("16 5 0 -1 0 -1\n");
    EXPECT_EQ(run.status, 0);
    EXPECT_NE(run.output.find(" bytes free in far heap\n"), std::string::npos);
    EXPECT_NE(run.output.find("Real theory     Real calculated"), std::string::npos);
    EXPECT_NE(run.output.find("Even index       Odd index"), std::string::npos);
    EXPECT_EQ(run.output.find('\a'), std::string::npos);    // the bell never goes to the output
    EXPECT_EQ(run.output.find("\033["), std::string::npos);  // no screen control into a pipe
}

TEST(PulsebenchBinary, SixAndThree) {
    const BinaryRun run = run_pulsebench("6 3 0 -1 0 -1\n");
    EXPECT_EQ(run.status, 0);
    EXPECT_NE(run.output.find("\n    0   2.500000000e-01   2.500000000e-01  -0.000000000e+00 "),
              std::string::npos);
    EXPECT_NE(run.output.find("\n    0   1.000000000e+00   1.000000000e+00 "), std::string::npos);
}

TEST(PulsebenchBinary, RefusalsEndWithTheirStatus) {
    EXPECT_EQ(run_pulsebench("0 0").status, 3);
    EXPECT_EQ(run_pulsebench("4294967295").status, 2);
    EXPECT_EQ(run_pulsebench("8 16").status, 3);
    const BinaryRun limit = run_pulsebench("2310 5");
    EXPECT_EQ(limit.status, 2);
    EXPECT_EQ(limit.output.substr(limit.output.size() - 53),
              "product of square free factors exceeds allowed limit\n");
    const BinaryRun prime = run_pulsebench("29 5");
    EXPECT_EQ(prime.status, 2);
    EXPECT_EQ(prime.output.substr(prime.output.size() - 35), "prime factor exceeds allowed limit\n");
}

// Lost output is a failure: console output into a full device ends the run
// at the first line, with a message on the error stream and status 6.
TEST(PulsebenchBinary, OutputThatCannotBeWrittenEndsWithStatusSix) {
    Launch launch{"8\n3\n-1\n-1\n"};
    launch.output_file = "/dev/full";
    const BinaryRun run = run_pulsebench(launch);
    EXPECT_EQ(run.status, 6);
    EXPECT_EQ(run.errors.rfind("\nConsole output failed: ", 0), 0u) << run.errors;
}

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr bool sanitized_build = true;  // the sanitizers' runtime needs a vast address space
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
constexpr bool sanitized_build = true;
#else
constexpr bool sanitized_build = false;
#endif
#else
constexpr bool sanitized_build = false;
#endif

constexpr rlim_t page_bytes = 4096;
constexpr rlim_t coarse_step = 16 * page_bytes;
constexpr rlim_t lowest_limit = 1u << 20;
constexpr rlim_t highest_limit = 64u << 20;
constexpr int pages_swept = 192;  // the first 768 KiB in which the program runs at all
constexpr int status_loader_failed = 127;
constexpr rlim_t whole_run_headroom = 256u << 10;

// The program has started when it wrote anything or ended with a status
// other than the loader's.
bool started(const BinaryRun& run) {
    return run.status != status_loader_failed || !run.output.empty();
}

// The first line of the output is a number and " bytes free in far heap".
bool opens_with_the_free_figure(const std::string& output) {
    const std::string tail = " bytes free in far heap\n";
    const std::size_t digits = output.find_first_not_of("0123456789");
    return digits > 0 && digits != std::string::npos && output.compare(digits, tail.size(), tail) == 0;
}

// The smallest address-space limit (to coarse_step) under which the program
// starts; below it the loader cannot map the libraries, and further below
// (a larger executable, such as a Debug build's, reaches above lowest_limit)
// the kernel cannot map the executable itself and ends the exec by SIGSEGV,
// silently, before any of it runs: those limits lie below the loader's
// first failure, which the search passes first.
rlim_t smallest_starting_limit() {
    bool loader_reached = false;
    for (rlim_t limit = lowest_limit; limit <= highest_limit; limit += coarse_step) {
        const BinaryRun run = run_pulsebench(Launch{"0 0", nullptr, limit});
        if (run.status == status_loader_failed) loader_reached = true;
        if (started(run) && (loader_reached || !run.output.empty())) return limit;
    }
    return highest_limit;
}

// Every limit in which the program starts, up to 768 KiB above the smallest
// one page by page, ends with a documented status: reading the free memory
// allocates nothing, so the run goes on to refuse the width 0 (status 3).
TEST(PulsebenchBinary, TightAddressSpaceLimitEndsWithADocumentedStatus) {
    if (sanitized_build) GTEST_SKIP() << "the sanitizers cannot run under a tight address-space limit";
    const rlim_t start = smallest_starting_limit();
    ASSERT_LT(start, highest_limit);
    int runs = 0;
    for (rlim_t limit = start - coarse_step; limit < start + pages_swept * page_bytes; limit += page_bytes) {
        const BinaryRun run = run_pulsebench(Launch{"0 0", nullptr, limit});
        if (!started(run)) continue;
        ++runs;
        ASSERT_EQ(run.status, 3) << "limit " << limit << ": " << run.errors;
        EXPECT_TRUE(opens_with_the_free_figure(run.output)) << limit << ": " << run.output;
        EXPECT_NE(run.output.find("\nWidth of pulse exceeds length of pulse\n"), std::string::npos) << limit;
        EXPECT_TRUE(run.errors.empty()) << "limit " << limit << ": " << run.errors;
    }
    EXPECT_GE(runs, pages_swept);
}

// A whole short run a little above the smallest limit: the free-memory
// figure is small but the 16 samples fit, so the run ends normally.
TEST(PulsebenchBinary, WholeRunUnderATightAddressSpaceLimit) {
    if (sanitized_build) GTEST_SKIP() << "the sanitizers cannot run under a tight address-space limit";
    const rlim_t start = smallest_starting_limit();
    ASSERT_LT(start, highest_limit);
    const BinaryRun run = run_pulsebench(Launch{"8\n3\n0\n-1\n0\n-1\n", nullptr, start + whole_run_headroom});
    EXPECT_EQ(run.status, 0) << run.errors;
    EXPECT_TRUE(run.errors.empty()) << run.errors;
    EXPECT_NE(run.output.find("Even index       Odd index"), std::string::npos);
}


// An address-space limit: a fixed number of KiB, or a number of KiB above the
// smallest limit the program starts under (where the C library's own heap
// has the least room to spare).
struct SizingCase {
    const char* name;
    bool above_smallest;
    rlim_t kib;
};

constexpr rlim_t bytes_per_kib = 1024;
constexpr int status_series_too_long = 2;
constexpr int status_real_allocation = 4;
constexpr int status_imag_allocation = 5;
constexpr const char* small_width = "3";

// The figure of the line "Maximum half-length is %lu  \n"; -1 when it is missing.
long long reported_maximum(const std::string& output) {
    const std::string line = "Maximum half-length is ";
    const std::size_t at = output.find(line);
    if (at == std::string::npos) return -1;
    return std::strtoll(output.c_str() + at + line.size(), nullptr, 10);
}

// The largest half-length up to `most` with no prime factor but 2, 3 and 5,
// a length the engine always takes; 0 when there is none.
long long largest_smooth_up_to(long long most) {
    for (long long n = most; n >= 2; --n) {
        long long rest = n;
        for (const long long prime : {2, 3, 5}) {
            while (rest % prime == 0) rest /= prime;
        }
        if (rest == 1) return n;
    }
    return 0;
}

void PrintTo(const SizingCase& sizing, std::ostream* out) {
    *out << sizing.kib << " KiB" << (sizing.above_smallest ? " above the smallest starting limit" : "");
}

std::string half_length_and_width(long long half_length) {
    return std::to_string(half_length) + "\n" + small_width + "\n";
}

class ReportedMaximum : public testing::TestWithParam<SizingCase> {};

// The maximum half-length the bench reports is one it can run: entering it
// gets both arrays (the address line is printed, no status 4 or 5) and only
// the engine's limits on the factors may refuse it; the largest length at
// most the maximum that the engine takes runs forward and back to the end;
// one more than the maximum is refused as too long for the free memory.
TEST_P(ReportedMaximum, RunsAndOneMoreIsRefused) {
    if (sanitized_build) GTEST_SKIP() << "the sanitizers cannot run under a tight address-space limit";
    const SizingCase& sizing = GetParam();
    const rlim_t limit = (sizing.above_smallest ? smallest_starting_limit() : 0) + sizing.kib * bytes_per_kib;
    const BinaryRun sized = run_pulsebench(Launch{"0 0\n", nullptr, limit});
    ASSERT_EQ(sized.status, 3) << sized.errors;
    const long long maximum = reported_maximum(sized.output);
    ASSERT_GT(maximum, 1) << sized.output;

    const BinaryRun at_maximum = run_pulsebench(Launch{half_length_and_width(maximum), nullptr, limit});
    ASSERT_NE(at_maximum.status, status_real_allocation) << "half-length " << maximum;
    ASSERT_NE(at_maximum.status, status_imag_allocation) << "half-length " << maximum;
    ASSERT_NE(at_maximum.output.find("\nThe real e imaginary parts start at "), std::string::npos)
        << at_maximum.output;
    if (at_maximum.status != 0) {
        EXPECT_EQ(at_maximum.status, status_series_too_long) << at_maximum.output << at_maximum.errors;
        EXPECT_NE(at_maximum.output.find("exceeds allowed limit\n"), std::string::npos) << at_maximum.output;
    }

    const long long smooth = largest_smooth_up_to(maximum);
    const BinaryRun whole = smooth == maximum
                                ? at_maximum
                                : run_pulsebench(Launch{half_length_and_width(smooth), nullptr, limit});
    EXPECT_EQ(whole.status, 0) << "half-length " << smooth << ": " << whole.output << whole.errors;
    EXPECT_NE(whole.output.find("\nVerify results starting where ? [0.."), std::string::npos);
    EXPECT_NE(whole.output.find("\nCalculating the inverse transform\n"), std::string::npos);

    const BinaryRun refused = run_pulsebench(Launch{half_length_and_width(maximum + 1), nullptr, limit});
    EXPECT_EQ(refused.status, status_series_too_long);
    EXPECT_NE(refused.output.find("\nLength of series exceeds far heap\n"), std::string::npos)
        << refused.output;
}

INSTANTIATE_TEST_SUITE_P(
    AddressSpaceLimits, ReportedMaximum,
    testing::Values(SizingCase{"TenMegabytes", false, 10000}, SizingCase{"FiftyMegabytes", false, 50000},
                    SizingCase{"TwoHundredMegabytes", false, 200000},
                    SizingCase{"SmallestStartingLimit", true, 0}, SizingCase{"SmallestPlus1MiB", true, 1024}),
    [](const testing::TestParamInfo<SizingCase>& info) { return std::string(info.param.name); });

}  // namespace
