// SPDX-License-Identifier: GPL-3.0-or-later
// The strong format's archive: the plain part, then the records sealed to the folder's
// public key (no password needed), signed with the folder's writer key when this computer
// keeps it.
#include "cipher/strong/ArchiveRecords.h"
#include "common/Cp1252.h"
#include "engine/ArchiveEncoder.h"
#include "engine/Folders.h"
#include "engine/StrongDefinition.h"
#include "engine/WriterKeys.h"

namespace bs {

namespace {

// The bits a new file gets when a file's own could not be read.
constexpr int kFallbackMode = 0644;

class StrongArchiveEncoder : public ArchiveEncoder {
public:
    StrongArchiveEncoder(const TFolder& folder, const strong::RunIdentity& run)
        : folder_(folder), run_(run), writer_(KeptWriterKey(folder.Context(), folder)) {}

    std::int64_t MaxFileSize() const override { return INT64_MAX; }

    bool Begin(File& out, const std::vector<std::string>& directories) override {
        sink_ = std::make_unique<FileByteSink>(out);
        archive_ = std::make_unique<strong::ArchiveWriter>();
        const strong::WriterPublicKey named =
            writer_ ? writer_->PublicKey() : strong::WriterPublicKey{};
        const auto plain = StrongPlainPart(folder_, directories, run_, &named);
        return sink_->Write(plain.data(), plain.size()) &&
               archive_->Begin(*sink_, folder_.StrongKeys.publicKey, plain,
                               writer_ ? &*writer_ : nullptr) == strong::Status::Ok;
    }

    bool WritesUnsigned() const override { return !writer_; }

    // Every directory the walk enters has a record before its files and subdirectories: its
    // mode, attributes and time, so that the decryption gives a directory it makes its mode
    // and every directory its time. One whose mode is unknown has none.
    bool AddDirectory(const std::string& path, const SearchRec& self, int mode) override {
        if (mode < 0)
            return true;
        strong::EntryRecord record;
        record.kind = strong::EntryRecord::Kind::Directory;
        record.path = Cp1252ToUtf8(path);
        record.dosTime = self.Time;
        record.time = self.Modified;
        record.attributes =
            static_cast<std::uint32_t>(faDirectory | (self.Attr & (faHidden | faSysFile)));
        record.mode = static_cast<std::uint32_t>(mode & 07777);
        return archive_->AddEntry(record) == strong::Status::Ok;
    }

    bool AddFile(const std::string& path, const SearchRec& rec, int mode, int, int) override {
        strong::EntryRecord entry;
        entry.kind = strong::EntryRecord::Kind::File;
        entry.path = Cp1252ToUtf8(path);
        entry.size = static_cast<std::uint64_t>(rec.Size);
        entry.dosTime = rec.Time;
        entry.time = rec.Modified;
        entry.attributes = static_cast<std::uint32_t>(rec.Attr) & 0xFFFF;
        entry.mode = static_cast<std::uint32_t>(mode >= 0 ? mode & 07777 : kFallbackMode);
        return archive_->AddEntry(entry) == strong::Status::Ok;
    }

    bool AddData(std::uint8_t* buffer, std::size_t count) override {
        return archive_->AddData(buffer, count) == strong::Status::Ok;
    }

    bool Finish(std::int64_t) override { return archive_->Finish() == strong::Status::Ok; }

private:
    const TFolder& folder_;
    const strong::RunIdentity run_;
    const std::optional<strong::WriterKey> writer_; // none: the archive is unsigned
    std::unique_ptr<FileByteSink> sink_;
    std::unique_ptr<strong::ArchiveWriter> archive_;
};

} // namespace

std::unique_ptr<ArchiveEncoder> MakeStrongArchiveEncoder(const TFolder& folder,
                                                         const strong::RunIdentity& run) {
    return std::make_unique<StrongArchiveEncoder>(folder, run);
}

} // namespace bs
