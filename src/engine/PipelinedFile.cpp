// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/PipelinedFile.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <exception>
#include <future>
#include <mutex>
#include <system_error>

#include "platform/ProcessHardening.h"

namespace bs {

// Blocks hold plain file contents.
struct DiskBlock : LockedBuffer {
    // Every block is aligned to kDirectAlignment, so any block from the pool can go to ReadBlock
    // or WriteBlock, which may bypass the cache.
    DiskBlock() : LockedBuffer(kDiskBlock, kDirectAlignment) {}
};

BlockPool::BlockPool() = default;
BlockPool::~BlockPool() = default;

// Hands out the most recently returned block, or allocates a new one when none is free. The lock
// is needed because Give may run on the worker thread while the caller's thread takes.
std::unique_ptr<DiskBlock> BlockPool::Take() {
    const std::lock_guard<std::mutex> hold(mutex_);
    if (free_.empty())
        return std::make_unique<DiskBlock>();
    auto block = std::move(free_.back());
    free_.pop_back();
    return block;
}

void BlockPool::Give(std::unique_ptr<DiskBlock> block) {
    // An empty pointer is ignored, so a caller never has to check before giving back.
    if (!block)
        return;
    const std::lock_guard<std::mutex> hold(mutex_);
    free_.push_back(std::move(block));
}

namespace {

// A pool block on loan, with what a read put into it.
struct Block {
    // bytes is bound to *block, so block must stay set for the Block's whole life. The destructor
    // returns the buffer to the pool on whichever thread drops the last owner.
    Block(BlockPool& from) : pool(from), block(pool.Take()), bytes(*block) {}
    ~Block() { pool.Give(std::move(block)); }
    BlockPool& pool;
    std::unique_ptr<DiskBlock> block;
    LockedBuffer& bytes;
    std::size_t want = kDiskBlock; // bytes asked for
    std::int64_t count = 0;        // bytes read into it; -1 for a failed read
    std::promise<void> ready;
    std::future<void> done = ready.get_future();
};

class BlockReader final : public File {
public:
    // position_ is what the caller has consumed, while fetchAt_ runs ahead to where the inner
    // file's next read starts. Both begin at the inner file's current position.
    BlockReader(std::unique_ptr<File> inner, BlockPool& pool, DiskWorker* worker)
        : inner_(std::move(inner)), pool_(pool), worker_(worker), position_(inner_->Position()),
          fetchAt_(position_) {}
    ~BlockReader() override { Drop(); }

