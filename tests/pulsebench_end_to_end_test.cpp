// The real console binary, fed by scripted input: output and exit status.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

struct BinaryRun {
    int status;
    std::string output;
};

BinaryRun run_pulsebench(const std::string& input) {
    char path[] = "/tmp/pulsebench_input_XXXXXX";
    const int fd = mkstemp(path);
    EXPECT_GE(fd, 0);
    EXPECT_EQ(write(fd, input.data(), input.size()), static_cast<ssize_t>(input.size()));
    close(fd);
    const std::string command = std::string("'") + PULSEBENCH_PATH + "' < " + path;
    FILE* pipe = popen(command.c_str(), "r");
    std::string output;
    char buffer[4096];
    std::size_t got = 0;
    while ((got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) output.append(buffer, got);
    const int status = pclose(pipe);
    unlink(path);
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, output};
}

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

}  // namespace
