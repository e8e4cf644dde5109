#include "library_loader.h"

#include "input_error.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <dlfcn.h>
#endif

namespace {

#ifdef _WIN32
std::string last_error_text()
{
    char buffer[512] = {};
    FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, GetLastError(),
                   0, buffer, sizeof buffer, nullptr);
    return buffer;
}
#else
// A bare file name would make dlopen search the library path instead of
// taking the file the user named.
std::string as_explicit_path(const std::string &path)
{
    return path.find('/') == std::string::npos ? "./" + path : path;
}
#endif

} // namespace

GeneratorLibrary::GeneratorLibrary(const std::string &path)
{
#ifdef _WIN32
    // A bare or relative name would make LoadLibrary search the program's
    // directory, the system directories and PATH before (or instead of) the
    // current directory; the full path loads the file the user named.
    char full[4096];
    const DWORD length = GetFullPathNameA(path.c_str(), sizeof full, full, nullptr);
    if (length == 0 || length >= sizeof full) throw_input_error(path, 0, "", "cannot resolve the path: " + last_error_text());
    if (GetModuleHandleA(full) != nullptr)
        throw_input_error(path, 0, "", "already loaded in this process; a run needs a fresh copy");
    HMODULE module = LoadLibraryA(full);
    if (module == nullptr) throw_input_error(path, 0, "", "cannot load the library: " + last_error_text());
    handle_ = module;
    entry_ = reinterpret_cast<generator_slip_fn>(
        reinterpret_cast<void *>(GetProcAddress(module, GENERATOR_SLIP_SYMBOL)));
    if (entry_ == nullptr) {
        FreeLibrary(module);
        throw_input_error(path, 0, "", "the library has no symbol " GENERATOR_SLIP_SYMBOL);
    }
#else
    const std::string explicit_path = as_explicit_path(path);
    if (void *held = dlopen(explicit_path.c_str(), RTLD_NOW | RTLD_NOLOAD)) {
        dlclose(held);
        throw_input_error(path, 0, "", "already loaded in this process; a run needs a fresh copy");
    }
    handle_ = dlopen(explicit_path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle_ == nullptr) {
        const char *why = dlerror();
        throw_input_error(path, 0, "", std::string("cannot load the library: ") + (why != nullptr ? why : "unknown error"));
    }
    entry_ = reinterpret_cast<generator_slip_fn>(dlsym(handle_, GENERATOR_SLIP_SYMBOL));
    if (entry_ == nullptr) {
        dlclose(handle_);
        throw_input_error(path, 0, "", "the library has no symbol " GENERATOR_SLIP_SYMBOL);
    }
#endif
}

GeneratorLibrary::~GeneratorLibrary()
{
#ifdef _WIN32
    FreeLibrary(static_cast<HMODULE>(handle_));
#else
    dlclose(handle_);
#endif
}