    std::int64_t Read(void* buffer, std::size_t count) override {
        auto* out = static_cast<std::uint8_t*>(buffer);
        std::size_t total = 0;
        while (total < count) {
            // A block that came back shorter than it asked for marks the end. For example, if
            // 1048576 bytes were asked and 300000 read, the next call stops here instead of
            // fetching.
            if (!current_ || offset_ == static_cast<std::size_t>(current_->count)) {
                // A short block was the end (or a failure): nothing more is read.
                if (current_ && current_->count < static_cast<std::int64_t>(current_->want))
                    break;
                Take();
                // A count of 0 is the end. A failure (-1) reports -1 only when nothing was copied
                // in this call; otherwise the bytes already copied are returned.
                if (current_->count <= 0) {
                    if (current_->count < 0 && total == 0)
                        return -1;
                    break;
                }
            }
            const std::size_t n =
                std::min(count - total, static_cast<std::size_t>(current_->count) - offset_);
            std::memcpy(out + total, current_->bytes.data() + offset_, n);
            offset_ += n;
            total += n;
        }
        position_ += static_cast<std::int64_t>(total);
        return static_cast<std::int64_t>(total);
    }
    std::int64_t Write(const void*, std::size_t) override { return -1; }
    bool Seek(std::int64_t position) override {
        // The read in flight is waited for before the inner file moves, so no fetch lands at the
        // old position.
        Drop();
        if (!inner_->Seek(position))
            return false;
        position_ = fetchAt_ = position;
        return true;
    }
    std::int64_t Position() override { return position_; }
    std::int64_t Size() override { return inner_->Size(); }
    bool SetDosTime(std::int32_t dosTime) override { return inner_->SetDosTime(dosTime); }
    bool SetTime(const FileTime& time) override { return inner_->SetTime(time); }
    bool SetAttributes(int attr) override { return inner_->SetAttributes(attr); }
    bool SetMode(int mode) override { return inner_->SetMode(mode); }
    bool Sync() override { return inner_->Sync(); }
    bool Identify(FileIdentity& out) override { return inner_->Identify(out); }
    bool Close() override {
        Drop();
        return inner_->Close();
    }

private:
    // The first fetch reads only up to the next block boundary. For example, from position 3000 it
    // asks for 1048576 - 3000 = 1045576 bytes, so every later fetch starts aligned.
    void Fetch() {
        next_ = std::make_unique<Block>(pool_);
        Block* b = next_.get();
        File* inner = inner_.get();
        // Up to the file's next block boundary: every later read is a whole aligned block.
        // Only those may bypass the cache: a file read in one block is small, and the cache
        // serves it best.
        b->want = block_ - static_cast<std::size_t>(fetchAt_ % std::int64_t(block_));
        const bool direct = b->want == block_ && fetched_;
        fetched_ = true;
        // The job holds raw pointers to the Block and the inner file. Drop and Take wait on done
        // before either can go away.
        auto job = [inner, b, direct] {
            try {
                b->count = direct ? inner->ReadBlock(b->bytes.data(), b->want)
                                  : inner->Read(b->bytes.data(), b->want);
                b->ready.set_value();
            } catch (...) {
                b->ready.set_exception(std::current_exception());
            }
        };
        if (worker_)
            worker_->Post(job);
        else
            job();
    }
    void Take() {
        if (!next_)
            Fetch();
        // get() both waits for the read and rethrows any exception the job stored.
        next_->done.get(); // an exception of the read comes out here
        current_ = std::move(next_);
        offset_ = 0;
        if (current_->count > 0)
            fetchAt_ += current_->count;
        // Read-ahead happens only after a full block, since a short block is the end, and only
        // with a worker. Without a worker, the next Take fetches on demand.
        if (current_->count == static_cast<std::int64_t>(current_->want) && worker_)
            Fetch(); // the next block while the caller works on this one
    }
    // Waits for a read in flight and forgets what was fetched.
    void Drop() {
        // The read still in flight must finish before its Block is freed, because the job writes
        // into it.
        if (next_ && next_->done.valid())
            next_->done.wait();
        next_.reset();
        current_.reset();
        offset_ = 0;
    }

    static constexpr std::size_t block_ = kDiskBlock;
    std::unique_ptr<File> inner_;
    BlockPool& pool_;
    DiskWorker* worker_;
    std::int64_t position_;
    std::int64_t fetchAt_; // where the next block is read from
    bool fetched_ = false; // a block was asked for already
    std::unique_ptr<Block> current_;
    std::unique_ptr<Block> next_;
    std::size_t offset_ = 0;
};

class BlockWriter final : public File {
public:
    BlockWriter(std::unique_ptr<File> inner, BlockPool& pool, DiskWorker* worker)
        : inner_(std::move(inner)), pool_(pool), worker_(worker) {}
    // The destructor flushes so that gathered bytes reach the inner file, and waits for jobs that
    // still use this object.
    ~BlockWriter() override {
        try {
            Flush();
        } catch (...) {
            // Leaving anyway: a kept exception has nobody left to reach.
        }
    }

