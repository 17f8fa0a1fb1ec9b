#pragma once
#include <string>

namespace bs {

// $HOME, else the password database's entry of the user.
std::string HomeDirectory();

} // namespace bs
