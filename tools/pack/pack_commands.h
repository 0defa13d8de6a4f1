// The pack tool's commands. Each returns the process exit status: 0 done,
// 1 failed (the reason is on standard error). Listings and damage reports
// go to standard output; progress, notes and errors to standard error.
#pragma once

#include <string>

#include "tools/pack/pack_writer.h"

namespace orv::pack {

int CommandCreate(const std::string& folder, const std::string& archive, const CreateOptions& options);
int CommandList(const std::string& archive);
int CommandExtract(const std::string& archive, const std::string& folder);
int CommandVerify(const std::string& archive);
int CommandAppend(const std::string& archive, const std::string& program);

}  // namespace orv::pack
