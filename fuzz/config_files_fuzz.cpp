// Fuzz target: the message file (ove.obn), the compiled configuration
// (ovcfg.obn) and the settings file (ovcfg.dat) parsers on the same bytes.
#include <cstddef>
#include <cstdint>

#include "persistence/config.h"
#include "runtime/report.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  orv::MessageTable messages;
  if (orv::ParseMessageFile(data, size, &messages) == 0 && messages.size() > orv::kMaxMessages) __builtin_trap();
  orv::CompiledConfig config;
  if (orv::ParseCompiledConfig(data, size, &config) == 0 && config.title.size() + orv::kConfigTitleOffset > size)
    __builtin_trap();
  int32_t values[32];
  orv::ParseUserSettingsValues(data, size, values);
  orv::UserSettings settings;
  uint8_t ceiling = 4;
  orv::ApplyUserSettingsValues(values, &settings, &ceiling);
  return 0;
}
