/*
 * Keeps logged lines in one list created on first use; taking them moves the list out and leaves
 * it empty.
 */
#include "PackageLog.h"

#include <utility>

namespace MirageTestPackages {

namespace {
std::vector<std::string>& Lines() {
    static std::vector<std::string> L;
    return L;
}
} // namespace

void Log(const std::string& Line) {
    Lines().push_back(Line);
}

std::vector<std::string> TakeLog() {
    return std::exchange(Lines(), {});
}

} // namespace MirageTestPackages
