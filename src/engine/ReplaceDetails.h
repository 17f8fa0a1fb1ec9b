// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Filling and showing the replace prompt's details, the same way in both programs.
#include <cstdint>
#include <string>

#include "engine/EngineUi.h"
#include "platform/Platform.h"

namespace bs {

// The file a decryption is about to write over, as it is on the disk now, beside the archived
// entry's size and last write.
ReplaceDetails DescribeReplace(Platform& platform, const std::string& path,
                               std::int64_t archivedSize, std::int32_t archivedTime);

// One version as the prompts show it, after its label: "1234 bytes, 2026-12-13 14:05:06"
// (the word in the user-interface language); "-" for what is no plain file.
std::string DescribeVersion(std::int64_t size, std::int32_t dosTime);

} // namespace bs
