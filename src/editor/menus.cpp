// The editor's F1 and F2 menus, the menu table and the selection bookkeeping.
#include "editor/menus.h"

#include "program/sjis_literal.h"
#include "screen/keyboard.h"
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
    {u8"C終了"_sjis, u8"[Close] フォントをセーブして編集画面を終了します."_sjis},
    {u8"S保存"_sjis, u8"[Save] フォントを任意の位置にセーブします.編集は続けます."_sjis},
    {u8"I文字合成"_sjis, u8"[Impose] 現在編集のフォントに別のフォントを合成します."_sjis},
    {u8"V文字参照"_sjis, u8"[View] 参照画面にフォントをロードします."_sjis},
    {u8"Lクリア"_sjis, u8"[cLear] 編集画面のフォントパターンを無視してクリアします."_sjis},
    {u8"Uやり直し"_sjis, u8"[Undo] 編集中のフォントを無視して元のフォントに戻します."_sjis},
    {u8"Q強制終了"_sjis, u8"[Quit] フォントをセーブせずに編集画面を終了します."_sjis},
    {u8"E↑移動"_sjis, u8"[Scroll up] 上方向に１ドット移動します."_sjis},
    {u8"S←移動"_sjis, u8"[Scroll left] 左方向に１ドット移動します."_sjis},
    {u8"D→移動"_sjis, u8"[Scroll right] 右方向に１ドット移動します."_sjis},
    {u8"X↓移動"_sjis, u8"[Scroll down] 下方向に１ドット移動します."_sjis},
    {u8"V上下逆"_sjis, u8"[flip Vertical] 上下逆に入れ換えします."_sjis},
    {u8"H左右逆"_sjis, u8"[flip Horizontal] 左右逆に入れ換えします."_sjis},
    {u8"R回転"_sjis, u8"[Rotate] 文字を回転します."_sjis},
    {u8"I反転"_sjis, u8"[Invert] 文字のビットを反転します."_sjis},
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
