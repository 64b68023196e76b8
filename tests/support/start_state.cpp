// The copy of the game's globals at program start (start_state.h). The game library's archive says
// which names are the game's (its members' writable data symbols, a file's static ones with the
// file); the program's own symbol table says where each one lives now.
#include "support/start_state.h"

#include <elf.h>
#include <fcntl.h>
#include <link.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace {

struct Global {
  std::string name, file;  // the source file that defines it ("update.cpp")
  uintptr_t address;
  size_t size;
  std::vector<unsigned char> bytes;
};

std::vector<Global> s_globals;
bool s_captured = false, s_ok = false;

std::string read_file(const char* path) {
  std::string out;
  int fd = open(path, O_RDONLY);
  if (fd < 0) return out;
  char buffer[1 << 16];
  ssize_t n;
  while ((n = read(fd, buffer, sizeof buffer)) > 0) out.append(buffer, (size_t)n);
  close(fd);
  return out;
}

// Calls f(name, bind, section writable, file) for every data symbol of an ELF image; file is the
// last FILE symbol before a file's own symbols.
template <class F>
bool each_data_symbol(const std::string& image, F f) {
  if (image.size() < sizeof(Elf64_Ehdr) || std::memcmp(image.data(), ELFMAG, SELFMAG) != 0) return false;
  const auto* eh = (const Elf64_Ehdr*)image.data();
  if (eh->e_shoff == 0 || eh->e_shoff + (size_t)eh->e_shnum * sizeof(Elf64_Shdr) > image.size()) return false;
  const auto* sh = (const Elf64_Shdr*)(image.data() + eh->e_shoff);
  for (int i = 0; i < eh->e_shnum; i++) {
    if (sh[i].sh_type != SHT_SYMTAB || sh[i].sh_link >= eh->e_shnum) continue;
    const Elf64_Shdr& strings = sh[sh[i].sh_link];
    if (sh[i].sh_offset + sh[i].sh_size > image.size() || strings.sh_offset + strings.sh_size > image.size())
      return false;
    const auto* sym = (const Elf64_Sym*)(image.data() + sh[i].sh_offset);
    size_t count = sh[i].sh_size / sizeof(Elf64_Sym);
    const char* names = image.data() + strings.sh_offset;
    std::string file;
    for (size_t s = 0; s < count; s++) {
      if (sym[s].st_name >= strings.sh_size) continue;
      const char* name = names + sym[s].st_name;
      int type = ELF64_ST_TYPE(sym[s].st_info);
      if (type == STT_FILE) {
        file = name;
        size_t slash = file.rfind('/');
        if (slash != std::string::npos) file.erase(0, slash + 1);
        continue;
      }
      if (type != STT_OBJECT || sym[s].st_size == 0 || sym[s].st_shndx == SHN_UNDEF ||
          sym[s].st_shndx >= eh->e_shnum)
        continue;
      const Elf64_Shdr& in = sh[sym[s].st_shndx];
      bool writable = (in.sh_flags & SHF_WRITE) && !(in.sh_flags & SHF_TLS) &&
                      (in.sh_type == SHT_PROGBITS || in.sh_type == SHT_NOBITS);
      int bind = ELF64_ST_BIND(sym[s].st_info);
      f(name, bind, writable, bind == STB_LOCAL ? file : std::string(), sym[s]);
    }
    return true;
  }
  return false;
}

// The game library's writable data: global names, and (file, name) of each file's own.
bool game_names(std::map<std::string, std::string>* globals, std::set<std::pair<std::string, std::string>>* locals) {
  std::string archive = read_file(DV_TEST_BUILD_DIR "/libdvgame.a");
  if (archive.compare(0, 8, "!<arch>\n") != 0) return false;
  std::string long_names;
  size_t at = 8;
  while (at + 60 <= archive.size()) {
    std::string header = archive.substr(at, 60);
    size_t size = std::strtoul(header.substr(48, 10).c_str(), nullptr, 10);
    std::string name = header.substr(0, 16);
    name.erase(name.find_last_not_of(' ') + 1);
    size_t body = at + 60;
    if (body + size > archive.size()) return false;
    if (name == "//") {
      long_names = archive.substr(body, size);
    } else if (name != "/" && name != "/SYM64/") {
      if (name.size() > 1 && name[0] == '/') {
        size_t from = std::strtoul(name.c_str() + 1, nullptr, 10);
        name = from < long_names.size() ? long_names.substr(from, long_names.find('/', from) - from) : "";
      } else if (!name.empty() && name.back() == '/') {
        name.pop_back();
      }
      // "update.cpp.o" holds what the program's symbol table files under "update.cpp".
      std::string source = name.size() > 2 && name.compare(name.size() - 2, 2, ".o") == 0
                               ? name.substr(0, name.size() - 2) : name;
      each_data_symbol(archive.substr(body, size),
                       [&](const char* symbol, int bind, bool writable, const std::string&, const Elf64_Sym&) {
                         if (!writable) return;
                         if (bind == STB_LOCAL) locals->insert({source, symbol});
                         else globals->emplace(symbol, source);
                       });
    }
    at = body + size + (size & 1);
  }
  return !globals->empty();
}

int main_program(struct dl_phdr_info* info, size_t, void* data) {
  *(uintptr_t*)data = info->dlpi_addr;
  return 1;  // the first entry is the program itself
}

}  // namespace

bool start_state_capture() {
  if (s_captured) return s_ok;
  s_captured = true;
  std::map<std::string, std::string> globals;
  std::set<std::pair<std::string, std::string>> locals;
  if (!game_names(&globals, &locals)) return false;
  uintptr_t bias = 0;
  dl_iterate_phdr(main_program, &bias);
  std::string program = read_file("/proc/self/exe");
  std::set<std::pair<std::string, std::string>> seen;
  bool read = each_data_symbol(program, [&](const char* name, int bind, bool writable, const std::string& file,
                                            const Elf64_Sym& sym) {
    if (!writable) return;
    auto global = globals.find(name);
    bool game = bind == STB_LOCAL ? locals.count({file, name}) > 0 : global != globals.end();
    // A weak global (an inline function's own static) is in the program once, however many
    // files define it.
    if (!game || !seen.insert({bind == STB_LOCAL ? file : std::string(), name}).second) return;
    Global g{name, bind == STB_LOCAL ? file : global->second, bias + sym.st_value, sym.st_size, {}};
    g.bytes.assign((const unsigned char*)g.address, (const unsigned char*)g.address + g.size);
    s_globals.push_back(std::move(g));
  });
  s_ok = read && !s_globals.empty();
  return s_ok;
}

std::vector<std::string> start_state_differences() {
  std::vector<std::string> out;
  for (const Global& g : s_globals)
    if (std::memcmp((const void*)g.address, g.bytes.data(), g.size) != 0)
      out.push_back(g.file + ":" + g.name);
  return out;
}

int start_state_count(const char* prefix) {
  int n = 0;
  for (const Global& g : s_globals)
    if (g.name.compare(0, std::strlen(prefix), prefix) == 0) n++;
  return n;
}
