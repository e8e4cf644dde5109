#include "stdout_capture.h"

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

namespace {

HANDLE read_end = INVALID_HANDLE_VALUE;

} // namespace

bool start_stdout_capture(std::string &reason)
{
    const std::string name = "\\\\.\\pipe\\generator-replay-" + std::to_string(GetCurrentProcessId());
    read_end = CreateNamedPipeA(name.c_str(), PIPE_ACCESS_INBOUND,
                                PIPE_TYPE_MESSAGE | PIPE_READMODE_MESSAGE | PIPE_WAIT, 1, 0, 1 << 16, 0,
                                nullptr);
    if (read_end == INVALID_HANDLE_VALUE) {
        reason = "cannot create the capture pipe, error " + std::to_string(GetLastError());
        return false;
    }
    const HANDLE write_end = CreateFileA(name.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    if (write_end == INVALID_HANDLE_VALUE || SetStdHandle(STD_OUTPUT_HANDLE, write_end) == 0) {
        reason = "cannot redirect standard output, error " + std::to_string(GetLastError());
        return false;
    }
    return true;
}

std::vector<std::string> drain_stdout_capture()
{
    std::vector<std::string> writes;
    for (;;) {
        DWORD available = 0;
        DWORD message_left = 0;
        if (PeekNamedPipe(read_end, nullptr, 0, nullptr, &available, &message_left) == 0 ||
            available == 0) {
            break;
        }
        std::string message(message_left, '\0');
        DWORD read = 0;
        if (ReadFile(read_end, &message[0], message_left, &read, nullptr) == 0) {
            break;
        }
        message.resize(read);
        writes.push_back(message);
    }
    return writes;
}
