#include "platform/stdout_writer.h"

#include <windows.h>

// The bytes go to the process's standard output handle as they are: no C
// runtime text mode can turn CR LF into CR CR LF on the way. A console, a
// file and a pipe all take WriteFile; a broken pipe only returns an error.
void WRITE_STDOUT(const char *TEXT, std::size_t LENGTH)
{
    const DWORD SAVED_ERROR = GetLastError();
    const HANDLE OUT = GetStdHandle(STD_OUTPUT_HANDLE);
    if (OUT != nullptr && OUT != INVALID_HANDLE_VALUE) {
        std::size_t DONE = 0;
        while (DONE < LENGTH) {
            DWORD WRITTEN = 0;
            if (WriteFile(OUT, TEXT + DONE, static_cast<DWORD>(LENGTH - DONE), &WRITTEN, nullptr) == 0 ||
                WRITTEN == 0) {
                break;
            }
            DONE += WRITTEN;
        }
    }
    SetLastError(SAVED_ERROR);
}
