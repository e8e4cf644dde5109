#include "plot.h"

#include "input_error.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>

#ifndef _WIN32
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#ifndef _GNU_SOURCE
extern char **environ;  // <unistd.h> declares it only with _GNU_SOURCE
#endif
#else
#include <cstdio>
#endif

std::string gnuplot_quoted(const std::string &path)
{
    std::string quoted = "'";
    for (char c : path) {
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) {
            throw_input_error(path, 0, "", "a file name with control characters cannot be handed to gnuplot");
        }
        quoted += c;
        if (c == '\'') {
            quoted += '\'';
        }
    }
    return quoted + "'";
}

std::string gnuplot_title(const std::string &text)
{
    std::string printable = text;
    std::replace_if(
        printable.begin(), printable.end(),
        [](char c) { return static_cast<unsigned char>(c) < 0x20 || c == 0x7f; }, '?');
    return gnuplot_quoted(printable);
}

#ifndef _WIN32
PlotResult run_gnuplot(const std::string &script)
{
    int pipe_fds[2];
    if (pipe(pipe_fds) != 0) {
        return {PlotOutcome::Failed, std::string("pipe: ") + std::strerror(errno)};
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // With the host's standard input closed the read end may itself be
    // descriptor 0, which must then stay open in the child.
    if (pipe_fds[0] != 0) {
        posix_spawn_file_actions_adddup2(&actions, pipe_fds[0], 0);
    }
    posix_spawn_file_actions_addclose(&actions, pipe_fds[1]);
    if (pipe_fds[0] != 0) {
        posix_spawn_file_actions_addclose(&actions, pipe_fds[0]);
    }
    char program[] = "gnuplot";
    char *argv[] = {program, nullptr};
    pid_t child = 0;
    const int spawned = posix_spawnp(&child, program, &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    close(pipe_fds[0]);
    if (spawned != 0) {
        close(pipe_fds[1]);
        if (spawned == ENOENT) {
            return {PlotOutcome::GnuplotMissing, "gnuplot is not installed (package gnuplot-nox)"};
        }
        return {PlotOutcome::Failed, std::string("cannot start gnuplot: ") + std::strerror(spawned)};
    }
    // gnuplot quitting early must not kill the host through SIGPIPE.
    void (*previous)(int) = std::signal(SIGPIPE, SIG_IGN);
    std::size_t done = 0;
    while (done < script.size()) {
        const ssize_t n = write(pipe_fds[1], script.data() + done, script.size() - done);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            break;
        }
        done += static_cast<std::size_t>(n);
    }
    close(pipe_fds[1]);
    (void)std::signal(SIGPIPE, previous);  // back as it was
    int status = 0;
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    if (WIFEXITED(status) && WEXITSTATUS(status) == 127) {
        return {PlotOutcome::GnuplotMissing, "gnuplot is not installed (package gnuplot-nox)"};
    }
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0 || done < script.size()) {
        return {PlotOutcome::Failed, "gnuplot failed; see its messages above"};
    }
    return {PlotOutcome::Written, ""};
}
#else
PlotResult run_gnuplot(const std::string &script)
{
    std::FILE *pipe = _popen("gnuplot", "wb");  // a fixed command line: no user text in it
    if (pipe == nullptr) return {PlotOutcome::GnuplotMissing, "gnuplot is not installed"};
    std::fwrite(script.data(), 1, script.size(), pipe);
    const int status = _pclose(pipe);
    if (status != 0) return {PlotOutcome::Failed, "gnuplot failed or is not installed"};
    return {PlotOutcome::Written, ""};
}
#endif
