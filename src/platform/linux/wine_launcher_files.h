// Readers for the files in which game launchers name their Wine prefixes: Steam's
// KeyValues text (libraryfolders.vdf, appmanifest_<id>.acf), the block YAML that Lutris
// and Bottles write (PyYAML's output), and Heroic's JSON. Every file is untrusted: the
// readers take text of any size and content and never recurse, each tree has a bounded
// depth and node count, and a text that is not the format is refused as a whole.
#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

namespace twl {

// A tree read from one file, in one flat array: node 0 is the root (a block).
struct TConfigNode {
  std::string Key;     // empty for list items and the root
  std::string Value;   // a scalar's text
  bool Block = false;  // an object, section, mapping or list
  uint32_t FirstChild = UINT32_MAX;
  uint32_t LastChild = UINT32_MAX;
  uint32_t NextSibling = UINT32_MAX;
};

class TConfigTree {
 public:
  static constexpr uint32_t kNone = UINT32_MAX;
  static constexpr size_t kMaxDepth = 32;
  static constexpr size_t kMaxNodes = 100000;

  TConfigTree() { Clear(); }
  void Clear();
  uint32_t Root() const { return 0; }
  const TConfigNode& At(uint32_t Node) const { return FNodes[Node]; }
  size_t Size() const { return FNodes.size(); }
  // The first child of Node named Key, ASCII case ignored; kNone when there is none or
  // Node is kNone.
  uint32_t Child(uint32_t Node, std::string_view Key) const;
  // The scalar at the end of a chain of keys below the root, "" when there is none.
  std::string Scalar(std::initializer_list<std::string_view> Keys) const;
  std::vector<uint32_t> Children(uint32_t Node) const;
  // Appends a child; kNone once the tree holds kMaxNodes nodes.
  uint32_t Add(uint32_t Parent, std::string Key, std::string Value, bool Block);
  void AppendToValue(uint32_t Node, std::string_view Text) { FNodes[Node].Value += Text; }
  void MakeBlock(uint32_t Node) { FNodes[Node].Block = true; }

 private:
  std::vector<TConfigNode> FNodes;
};

// Each reader returns false, with Error naming the line, when the text is not its format
// or goes beyond the tree's bounds; the tree is then empty.
bool ParseVdf(std::string_view Text, TConfigTree& Tree, std::string& Error);
bool ParseYaml(std::string_view Text, TConfigTree& Tree, std::string& Error);
bool ParseJson(std::string_view Text, TConfigTree& Tree, std::string& Error);

// What discovery takes from each file.
// libraryfolders.vdf: the library folders it lists, in its order (both the current form,
// "<n>" { "path" "..." }, and the older "<n>" "..." form).
std::vector<std::string> SteamLibraryPaths(const TConfigTree& Vdf);
// appmanifest_<id>.acf: AppState/name.
std::string SteamAppName(const TConfigTree& Acf);
// A Lutris game's configuration: game/prefix, else wine/prefix.
std::string LutrisPrefix(const TConfigTree& Yaml);
// A bottle's bottle.yml: Name.
std::string BottleName(const TConfigTree& Yaml);
// A Heroic GamesConfig/<app>.json: each game object's winePrefix.
std::vector<std::string> HeroicPrefixes(const TConfigTree& Json);

}  // namespace twl
