// The command table: one row a command.
#include "fonttool/tool.h"

namespace fonttool {

namespace {

// The first value is the name that handlers pass to args.has and args.get, so a rename must be
// made there too. Nothing in this row makes the option compulsory: convert_command tests for it
// and ends in a usage error. The same path also gives the font its default name when neither
// --name nor the source's family does.
const OptionSpec kOutput = {"output", 'o', "OUT", "the file to write"};
// A null value name marks a flag, which handlers ask for with args.has. diff has its own row of
// this name and letter, because the file it may replace is the one of --png.
const OptionSpec kForce = {"force", 'f', nullptr, "replace OUT if it is a file that exists"};
// For the commands that write a file and sum up what they did; check and info take kQuietCheck
// instead.
const OptionSpec kQuiet = {"quiet", 'q', nullptr, "no summary, only warnings and errors"};
// Same name and letter as kQuiet with another help text, since check and info have a report to
// silence and no summary. A command must list one of the two, not both.
const OptionSpec kQuietCheck = {"quiet", 'q', nullptr,
                                "no report, only the errors and warnings, a line each"};
// The 0 means no short letter. convert parses the value before it opens a font, and then skips its
// comparison of the sources' cells. Without it the sources must share one cell of 1 to 255 dots
// each way, and a scalable source alone is refused, as it has no cell of its own.
const OptionSpec kSize = {"size", 0, "WxH", "the cell, 1 to 255 dots each way"};
// The words "see above" point to the SPEC paragraph in kNewDetails, so this row suits a command
// whose details explain SPEC.
const OptionSpec kCodes = {"codes", 0, "SPEC", "the codes to hold (see above)"};
// Keeps the name "codes", so requested codes are read the same way for convert as for new; the
// text sends the reader to new, where SPEC is explained.
const OptionSpec kKeptCodes = {"codes", 0, "SPEC", "keep only these codes (as for new)"};
// In convert this option is enough by itself to replace the default of keeping every code: with
// --text and no --codes, held_codes is not called. render has its own row of this name, as there
// the file is a text to draw.
const OptionSpec kText = {"text", 0, "FILE", "also the characters of a UTF-8 text (repeatable)"};
// convert hands this flag to natural_coding when it keeps every code the sources hold. It can
// decide whether glyphs are lost: held_codes counts those without a code in the chosen coding and,
// for a Unicode source, names this flag as the way to keep them.
const OptionSpec kUnicode = {"unicode", 0, nullptr, "double-byte codes are Unicode code points"};
// convert turns this into a mapping before it opens a source, since the code tables are built from
// it and then used for opening the sources and for reading the wanted codes. A bad value therefore
// fails before a font is read.
const OptionSpec kMap = {"map", 0, "MAP", "Unicode through cp932 (default) or jis (JIS X 0208)"};
// Shared by the commands that must know what a single-byte code stands for. convert reads it once
// and passes the same charset to the opening of each source; charset_choice takes it as the given
// charset, and does so for single-byte fonts that hold glyphs.
const OptionSpec kCharset = {"charset", 0, "NAME",
                             "a single-byte font's charset: ISO8859-1..16, KOI8-R, KOI8-U, CP437, "
                             "CP850, JISX0201, ASCII"};

// The literals join into one string, so each line needs its own \n and keeps its breaks as typed.
// The 128-byte limit counts rows padded to whole bytes: a 32x32 glyph takes 4 x 32 = 128 bytes and
// is still within it, while 33x32 takes 5 x 32 = 160 and brings the warning. kCodes and kKeptCodes
// both rely on the SPEC paragraph here, so a new kind of SPEC has to be described in this text.
const char* const kNewDetails =
    "Glyphs come from the system font driver the editor uses: the installed fonts (X11 bitmap\n"
    "fonts of the exact size, for a Unicode font also one coded in Unicode whose cell is the\n"
    "size, such as 7x13; else a scalable Japanese font), KDJ_FONTS, or the --font files\n"
    "in order; for each code the first font that has it wins. A bitmap font of another size is\n"
    "placed on the cell by its baseline. Codes no font has are left blank and listed. A font\n"
    "that a display library's reader cannot read (glyphs over 128 bytes) is written with a\n"
    "warning that names it.\n"
    "SPEC, comma-separated: single-byte ascii, jisx0201 (with half-width katakana), latin1;\n"
    "double-byte jis0208, nonkanji, level1, level2, grid (the full Shift-JIS grid, 94\n"
    "blocks), Shift-JIS ranges such as 8140-84BE, code points such as U+3040-U+309F.\n"
    "With --unicode the codes are Unicode (CP932, or JIS X 0208 with --map jis); runs are\n"
    "merged across the smallest gaps so that at most 255 blocks remain.\n"
    "ascii and latin1 are drawn from fonts coded in ISO 8859-1 or Unicode, never from JIS X\n"
    "0201 ones (their 5Ch is a yen sign); jisx0201 takes JIS X 0201 fonts first.\n"
    "The summary says when the glyphs come from several fonts (styles may be mixed);\n"
    "--no-fallback draws from the first font alone and lists the codes it lacks.\n";
// These promises mirror convert_command and change with it: held_codes lets the first SRC holding
// a code win, and cell_size refuses unlike cells. A raw file's length follows from its cell: 256
// glyphs of 8x16 are 256 x 16 = 4096 bytes, and 8836 (94 x 94) of 16x16 are 8836 x 32 = 282752.
// For yaff, the digits count as well as the value: 0x41 can belong to a single-byte font, but a
// label 0x0041 has four digits and makes the font double-byte.
const char* const kConvertDetails =
    "SRC: BDF or PCF (.pcf.gz): the cell is the font's line high (FONT_ASCENT +\n"
    "FONT_DESCENT, else PIXEL_SIZE) and the glyphs' advance wide, each glyph placed by its\n"
    "own box on the baseline, coded by its charset (JISX0208, JISX0201, ISO8859-1, ISO10646).\n"
    "TrueType/OpenType: drawn at --size, needs --codes. --raw WxH: a headerless file of 256\n"
    "or 8836 glyphs. A PNG sheet of kdj-font export (without --labels): it carries the\n"
    "font's name, blocks and coding, so that a sound file comes back byte for byte.\n"
    "yaff (.yaff): labels that give codes (0x8140, 0x41) make a font coded as FONTX2 files\n"
    "are (single-byte when every code is below 100h and none has four digits, else\n"
    "Shift-JIS or Unicode as the encoding property or the codes say), which keeps its coding\n"
    "and its name (fontx.name-bytes, else name); only characters (u+3042): a Unicode font.\n"
    "Unifont hex (.hex): codes below 100h all 8 wide make a single-byte font, others a\n"
    "double-byte one coded as its codes say.\n"
    "FONTX2: re-coded, cut to --codes or --text, or merged: the first SRC that holds a code\n"
    "wins. Unicode codes (ISO10646, a FONTX2 file coded in Unicode) become Shift-JIS unless\n"
    "--unicode keeps them; --unicode also re-codes a Shift-JIS font. A Unicode source made\n"
    "into a Unicode font keeps every code point; a mapping (CP932, or JIS X 0208 with --map\n"
    "jis) applies only where the coding changes, and the report says how many codes it\n"
    "changed. Without --codes every code of the SRC files is kept. SPEC is as for new\n"
    "(kdj-font new --help). A single-byte FONTX2, raw or sheet SRC is in --charset's charset,\n"
    "else as check finds it; a BDF or PCF one in its own (ISO8859-2, KOI8-R...).\n"
    "Sources of different cells are refused unless --size gives the cell; the report then\n"
    "says how many glyphs were cut at its edge.\n"
    "Limits: a BDF file is read a line at a time (lines up to 64 KiB, glyphs up to 256 MiB\n"
    "in all); a PNG sheet row by row, up to 2^31 pixels (what export writes), its text\n"
    "chunks up to 1 MiB; a raw file is 256 or 8836 glyphs exactly; a FONTX2 file gives the\n"
    "glyphs its table names. An input too large for the memory there is fails with exit 2.\n";

}  // namespace

// Gives the one table that ties a command's name to its help, its options and its handler. The
// values of a row are told apart by position alone: name, usage, one-line summary, details,
// options, handler. A new command needs a row here and a handler of the same signature as the
// others. The details also state exit statuses, which scripts may depend on: diff_command returns
// kWarnings when the fonts differ, the status 1 of its text, so a change to a handler's result
// must be made in the text as well.
const std::vector<Command>& commands() {
  // Built on the first call and kept until the program ends, so later calls cost nothing and see
  // the same rows. Options that several commands share come from the constants above; those whose
  // help differs by command are written in the row, even where the name is the same, as with
  // --text of render or --unicode of export. The row for new gives one more value after its
  // handler, false, where the other rows leave that field at its default; keep it last when
  // editing the row.
  static const std::vector<Command> table = {
      {"check",
       "check [--json] FILE...",
       "Report each file's header, blocks and faults",
       "Each fault has a severity: an error (readers misread the file), a warning (readers\n"
       "differ on it) or a note. --json prints one JSON object a line per file: a name that\n"
       "is not UTF-8 has its other bytes as \\udc80..\\udcff, and file_hex gives its bytes.\n"
       "Whole glyphs past the table are weighed: before the first block or after the last,\n"
       "by blank spaces, a full full block, look-alike characters drawn alike and the system\n"
       "font driver's glyphs (KDJ_FONTS, else the installed fonts); a note says where the\n"
       "evidence puts them and how strongly. FILE - reads standard input (up to 256 MiB when\n"
       "it is no file).\n"
       "A single-byte font's charset is --charset's, else the one its file's name ends in\n"
       "(font8x13-ISO8859-2.fnt, -KOI8-R, -JISX0201.1976-0), else the one its letters at\n"
       "80h..FFh show (accented letters drawn on their base letters, Cyrillic and Greek ones\n"
       "like the Latin ones, small kana like large ones), else JIS X 0201, said to be assumed.\n"
       "Exit status: 0 no errors or warnings, 1 warnings only, 2 errors or a file that cannot\n"
       "be read.\n",
       {{"json", 0, nullptr, "one JSON object per file"}, kCharset, kQuietCheck},
       check_command},
      {"info",
       "info FILE...",
       "One line per file: name, size, code space, charset, glyphs, faults",
       "The short form of check; the same exit status. FILE - reads standard input.\n",
       {kCharset, kQuietCheck},
       info_command},
      {"repair",
       "repair FILE -o OUT [--force]",
       "Write a sound copy of a faulty file",
       "Keeps every glyph the file holds under its own code: recovers a wrapped block count,\n"
       "reads a reversed block the other way round where only that accounts for the file's\n"
       "length (else drops it), drops repeated and dead blocks (the first block holding a code\n"
       "wins), sorts and merges the blocks, pads a short single-byte file with blank glyphs,\n"
       "cuts a truncated file to its last whole glyph, and merges runs across the smallest\n"
       "gaps when more than 255 remain.\n"
       "Whole glyphs past the table are a block whose entry was dropped: the first one (its\n"
       "glyphs then stand before the others') or the last. It is restored where the evidence\n"
       "decides (see check): its codes are the run that ends just before the first block or\n"
       "starts just after the last, unless the evidence moves them. Where the evidence does\n"
       "not decide, nothing is written (exit 2): --extra first|last says where the glyphs\n"
       "stand, --extra-codes which codes they are. Other data past the glyphs is left out.\n"
       "Each change is listed; a sound file is left alone and nothing is written.\n",
       {kOutput,
        kForce,
        kQuiet,
        {"extra", 0, "first|last",
         "the glyphs past the table stand before the first block, or after the last"},
        {"extra-codes", 0, "RUN", "their codes, such as EA80-EAA4 or U+0001-U+0195"}},
       repair_command},
      {"export",
       "export FILE [--format bdf|png|c|yaff|hex] -o OUT [OPTIONS]",
       "Write the glyphs as BDF, a PNG sheet, a C array, yaff or Unifont hex",
       "The format is --format's, or OUT's extension (.bdf, .png, .c, .h, .yaff or .hex).\n"
       "-o - writes to standard output (name the format with --format); the summary goes to\n"
       "standard error.\n"
       "BDF: the charset of a single-byte file (--charset, else as check finds it: ISO8859-2,\n"
       "KOI8-R, JISX0201.1976-0...), JISX0208.1983-0 for Shift-JIS files, ISO10646-1 with\n"
       "--unicode (or when the file's codes are Unicode; a single-byte file's codes mapped\n"
       "through its charset). Codes with no\n"
       "counterpart are left out and listed, and so are blank double-byte glyphs (gap fillers\n"
       "or characters the font lacks) but for spaces and controls, unless --keep-blank.\n"
       "PNG: one bit a pixel, 16 codes a row (single-byte), one JIS row of 94 codes a row for\n"
       "each row the font uses (Shift-JIS) or 256 codes a row (Unicode); at most 2^31 pixels,\n"
       "what convert reads. The sheet carries its layout, the font's name and blocks as PNG\n"
       "text (\"kdj-font layout\"); without --labels, kdj-font convert reads it back into the\n"
       "same file. Dots past a glyph's width (in the padding bits) are dropped, and said so.\n"
       "C: the file as a byte array (files up to 64 MiB); a file with errors is refused\n"
       "(repair it first); --name must be an identifier and no keyword of C or C++. The\n"
       "header defines NAME[] and the const NAME_size once in a program: include it plainly\n"
       "in one C file, and in the others after #define NAME_DECLARATIONS_ONLY (extern\n"
       "declarations only); with --static each file that includes it has a copy.\n"
       "yaff (monobit's text format): each glyph as rows of . and @ under its code (0x8140,\n"
       "0x41) and its character (u+3000), in the file's order; the name, cell and coding as\n"
       "properties. convert reads it back into the same file (a sound one). For git diff:\n"
       "-q --format yaff -o - FILE.\n"
       "hex (GNU Unifont's): a line a glyph, the code and 32 or 64 hex digits; 8x16 and 16x16\n"
       "fonts only. The codes as the file holds them, or with --unicode a Shift-JIS font's\n"
       "code points (codes with none left out and listed).\n",
       {kOutput,
        kForce,
        kQuiet,
        {"format", 0, "FORMAT", "bdf, png, c, yaff or hex"},
        {"unicode", 0, nullptr, "BDF: export as ISO10646-1; hex: as code points"},
        kCharset,
        {"map", 0, "MAP", "Unicode through cp932 (default) or jis (JIS X 0208)"},
        {"descent", 0, "N", "BDF: dots below the baseline (default 2)"},
        {"keep-blank", 0, nullptr, "BDF: list blank double-byte glyphs too"},
        {"scale", 0, "N", "PNG: pixels a dot, 1 to 64 (default 1)"},
        {"labels", 0, nullptr, "PNG: code labels, drawn with the system font"},
        {"invert", 0, nullptr, "PNG: white dots on black"},
        {"name", 0, "NAME", "C: the array's name (default: from the file's name)"},
        {"static", 0, nullptr, "C: static definitions, a copy in each file"},
        {"progmem", 0, nullptr, "C: PROGMEM after the array's name (defined where missing)"}},
       export_command},
      {"new",
       "new --size WxH --codes SPEC [--text FILE]... [--font FILE]... -o OUT",
       "Make a font of a code space from the system's fonts",
       kNewDetails,
       {kOutput,
        kForce,
        kQuiet,
        kSize,
        kCodes,
        kText,
        kUnicode,
        kMap,
        {"font", 0, "FILE", "draw with this font (repeatable; the first that has a glyph wins)"},
        {"no-fallback", 0, nullptr, "draw from the first font alone; list the codes it lacks"},
        {"name", 0, "NAME", "the font's name (default: from OUT)"}},
       new_command,
       false},
      {"convert",
       "convert SRC... -o OUT [--size WxH] [--codes SPEC] [--unicode]",
       "Make a font from BDF, PCF, TrueType, raw, PNG sheet, yaff, hex or FONTX2 files",
       kConvertDetails,
       {kOutput,
        kForce,
        kQuiet,
        kSize,
        kKeptCodes,
        kText,
        kUnicode,
        kMap,
        kCharset,
        {"raw", 0, "WxH", "SRC is a headerless file of WxH glyphs"},
        {"name", 0, "NAME", "the font's name (default: the font's own)"}},
       convert_command},
      {"render",
       "render FONT [TEXT] [--text FILE] -o OUT.png [--scale N] [--invert]",
       "Draw a text in the font as a PNG; list the characters it lacks",
       "TEXT and the --text files (UTF-8) are drawn a line under another, a character a cell:\n"
       "its code point in a font coded in Unicode, its Shift-JIS code in a Shift-JIS font (a\n"
       "double-byte font: ASCII and half-width katakana are its single-byte companion's), its\n"
       "byte in a single-byte font's charset (--charset, else as check finds it; JIS X 0201's\n"
       "ASCII half as ASCII). The characters the font lacks are drawn as\n"
       "empty boxes and listed on standard error. Black dots on white (--invert: white on\n"
       "black), --scale pixels a dot. The page's preview draws text the same way.\n"
       "Exit status: 0 every character drawn, 1 some missing, 2 failures.\n",
       {kOutput,
        kForce,
        kQuiet,
        {"text", 0, "FILE", "also the lines of a UTF-8 text (repeatable)"},
        {"scale", 0, "N", "pixels a dot, 1 to 64 (default 1)"},
        {"invert", 0, nullptr, "white dots on black"},
        kCharset},
       render_command},
      {"diff",
       "diff A B [--png OUT.png]",
       "Compare the glyphs of two fonts code by code",
       "Lists the codes only A holds, those only B holds, and draws each glyph that differs:\n"
       "A's and B's side by side, in B's a dot set as + and a dot cleared as -. The blocks do\n"
       "not matter, nor a blank glyph that the other font lacks (a gap filler, a character a\n"
       "font lacks). --png writes a sheet of the changed glyphs, A's above B's.\n"
       "Exit status: 0 the same glyphs, 1 they differ, 2 failures.\n",
       {{"force", 'f', nullptr, "replace OUT.png if it is a file that exists"},
        {"png", 0, "OUT.png", "also a sheet of the changed glyphs"}},
       diff_command},
  };
  // Returned by reference to the static table, so a caller may hold on to a row without copying
  // it; being const, the table cannot grow and move its rows.
  return table;
}

}  // namespace fonttool
