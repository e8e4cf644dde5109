#include "module_path.h"

#include <dlfcn.h>

std::string this_module_path()
{
    Dl_info info{};
    if (dladdr(reinterpret_cast<void *>(&this_module_path), &info) == 0 || info.dli_fname == nullptr) {
        return "";
    }
    return info.dli_fname;
}
