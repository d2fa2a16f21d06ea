// What the font-making fuzz targets share: a face read from the input goes the way kdj-font
// convert takes it, coded by its charset, each glyph placed on the face's own cell.
#pragma once

#include "codes/unicode.h"
#include "fontmake/bdf_reader.h"
#include "fontmake/drawing.h"

inline void make_font_from(fontmake::FaceReading reading) {
  if (!reading) return;
  static codes::UnicodeCodes codes;
  result::Result<fontmake::CodedFace, fontmake::FaceError> coded =
      fontmake::code_face(std::move(reading->face), codes);
  if (!coded) return;
  const fontmake::CodedFace& face = *coded;
  fontmake::Coding coding = fontmake::natural_coding(face, false);
  std::vector<fontmake::Wanted> wanted = fontmake::face_codes(face, coding);
  int width = 0, height = 0;
  fontmake::natural_cell(face, wanted, width, height);
  if (width < 1 || width > 255 || height < 1 || height > 255) return;
  auto drawer =
      fontmake::face_drawer(face, fontmake::natural_placement(face.face, width, height), "fuzz");
  fontmake::Drawing drawing = fontmake::draw_all(wanted, coding, {drawer.get()}, width, height);
  fontmake::make_font("FUZZ", width, height, coding, wanted, drawing.glyphs);
}
