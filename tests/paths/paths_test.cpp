// A path's folder and its file's name, where a new file is written beside it.
#include "paths/paths.h"

#include <gtest/gtest.h>

namespace {

TEST(Paths, FolderAndName) {
  struct Case {
    const char *path, *folder, *name;
  } cases[] = {{"KDJ.FNT", ".", "KDJ.FNT"},
               {"/KDJ.FNT", "/", "KDJ.FNT"},
               {"a/b/KDJ.FNT", "a/b", "KDJ.FNT"},
               {"/a/", "/a", ""},
               {"", ".", ""},
               {"./x", ".", "x"}};
  for (const Case& c : cases) {
    EXPECT_EQ(paths::folder_of(c.path), c.folder) << c.path;
    EXPECT_EQ(paths::name_of(c.path), c.name) << c.path;
  }
}

}  // namespace
