// The assets of a title source (SRC/assets) on their way into the pack or
// the output folder: copied as they are, except the pictures marked for the
// engine's .ocg kind, which are decoded and written as .ocg images.
//
// A picture named NAME.ocg.EXT or NAME.ocg-METHOD.EXT (EXT one of bmp, png,
// jpg, gif, webp; METHOD one of raw, zlib, snappy, webp; plain ".ocg" means
// zlib) becomes NAME.EXT holding an .ocg image, packed with the OCG kind
// byte: scripts name it like any other image, and the engine decodes it by
// the kind its pack entry carries. Only a pack entry carries that kind, so
// without a pack the picture is written under NAME.EXT unchanged.
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "graphics/ocg_format.h"
#include "storage/codec_bindings.h"

namespace orv::assembler {

struct OcgAsset {
  std::string target;  // the relative path without the marker: "cg/photo.png"
  OcgMethod method = OCG_ZLIB;
};

// Whether relative (an asset path, "/" separators) carries the .ocg marker:
// 0 no, 1 yes (*out filled), -1 a marker with an unknown method or a
// non-picture extension (*error names the file).
int ParseOcgAssetName(const std::string& relative, OcgAsset* out, std::string* error);

// Decodes a picture with the engine's own decoders (the kind its extension
// gives) and writes it as an .ocg image. 0, or 1 with *error naming shownName.
int ConvertToOcg(const std::string& shownName, const std::string& extensionName, const std::vector<uint8_t>& bytes,
                 OcgMethod method, const CodecState& codecs, std::vector<uint8_t>* out, std::string* error);

// Copies every file under assets into dest (the same relative paths). With
// convert the marked pictures become .ocg images and *kinds gets their entry
// names with KIND_OCG; without it they are copied unchanged under the
// unmarked name (they are still decoded, so a broken one fails either way)
// and a line per picture goes to *notes. Two assets that end up under the
// same name are refused. 0, or 1 with *error set.
int StageAssets(const std::filesystem::path& assets, const std::filesystem::path& dest, bool convert,
                std::map<std::string, uint8_t>* kinds, std::string* notes, std::string* error);

}  // namespace orv::assembler
