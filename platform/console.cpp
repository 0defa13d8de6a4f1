// Standard-error writer.
#include "platform/console.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <mutex>
#include <string>

#include "platform/text.h"

namespace orv::platform {
namespace {
// One lock serves every writer, for both standard output and standard error, so no two blocks
// interleave.
std::mutex g_stderrLock;
}

// The whole block is built before locking. For example, a body of "a\r\nb" gives "  a\n  b\n". A
// final "\n" adds no empty line, and an empty body writes only the header.
void WriteStderrBlock(std::string_view header, std::string_view bodyCp932) {
  std::string out(header);
  out.push_back('\n');
  std::string body = Cp932ToUtf8(bodyCp932);
  size_t start = 0;
  while (start < body.size()) {
    size_t end = body.find('\n', start);
    if (end == std::string::npos) end = body.size();
    size_t lineEnd = end;
    if (lineEnd > start && body[lineEnd - 1] == '\r') --lineEnd;
    out += "  ";
    out.append(body, start, lineEnd - start);
    out.push_back('\n');
    start = end + 1;
  }
  std::lock_guard<std::mutex> hold(g_stderrLock);
  fwrite(out.data(), 1, out.size(), stderr);
  fflush(stderr);
}

void WriteNote(std::string_view textUtf8) {
  std::string out = "orvane: note ";
  out.append(textUtf8);
  out.push_back('\n');
  std::lock_guard<std::mutex> hold(g_stderrLock);
  fwrite(out.data(), 1, out.size(), stderr);
  fflush(stderr);
}

// Empty lines are dropped, so program "t" with "x\n\ny" writes "t: x\nt: y\n".
void WriteProgramLines(std::string_view program, std::string_view textUtf8) {
  std::string out;
  size_t start = 0;
  while (start < textUtf8.size()) {
    size_t end = textUtf8.find('\n', start);
    if (end == std::string_view::npos) end = textUtf8.size();
    if (end > start) {
      out.append(program);
      out += ": ";
      out.append(textUtf8.substr(start, end - start));
      out.push_back('\n');
    }
    start = end + 1;
  }
  std::lock_guard<std::mutex> hold(g_stderrLock);
  fwrite(out.data(), 1, out.size(), stderr);
  fflush(stderr);
}

void WriteStdout(std::string_view textUtf8) {
  std::lock_guard<std::mutex> hold(g_stderrLock);
  fwrite(textUtf8.data(), 1, textUtf8.size(), stdout);
  fflush(stdout);
}

// Unlike the other writers, this one does not flush.
void WriteStderr(std::string_view textUtf8) {
  std::lock_guard<std::mutex> hold(g_stderrLock);
  fwrite(textUtf8.data(), 1, textUtf8.size(), stderr);
}

// Partial writes are continued and EINTR is retried; any other failure, or a zero write, abandons
// the note before _exit.
void EndProcessAtOnce(int status, std::string_view noteUtf8) {
  std::string line = "orvane: note " + std::string(noteUtf8) + "\n";
  const char* p = line.data();
  size_t left = line.size();
  while (left > 0) {
    ssize_t put = write(2, p, left);
    if (put < 0 && errno == EINTR) continue;
    if (put <= 0) break;
    p += put;
    left -= static_cast<size_t>(put);
  }
  _exit(status);
}

}  // namespace orv::platform
