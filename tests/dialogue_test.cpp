// The console dialogue through the stand-in platform: messages, limits,
// statuses, the tables against theory, and bad or missing input.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "driver/dialogue.h"
#include "driver/run_guarded.h"
#include "engine_exit_standin.h"
#include "platform_standin.h"

namespace {

// 16777216 bytes give a largest half-length of 1048575, so the lengths typed in these tests pass
// the memory check.
constexpr uint32_t plenty = 1u << 24;

// The result of one run, whether the dialogue returned or was ended by an exception.
struct Outcome {
    int status;  // 0: the normal end
    std::string output;
};

// Both ways of ending a process arrive here as exceptions: the platform's Exit and the engine's
// Ended. A plain return leaves status at 0. The failing allocation is set on each run, so one
// test's failure cannot carry over to the next. The script is not cleared afterwards, so a test
// can still read its tones and counts until the next run.
Outcome run_dialogue(const std::string& input, uint32_t free_bytes = plenty,
                     int failing_allocation = 0) {
    standin::reset(input, free_bytes);
    standin::script().failing_allocation = failing_allocation;
    int status = 0;
    try {
        test_run();
    } catch (const standin::Exit& exit) {
        status = exit.status;
    } catch (const engine_standin::Ended& ended) {
        // The exception carries the message without printing it, so it is added here to put it
        // last in the output.
        standin::script().output += ended.message;  // printed by the engine
        status = ended.status;
    }
    return {status, standin::script().output};
}

std::string opening(uint32_t free_bytes) {
    // 1026 bytes give (1026 - 2) >> 3 = 128 and half of it, 64. Without the guard, 0 or 1 free
    // bytes would wrap the unsigned subtraction to a huge length.
    const uint32_t max_length = free_bytes >= 2u ? (free_bytes - 2u) >> 3 : 0u;
    return std::to_string(free_bytes) + " bytes free in far heap\nMaximum length of data is " +
           std::to_string(max_length) + " \nMaximum half-length is " +
           std::to_string(max_length >> 1) + "  \nHalf-length of rectangular pulse ?  ";
}

// The headers also serve as search keys for table_rows, so their spacing must match the output
// exactly.
const std::string forward_header =
    "          Real theory     Real calculated    Imag. theory     Imag.calculated\n";
const std::string inverse_header = "            Even index       Odd index \n";
const std::string width_prompt = "\nWidth of rectangular pulse ?  ";

// The rows of every table in the output, split into their numbers.
std::vector<std::vector<double>> table_rows(const std::string& output, const std::string& header) {
    // Reading starts after the first occurrence of the header and ends at the first line that
    // holds no leading number, which is the next prompt. A table shown later under the same header
    // is therefore not read.
    std::vector<std::vector<double>> rows;
    std::size_t at = output.find(header);
    // A missing header and a header without rows both give an empty result; a test that must tell
    // them apart searches for the header itself.
    if (at == std::string::npos) return rows;
    std::istringstream lines(output.substr(at + header.size()));
    std::string line;
    while (std::getline(lines, line)) {
        // Blank lines do not end a table.
        if (line.empty()) continue;
        std::istringstream fields(line);
        std::vector<double> row;
        double v = 0;
        while (fields >> v) row.push_back(v);
        if (row.empty() || line.find("Negative") != std::string::npos) break;
        rows.push_back(row);
    }
    return rows;
}

TEST(Dialogue, PulseOfFiveInSixteenSamples) {
    // The input in order: half-length, width, a forward start, a negative number to leave, an
    // inverse start, a negative number to leave.
    const Outcome run = run_dialogue("8\n5\n0\n-1\n0\n-1\n");
    EXPECT_EQ(run.status, 0);
    // rfind from position 0 tests for a prefix. The text stops before the addresses, which are not
    // fixed.
    EXPECT_EQ(run.output.rfind(opening(plenty) + width_prompt + "\nThe real e imaginary parts start at ", 0), 0u);
    EXPECT_NE(run.output.find("\nIt took aproximately 2.000000  seconds\n"), std::string::npos);
    EXPECT_NE(run.output.find("\n\nNegative number to exit\nVerify results starting where ? [0..0 ] "),
              std::string::npos);
    EXPECT_NE(run.output.find("\nCalculating the inverse transform\n"), std::string::npos);

    // Forward: positions 0 .. 8 (the bound of the data), theory beside result.
    const auto forward = table_rows(run.output, forward_header);
    ASSERT_EQ(forward.size(), 9u);
    for (std::size_t e = 0; e < forward.size(); ++e) {
        // The columns are position, real theory, real result, imaginary theory, imaginary result.
        ASSERT_EQ(forward[e].size(), 5u);
        EXPECT_EQ(forward[e][0], e);
        EXPECT_NEAR(forward[e][1], forward[e][2], 1e-15) << "row " << e;
        EXPECT_NEAR(forward[e][3], forward[e][4], 1e-15) << "row " << e;
    }
    // Row 0 is the mean of the samples: five ones out of 16, or 0.3125.
    EXPECT_DOUBLE_EQ(forward[0][1], 5.0 / 16.0);
    EXPECT_EQ(forward[0][3], 0.0);

    // Inverse: samples 0 .. 4 are 1, the rest 0; positions 0 .. 7.
    const auto inverse = table_rows(run.output, inverse_header);
    ASSERT_EQ(inverse.size(), 8u);
    for (std::size_t e = 0; e < inverse.size(); ++e) {
        // Row e holds samples 2e and 2e + 1. Row 2 holds samples 4 and 5, which are 1 and 0 for a
        // width of 5.
        EXPECT_NEAR(inverse[e][1], 2 * e < 5 ? 1.0 : 0.0, 1e-15) << "row " << e;
        EXPECT_NEAR(inverse[e][2], 2 * e + 1 < 5 ? 1.0 : 0.0, 1e-15) << "row " << e;
    }

    const standin::Script& s = standin::script();
    EXPECT_EQ(s.tones, (std::vector<uint32_t>{440, 440}));
    EXPECT_EQ(s.waited_ms, 8000u);
    EXPECT_EQ(s.tones_off, 2);
    EXPECT_EQ(s.clears, 2);
}

// Forward table rows agree with theory; inverse rows give back the pulse.
void expect_tables_agree(const Outcome& run, uint32_t n, uint32_t w) {
    // The ASSERT lines return from this helper only; the calling test goes on. n serves only to
    // label the messages.
    const auto forward = table_rows(run.output, forward_header);
    // An empty table would pass the loop below without checking a row.
    ASSERT_FALSE(forward.empty());
    for (const auto& row : forward) {
        ASSERT_EQ(row.size(), 5u);
        EXPECT_NEAR(row[1], row[2], 1e-15) << "row " << row[0];
        EXPECT_NEAR(row[3], row[4], 1e-15) << "row " << row[0];
    }
    const auto inverse = table_rows(run.output, inverse_header);
    ASSERT_FALSE(inverse.empty());
    for (const auto& row : inverse) {
        // The expected value follows from the printed position, not the row's index, so the check
        // also holds for a table that starts past 0.
        const uint32_t e = static_cast<uint32_t>(row[0]);
        EXPECT_NEAR(row[1], 2 * e < w ? 1.0 : 0.0, 1e-15) << "row " << e << " of " << n;
        EXPECT_NEAR(row[2], 2 * e + 1 < w ? 1.0 : 0.0, 1e-15) << "row " << e << " of " << n;
    }
}

TEST(Dialogue, MixedHalfLengths) {
    // The last start typed in each loop is the largest one that still fills 20 rows. 45 has
    // forward positions 0 to 45 and 45 inverse pairs, which gives 26 and 25.
    expect_tables_agree(run_dialogue("45 7 0 20 26 -1 0 20 25 -1"), 45, 7);
    expect_tables_agree(run_dialogue("147 100 0 128 -1 0 40 127 -1"), 147, 100);
    expect_tables_agree(run_dialogue("210 11 0 100 191 -1 0 100 190 -1"), 210, 11);

    // Six and three: row 0 shows 3/12 in both real columns, zero imaginary;
    // the inverse returns 1, 1, 0, ... and 1, 0, 0, ...
    const Outcome six = run_dialogue("6 3 0 -1 0 -1");
    expect_tables_agree(six, 6, 3);
    const auto forward = table_rows(six.output, forward_header);
    EXPECT_DOUBLE_EQ(forward[0][1], 0.25);
    EXPECT_DOUBLE_EQ(forward[0][2], 0.25);
    EXPECT_EQ(forward[0][3], 0.0);
    EXPECT_NEAR(forward[0][4], 0.0, 1e-16);
    EXPECT_EQ(table_rows(six.output, inverse_header).size(), 6u);

    // Twenty: the inverse table from 0 shows exactly the 20 sample pairs.
    const Outcome twenty = run_dialogue("20 3 0 -1 0 -1");
    // There are 21 forward positions, 0 to 20, so a table of 20 rows can start at 0 or 1.
    EXPECT_NE(twenty.output.find("[0..1 ] "), std::string::npos);
    EXPECT_EQ(table_rows(twenty.output, inverse_header).size(), 20u);
}

TEST(Dialogue, TableBoundsAndRowsWithinTheData) {
    // N = 32: forward offers 0..13, inverse 0..12; the inverse table from 12
    // shows exactly the last 20 sample pairs; a start past the bound shows
    // what lies inside the data.
    const Outcome run = run_dialogue("32 3 15 -1 12 -1");
    EXPECT_NE(run.output.find("[0..13 ] "), std::string::npos);
    EXPECT_NE(run.output.find("[0..12 ] "), std::string::npos);
    const auto forward = table_rows(run.output, forward_header);
    ASSERT_EQ(forward.size(), 18u);  // positions 15 .. 32
    EXPECT_EQ(forward.front()[0], 15);
    EXPECT_EQ(forward.back()[0], 32);
    const auto inverse = table_rows(run.output, inverse_header);
    ASSERT_EQ(inverse.size(), 20u);
    EXPECT_EQ(inverse.front()[0], 12);
    EXPECT_EQ(inverse.back()[0], 31);
    for (const auto& row : inverse) {
        // A width of 3 fills samples 0 to 2; row 12 begins at sample 24.
        EXPECT_NEAR(row[1], 0.0, 1e-15);
        EXPECT_NEAR(row[2], 0.0, 1e-15);
    }

    // The largest positive 32-bit start prints the header with no rows. 4000000000 wraps to
    // -294967296 and leaves the loop.
    const Outcome far = run_dialogue("32 3 2147483647 -1 4000000000 -1");
    EXPECT_EQ(far.status, 0);
    EXPECT_TRUE(table_rows(far.output, forward_header).empty());
    EXPECT_NE(far.output.find(forward_header), std::string::npos);
    EXPECT_EQ(far.output.find(inverse_header), std::string::npos);  // 4e9 is negative: leaves
}

TEST(Dialogue, WidthZeroGivesZeroTheory) {
    // A width of 0 is accepted because it is below the 8 samples; the last -1 skips the inverse
    // table.
    const Outcome run = run_dialogue("4 0 0 -1 -1");
    const auto forward = table_rows(run.output, forward_header);
    ASSERT_EQ(forward.size(), 5u);
    for (const auto& row : forward) {
        for (std::size_t i = 1; i < 5; ++i) EXPECT_EQ(std::fabs(row[i]), 0.0);
    }
}

struct FailureCase {
    std::string input;
    uint32_t free_bytes;
    // Counted from 1; 0 lets every allocation succeed.
    int failing_allocation;
    int status;
    // Compared with the end of the output only.
    std::string last_words;
};

// Status 2 is a length beyond memory, 3 a width not below twice the half-length, 4 and 5 a failed
// first or second allocation. For 64 a width of 128 is refused, and "0 0" fails because 0 is not
// below 0.
TEST(Dialogue, FailurePathsEndWithTheirMessageAndStatus) {
    const std::string too_long = "\nLength of series exceeds far heap\n";
    const std::string too_wide = "\nWidth of pulse exceeds length of pulse\n";
    // free 1026 bytes: max_length 128, largest half-length 64.
    const std::vector<FailureCase> cases = {
        {"0 0", plenty, 0, 3, width_prompt + too_wide},
        {"0 5", plenty, 0, 3, width_prompt + too_wide},
        {"65", 1026, 0, 2, too_long},
        {"4294967295", 1026, 0, 2, too_long},
        {"-1", 1026, 0, 2, too_long},
        {"99999999999999999999", 1026, 0, 2, too_long},
        {"64 128", 1026, 0, 3, width_prompt + too_wide},
        {"8 16", plenty, 0, 3, width_prompt + too_wide},
        {"8 -1", plenty, 0, 3, width_prompt + too_wide},
        {"8 5", plenty, 1, 4, width_prompt + "\nAllocation error with real part\n"},
        {"8 5", plenty, 2, 5, width_prompt + "\nAllocation error with imaginary part\n"},
        {"", plenty, 0, 3, width_prompt + too_wide},  // missing input reads as 0
        // Fewer than 2 free bytes: no series fits (the figure does not wrap).
        {"1", 0, 0, 2, too_long},
        {"1", 1, 0, 2, too_long},
        {"0 0", 1, 0, 3, width_prompt + too_wide},
    };
    for (const FailureCase& c : cases) {
        const Outcome run = run_dialogue(c.input, c.free_bytes, c.failing_allocation);
        EXPECT_EQ(run.status, c.status) << "input '" << c.input << "'";
        // The min keeps the subtraction from wrapping when the output is shorter than the expected
        // words; the comparison then fails instead of substr throwing.
        const std::string tail = run.output.substr(run.output.size() - std::min(run.output.size(), c.last_words.size()));
        EXPECT_EQ(tail, c.last_words) << "input '" << c.input << "'";
    }
}

// The outermost frame of the binary: an exception that escapes the dialogue
// (here a throwing allocation) ends it with a message on the error stream and
// status 7, not with an abort.
TEST(Dialogue, EscapingExceptionEndsWithStatusSeven) {
    standin::reset("8 5", plenty);
    // Unlike failing_allocation, which leads to the dialogue's own message, this raises
    // std::bad_alloc.
    standin::script().throwing_allocation = 2;
    testing::internal::CaptureStderr();
    const int status = run_guarded(test_run);
    const std::string errors = testing::internal::GetCapturedStderr();
    EXPECT_EQ(status, 7);
    EXPECT_EQ(errors, "\nUnexpected failure: std::bad_alloc\n");
    EXPECT_EQ(standin::script().allocations, 2);
    // A thrown int has no what() text, yet must give the same status.
    EXPECT_EQ(run_guarded([] { throw 42; }), 7);
    EXPECT_EQ(run_guarded([] {}), 0);
}

TEST(Dialogue, EngineEndsTheRun) {
    // N = 1: the engine's length check, after the address line, silently.
    const Outcome one = run_dialogue("1 1");
    EXPECT_EQ(one.status, 1);
    const std::string address = "\nThe real e imaginary parts start at ";
    ASSERT_NE(one.output.find(address), std::string::npos);
    // The newline that closes the address line is the last character, so nothing was printed after
    // it.
    EXPECT_EQ(one.output.find('\n', one.output.find(address) + 1), one.output.size() - 1);
    EXPECT_EQ(run_dialogue("1 0").status, 1);

    // 2310 = 2 * 3 * 5 * 7 * 11 is refused, while 210, without the 11, passes in MixedHalfLengths.
    // The status equals that of a length beyond memory, so the message tells them apart. 53 is its
    // length with the newline.
    const Outcome limit = run_dialogue("2310 5");
    EXPECT_EQ(limit.status, 2);
    EXPECT_EQ(limit.output.substr(limit.output.size() - 53),
              "product of square free factors exceeds allowed limit\n");
    // 58 = 2 * 29, and 29 is too large a prime.
    const Outcome prime = run_dialogue("58 5");
    EXPECT_EQ(prime.status, 2);
    EXPECT_EQ(prime.output.substr(prime.output.size() - 35), "prime factor exceeds allowed limit\n");
}

TEST(Dialogue, NoMemoryOffersNoLength) {
    // 9 is the largest figure that still gives 0: (9 - 2) >> 3 = 0, while 10 would give 1.
    for (uint32_t free_bytes : {0u, 1u, 2u, 9u}) {
        const Outcome run = run_dialogue("1", free_bytes);
        EXPECT_EQ(run.output.rfind(opening(free_bytes), 0), 0u) << free_bytes;
        EXPECT_NE(run.output.find("Maximum length of data is 0 \nMaximum half-length is 0  \n"),
                  std::string::npos)
            << free_bytes;
        EXPECT_EQ(run.status, 2) << free_bytes;
    }
}

TEST(Dialogue, LargestHalfLengthAndWidthPass) {
    // Both values sit on their limits: 1026 bytes allow 64, and 127 is one below the 128 samples.
    const Outcome run = run_dialogue("64 127 -1 -1", 1026);
    EXPECT_EQ(run.status, 0);
    const Outcome pulse = run_dialogue("8 15 -1 0 -1");
    const auto inverse = table_rows(pulse.output, inverse_header);
    ASSERT_EQ(inverse.size(), 8u);
    // Row 7 holds samples 14 and 15; a width of 15 fills all but the last.
    EXPECT_NEAR(inverse[7][1], 1.0, 1e-15);
    EXPECT_NEAR(inverse[7][2], 0.0, 1e-15);  // the last odd sample is 0
}

TEST(Dialogue, InputThatIsNotANumberIsAskedAgain) {
    const std::string again = "\nThat is not a number; please type a whole number.\n";
    // A word is taken or refused whole: "5x" does not count as 5, but "+5" does. Each refused word
    // repeats the message and the prompt it answered.
    const Outcome run = run_dialogue("eight 8\n5x 12abc +5\nmore -1 -1");
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.output.rfind(opening(plenty) + again + "Half-length of rectangular pulse ?  " +
                                   width_prompt + again + width_prompt + again + width_prompt +
                                   "\nThe real e imaginary parts",
                               0),
              0u);
    const std::string inspection = "\n\nNegative number to exit\nVerify results starting where ? [0..0 ] ";
    EXPECT_NE(run.output.find(inspection + again + inspection + "\nCalculating"), std::string::npos);
}

TEST(Dialogue, EndOfInputLeavesEachInspectionLoop) {
    // Input ends after the width. A missing width reads as 0, but here the end must leave the
    // loop; a start of 0 would print the forward header.
    const Outcome run = run_dialogue("16 3");
    EXPECT_EQ(run.status, 0);
    EXPECT_NE(run.output.find("\nCalculating the inverse transform\n"), std::string::npos);
    EXPECT_EQ(run.output.find(forward_header), std::string::npos);
    EXPECT_EQ(standin::script().tones.size(), 2u);
}

}  // namespace
