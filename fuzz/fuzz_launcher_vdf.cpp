// Steam's libraryfolders.vdf and appmanifest_<id>.acf come from the user's home, where
// any program may have written them: reading them must stay bounded and never crash.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "platform/linux/wine_launcher_files.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  const std::string_view text(reinterpret_cast<const char*>(Data), Size);
  twl::TConfigTree tree;
  std::string error;
  if (!twl::ParseVdf(text, tree, error)) {
    if (tree.Size() != 1 || error.empty()) abort();  // refused whole, with a place
    return 0;
  }
  if (tree.Size() > twl::TConfigTree::kMaxNodes) abort();
  for (const std::string& path : twl::SteamLibraryPaths(tree))
    if (path.empty()) abort();
  twl::SteamAppName(tree);
  return 0;
}
