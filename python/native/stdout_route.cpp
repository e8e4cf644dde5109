#include "stdout_route.h"

#include "call_context.h"

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <dlfcn.h>
#include <elf.h>
#include <link.h>
#include <sys/mman.h>
#include <unistd.h>

namespace {

thread_local LineCapture *active_capture = nullptr;

ssize_t routed_write(int fd, const void *buffer, std::size_t length)
{
    LineCapture *capture = active_capture;
    if (capture == nullptr || fd != STDOUT_FILENO) {
        return ::write(fd, buffer, length);
    }
    if (!capture->append(static_cast<const char *>(buffer), length)) {
        errno = ENOMEM;
        return -1;
    }
    return static_cast<ssize_t>(length);
}

#if defined(__x86_64__)
constexpr std::uint32_t JUMP_SLOT = R_X86_64_JUMP_SLOT;
constexpr std::uint32_t GLOB_DAT = R_X86_64_GLOB_DAT;
#elif defined(__aarch64__)
constexpr std::uint32_t JUMP_SLOT = R_AARCH64_JUMP_SLOT;
constexpr std::uint32_t GLOB_DAT = R_AARCH64_GLOB_DAT;
#else
#define GENERATOR_SLIP_NO_ROUTE 1
#endif

#ifndef GENERATOR_SLIP_NO_ROUTE

struct DynamicTables {
    const ElfW(Sym) *symbols = nullptr;
    const char *names = nullptr;
    const ElfW(Rela) *plt = nullptr;
    std::size_t plt_bytes = 0;
    const ElfW(Rela) *data = nullptr;
    std::size_t data_bytes = 0;
};

// glibc rewrites the dynamic section's addresses to absolute ones on most
// processors and leaves them file-relative on others; an address below the
// load base is a file-relative one.
template <typename T>
const T *at_address(ElfW(Addr) base, ElfW(Addr) value)
{
    return reinterpret_cast<const T *>(value < base ? base + value : value);
}

DynamicTables read_tables(const link_map *map)
{
    DynamicTables tables;
    const ElfW(Addr) base = map->l_addr;
    for (const ElfW(Dyn) *entry = map->l_ld; entry->d_tag != DT_NULL; ++entry) {
        switch (entry->d_tag) {
        case DT_SYMTAB: tables.symbols = at_address<ElfW(Sym)>(base, entry->d_un.d_ptr); break;
        case DT_STRTAB: tables.names = at_address<char>(base, entry->d_un.d_ptr); break;
        case DT_JMPREL: tables.plt = at_address<ElfW(Rela)>(base, entry->d_un.d_ptr); break;
        case DT_PLTRELSZ: tables.plt_bytes = entry->d_un.d_val; break;
        case DT_RELA: tables.data = at_address<ElfW(Rela)>(base, entry->d_un.d_ptr); break;
        case DT_RELASZ: tables.data_bytes = entry->d_un.d_val; break;
        default: break;
        }
    }
    return tables;
}

struct RelroSearch {
    ElfW(Addr) base;
    ElfW(Addr) start = 0;
    ElfW(Addr) end = 0;
};

int find_relro(dl_phdr_info *info, std::size_t, void *data)
{
    auto *search = static_cast<RelroSearch *>(data);
    if (info->dlpi_addr != search->base) {
        return 0;
    }
    for (ElfW(Half) k = 0; k < info->dlpi_phnum; ++k) {
        if (info->dlpi_phdr[k].p_type == PT_GNU_RELRO) {
            search->start = info->dlpi_addr + info->dlpi_phdr[k].p_vaddr;
            search->end = search->start + info->dlpi_phdr[k].p_memsz;
        }
    }
    return 1;
}

// Writes one import slot; a slot in the read-only-after-relocation part is
// made writable for the write and read-only again after it.
bool bind_slot(void **slot, void *target, const RelroSearch &relro)
{
    const auto page = static_cast<std::uintptr_t>(sysconf(_SC_PAGESIZE));
    const auto address = reinterpret_cast<std::uintptr_t>(slot);
    void *first = reinterpret_cast<void *>(address & ~(page - 1));
    const std::size_t span = (address + sizeof(void *) - (address & ~(page - 1)) + page - 1) & ~(page - 1);
    const bool protected_slot = address >= relro.start && address < relro.end;
    if (protected_slot && mprotect(first, span, PROT_READ | PROT_WRITE) != 0) {
        return false;
    }
    *slot = target;
    if (protected_slot) {
        mprotect(first, span, PROT_READ);
    }
    return true;
}

std::size_t bind_writes(ElfW(Addr) base, const DynamicTables &tables, const ElfW(Rela) *relocations,
                        std::size_t bytes, const RelroSearch &relro, bool &failed)
{
    std::size_t bound = 0;
    if (relocations == nullptr) {
        return 0;
    }
    void *target = reinterpret_cast<void *>(&routed_write);
    for (std::size_t k = 0; k < bytes / sizeof(ElfW(Rela)); ++k) {
        const ElfW(Rela) &relocation = relocations[k];
        const auto type = static_cast<std::uint32_t>(ELF64_R_TYPE(relocation.r_info));
        if (type != JUMP_SLOT && type != GLOB_DAT) {
            continue;
        }
        const ElfW(Sym) &symbol = tables.symbols[ELF64_R_SYM(relocation.r_info)];
        if (std::strcmp(tables.names + symbol.st_name, "write") != 0) {
            continue;
        }
        if (bind_slot(reinterpret_cast<void **>(base + relocation.r_offset), target, relro)) {
            ++bound;
        } else {
            failed = true;
        }
    }
    return bound;
}

#endif

} // namespace

void set_active_capture(LineCapture *capture)
{
    active_capture = capture;
}

RouteStatus route_stdout(void *dl_handle)
{
#ifdef GENERATOR_SLIP_NO_ROUTE
    (void)dl_handle;
    return ROUTE_UNSUPPORTED;
#else
    link_map *map = nullptr;
    if (dl_handle == nullptr || dlinfo(dl_handle, RTLD_DI_LINKMAP, &map) != 0 || map == nullptr) {
        return ROUTE_NO_LINK_MAP;
    }
    const DynamicTables tables = read_tables(map);
    if (tables.symbols == nullptr || tables.names == nullptr) {
        return ROUTE_NO_WRITE;
    }
    RelroSearch relro{map->l_addr};
    dl_iterate_phdr(find_relro, &relro);
    bool failed = false;
    const std::size_t bound = bind_writes(map->l_addr, tables, tables.plt, tables.plt_bytes, relro, failed) +
                              bind_writes(map->l_addr, tables, tables.data, tables.data_bytes, relro, failed);
    if (failed) {
        return ROUTE_PROTECTED;
    }
    return bound == 0 ? ROUTE_NO_WRITE : ROUTE_OK;
#endif
}
