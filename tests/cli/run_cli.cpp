#include "cli/run_cli.h"

#include <csignal>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include "engine/util/file_io.h"
#include "support/temp_dir.h"

extern char** environ;

struct CliProcess::Files {
    TempDir io;
    std::string out = io.File("out"), err = io.File("err");
};

CliProcess::CliProcess(const std::vector<std::string>& args) : m_files(std::make_unique<Files>()) {
    std::vector<std::string> argv{CORVEXA_CLI};
    argv.insert(argv.end(), args.begin(), args.end());
    std::vector<char*> cargv;
    for (std::string& a : argv) cargv.push_back(a.data());
    cargv.push_back(nullptr);
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_addopen(&fa, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&fa, 1, m_files->out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&fa, 2, m_files->err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (posix_spawn(&m_pid, cargv[0], &fa, nullptr, cargv.data(), environ) != 0) m_pid = -1;
    posix_spawn_file_actions_destroy(&fa);
}

CliProcess::~CliProcess() {
    if (m_pid > 0) {
        kill(m_pid, SIGKILL);
        waitpid(m_pid, nullptr, 0);
    }
}

CliRun CliProcess::Wait() {
    CliRun run;
    if (m_pid > 0) {
        int status = 0;
        waitpid(m_pid, &status, 0);
        run.nStatus = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        m_pid = -1;
    }
    ReadWholeFile(m_files->out, run.strOut);
    ReadWholeFile(m_files->err, run.strErr);
    return run;
}

CliRun RunCli(const std::vector<std::string>& args) { return CliProcess(args).Wait(); }
