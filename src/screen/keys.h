// Keys as the keyboard delivers them: an extended key is 00h followed by its scan code.
#pragma once

#include "pc/bytes.h"

namespace kdj::key {

inline const pc::Bytes up("\0\x48", 2);
inline const pc::Bytes down("\0\x50", 2);
inline const pc::Bytes left("\0\x4B", 2);
inline const pc::Bytes right("\0\x4D", 2);
inline const pc::Bytes pg_up("\0\x49", 2);
inline const pc::Bytes pg_dn("\0\x51", 2);
inline const pc::Bytes home("\0\x47", 2);
inline const pc::Bytes end("\0\x4F", 2);
inline const pc::Bytes ins("\0\x52", 2);
inline const pc::Bytes del("\0\x53", 2);
inline const pc::Bytes f1("\0\x3B", 2);
inline const pc::Bytes f2("\0\x3C", 2);
inline const pc::Bytes f3("\0\x3D", 2);

}  // namespace kdj::key
