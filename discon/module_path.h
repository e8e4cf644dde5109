#pragma once
// The file this loaded module was loaded from, as the loader names it; empty
// when the loader cannot say. A run holds its outputs against it, and a
// chain must not lead back to it.
#include <string>

std::string this_module_path();
