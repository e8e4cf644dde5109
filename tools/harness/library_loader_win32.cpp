#include "library_loader.h"

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

namespace {

std::string system_message(DWORD code)
{
    char text[256] = {};
    FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, code, 0, text,
                   sizeof text, nullptr);
    return "error " + std::to_string(code) + ": " + text;
}

} // namespace

bool load_generator(const char *path, ReplayLibrary &library, std::string &reason)
{
    HMODULE module = LoadLibraryA(path);
    if (module == nullptr) {
        reason = system_message(GetLastError());
        return false;
    }
    FARPROC symbol = GetProcAddress(module, GENERATOR_SLIP_SYMBOL);
    if (symbol == nullptr) {
        reason = system_message(GetLastError());
        FreeLibrary(module);
        return false;
    }
    library.module_handle = module;
    // GetProcAddress knows no signatures; the typedef carries the stdcall
    // convention on 32-bit Windows.
    library.entry = reinterpret_cast<generator_slip_fn>(reinterpret_cast<void (*)()>(symbol));
    return true;
}

void unload_generator(ReplayLibrary &library)
{
    if (library.module_handle != nullptr) {
        FreeLibrary(static_cast<HMODULE>(library.module_handle));
    }
    library = ReplayLibrary();
}

bool generator_is_mapped(const char *path)
{
    return GetModuleHandleA(path) != nullptr;
}
