// Fuzz target: the message file (ove.obn), the compiled configuration
// (ovcfg.obn) and the settings file (ovcfg.dat) parsers on the same bytes.
#include <cstddef>
#include <cstdint>
#include <string>

#include "persistence/config.h"
#include "runtime/report.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // A reason comes with every refusal and never with a success.
  std::string reason;
  orv::MessageTable messages;
  const int messageResult = orv::ParseMessageFile(data, size, &messages, &reason);
  if (messageResult == 0 && messages.size() > orv::kMaxMessages) __builtin_trap();
  if ((messageResult == 0) != reason.empty()) __builtin_trap();
  reason.clear();
  orv::CompiledConfig config;
  const int configResult = orv::ParseCompiledConfig(data, size, &config, &reason);
  if (configResult == 0 && config.title.size() + orv::kConfigTitleOffset > size) __builtin_trap();
  if ((configResult == 0) != reason.empty()) __builtin_trap();
  int32_t values[32];
  orv::ParseUserSettingsValues(data, size, values);
  orv::UserSettings settings;
  uint8_t ceiling = 4;
  orv::ApplyUserSettingsValues(values, &settings, &ceiling);
  return 0;
}
