#include "desktop/sdl_host.h"

int main(int argc, char** argv) {
  return desktop::desktop_main(argc, argv);
}
