#pragma once
// Where the page that made a call came from, as the shell saw it.
#include <string>

namespace tarvenol {

struct PageOrigin {
    enum class Kind { Local, Remote };
    Kind kind = Kind::Remote;
    // The page's full current URL. The access check reads it only for remote pages.
    std::string url;
};

}  // namespace tarvenol
