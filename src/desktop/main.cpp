#include "desktop/sdl_host.h"
#include "host/descriptors.h"

int main(int argc, char** argv) {
  host::keep_standard_descriptors();
  return desktop::desktop_main(argc, argv);
}
