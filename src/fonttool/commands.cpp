// The command table: one row a command.
#include "fonttool/tool.h"

namespace fonttool {

namespace {

const OptionSpec kOutput = {"output", 'o', "OUT", "the file to write"};
const OptionSpec kForce = {"force", 'f', nullptr, "replace OUT if it exists"};
const OptionSpec kSize = {"size", 0, "WxH", "the cell, 1 to 255 dots each way"};
const OptionSpec kCodes = {"codes", 0, "SPEC", "the codes to hold (see above)"};
const OptionSpec kKeptCodes = {"codes", 0, "SPEC", "keep only these codes (as for new)"};
const OptionSpec kText = {"text", 0, "FILE", "also the characters of a UTF-8 text (repeatable)"};
const OptionSpec kUnicode = {"unicode", 0, nullptr, "double-byte codes are Unicode code points"};
const OptionSpec kMap = {"map", 0, "MAP", "Unicode through cp932 (default) or jis (JIS X 0208)"};

const char* const kNewDetails =
    "Glyphs come from the system font driver the editor uses: the installed fonts (X11 bitmap\n"
    "fonts of the exact size, else a scalable Japanese font), KDJ_FONTS, or the --font files\n"
    "in order; for each code the first font that has it wins. A bitmap font of another size is\n"
    "placed on the cell by its baseline. Codes no font has are left blank and listed.\n"
    "SPEC, comma-separated: single-byte ascii, jisx0201 (with half-width katakana), latin1;\n"
    "double-byte jis0208, nonkanji, level1, level2, grid (the full Shift-JIS grid, 94\n"
    "blocks), Shift-JIS ranges such as 8140-84BE, code points such as U+3040-U+309F.\n"
    "With --unicode the codes are Unicode (CP932, or JIS X 0208 with --map jis); runs are\n"
    "merged across the smallest gaps so that at most 255 blocks remain.\n";
const char* const kConvertDetails =
    "SRC: BDF or PCF (.pcf.gz): the cell is the font's line high (FONT_ASCENT +\n"
    "FONT_DESCENT, else PIXEL_SIZE) and the glyphs' advance wide, each glyph placed by its\n"
    "own box on the baseline, coded by its charset (JISX0208, JISX0201, ISO8859-1, ISO10646).\n"
    "TrueType/OpenType: drawn at --size, needs --codes. --raw WxH: a headerless file of 256\n"
    "or 8836 glyphs. A PNG sheet of kdj-font export (without --labels): it carries the\n"
    "font's name, blocks and coding, so that a sound file comes back byte for byte.\n"
    "FONTX2: re-coded, cut to --codes or --text, or merged: the first SRC that holds a code\n"
    "wins. Unicode codes (ISO10646, a FONTX2 file coded in Unicode) become Shift-JIS unless\n"
    "--unicode keeps them; --unicode also re-codes a Shift-JIS font. Without --codes every\n"
    "code of the SRC files is kept. SPEC is as for new (kdj-font new --help).\n";

}  // namespace

const std::vector<Command>& commands() {
  static const std::vector<Command> table = {
      {"check",
       "check [--json] FILE...",
       "Report each file's header, blocks and faults",
       "Each fault has a severity: an error (readers misread the file), a warning (readers\n"
       "differ on it) or a note. --json prints one JSON object a line per file.\n"
       "Exit status: 0 no errors or warnings, 1 warnings only, 2 errors or a file that cannot\n"
       "be read.\n",
       {{"json", 0, nullptr, "one JSON object per file"}},
       check_command},
      {"info",
       "info FILE...",
       "One line per file: name, size, code space, glyphs, faults",
       "The short form of check; the same exit status.\n",
       {},
       info_command},
      {"repair",
       "repair FILE -o OUT [--force]",
       "Write a sound copy of a faulty file",
       "Keeps every glyph the file holds: recovers a wrapped block count, drops reversed,\n"
       "repeated and dead blocks (the first block holding a code wins), sorts and merges the\n"
       "blocks, pads a short single-byte file with blank glyphs, cuts a truncated file to its\n"
       "last whole glyph, and merges runs across the smallest gaps when more than 255 remain.\n"
       "Glyph data that no block names is left out. Each change is listed; a sound file is\n"
       "left alone and nothing is written.\n",
       {kOutput, kForce},
       repair_command},
      {"export",
       "export FILE [--format bdf|png|c] -o OUT [OPTIONS]",
       "Write the glyphs as BDF, a PNG sheet or a C array",
       "The format is --format's, or OUT's extension (.bdf, .png, .c or .h).\n"
       "BDF: JISX0201.1976-0 for single-byte files, JISX0208.1983-0 for Shift-JIS files,\n"
       "ISO10646-1 with --unicode (or when the file's codes are Unicode). Codes with no\n"
       "counterpart are left out and listed.\n"
       "PNG: one bit a pixel, 16 codes a row (single-byte), one JIS row of 94 codes a row\n"
       "(Shift-JIS) or 256 codes a row (Unicode). The sheet carries its layout, the font's\n"
       "name and blocks as PNG text (\"kdj-font layout\"); without --labels, kdj-font convert\n"
       "reads it back into the same file.\n"
       "C: the file as a byte array; a file with errors is refused (repair it first).\n",
       {kOutput,
        kForce,
        {"format", 0, "FORMAT", "bdf, png or c"},
        {"unicode", 0, nullptr, "BDF: export as ISO10646-1"},
        {"map", 0, "MAP", "BDF --unicode: cp932 (default) or jis (JIS X 0208)"},
        {"descent", 0, "N", "BDF: dots below the baseline (default 2)"},
        {"scale", 0, "N", "PNG: pixels a dot, 1 to 64 (default 1)"},
        {"labels", 0, nullptr, "PNG: code labels, drawn with the system font"},
        {"invert", 0, nullptr, "PNG: white dots on black"},
        {"name", 0, "NAME", "C: the array's name (default: from the file's name)"},
        {"static", 0, nullptr, "C: static definitions"},
        {"progmem", 0, nullptr, "C: PROGMEM after the array's name"}},
       export_command},
      {"new",
       "new --size WxH --codes SPEC [--text FILE]... [--font FILE]... -o OUT",
       "Make a font of a code space from the system's fonts",
       kNewDetails,
       {kOutput,
        kForce,
        kSize,
        kCodes,
        kText,
        kUnicode,
        kMap,
        {"font", 0, "FILE", "draw with this font (repeatable; the first that has a glyph wins)"},
        {"name", 0, "NAME", "the font's name (default: from OUT)"}},
       new_command,
       false},
      {"convert",
       "convert SRC... -o OUT [--size WxH] [--codes SPEC] [--unicode]",
       "Make a font from BDF, PCF, TrueType, raw, PNG sheet or FONTX2 files",
       kConvertDetails,
       {kOutput,
        kForce,
        kSize,
        kKeptCodes,
        kText,
        kUnicode,
        kMap,
        {"raw", 0, "WxH", "SRC is a headerless file of WxH glyphs"},
        {"name", 0, "NAME", "the font's name (default: the font's own)"}},
       convert_command},
  };
  return table;
}

}  // namespace fonttool
