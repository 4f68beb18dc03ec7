// Launch to first frame: the real vorel-host, headless, plays the example
// game from a loopback server; the time runs from starting the process to
// the game's first animation frame (the tick that presents what it drew at
// load). Each repetition is one launch in a fresh data folder; the median of
// the repetitions is the figure. VOREL_BENCH_HOST names another host binary
// to measure (an older build, for a before-and-after figure).
#include "tests/support/TempDir.h"
#include "tests/support/TestHttpServer.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <poll.h>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

using namespace vorel::test;

namespace {

constexpr const char* firstFrameLine = "bench: first frame";
// A launch that takes longer is broken, not slow.
constexpr int launchLimitMs = 60000;

std::string hostPath()
{
    const char* other = std::getenv("VOREL_BENCH_HOST");
    return other && *other ? other : VOREL_HOST_PATH;
}

// Seconds from spawning the host until it prints the first-frame line, or a
// negative number when it never does.
double launchToFirstFrame(const std::string& entry, const std::filesystem::path& data)
{
    int pipeFds[2];
    if (pipe(pipeFds) != 0)
        return -1;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeFds[1], STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, pipeFds[1], STDERR_FILENO);
    posix_spawn_file_actions_addclose(&actions, pipeFds[0]);
    const std::string program = hostPath();
    std::vector<std::string> arguments
        = { program, "--headless", "--entry", entry, "--frames", "1000000", "--data", data.string() };
    std::vector<char*> argv;
    for (auto& argument : arguments)
        argv.push_back(argument.data());
    argv.push_back(nullptr);
    pid_t pid = -1;
    const auto start = std::chrono::steady_clock::now();
    const int spawned = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(pipeFds[1]);
    double seconds = -1;
    std::string output;
    while (spawned == 0) {
        pollfd fd { pipeFds[0], POLLIN, 0 };
        if (poll(&fd, 1, launchLimitMs) <= 0)
            break;
        char buffer[4096];
        const ssize_t read = ::read(pipeFds[0], buffer, sizeof buffer);
        if (read <= 0)
            break;
        output.append(buffer, size_t(read));
        if (output.find(firstFrameLine) != std::string::npos) {
            seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
            break;
        }
    }
    close(pipeFds[0]);
    if (spawned == 0) {
        kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
    }
    return seconds;
}

void BM_LaunchToFirstFrame(benchmark::State& state)
{
    const std::filesystem::path game = std::filesystem::path(VOREL_HOST_PATH).parent_path() / "bundle" / "game";
    TestHttpServer server;
    std::string page = readFile(game / "index.html");
    const size_t end = page.find("</body>");
    page.insert(end == std::string::npos ? page.size() : end,
        "<script>requestAnimationFrame(function () { console.log('bench: first frame'); });</script>\n");
    server.route("/game/index.html", TestResponse::withBody(page));
    server.route("/game/game.js", TestResponse::withBody(readFile(game / "game.js")));
    for (auto _ : state) {
        TempDir data;
        const double seconds = launchToFirstFrame(server.url("/game/index.html"), data.path());
        if (seconds < 0) {
            state.SkipWithError("the host never reached its first frame");
            break;
        }
        state.SetIterationTime(seconds);
    }
}

} // namespace

BENCHMARK(BM_LaunchToFirstFrame)->UseManualTime()->Iterations(1)->Repetitions(5)->Unit(benchmark::kMillisecond);
