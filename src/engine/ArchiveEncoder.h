// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What an encryption writes into each drive's staged definition file, in the folder's format:
// the definition (or plain part), one entry per file, then the archive's end.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "cipher/strong/PlainPart.h"
#include "platform/Platform.h"

namespace bs {

class TFolder;

class ArchiveEncoder {
public:
    virtual ~ArchiveEncoder() = default;
    // The largest file the format can store.
    virtual std::int64_t MaxFileSize() const = 0;
    // Starts a drive's file with the definition of the folder's directories on it.
    virtual bool Begin(File& out, const std::vector<std::string>& directories) = 0;
    // A directory the walk enters, before its files and subdirectories: self as its parent's
    // listing shows it, mode its permission bits as stored (-1 when unknown).
    virtual bool AddDirectory(const std::string& path, const SearchRec& self, int mode) = 0;
    // A file's entry; exactly rec.Size bytes of data must follow in AddData calls. mode and
    // directoryMode (of the directory that holds it) are -1 when unknown; directoryAttr holds
    // that directory's hidden and system attributes.
    virtual bool AddFile(const std::string& path, const SearchRec& rec, int mode, int directoryMode,
                         int directoryAttr) = 0;
    // count (at most kBatchSize) bytes of data in buffer, which holds count rounded up to 8
    // bytes; the encoder may change them. Only a file's last call may have a count that is not
    // a multiple of kPieceSize.
    virtual bool AddData(std::uint8_t* buffer, std::size_t count) = 0;
    // The end of the archive, after `entries` entries.
    virtual bool Finish(std::int64_t entries) = 0;
    // A strong archive written without the folder's writer key: a decryption will ask before
    // it restores it, and the run says so.
    virtual bool WritesUnsigned() const { return false; }
};

std::unique_ptr<ArchiveEncoder> MakeGivenArchiveEncoder(const TFolder& folder);
// run: the encryption's identity, the same in every drive's file of the run.
std::unique_ptr<ArchiveEncoder> MakeStrongArchiveEncoder(const TFolder& folder,
                                                         const strong::RunIdentity& run);

std::unique_ptr<ArchiveEncoder> MakeArchiveEncoder(const TFolder& folder,
                                                   const strong::RunIdentity& run);

} // namespace bs
