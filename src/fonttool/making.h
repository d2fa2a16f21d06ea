// What new and convert share: the cell size, the code space, the glyph sources the user names,
// the progress line, the report of who drew what, and the sound file written at the end.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "codes/unicode.h"
#include "fontmake/code_space.h"
#include "fontmake/drawing.h"
#include "fonttool/tool.h"

namespace fonttool {

// "16x16" or "8x16": 1 to 255 dots each way.
bool parse_size(const std::string& text, int& width, int& height);

// The code space of --codes and --text (files read here), or nullopt after complaining.
std::optional<fontmake::CodeSpace> requested_codes(const Args& args, const char* command,
                                                   codes::UnicodeCodes& codes,
                                                   const Context& context);

// The Unicode mapping --map names (cp932 or jis), or nullopt after complaining.
std::optional<codes::Mapping> requested_mapping(const Args& args, const char* command,
                                                const Context& context);

// A font file read as a bitmap face (BDF, PCF, FONTX2 and the formats convert reads).
struct LoadedFace {
  std::string path;
  fontmake::CodedFace face;
};

// Opens a font file as a bitmap face: FONTX2, BDF, PCF (.pcf.gz), a PNG sheet, or with `raw`
// (WxH) a headerless file. A scalable font sets `scalable` and gives no face. nullptr (and
// `scalable` false) after complaining. Single-byte FONTX2, raw and sheet files are in the
// charset `given`, else in the one check finds.
std::unique_ptr<LoadedFace> open_face(const std::string& path, const std::string& raw,
                                      bool& scalable, codes::UnicodeCodes& codes,
                                      std::optional<codes::Charset> given, const Context& context);

// The FONTX2 name for a font without one: the output file's base name, without extension.
std::string default_name(const std::string& output);

// Glyph sources in the order they are tried, and what owns them.
struct Sources {
  // The drawers stand in for one another (new's fonts): the summary says when several drew.
  bool fallback = false;
  std::vector<std::unique_ptr<glyphs::Fonts>> fonts;  // the font driver's fonts, and those named
  std::vector<std::unique_ptr<LoadedFace>> faces;
  std::vector<std::unique_ptr<fontmake::Drawer>> drawers;
  std::vector<fontmake::Drawer*> order() const;
};

// Draws the codes, makes the font and writes it; reports on `out`. The exit status.
int make_and_write(const std::string& name, int width, int height, const fontmake::CodeSpace& space,
                   Sources& sources, const Args& args, const Context& context);

const char* coding_name(fontmake::Coding coding);  // "single-byte", "Shift-JIS", "Unicode"

}  // namespace fonttool
