// Staging a title's assets: plain copies, and the marked pictures decoded
// with the engine's decoders and written as .ocg images.
#include "tools/asm/title_assets.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <set>

#include "format/file_kind.h"
#include "format/pack_format.h"
#include "graphics/image_decode.h"
#include "platform/text.h"

namespace orv::assembler {

namespace fs = std::filesystem;

namespace {

// Only ASCII letters are folded, so UTF-8 bytes of a name pass through unchanged.
std::string Lower(std::string s) {
  for (char& c : s)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
  return s;
}

// The kinds the engine has a decoder for that a picture may come in.
bool IsSourcePictureKind(FileKind kind) {
  return kind == KIND_BMP || kind == KIND_PNG || kind == KIND_JPG || kind == KIND_GIF || kind == KIND_WEBP;
}

// Reads the whole file. Reaching the end is not a failure; only a failed open or a bad stream is.
bool ReadBytes(const fs::path& p, std::vector<uint8_t>* out) {
  std::ifstream in(p, std::ios::binary);
  if (!in) return false;
  out->assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return !in.bad();
}

bool WriteBytes(const fs::path& p, const std::vector<uint8_t>& bytes) {
  std::error_code ec;
  // An error here is ignored, because the open below reports the failure.
  fs::create_directories(p.parent_path(), ec);
  std::ofstream out(p, std::ios::binary | std::ios::trunc);
  if (out) out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  return static_cast<bool>(out);
}

}  // namespace

// Returns 0 for an unmarked name, 1 with the target and method, or -1 with *error. The marker is
// the next-to-last dot part and is case-insensitive: "bg/sky.ocg-webp.png" gives "bg/sky.png" with
// webp, and "sky.ocg.png" gives zlib.
int ParseOcgAssetName(const std::string& relative, OcgAsset* out, std::string* error) {
  const size_t slash = relative.rfind('/');
  const size_t start = slash == std::string::npos ? 0 : slash + 1;
  const std::string file = relative.substr(start);
  const size_t extDot = file.rfind('.');
  // A dot at position 0, as in ".png" or ".ocg.png", leaves no name in front of it, so the file
  // counts as unmarked.
  if (extDot == std::string::npos || extDot == 0) return 0;
  const std::string before = file.substr(0, extDot);
  const size_t markDot = before.rfind('.');
  if (markDot == std::string::npos || markDot == 0) return 0;
  const std::string marker = Lower(before.substr(markDot + 1));
  std::string method;
  if (marker == "ocg") {
    method = "zlib";
  } else if (marker.compare(0, 4, "ocg-") == 0) {
    // A bare "ocg-" gives an empty method, which the table lookup below rejects.
    method = marker.substr(4);
  } else {
    return 0;
  }
  const std::string shown = "assets/" + relative;
  static const struct {
    const char* name;
    OcgMethod method;
  } kMethods[] = {{"raw", OCG_RAW}, {"zlib", OCG_ZLIB}, {"snappy", OCG_SNAPPY}, {"webp", OCG_WEBP}};
  const auto* m =
      std::find_if(std::begin(kMethods), std::end(kMethods), [&](const auto& k) { return method == k.name; });
  if (m == std::end(kMethods)) {
    *error = shown + ": unknown .ocg method \"" + method + "\" (raw, zlib, snappy or webp)";
    return -1;
  }
  const std::string ext = file.substr(extDot);
  if (!IsSourcePictureKind(FileKindFromName(ext))) {
    *error = shown + ": an .ocg image is made from a .bmp, .png, .jpg, .gif or .webp picture";
    return -1;
  }
  // The target keeps the picture's own extension, which ConvertToOcg later uses to choose the
  // decoder.
  out->target = relative.substr(0, start) + before.substr(0, markDot) + ext;
  out->method = m->method;
  return 1;
}

// Decodes with the engine's decoders and re-encodes the pixels as .ocg. It returns 1 with *error,
// naming the decoder's failure text or its numeric code.
int ConvertToOcg(const std::string& shownName, const std::string& extensionName, const std::vector<uint8_t>& bytes,
                 OcgMethod method, const CodecState& codecs, std::vector<uint8_t>* out, std::string* error) {
  ImageDecodeContext context;
  context.codecs = &codecs;
  DecodedImage image;
  const int r = DecodeImage(FileKindFromName(extensionName), bytes.data(), bytes.size(), context, &image);
  if (r != 0) {
    const char* text = ImageFailureText(r);
    *error = shownName + ": the engine cannot read this picture (" +
             (text ? std::string(text) : "error " + std::to_string(r)) + ")";
    return 1;
  }
  if (WriteOcg(codecs.entries, image.pixels.get(), image.width, image.height, method, out) != 0) {
    *error = shownName + ": the .ocg image could not be written";
    return 1;
  }
  return 0;
}

int StageAssets(const fs::path& assets, const fs::path& dest, bool convert, std::map<std::string, uint8_t>* kinds,
                std::string* notes, std::string* error) {
  std::error_code ec;
  // A title without an assets folder has nothing to stage and is not an error.
  if (!fs::is_directory(assets, ec)) return 0;
  std::vector<fs::path> files;
  for (auto it = fs::recursive_directory_iterator(assets, ec); !ec && it != fs::recursive_directory_iterator();
       it.increment(ec))
    if (it->is_regular_file(ec)) files.push_back(it->path());
  if (ec) {
    *error = "cannot read the assets: " + ec.message();
    return 1;
  }
  // Sorting fixes the processing order, so a clash between two files always names the same pair.
  std::sort(files.begin(), files.end());

  CodecState codecs;
  BindAllCodecs(&codecs);
  // Target path -> the asset written there. Names that differ only in case
  // are the pack writer's to refuse; this catches a marked picture landing on
  // another asset.
  std::map<std::string, std::string> targets;
  for (const fs::path& p : files) {
    // generic_string gives "/" separators, which ParseOcgAssetName splits on.
    const std::string relative = fs::relative(p, assets, ec).generic_string();
    const std::string shown = "assets/" + relative;
    OcgAsset ocg;
    const int marked = ParseOcgAssetName(relative, &ocg, error);
    if (marked < 0) return 1;
    const std::string target = marked ? ocg.target : relative;
    // "a.png" and "a.ocg.png" both map to "a.png"; in sorted order, the file seen second is the
    // one reported.
    auto [at, fresh] = targets.emplace(target, shown);
    if (!fresh) {
      *error = shown + " and " + at->second + " would both become " + target;
      return 1;
    }
    if (!marked) {
      fs::create_directories((dest / relative).parent_path(), ec);
      fs::copy_file(p, dest / relative, fs::copy_options::overwrite_existing, ec);
      if (ec) {
        *error = "cannot copy " + shown + ": " + ec.message();
        return 1;
      }
      continue;
    }
    std::vector<uint8_t> bytes, image;
    if (!ReadBytes(p, &bytes)) {
      *error = "cannot read " + shown;
      return 1;
    }
    // Decoding runs even without conversion, so an unreadable picture fails in both modes. Without
    // conversion, the original bytes are written under the target name.
    if (ConvertToOcg(shown, target, bytes, ocg.method, codecs, &image, error) != 0) return 1;
    if (!convert) {
      *notes += shown + ": written unchanged as " + target + " (only a pack entry carries the .ocg kind)\n";
      image = std::move(bytes);
    } else {
      std::string cp932;
      // The kind is recorded under the CP932 pack entry name; a target with no exact CP932 form
      // gets no kind entry.
      if (platform::Utf8ToCp932Exact(target, &cp932)) (*kinds)[PackEntryName(cp932)] = KIND_OCG;
    }
    if (!WriteBytes(dest / target, image)) {
      *error = "cannot write " + (dest / target).string();
      return 1;
    }
  }
  return 0;
}

}  // namespace orv::assembler
