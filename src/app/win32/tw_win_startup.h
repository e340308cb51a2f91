// The Windows app's entry sequence: single instance, helper, command line, settings,
// language, the main window (the others are built on first use), the message loop, and shut-down.
#pragma once

#include <functional>
#include <string>
#include <vector>

struct TTWWinStartupOptions {
  // Told the name of each step as it begins (for tests).
  std::function<void(const std::string& Step)> OnStep;
  // Called once the windows exist, just before the message loop (for tests).
  std::function<void()> BeforeLoop;
};

// Args exclude the program's own path, in the program's 8-bit text. Returns the exit code.
int TidewellWinMain(const std::vector<std::string>& Args, const TTWWinStartupOptions& Options = {});
