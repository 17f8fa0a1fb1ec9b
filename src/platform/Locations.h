// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <string>

namespace bs {

// $HOME, else the password database's entry of the user.
std::string HomeDirectory();

} // namespace bs
