// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Low-level host file helpers shared by the file objects, the profiles and the drive map.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace bs {

// Reads until count bytes arrived, end of file or an error (EINTR is retried). Returns the
// bytes read; -1 only when an error came before any byte.
std::int64_t ReadFully(int fd, void* buffer, std::size_t count);
// Writes until every byte is out or an error occurs. Returns the bytes written; -1 only when
// an error came before any byte.
std::int64_t WriteFully(int fd, const void* buffer, std::size_t count);

// The whole content of a host file. False on failure; errno tells why (ENOENT: missing).
bool ReadWholeFile(const std::string& hostPath, std::string& out);

// Replaces the file with content so that readers see either the old or the new file: a
// temporary file in the same directory is written, flushed and renamed over the target.
bool ReplaceFileAtomically(const std::string& hostPath, std::string_view content, int mode);

// The directory part of a host path ("/a/b" -> "/a", "/a" -> "/").
std::string HostParent(const std::string& hostPath);

} // namespace bs
