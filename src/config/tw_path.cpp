/*
 * Streams a path as its text, through its view of the bytes.
 */
#include "config/tw_path.h"

#include <ostream>

std::ostream& operator<<(std::ostream& Out, const TTWPath& Path) {
  return Out << Path.view();
}