    std::int64_t Read(void* buffer, std::size_t count) override {
        return Flush() ? inner_->Read(buffer, count) : -1;
    }
    // An exception from an earlier block write is rethrown first. The count returned only means
    // the bytes were gathered; a write failure shows up in a later call.
    std::int64_t Write(const void* buffer, std::size_t count) override {
        Check();
        if (failed_)
            return -1;
        const auto* in = static_cast<const std::uint8_t*>(buffer);
        std::size_t done = 0;
        while (done < count) {
            if (!current_)
                current_ = std::make_unique<Block>(pool_);
            // Fills the current block up to block_. For example, 2.5 MiB written into an empty
            // writer submits two full blocks and keeps 0.5 MiB gathered.
            const std::size_t n = std::min(count - done, block_ - used_);
            std::memcpy(current_->bytes.data() + used_, in + done, n);
            used_ += n;
            done += n;
            if (used_ == block_)
                Submit();
        }
        return static_cast<std::int64_t>(count);
    }
    bool Seek(std::int64_t position) override { return Flush() && inner_->Seek(position); }
    std::int64_t Position() override { return Flush() ? inner_->Position() : -1; }
    std::int64_t Size() override { return Flush() ? inner_->Size() : -1; }
    bool SetDosTime(std::int32_t dosTime) override {
        return Flush() && inner_->SetDosTime(dosTime);
    }
    bool SetTime(const FileTime& time) override { return Flush() && inner_->SetTime(time); }
    bool SetAttributes(int attr) override { return Flush() && inner_->SetAttributes(attr); }
    bool SetMode(int mode) override { return Flush() && inner_->SetMode(mode); }
    bool Sync() override { return Flush() && inner_->Sync(); }
    bool Identify(FileIdentity& out) override { return Flush() && inner_->Identify(out); }
    bool Close() override {
        // Close runs even when the flush failed, and the flush result is kept in the returned
        // value.
        const bool flushed = Flush();
        return inner_->Close() && flushed;
    }

private:
    void Submit() {
        // The shared_ptr keeps the block alive until the job has written it. When the job drops
        // the last owner, the Block's destructor gives the buffer back to the pool, possibly on
        // the worker thread.
        std::shared_ptr<Block> full(std::move(current_));
        full->count = static_cast<std::int64_t>(used_);
        used_ = 0;
        auto job = [this, full] {
            // Once one block has failed, later blocks are dropped rather than written after a gap.
            if (failed_)
                return;
            try {
                // Whole blocks may bypass the cache; the last, partial one goes through it.
                const auto count = static_cast<std::size_t>(full->count);
                // Only a full block takes the direct path; a partial block (the file's tail) goes
                // through the cache.
                const std::int64_t written = count == block_
                                                 ? inner_->WriteBlock(full->bytes.data(), count)
                                                 : inner_->Write(full->bytes.data(), count);
                if (written != full->count)
                    failed_ = true;
            } catch (...) {
                failed_ = true;
                const std::lock_guard<std::mutex> lock(thrownMutex_);
                thrown_ = std::current_exception();
            }
        };
        if (worker_)
            worker_->Post(job);
        else
            job();
    }
    // The exception a block write threw, in the caller's thread.
    void Check() {
        // swap takes the stored exception and clears it, so each exception is thrown only once.
        std::exception_ptr thrown;
        {
            const std::lock_guard<std::mutex> lock(thrownMutex_);
            std::swap(thrown, thrown_);
        }
        if (thrown)
            std::rethrow_exception(thrown);
    }
    // Submits the partial block, waits until the worker has written everything, then rethrows any
    // stored exception. Every non-Write call goes through here before touching the inner file.
    bool Flush() {
        if (current_ && used_ > 0 && !failed_)
            Submit();
        // After a failure the partial block is not submitted; reset returns it to the pool
        // unwritten.
        current_.reset();
        used_ = 0;
        if (worker_)
            worker_->Finish();
        Check();
        return !failed_;
    }

    static constexpr std::size_t block_ = kDiskBlock;
    std::unique_ptr<File> inner_;
    BlockPool& pool_;
    DiskWorker* worker_;
    std::unique_ptr<Block> current_;
    std::size_t used_ = 0;
    std::atomic<bool> failed_{false};
    std::mutex thrownMutex_;
    std::exception_ptr thrown_;
};

} // namespace

// When the thread cannot be started, nullptr is returned and callers do all reads and writes on
// their own thread.
std::unique_ptr<DiskWorker> StartDiskWorker() {
    try {
        return std::make_unique<DiskWorker>();
    } catch (const std::system_error&) {
        return nullptr;
    }
}

// A null file passes through as nullptr, so a failed open stays visible to the caller.
std::unique_ptr<File> ReadInBlocks(std::unique_ptr<File> inner, BlockPool& pool,
                                   DiskWorker* worker) {
    if (!inner)
        return nullptr;
    return std::make_unique<BlockReader>(std::move(inner), pool, worker);
}

std::unique_ptr<File> WriteInBlocks(std::unique_ptr<File> inner, BlockPool& pool,
                                    DiskWorker* worker) {
    if (!inner)
        return nullptr;
    return std::make_unique<BlockWriter>(std::move(inner), pool, worker);
}

} // namespace bs
