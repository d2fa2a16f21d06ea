/*
 * Fills closed standard descriptors by relying on open returning the lowest free number.
 */
#include "host/descriptors.h"

#include <fcntl.h>
#include <unistd.h>

namespace host {

void keep_standard_descriptors() {
  int fd;
  while ((fd = open("/dev/null", O_RDWR)) >= 0 && fd <= 2) {
  }
  if (fd > 2) close(fd);
}

}  // namespace host
