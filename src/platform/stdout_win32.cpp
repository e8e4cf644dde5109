#include "platform/stdout_writer.h"

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

// The bytes go to the process's standard output handle as they are: no C
// runtime text mode can turn CR LF into CR CR LF on the way. A console, a
// file and a pipe all take WriteFile; a broken pipe only returns an error.
// The handle is looked up on every call, so a host that redirects its
// standard output with SetStdHandle gets the lines where it sent them.
// No write raises a signal here, so there is no guard to decide.
void WRITE_STDOUT(const char *TEXT, std::size_t LENGTH, bool RECHECK)
{
    (void)RECHECK;
    const DWORD SAVED_ERROR = GetLastError();
    const HANDLE STDOUT_HANDLE = GetStdHandle(STD_OUTPUT_HANDLE);
    if (STDOUT_HANDLE != nullptr && STDOUT_HANDLE != INVALID_HANDLE_VALUE) {
        std::size_t DONE = 0;
        while (DONE < LENGTH) {
            DWORD WRITTEN = 0;
            if (WriteFile(STDOUT_HANDLE, TEXT + DONE, static_cast<DWORD>(LENGTH - DONE), &WRITTEN,
                          nullptr) == 0 ||
                WRITTEN == 0) {
                break;  // closed, broken, full or non-blocking: the line is dropped
            }
            DONE += WRITTEN;
        }
    }
    SetLastError(SAVED_ERROR);
}
