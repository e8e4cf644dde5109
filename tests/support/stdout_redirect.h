// Points file descriptor 1 somewhere else for the lifetime of the object,
// so that soft-start lines do not mix into the test runner's own output.
#ifndef GENERATOR_TESTS_STDOUT_REDIRECT_H
#define GENERATOR_TESTS_STDOUT_REDIRECT_H

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>

class StdoutRedirect {
public:
    explicit StdoutRedirect(int target_fd)
    {
        std::fflush(stdout);
        saved_ = dup(STDOUT_FILENO);
        dup2(target_fd, STDOUT_FILENO);
    }
    ~StdoutRedirect()
    {
        dup2(saved_, STDOUT_FILENO);
        close(saved_);
    }
    StdoutRedirect(const StdoutRedirect &) = delete;
    StdoutRedirect &operator=(const StdoutRedirect &) = delete;

private:
    int saved_ = -1;
};

class StdoutSilenced {
public:
    StdoutSilenced() : null_(open("/dev/null", O_WRONLY)), redirect_(null_) {}
    ~StdoutSilenced() { close(null_); }
    StdoutSilenced(const StdoutSilenced &) = delete;
    StdoutSilenced &operator=(const StdoutSilenced &) = delete;

private:
    int null_;
    StdoutRedirect redirect_;
};

#endif
