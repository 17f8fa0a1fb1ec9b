// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <string>

namespace bs {

// $HOME, else the password database's entry of the user.
std::string HomeDirectory();

// An absolute host path as the file system resolves it: links followed and "." and ".."
// taken away as far as it exists, the rest kept as written; no trailing slash but for "/".
std::string ResolvedHostPath(const std::string& path);

} // namespace bs
