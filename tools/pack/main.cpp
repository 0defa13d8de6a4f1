// orvane-pack: the command line of the pack tool.
#include <cstdio>
#include <string>
#include <vector>

#include "base/sjis.h"
#include "tools/pack/pack_commands.h"

namespace {

constexpr const char* kUsage =
    "usage: orvane-pack create [options] DIR ARCHIVE   pack every file under DIR\n"
    "       orvane-pack list ARCHIVE                   one line per entry: name, kind, method, sizes\n"
    "       orvane-pack extract ARCHIVE DIR            write every entry under DIR\n"
    "       orvane-pack verify ARCHIVE                 report damaged entries\n"
    "       orvane-pack append ARCHIVE PROGRAM         append ARCHIVE to an engine program\n"
    "       orvane-pack --help | --version\n"
    "options of create:\n"
    "  --store        store every entry as it is\n"
    "  --compress     zlib-compress every entry\n"
    "                 (default: compress an entry only when that makes it smaller)\n"
    "  --level N      zlib level 0-9 (default 9)\n"
    "  --no-repair    write no repair data\n"
    "options of every command:\n"
    "  --wide         names as orvane-wide reads them (every byte 0x81-0xFE leads a character)\n";

// Prints the reason and then the whole usage text to standard error. The status 2 sets a usage
// error apart from a command's own failure, which the commands report as 1.
int UsageError(const std::string& why) {
  std::fprintf(stderr, "orvane-pack: %s\n%s", why.c_str(), kUsage);
  return 2;
}

struct Command {
  const char* name;
  size_t operands;
};
// Each name's count is the exact number of operands left after options are taken out. The count is
// checked only after every argument has been parsed.
constexpr Command kCommands[] = {{"create", 2}, {"list", 1}, {"extract", 2}, {"verify", 1}, {"append", 2}};

}  // namespace

int main(int argc, char** argv) {
  // The program's own name is dropped, so args[0] is the command word.
  std::vector<std::string> args(argv + 1, argv + argc);
  if (args.empty()) return UsageError("no command");
  if (args[0] == "--help" || args[0] == "-h") {
    std::fputs(kUsage, stdout);
    return 0;
  }
  if (args[0] == "--version") {
    std::printf("orvane-pack %s\n", ORVANE_VERSION_TEXT);
    return 0;
  }
  const Command* command = nullptr;
  // The names are distinct, so at most one matches, and running the loop to its end changes
  // nothing.
  for (const Command& c : kCommands)
    if (args[0] == c.name) command = &c;
  if (!command) return UsageError("unknown command \"" + args[0] + "\"");
  // Options meant only for create are recognised only when this is set. For any other command they
  // fall through to the final "unknown option" branch.
  bool create = args[0] == "create";

  orv::pack::CreateOptions options;
  bool store = false, compress = false, optionsEnded = false;
  std::vector<std::string> operands;
  for (size_t i = 1; i < args.size(); ++i) {
    const std::string& a = args[i];
    // An argument that does not start with '-', a lone "-", and everything after "--" are
    // operands. So a path such as "-x" can still be given as "-- -x".
    if (optionsEnded || a.size() < 2 || a[0] != '-') {
      operands.push_back(a);
    } else if (a == "--") {
      optionsEnded = true;
    } else if (a == "--help" || a == "-h") {
      std::fputs(kUsage, stdout);
      return 0;
    } else if (a == "--wide") {
      // The variant is selected during parsing, before any command runs. The option therefore
      // counts wherever it stands among the operands.
      orv::SelectLeadByteVariant(orv::LeadByteVariant::Wide);
    } else if (create && a == "--store") {
      store = true;
      // A later --compress would overwrite this choice, but the check after the loop rejects the
      // pair in either order.
      options.compression = orv::pack::CompressionChoice::Store;
    } else if (create && a == "--compress") {
      compress = true;
      options.compression = orv::pack::CompressionChoice::Compress;
    } else if (create && a == "--no-repair") {
      options.repair = false;
    } else if (create && a == "--level") {
      // The next argument is taken as the level even if it starts with '-'.
      if (i + 1 >= args.size()) return UsageError("--level needs a number 0-9");
      const std::string& n = args[++i];
      // Only one digit is accepted: "10" and "-1" are both refused here.
      if (n.size() != 1 || n[0] < '0' || n[0] > '9') return UsageError("--level needs a number 0-9, not \"" + n + "\"");
      options.level = n[0] - '0';
    } else {
      return UsageError("unknown option " + a + " for " + command->name);
    }
  }
  if (store && compress) return UsageError("--store and --compress exclude each other");
  // For example, "list a b" has two operands against list's one and gives "list takes 1 argument".
  if (operands.size() != command->operands)
    return UsageError(std::string(command->name) + " takes " + std::to_string(command->operands) +
                      (command->operands == 1 ? " argument" : " arguments"));

  using namespace orv::pack;
  if (create) return CommandCreate(operands[0], operands[1], options);
  if (args[0] == "list") return CommandList(operands[0]);
  if (args[0] == "extract") return CommandExtract(operands[0], operands[1]);
  if (args[0] == "verify") return CommandVerify(operands[0]);
  // Append is the only command left, since the other four names were tested above and the name
  // matched kCommands.
  return CommandAppend(operands[0], operands[1]);
}
