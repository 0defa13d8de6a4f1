// The orvane-asm command line: reading a title source folder, writing the
// compiled files and the pack archive, disassembling, and --help.
#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string_view>

#include "format/command_table.h"
#include "platform/console.h"
#include "platform/files.h"
#include "storage/codec_bindings.h"
#include "tools/asm/title_assembler.h"
#include "tools/asm/title_assets.h"
#include "tools/pack/pack_reader.h"
#include "tools/pack/pack_writer.h"

namespace orv::assembler {

namespace fs = std::filesystem;

namespace {

// Reads the file's bytes into *out through a string stream. A failed open or a bad read returns
// false before *out is assigned, so callers get either every byte or the value *out already held.
bool ReadWhole(const fs::path& p, std::string* out) {
  std::ifstream in(p, std::ios::binary);
  if (!in) return false;
  std::ostringstream s;
  s << in.rdbuf();
  if (in.bad()) return false;
  *out = s.str();
  return true;
}

// Missing parent folders are created first. Their error code is dropped because a failed create
// also makes the open fail, and that is reported as "cannot write". The file is truncated, so a
// zero-size write leaves an empty file.
bool WriteWhole(const fs::path& p, const void* data, size_t size, std::string* error) {
  std::error_code ec;
  fs::create_directories(p.parent_path(), ec);
  std::ofstream out(p, std::ios::binary | std::ios::trunc);
  if (out) out.write(static_cast<const char*>(data), static_cast<std::streamsize>(size));
  if (!out) {
    *error = "cannot write " + p.string();
    return false;
  }
  return true;
}

// Every diagnostic and every block of notes goes through the platform line writer under the
// program's name. Build and Disassemble pass their notes text here whatever it holds.
void Error(const std::string& text) { platform::WriteProgramLines("orvane-asm", text); }

// Sources are UTF-8; editors on some systems start such a file with a
// byte-order mark, which is no part of the first statement.
bool ReadSource(const fs::path& p, std::string* out) {
  if (!ReadWhole(p, out)) return false;
  if (out->compare(0, 3, "\xEF\xBB\xBF") == 0) out->erase(0, 3);
  return true;
}

// Fills src with title.cfg and globals.ovs when each exists, and with every regular file under
// scripts/. Each script is named "scripts/" plus its relative path with "/" separators. The list
// is then sorted by that name, so the order does not depend on the file system's listing. The
// first failure returns 1 with *error set.
int ReadSources(const fs::path& root, TitleSources* src, std::string* error) {
  std::error_code ec;
  if (!fs::is_directory(root, ec)) {
    *error = root.string() + " is not a folder";
    return 1;
  }
  // Every file-system call takes an error code: a link loop or an unreadable
  // entry is a tool error naming the path, never an exception.
  const bool hasTitle = fs::exists(root / "title.cfg", ec);
  // An error code from exists means presence could not be decided. That is treated as a failure,
  // never as a missing file.
  if (ec) {
    *error = "cannot read title.cfg: " + ec.message();
    return 1;
  }
  if (hasTitle) {
    src->hasConfig = true;
    if (!ReadSource(root / "title.cfg", &src->config.text)) {
      *error = "cannot read title.cfg";
      return 1;
    }
  }
  const bool hasGlobals = fs::exists(root / "globals.ovs", ec);
  if (ec) {
    *error = "cannot read globals.ovs: " + ec.message();
    return 1;
  }
  if (hasGlobals) {
    src->hasGlobals = true;
    if (!ReadSource(root / "globals.ovs", &src->globals.text)) {
      *error = "cannot read globals.ovs";
      return 1;
    }
  }
  fs::path scripts = root / "scripts";
  // A missing scripts folder leaves src->scripts empty. CompileTitle decides later whether the
  // title can do without it.
  if (fs::is_directory(scripts, ec)) {
    auto it = fs::recursive_directory_iterator(scripts, ec);
    // The loop ends on the first iteration error. ec is checked again after the loop, so a failed
    // increment is reported instead of quietly ending the list.
    for (; !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
      const fs::path& p = it->path();
      const std::string shown = "scripts/" + p.lexically_relative(scripts).generic_string();
      const bool regular = it->is_regular_file(ec);
      if (ec) {
        *error = "cannot read " + shown + ": " + ec.message();
        return 1;
      }
      // Folders and other entries that are not regular files are skipped. Only a failure of the
      // check itself stops the read.
      if (!regular) continue;
      SourceFile f;
      f.path = shown;
      if (!ReadSource(p, &f.text)) {
        *error = "cannot read " + f.path;
        return 1;
      }
      src->scripts.push_back(std::move(f));
    }
    if (ec) {
      *error = "cannot read " + (scripts.string()) + ": " + ec.message();
      return 1;
    }
  }
  std::sort(src->scripts.begin(), src->scripts.end(),
            [](const SourceFile& a, const SourceFile& b) { return a.path < b.path; });
  return 0;
}

// The compiled files are written loose under outDir before the pack decision, so they land there
// in both modes. Without pack the assets are then copied beside them. With pack a staging folder
// gets ovbin/ and the converted assets, and that folder becomes the archive. The result is 0 or 1.
int Build(const fs::path& srcDir, const fs::path& outDir, const ScriptKey& key, bool pack) {
  TitleSources src;
  std::string error;
  if (ReadSources(srcDir, &src, &error) != 0) {
    Error(error);
    return 1;
  }
  CompileResult result;
  if (CompileTitle(src, key, &result, &error) != 0) {
    // The compile error text already has the form "file:line: message", so it goes straight to
    // stderr.
    std::fprintf(stderr, "%s\n", error.c_str());
    return 1;
  }
  for (const auto& [name, bytes] : result.files)
    if (!WriteWhole(outDir / name, bytes.data(), bytes.size(), &error)) {
      Error(error);
      return 1;
    }
  fs::path assets = srcDir / "assets";
  std::error_code ec;
  std::string notes;
  std::map<std::string, uint8_t> kinds;
  if (!pack) {
    // Without a pack the marked pictures keep their bytes. The notes, one line per such picture,
    // are shown before any error.
    int r = StageAssets(assets, outDir, false, &kinds, &notes, &error);
    Error(notes);
    if (r != 0) Error(error);
    return r;
  }
  // The pack holds ovbin/ and the assets; it is built from a staging folder.
  // A fresh name, made exclusively: nothing planted in OUT is written through.
  fs::create_directories(outDir, ec);
  const std::string staged = platform::CreateTemporaryFolder(outDir.string(), ".orvane-asm-stage-");
  if (staged.empty()) {
    Error("cannot make a staging folder in " + outDir.string());
    return 1;
  }
  fs::path stage = staged;
  for (const auto& [name, bytes] : result.files)
    if (!WriteWhole(stage / name, bytes.data(), bytes.size(), &error)) {
      Error(error);
      fs::remove_all(stage, ec);
      return 1;
    }
  // With convert set, kinds receives the entry names of the converted pictures, and the archive
  // writer tags those entries with the OCG kind.
  if (StageAssets(assets, stage, true, &kinds, &notes, &error) != 0) {
    Error(error);
    fs::remove_all(stage, ec);
    return 1;
  }
  std::string packName = result.packName;
  // The name is title.cfg's 'pack' setting, or else the source folder's name with ASCII letters
  // lowered plus ".opf". For "/work/MyTitle/" the normalized filename is empty, so the parent
  // "/work/MyTitle" gives "mytitle.opf". A root folder gives nothing and falls back to
  // "title.opf".
  if (packName.empty()) {
    const fs::path absolute = fs::absolute(srcDir, ec).lexically_normal();
    packName = absolute.filename().string();
    if (packName.empty()) packName = absolute.parent_path().filename().string();
    if (packName.empty()) packName = "title";
    std::transform(packName.begin(), packName.end(), packName.begin(),
                   [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; });
    packName += ".opf";
  }
  pack::CreateOptions options;
  options.kinds = std::move(kinds);
  int r = pack::CreateArchive(stage.string(), (outDir / packName).string(), options, pack::ZlibCodec(), nullptr, &notes,
                              &error);
  // The staging folder is removed whether or not the archive was made. Notes are shown before the
  // error.
  fs::remove_all(stage, ec);
  Error(notes);
  if (r != 0) {
    Error(error);
    return 1;
  }
  return 0;
}

// The title's archives in the order the engine mounts them: TITLE itself when
// it is a file (an archive, or a program with one appended), else the .opf
// files of TITLE and its "pac" folder with update1-9 last.
std::vector<fs::path> TitleArchives(const fs::path& title) {
  std::error_code ec;
  if (fs::is_regular_file(title, ec)) return {title};
  // updates has one slot per digit 1-9, so updateN archives mount after all base archives in digit
  // order. A file in pac/ replaces the same digit found in TITLE, because pac/ is scanned second.
  std::vector<fs::path> base, updates(9);
  for (const fs::path& folder : {title, title / "pac"}) {
    std::vector<fs::path> found;
    // A folder that is missing or cannot be read just contributes no files. Each
    // directory_iterator call resets ec on success.
    for (auto it = fs::directory_iterator(folder, ec); !ec && it != fs::directory_iterator(); it.increment(ec))
      found.push_back(it->path());
    // Sorting by full path mounts the base archives in name order within each folder, with TITLE's
    // own files before those of pac/.
    std::sort(found.begin(), found.end());
    for (const fs::path& p : found) {
      std::string name = p.filename().string();
      std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return std::tolower(c); });
      if (name.size() < 4 || name.compare(name.size() - 4, 4, ".opf") != 0 || !fs::is_regular_file(p, ec)) continue;
      // The name was lowered and is exactly 11 bytes, as in "updateN.opf". "Update3.OPF" fills
      // slot 2, while "update10.opf" is 12 bytes long and counts as a base archive.
      if (name.size() == 11 && name.compare(0, 6, "update") == 0 && name[6] >= '1' && name[6] <= '9') {
        updates[name[6] - '1'] = p;
      } else {
        base.push_back(p);
      }
    }
  }
  for (const fs::path& u : updates)
    if (!u.empty()) base.push_back(u);
  return base;
}

