#include <fcntl.h>
#include <unistd.h>

#include "desktop/sdl_host.h"

int main(int argc, char** argv) {
  // Standard input, output and error stay taken (on /dev/null when closed), so that neither
  // the font nor the display's connection is ever opened as one of them.
  int fd;
  while ((fd = open("/dev/null", O_RDWR)) >= 0 && fd <= 2) {
  }
  if (fd > 2) close(fd);
  return desktop::desktop_main(argc, argv);
}
