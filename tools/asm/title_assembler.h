// The title assembler: readable title sources (title.cfg, globals.ovs,
// scripts/*.ovs, assets/) <-> the compiled files of a title (ovbin/*.obn and
// its pack archive). The source language, in short:
//
//   label NAME | *NAME                      a label at the next instruction
//   CommandName arg=expr arg+=expr ...      any command of the command table
//   int|real|text NAME[d1,...] = constant   a variable with an initial value
//   dim int|real|text NAME[e,...] = expr    a declaration run as a command
//   target = expr   (+= -= *= /= %= &= |= ^=)
//   if c / elif c / else / end    repeat [n] / break [n] / continue [n] / end
//   goto NAME   call NAME(args) -> results   return values
//   .line N                                 the next line counts as line N
//
// Every failure is reported as "FILE:LINE: message".
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "format/script_file_format.h"

namespace orv::assembler {

struct SourceFile {
  std::string path;  // relative to the title source folder, "/" separators; used in messages
  std::string text;  // UTF-8
};

struct TitleSources {
  bool hasConfig = false;
  SourceFile config{"title.cfg", {}};
  bool hasGlobals = false;
  SourceFile globals{"globals.ovs", {}};
  std::vector<SourceFile> scripts;  // paths "scripts/NAME"
};

// One compiled file: its name under the output folder ("ovbin/ovc.obn").
using CompiledFiles = std::vector<std::pair<std::string, std::vector<uint8_t>>>;

struct CompileResult {
  CompiledFiles files;
  std::string packName;  // file name of the title's pack archive
};

// Compiles all sources. 0, or 1 with *error = "FILE:LINE: message".
int CompileTitle(const TitleSources& sources, const ScriptKey& key, CompileResult* out, std::string* error);

// Reads a compiled file by its name ("ovbin/ovc.obn"); false when missing.
using CompiledReader = std::function<bool(const std::string& name, std::vector<uint8_t>* bytes)>;

// Compiled files -> sources that CompileTitle turns back into the same bytes.
// Files that cannot be reproduced exactly are named in *notes (one per line).
// 0, or 1 with *error set.
int DisassembleTitle(const CompiledReader& read, const ScriptKey& key, TitleSources* out, std::string* notes,
                     std::string* error);

// The command-line program. Returns the exit status.
int AssemblerMain(int argc, char** argv);

// Text of --help: usage and every command with its arguments.
std::string HelpText();

// Quoting shared by title.cfg and the disassembler: CP932 bytes <-> a quoted
// text ("..." with \\ \" \n \t \xHH; other characters UTF-8).
std::string QuoteCp932(const std::string& cp932);
bool UnquoteToCp932(std::string_view quoted, std::string* cp932, std::string* error);

}  // namespace orv::assembler
