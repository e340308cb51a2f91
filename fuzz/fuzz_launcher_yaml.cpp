// Lutris' game configurations and Bottles' bottle.yml come from the user's home, where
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
  if (!twl::ParseYaml(text, tree, error)) {
    if (tree.Size() != 1 || error.empty()) abort();
    return 0;
  }
  if (tree.Size() > twl::TConfigTree::kMaxNodes) abort();
  twl::LutrisPrefix(tree);
  twl::BottleName(tree);
  return 0;
}
