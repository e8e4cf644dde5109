// The built module file itself: what it exports and what it needs at run
// time, read from its ELF dynamic symbol table and dynamic section.
#include <elf.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

namespace {

struct DynamicInfo {
    std::set<std::string> defined_exports;
    std::set<std::string> needed;
};

template <typename T>
T read_at(const std::vector<char> &file, std::size_t offset)
{
    T value{};
    if (offset + sizeof(T) <= file.size()) {
        std::memcpy(&value, file.data() + offset, sizeof(T));
    }
    return value;
}

DynamicInfo read_dynamic_info(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    const std::vector<char> file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    DynamicInfo info;
    const auto header = read_at<Elf64_Ehdr>(file, 0);
    if (std::memcmp(header.e_ident, ELFMAG, SELFMAG) != 0 || header.e_ident[EI_CLASS] != ELFCLASS64) {
        ADD_FAILURE() << path << " is not a 64-bit ELF file";
        return info;
    }
    std::vector<Elf64_Shdr> sections(header.e_shnum);
    for (std::size_t i = 0; i < sections.size(); ++i) {
        sections[i] = read_at<Elf64_Shdr>(file, header.e_shoff + i * header.e_shentsize);
    }
    auto string_at = [&](const Elf64_Shdr &strtab, std::size_t index) {
        const std::size_t start = strtab.sh_offset + index;
        return start < file.size() ? std::string(file.data() + start) : std::string();
    };
    for (const Elf64_Shdr &section : sections) {
        if (section.sh_type == SHT_DYNSYM) {
            const Elf64_Shdr &strtab = sections.at(section.sh_link);
            for (std::size_t off = 0; off + sizeof(Elf64_Sym) <= section.sh_size; off += sizeof(Elf64_Sym)) {
                const auto sym = read_at<Elf64_Sym>(file, section.sh_offset + off);
                const unsigned bind = ELF64_ST_BIND(sym.st_info);
                if (sym.st_shndx != SHN_UNDEF && (bind == STB_GLOBAL || bind == STB_WEAK || bind == STB_GNU_UNIQUE)) {
                    info.defined_exports.insert(string_at(strtab, sym.st_name));
                }
            }
        }
        if (section.sh_type == SHT_DYNAMIC) {
            const Elf64_Shdr &strtab = sections.at(section.sh_link);
            for (std::size_t off = 0; off + sizeof(Elf64_Dyn) <= section.sh_size; off += sizeof(Elf64_Dyn)) {
                const auto entry = read_at<Elf64_Dyn>(file, section.sh_offset + off);
                if (entry.d_tag == DT_NEEDED) {
                    info.needed.insert(string_at(strtab, entry.d_un.d_val));
                }
            }
        }
    }
    return info;
}

TEST(ModuleFile, IsNamedGeneratorWithoutPrefixOrVersion)
{
    const std::string path = GENERATOR_MODULE_PATH;
    EXPECT_EQ(path.substr(path.find_last_of('/') + 1), "GENERATOR.so");
}

TEST(ModuleFile, ExportsGeneratorSlipAndNothingElse)
{
    const DynamicInfo info = read_dynamic_info(GENERATOR_MODULE_PATH);
    EXPECT_EQ(info.defined_exports, std::set<std::string>{"generator_slip"});
}

TEST(ModuleFile, NeedsOnlyTheCLibraryAndLibm)
{
    const DynamicInfo info = read_dynamic_info(GENERATOR_MODULE_PATH);
    EXPECT_FALSE(info.needed.empty());
    for (const std::string &library : info.needed) {
        EXPECT_TRUE(library == "libc.so.6" || library == "libm.so.6") << "needs " << library;
    }
}

} // namespace