int Disassemble(const fs::path& title, const fs::path& outDir, const ScriptKey& key) {
  // Loose compiled files when TITLE has them; otherwise the title's archives,
  // a later archive's entry replacing an earlier one's as in the engine.
  std::error_code ec;
  bool loose = fs::is_directory(title / "ovbin", ec);
  std::vector<std::unique_ptr<pack::OpenedArchive>> archives;
  std::map<std::string, std::pair<size_t, size_t>> entries;  // lower-cased name -> archive, entry
  if (!loose) {
    for (const fs::path& p : TitleArchives(title)) {
      auto a = std::make_unique<pack::OpenedArchive>();
      std::string error;
      if (pack::OpenArchive(p.string(), a.get(), &error) != 0) continue;  // not an archive: ignored
      // Archives are visited in mount order, and each entry overwrites the map slot for its name.
      // The last archive that has a name therefore supplies it.
      for (size_t i = 0; i < a->entries.size(); ++i) entries[PackEntryName(a->entries[i].name)] = {archives.size(), i};
      archives.push_back(std::move(a));
    }
    if (archives.empty()) {
      Error("no ovbin folder and no pack archive in " + title.string());
      return 1;
    }
  }
  // The reader DisassembleTitle uses for every compiled file. It reads loose files under TITLE, or
  // the winning archive entry for the name. A missing name or a damaged entry returns false, and
  // every other entry state yields its bytes.
  CompiledReader read = [&](const std::string& name, std::vector<uint8_t>* bytes) {
    if (loose) {
      std::string s;
      if (!ReadWhole(title / name, &s)) return false;
      bytes->assign(s.begin(), s.end());
      return true;
    }
    auto it = entries.find(PackEntryName(name));
    if (it == entries.end()) return false;
    const pack::OpenedArchive& a = *archives[it->second.first];
    pack::EntryCheck check = pack::CheckEntry(a, a.entries[it->second.second], pack::ZlibCodec(), true);
    if (check.state == pack::EntryState::Damaged) return false;
    *bytes = std::move(check.bytes);
    return true;
  };
  TitleSources src;
  std::string notes, error;
  if (DisassembleTitle(read, key, &src, &notes, &error) != 0) {
    Error(error);
    return 1;
  }
  Error(notes);
  // The config and globals files are written together with every script, under the relative paths
  // DisassembleTitle gave them.
  std::vector<const SourceFile*> files = {&src.config, &src.globals};
  for (const SourceFile& s : src.scripts) files.push_back(&s);
  for (const SourceFile* f : files)
    if (!WriteWhole(outDir / f->path, f->text.data(), f->text.size(), &error)) {
      Error(error);
      return 1;
    }
  return 0;
}

