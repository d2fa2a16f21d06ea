// The editor's F1 and F2 menus, the menu table and the selection bookkeeping.
#include "editor/menus.h"

#include "screen/graphics.h"
#include "screen/keys.h"
#include "screen/text_output.h"

namespace kdj {

namespace {

struct MenuEntry {
  const char* label;
  const char* description;
};

// Entries 1 to 7 are the F1 menu (command letters), 8 to 15 the F2 menu (pattern moves).
constexpr MenuEntry kMenuTable[15] = {
    {"C\x8FI\x97\xB9",  // C終了
     "[Close] \x83t\x83H\x83\x93\x83g\x82\xF0\x83Z\x81[\x83u\x82\xB5\x82\xC4\x95\xD2\x8FW\x89\xE6"
     "\x96\xCA\x82\xF0\x8FI\x97\xB9\x82\xB5\x82\xDC\x82\xB7."},
    // [Close] フォントをセーブして編集画面を終了します.
    {"S\x95\xDB\x91\xB6",  // S保存
     "[Save] \x83t\x83H\x83\x93\x83g\x82\xF0\x94"
     "C\x88\xD3\x82\xCC\x88\xCA\x92u\x82\xC9\x83Z\x81[\x83u\x82\xB5\x82\xDC\x82\xB7.\x95\xD2\x8FW"
     "\x82\xCD\x91\xB1\x82\xAF\x82\xDC\x82\xB7."},
    // [Save] フォントを任意の位置にセーブします.編集は続けます.
    {"I\x95\xB6\x8E\x9A\x8D\x87\x90\xAC",  // I文字合成
     "[Impose] \x8C\xBB\x8D\xDD\x95\xD2\x8FW\x82\xCC\x83t\x83H\x83\x93\x83g\x82\xC9\x95\xCA\x82"
     "\xCC\x83t\x83H\x83\x93\x83g\x82\xF0\x8D\x87\x90\xAC\x82\xB5\x82\xDC\x82\xB7."},
    // [Impose] 現在編集のフォントに別のフォントを合成します.
    {"V\x95\xB6\x8E\x9A\x8EQ\x8F\xC6",  // V文字参照
     "[View] \x8EQ\x8F\xC6\x89\xE6\x96\xCA\x82\xC9\x83t\x83H\x83\x93\x83g\x82\xF0\x83\x8D\x81["
     "\x83h\x82\xB5\x82\xDC\x82\xB7."},
    // [View] 参照画面にフォントをロードします.
    {"L\x83N\x83\x8A\x83"
     "A",  // Lクリア
     "[cLear] \x95\xD2\x8FW\x89\xE6\x96\xCA\x82\xCC\x83t\x83H\x83\x93\x83g\x83p\x83^\x81[\x83\x93"
     "\x82\xF0\x96\xB3\x8E\x8B\x82\xB5\x82\xC4\x83N\x83\x8A\x83"
     "A\x82\xB5\x82\xDC\x82\xB7."},
    // [cLear] 編集画面のフォントパターンを無視してクリアします.
    {"U\x82\xE2\x82\xE8\x92\xBC\x82\xB5",  // Uやり直し
     "[Undo] \x95\xD2\x8FW\x92\x86\x82\xCC\x83t\x83H\x83\x93\x83g\x82\xF0\x96\xB3\x8E\x8B\x82\xB5"
     "\x82\xC4\x8C\xB3\x82\xCC\x83t\x83H\x83\x93\x83g\x82\xC9\x96\xDF\x82\xB5\x82\xDC\x82\xB7."},
    // [Undo] 編集中のフォントを無視して元のフォントに戻します.
    {"Q\x8B\xAD\x90\xA7\x8FI\x97\xB9",  // Q強制終了
     "[Quit] \x83t\x83H\x83\x93\x83g\x82\xF0\x83Z\x81[\x83u\x82\xB9\x82\xB8\x82\xC9\x95\xD2\x8FW"
     "\x89\xE6\x96\xCA\x82\xF0\x8FI\x97\xB9\x82\xB5\x82\xDC\x82\xB7."},
    // [Quit] フォントをセーブせずに編集画面を終了します.
    {"E\x81\xAA\x88\xDA\x93\xAE",  // E↑移動
     "[Scroll up] \x8F\xE3\x95\xFB\x8C\xFC\x82\xC9\x82P\x83h\x83"
     "b\x83g\x88\xDA\x93\xAE\x82\xB5\x82\xDC\x82\xB7."},
    // [Scroll up] 上方向に１ドット移動します.
    {"S\x81\xA9\x88\xDA\x93\xAE",  // S←移動
     "[Scroll left] \x8D\xB6\x95\xFB\x8C\xFC\x82\xC9\x82P\x83h\x83"
     "b\x83g\x88\xDA\x93\xAE\x82\xB5\x82\xDC\x82\xB7."},
    // [Scroll left] 左方向に１ドット移動します.
    {"D\x81\xA8\x88\xDA\x93\xAE",  // D→移動
     "[Scroll right] \x89"
     "E\x95\xFB\x8C\xFC\x82\xC9\x82P\x83h\x83"
     "b\x83g\x88\xDA\x93\xAE\x82\xB5\x82\xDC\x82\xB7."},
    // [Scroll right] 右方向に１ドット移動します.
    {"X\x81\xAB\x88\xDA\x93\xAE",  // X↓移動
     "[Scroll down] \x89\xBA\x95\xFB\x8C\xFC\x82\xC9\x82P\x83h\x83"
     "b\x83g\x88\xDA\x93\xAE\x82\xB5\x82\xDC\x82\xB7."},
    // [Scroll down] 下方向に１ドット移動します.
    {"V\x8F\xE3\x89\xBA\x8Bt",  // V上下逆
     "[flip Vertical] \x8F\xE3\x89\xBA\x8Bt\x82\xC9\x93\xFC\x82\xEA\x8A\xB7\x82\xA6\x82\xB5\x82"
     "\xDC\x82\xB7."},
    // [flip Vertical] 上下逆に入れ換えします.
    {"H\x8D\xB6\x89"
     "E\x8Bt",  // H左右逆
     "[flip Horizontal] \x8D\xB6\x89"
     "E\x8Bt\x82\xC9\x93\xFC\x82\xEA\x8A\xB7\x82\xA6\x82\xB5\x82\xDC\x82\xB7."},
    // [flip Horizontal] 左右逆に入れ換えします.
    {"R\x89\xF1\x93]",  // R回転
     "[Rotate] \x95\xB6\x8E\x9A\x82\xF0\x89\xF1\x93]\x82\xB5\x82\xDC\x82\xB7."},
    // [Rotate] 文字を回転します.
    {"I\x94\xBD\x93]",  // I反転
     "[Invert] \x95\xB6\x8E\x9A\x82\xCC\x83r\x83"
     "b\x83g\x82\xF0\x94\xBD\x93]\x82\xB5\x82\xDC\x82\xB7."},
    // [Invert] 文字のビットを反転します.
};

}  // namespace

void read_menu_table(Program& p) {
  for (int n = 1; n <= 15; ++n) {
    p.menu_labels[n] = kMenuTable[n - 1].label;
    p.menu_descriptions[n] = kMenuTable[n - 1].description;
  }
}

Bytes editor_menu(Program& p) {
  const int16_t first = p.editor.menu_state == 1 ? 8 : 1;
  const int16_t last = p.editor.menu_state == 1 ? 15 : 7;
  int16_t highlight = 0;
  Bytes key;
  for (;;) {
    int16_t x = 0;
    for (int16_t d = first; d <= last; ++d) {
      const Bytes& label = p.menu_labels[d];
      int16_t attribute = 0;
      if (d == first + highlight) {
        Bytes description = p.menu_descriptions[d];
        description.resize(79, ' ');
        draw_text(p, description, 0, 272, 0);
        attribute = 1;
      }
      draw_text(p, label.substr(0, 1), x, 288, attribute);
      draw_text(p, label.substr(label.empty() ? 0 : 1), static_cast<int16_t>(x + 1), 288,
                attribute);
      x = static_cast<int16_t>(x + label.size() + 2);
    }
    key = poll_key(p);
    p.last_key = key;
    flush_keyboard(p);
    if (key == key::left) {
      highlight =
          highlight == 0 ? static_cast<int16_t>(last - first) : static_cast<int16_t>(highlight - 1);
    } else if (key == key::right) {
      highlight = highlight == last - first ? 0 : static_cast<int16_t>(highlight + 1);
    } else {
      break;
    }
  }
  Bytes result = key == "\r" ? p.menu_labels[first + highlight].substr(0, 1) : key;
  p.editor.menu_state = 0;
  return result;
}

void remember_selection(Program& p) {
  p.saved = p.current;
}

void swap_selection(Program& p) {
  std::swap(p.current, p.saved);
}

}  // namespace kdj
