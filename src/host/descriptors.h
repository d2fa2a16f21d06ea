// What a front-end does before it opens anything.
#pragma once

namespace host {

// Standard input, output and error stay taken (on /dev/null where closed), so that no file
// the program opens, nor a display's connection, is ever one of them.
void keep_standard_descriptors();

}  // namespace host
