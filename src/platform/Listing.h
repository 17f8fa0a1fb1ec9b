// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Directory listings with the attribute filter of the original platform's runtime library.
#include <string_view>
#include <vector>

#include "platform/PathMapping.h"
#include "platform/Platform.h"

namespace bs {

// Lists the entries of dir whose listing names match mask. Plain files always; hidden, system
// and directory entries only when their bits are in attr; "." and ".." with directories.
// Links, sockets, devices and pipes never. Sorted by name ignoring ASCII case, then by bytes.
// False (out empty) when the directory cannot be read to its end.
bool ListDirectory(const ResolvedPath& dir, std::string_view mask, int attr,
                   std::vector<SearchRec>& out);

} // namespace bs