const char kUsage[] =
    "usage: orvane-asm [options] SRC OUT          build the title in SRC into OUT\n"
    "       orvane-asm [options] --disassemble TITLE OUT\n"
    "                                             compiled files of TITLE (its ovbin folder, else its packs) -> "
    "sources in OUT\n"
    "options: --script-key TEXT   build the script key from TEXT (default \"orvane\")\n"
    "         --no-pack           write OUT/ovbin and the assets loose, no pack archive\n"
    "         --help              this text with every command and its arguments\n"
    "         --version           the version\n"
    "assets: every file under SRC/assets goes into the pack (or OUT) under its own path, except\n"
    "        pictures named NAME.ocg.EXT or NAME.ocg-METHOD.EXT (EXT bmp, png, jpg, gif or webp;\n"
    "        METHOD raw, zlib, snappy or webp; plain .ocg is zlib): they are decoded as the engine\n"
    "        decodes them and packed as NAME.EXT holding an .ocg image, with the .ocg kind, so\n"
    "        scripts load them by their image name. With --no-pack they are written unchanged as\n"
    "        NAME.EXT, since only a pack entry can carry the .ocg kind.\n";

}  // namespace

// Appends to the usage text one line per command in the standard table, listing each argument's
// name and value kind.
std::string HelpText() {
  std::string s = kUsage;
  s += "\nCommands (name: each argument=its value kind; \"unevaluated\" arguments are handed to the command\n"
       "as written, a condition, a variable or a label):\n";
  // valueKind indexes this table. A kind of 3 or above prints "?".
  static const char* const kKinds[] = {"integer", "text", "unevaluated"};
  for (const CommandSpec& c : kStandardCommands) {
    // Slots and argument numbers nothing is bound to are no use to a script.
    if (std::string_view(c.name).substr(0, 6) == "Unused") continue;
    s += "  ";
    s += c.name;
    s += ":";
    for (int j = 0; j < c.argCount; ++j) {
      // Arguments whose names start with "unused" are left out, while the command itself is still
      // listed.
      if (std::string_view(c.args[j].name).substr(0, 6) == "unused") continue;
      s += " ";
      s += c.args[j].name;
      s += "=";
      s += c.args[j].valueKind < 3 ? kKinds[c.args[j].valueKind] : "?";
    }
    s += "\n";
  }
  return s;
}

