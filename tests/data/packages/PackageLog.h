#pragma once
// A log shared by the test packages and the tests: a small library of its own, so that what a
// package wrote survives the package's unloading.

#include <string>
#include <vector>

namespace MirageTestPackages {

void Log(const std::string& Line);
std::vector<std::string> TakeLog(); // the lines so far, and an empty log after

} // namespace MirageTestPackages
