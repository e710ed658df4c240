// The window program ends cleanly on SIGTERM and SIGHUP (a logout, a closed session),
// as its own Exit does, so that the machine link can stop a running job on the way out.
#include <chrono>
#include <csignal>
#include <string>
#include <thread>
#include <vector>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "support/temp_dir.h"

extern char** environ;

TEST(QuitSignals, TheWindowProgramQuitsCleanly) {
    for (const int sig : {SIGTERM, SIGHUP}) {
        SCOPED_TRACE(sig);
        TempDir home;
        std::vector<std::string> env = {"QT_QPA_PLATFORM=offscreen", "CORVEXA_HOME=" + home.Path()};
        for (char** e = environ; *e != nullptr; ++e) {
            const std::string s = *e;
            if (s.rfind("QT_QPA_PLATFORM=", 0) != 0 && s.rfind("CORVEXA_HOME=", 0) != 0) env.push_back(s);
        }
        std::vector<char*> cenv;
        for (std::string& s : env) cenv.push_back(s.data());
        cenv.push_back(nullptr);
        std::string program = CORVEXA_PROGRAM;
        char* argv[] = {program.data(), nullptr};
        pid_t pid = -1;
        ASSERT_EQ(posix_spawn(&pid, argv[0], nullptr, nullptr, argv, cenv.data()), 0);
        std::this_thread::sleep_for(std::chrono::milliseconds(1500));  // up and in its event loop
        kill(pid, sig);
        int status = 0;
        pid_t done = 0;
        for (int i = 0; i < 200 && done == 0; ++i) {
            done = waitpid(pid, &status, WNOHANG);
            if (done == 0) std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        if (done == 0) {
            kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
            FAIL() << "the program did not quit";
        }
        EXPECT_TRUE(WIFEXITED(status)) << "killed by signal " << (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
        if (WIFEXITED(status)) {
            EXPECT_EQ(WEXITSTATUS(status), 0);
        }
    }
}
