// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/RunProcess.h"

#include <fcntl.h>
#include <grp.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <cstring>

namespace bs::test {

// Forks a child whose standard input, output and error are three pipes, then polls output and
// error for reading and input for writing in one loop. Doing all three together keeps a child that
// fills its output pipe from stalling while this side is still trying to write its input, and the
// other way round. If a pipe cannot be made, the result keeps its default status of -1 and the
// call returns before forking.
ProcessResult RunProcess(const std::string& program, const std::vector<std::string>& args,
                         const std::string& input, const std::map<std::string, std::string>& env,
                         const std::string& workingDirectory, int asUser) {
    // A program may end without reading all of its input: that is a short write here, not a
    // signal that ends the test.
    static const bool ignored = std::signal(SIGPIPE, SIG_IGN) != SIG_ERR;
    (void)ignored;
    int in[2], out[2], err[2];
    if (pipe(in) != 0 || pipe(out) != 0 || pipe(err) != 0)
        return {};
    const pid_t pid = fork();
    // The child closes all six original ends after copying them onto 0, 1 and 2. If it kept in[1]
    // open, its own standard input would never reach end of file.
    if (pid == 0) {
        dup2(in[0], 0);
        dup2(out[1], 1);
        dup2(err[1], 2);
        for (int fd : {in[0], in[1], out[0], out[1], err[0], err[1]})
            close(fd);
        std::signal(SIGPIPE, SIG_DFL); // an ignored signal would stay ignored across exec
        for (const auto& [key, value] : env)
            setenv(key.c_str(), value.c_str(), 1);
        // A failed chdir or a failed change of user exits with 127, the same code as a failed
        // exec, so each shows up as status 127.
        if (!workingDirectory.empty() && chdir(workingDirectory.c_str()) != 0)
            _exit(127);
        // setgroups drops the extra groups and setgid comes before setuid, because once the uid is
        // no longer root the group could not be changed.
        if (asUser >= 0 && (setgroups(0, nullptr) != 0 || setgid(static_cast<gid_t>(asUser)) != 0 ||
                            setuid(static_cast<uid_t>(asUser)) != 0))
            _exit(127);
        std::vector<char*> argv;
        argv.push_back(const_cast<char*>(program.c_str()));
        for (const std::string& a : args)
            argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        execv(program.c_str(), argv.data());
        _exit(127);
    }
    // The parent must close the child's ends, or read on out[0] and err[0] would never return 0
    // and the loop would not end.
    close(in[0]);
    close(out[1]);
    close(err[1]);
    ProcessResult result;
    std::size_t written = 0;
    // With no input, standard input is closed at once, so the child reads end of file on its first
    // read.
    if (input.empty())
        close(in[1]);
    bool inOpen = !input.empty(), outOpen = true, errOpen = true;
    while (outOpen || errOpen) {
        // A descriptor of -1 is skipped by poll, so standard input drops out of the set once it is
        // closed.
        pollfd fds[3] = {
            {out[0], POLLIN, 0}, {err[0], POLLIN, 0}, {inOpen ? in[1] : -1, POLLOUT, 0}};
        // Sixty seconds with no event, or a poll error, ends collection early; waitpid below still
        // waits for the child to exit.
        if (poll(fds, 3, 60000) <= 0)
            break;
        char buffer[4096];
        // A read of 0 (end of file) or an error marks that stream closed; the loop ends once both
        // output and error are closed.
        if (fds[0].revents) {
            const ssize_t n = read(out[0], buffer, sizeof buffer);
            if (n <= 0)
                outOpen = false, fds[0].fd = -1;
            else
                result.out.append(buffer, static_cast<std::size_t>(n));
        }
        if (fds[1].revents) {
            const ssize_t n = read(err[0], buffer, sizeof buffer);
            if (n <= 0)
                errOpen = false;
            else
                result.err.append(buffer, static_cast<std::size_t>(n));
        }
        // Writes may be partial, so written tracks the offset. A failed write, such as EPIPE from
        // a child that quit reading, closes input rather than retrying.
        if (inOpen && fds[2].revents) {
            const ssize_t n = write(in[1], input.data() + written, input.size() - written);
            if (n > 0)
                written += static_cast<std::size_t>(n);
            if (n <= 0 || written == input.size()) {
                close(in[1]);
                inOpen = false;
            }
        }
    }
    if (inOpen)
        close(in[1]);
    close(out[0]);
    close(err[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    // For example, a child killed by SIGKILL (9) yields 137.
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return result;
}

} // namespace bs::test