// Options may appear anywhere among the positional arguments. --help and --version print and
// return 0 at once. An unknown "--x" returns 2 with the usage text. Exactly two positional
// arguments are required, or the result is 2.
int AssemblerMain(int argc, char** argv) {
  std::vector<std::string> positional;
  std::string keyText(DEFAULT_SCRIPT_IDENTIFIER);
  bool pack = true, disassemble = false;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    if (a == "--help") {
      std::fputs(HelpText().c_str(), stdout);
      return 0;
    } else if (a == "--version") {
      std::printf("orvane-asm %s\n", ORVANE_VERSION_TEXT);
      return 0;
    } else if (a == "--no-pack") {
      pack = false;
    } else if (a == "--disassemble") {
      disassemble = true;
    } else if (a == "--script-key" && i + 1 < argc) {
      keyText = argv[++i];
    } else if (a.size() > 2 && a.compare(0, 2, "--") == 0) {
      Error("unknown option " + a);
      std::fputs(kUsage, stderr);
      return 2;
    } else {
      positional.push_back(a);
    }
  }
  if (positional.size() != 2) {
    std::fputs(kUsage, stderr);
    return 2;
  }
  ScriptKey key = BuildScriptKey(keyText);
  if (disassemble) return Disassemble(positional[0], positional[1], key);
  return Build(positional[0], positional[1], key, pack);
}

}  // namespace orv::assembler
