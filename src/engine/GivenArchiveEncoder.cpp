// SPDX-License-Identifier: GPL-3.0-or-later
// The given format's archive: 304-byte headers and data enciphered block by block under the
// folder password, a running checksum over the plain bytes, the entry count and checksum last.
#include <cstring>

#include "cipher/Blowfish.h"
#include "common/LittleEndian.h"
#include "common/SecureZero.h"
#include "common/ShortString.h"
#include "engine/ArchiveEncoder.h"
#include "engine/ArchiveFormat.h"
#include "engine/DefinitionWriter.h"
#include "engine/EngineSupport.h"
#include "engine/Folders.h"
#include "engine/PieceBatch.h"

namespace bs {

namespace {

// Calls must run in order: Begin sets out_, resets the checksum and writes the definition section;
// AddFile and AddData then write headers and data through out_; Finish writes the trailer.
// checksum_ runs over every plain byte before it is enciphered.
class GivenArchiveEncoder : public ArchiveEncoder {
public:
    explicit GivenArchiveEncoder(const TFolder& folder)
        : folder_(folder), cipher_(folder.Password) {}
    ~GivenArchiveEncoder() override { SecureZero(header_, sizeof header_); }

    std::int64_t MaxFileSize() const override { return kMaxStoredSize; }

    bool Begin(File& out, const std::vector<std::string>& directories) override {
        out_ = &out;
        checksum_ = 0;
        // The definition section goes through the same cipher_ and is added to checksum_ through
        // the pointer, so the running checksum starts from it.
        return WriteDefinitionSection(out, folder_, directories, cipher_, &checksum_);
    }

    // The format has no directory entries: each file's header records its directory's mode.
    bool AddDirectory(const std::string&, const SearchRec&, int) override { return true; }

    bool AddFile(const std::string& path, const SearchRec& rec, int mode, int directoryMode,
                 int directoryAttr) override {
        // Zeroing first leaves the path's tail and the mode tag and fields zero when mode or
        // directoryMode is negative.
        std::memset(header_, 0, kHeaderSize);
        PutShortString(header_, kBlockSize, path);
        // The size is cut to 32 bits; MaxFileSize reports kMaxStoredSize as the limit.
        PutInt32LE(header_ + kHeaderSizeOffset, static_cast<std::int32_t>(rec.Size));
        PutInt32LE(header_ + kHeaderTimeOffset, rec.Time);
        std::memcpy(header_ + kHeaderUtcTagOffset, kUtcTimeTag, sizeof kUtcTimeTag);
        PutInt64LE(header_ + kHeaderUtcTimeOffset, rec.Modified.seconds);
        PutInt32LE(header_ + kHeaderAttrOffset, rec.Attr);
        if (mode >= 0) {
            std::memcpy(header_ + kHeaderModeTagOffset, kModeTag, sizeof kModeTag);
            PutInt32LE(header_ + kHeaderModeOffset, mode);
        }
        // Example: directoryMode 0755 for a hidden directory gives kDirModeRecorded | 0755 |
        // (faHidden << kDirAttrShift); bits above 07777 and other attributes are dropped.
        if (directoryMode >= 0)
            PutInt32LE(header_ + kHeaderDirModeOffset,
                       kDirModeRecorded | (directoryMode & 07777) |
                           ((directoryAttr & (faHidden | faSysFile)) << kDirAttrShift));
        // The checksum must be taken before EncryptBuffer, which overwrites header_ in place.
        checksum_ = AddToChecksum(checksum_, header_, kHeaderSize);
        cipher_.EncryptBuffer(header_, HighIndexFor(kHeaderSize));
        return WriteExact(*out_, header_, kHeaderSize);
    }

    bool AddData(std::uint8_t* buffer, std::size_t count) override {
        // The data is enciphered in 8-byte blocks: a count of 13 pads to 16 with 3 zero bytes, so
        // the caller's buffer needs up to 7 spare bytes past count.
        const std::size_t padded = RoundUp8(count);
        std::memset(buffer + count, 0, padded - count);
        checksum_ = AddToChecksum(checksum_, buffer, padded);
        EncryptPieces(cipher_, split_, buffer, padded);
        return WriteExact(*out_, buffer, padded);
    }

    bool Finish(std::int64_t entries) override {
        // The trailer is written plain: the entry count, cut to 32 bits, then the checksum at
        // offset 4.
        std::uint8_t trailer[kTrailerSize];
        PutInt32LE(trailer, static_cast<std::int32_t>(entries));
        PutInt32LE(trailer + 4, checksum_);
        return WriteExact(*out_, trailer, kTrailerSize);
    }

private:
    const TFolder& folder_;
    TBlowfish cipher_;
    CpuSplit split_;
    File* out_ = nullptr;
    alignas(8) std::uint8_t header_[kHeaderSize];
    std::int32_t checksum_ = 0;
};

} // namespace

std::unique_ptr<ArchiveEncoder> MakeGivenArchiveEncoder(const TFolder& folder) {
    return std::make_unique<GivenArchiveEncoder>(folder);
}

std::unique_ptr<ArchiveEncoder> MakeArchiveEncoder(const TFolder& folder,
                                                   const strong::RunIdentity& run) {
    // Every format other than Strong gets this encoder.
    return folder.Format == FolderFormat::Strong ? MakeStrongArchiveEncoder(folder, run)
                                                 : MakeGivenArchiveEncoder(folder);
}

} // namespace bs
