// A threaded plan in a child process after fork(): the parent's workers do
// not exist there, yet the child must execute the plan (the parent's bits),
// change its threads and destroy it without a crash or a hang. Its own
// binary: ThreadSanitizer does not support threads started in the child of a
// multi-threaded process, which this test needs.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <dirent.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <thread>
#include <vector>

#include "mixedradix/mixedradix.h"
#include "oracles.h"

namespace {

using oracle::Series;

constexpr int32_t fork_length = 1 << 18;
constexpr int parent_threads = 4;
// Long enough for the child's few transforms in every build; a hang ends
// the child with SIGALRM instead of stalling the suite.
constexpr unsigned child_alarm_seconds = 30;

// Child exit codes: 0 all well; otherwise the step that failed.
constexpr int child_wrong_bits = 10;       // + the step's index
constexpr int child_refused_threads = 40;  // + the step's index
constexpr int child_wrong_thread_count = 70;  // + the step's index
// A joined thread may linger in /proc for a moment: its count is polled.
constexpr auto thread_count_patience = std::chrono::seconds(5);

// What the child does with the parent's plan: execute it, then for each
// thread count set it, count its threads, execute and compare; then destroy
// it. With
// busy_parent a thread of the parent executes the plan in a loop while the
// parent forks, so the plan's locks may be held at that moment.
struct ForkCase {
    const char* name;
    bool busy_parent;
    std::vector<int> child_threads;
};

// Threads of this process, from /proc/self/task (-1 when unreadable).
int threads_in_process() {
    DIR* tasks = opendir("/proc/self/task");
    if (tasks == nullptr) return -1;
    int count = 0;
    while (const dirent* entry = readdir(tasks)) count += entry->d_name[0] != '.';
    closedir(tasks);
    return count;
}

// True once the process runs `threads` threads: the caller and the workers
// of its plan alone (the child of fork() starts with the forking thread).
bool process_settles_at(int threads) {
    const auto give_up = std::chrono::steady_clock::now() + thread_count_patience;
    while (threads_in_process() != threads) {
        if (std::chrono::steady_clock::now() >= give_up) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

int child_exit_code(mixedradix_plan* plan, const Series& input, const Series& want,
                    const std::vector<int>& thread_counts) {
    alarm(child_alarm_seconds);
    for (std::size_t step = 0; step <= thread_counts.size(); ++step) {
        if (step > 0) {
            if (mixedradix_plan_set_threads(plan, thread_counts[step - 1]) != MIXEDRADIX_OK) {
                return child_refused_threads + static_cast<int>(step);
            }
            // Workers of the child's own, as many as asked for.
            if (!process_settles_at(thread_counts[step - 1])) return child_wrong_thread_count + static_cast<int>(step);
        }
        Series got = input;
        mixedradix_execute(plan, got.re.data(), got.im.data());
        if (got.re != want.re || got.im != want.im) return child_wrong_bits + static_cast<int>(step);
    }
    mixedradix_plan_destroy(plan);
    return 0;
}

TEST(PlanFork, ChildExecutesChangesThreadsAndDestroysTheParentsPlan) {
    const std::vector<ForkCase> cases = {
        {"destroyed with the parent's threads", false, {}},
        {"two threads, then four again", false, {2, 4}},
        {"the parent's thread count again", false, {parent_threads}},
        {"one thread", false, {1}},
        {"forked while another thread executes", true, {}},
        {"forked while another thread executes, then two threads", true, {2}},
    };
    const Series input = oracle::random_series(fork_length, 18);
    for (const ForkCase& c : cases) {
        SCOPED_TRACE(c.name);
        mixedradix_plan* plan = nullptr;
        ASSERT_EQ(mixedradix_plan_create(&plan, fork_length, fork_length, fork_length, -1, 0), MIXEDRADIX_OK);
        ASSERT_EQ(mixedradix_plan_set_threads(plan, parent_threads), MIXEDRADIX_OK);
        Series want = input;
        mixedradix_execute(plan, want.re.data(), want.im.data());

        std::atomic<bool> stop{false};
        std::atomic<int> busy_runs{0};
        std::thread busy;
        if (c.busy_parent) {
            busy = std::thread([&] {
                Series x = input;
                while (!stop.load()) {
                    mixedradix_execute(plan, x.re.data(), x.im.data());
                    busy_runs.fetch_add(1);
                }
            });
            while (busy_runs.load() < 2) std::this_thread::yield();
        }
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) _exit(child_exit_code(plan, input, want, c.child_threads));
        if (busy.joinable()) {
            stop.store(true);
            busy.join();
        }
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        if (WIFSIGNALED(status)) {
            ADD_FAILURE() << "the child ended by signal " << WTERMSIG(status)
                          << (WTERMSIG(status) == SIGALRM ? " (it hung)" : "");
        } else {
            EXPECT_EQ(WEXITSTATUS(status), 0)
                << "10 + step: wrong bits; 40 + step: set_threads refused; 70 + step: wrong thread count";
        }
        // The parent's plan and threads are untouched by the child.
        Series again = input;
        mixedradix_execute(plan, again.re.data(), again.im.data());
        EXPECT_TRUE(again.re == want.re && again.im == want.im);
        mixedradix_plan_destroy(plan);
    }
}

}  // namespace
