// Storage of the frontal solution: the large aligned arrays of the front and
// the eliminated equations of one factorization, kept in memory up to a
// budget and written beyond it to the scratch unit 2 by a background thread,
// for the back-substitution and for a later solution with the same matrices.
// Only the frontal solution (frontal.cpp) includes this header.
#pragma once

#include <algorithm>
#include <cerrno>
#include <condition_variable>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <memory>
#include <mutex>
#include <new>
#include <thread>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include "platform/fio/fio.h"
#include "solver/run/address_room.h"

namespace parvane::frontal_detail {

// Memory of the front: mapped fresh, so that it reads as zero without being
// cleared (a page is only touched where the front is used), aligned to 2 MB
// and marked for transparent huge pages, so that the strided reads across
// its columns do not miss the TLB on every column.
template <class T>
class LargeArray {
public:
    LargeArray() = default;
    explicit LargeArray(std::size_t count) {
        constexpr std::size_t kHuge = std::size_t(2) << 20;
        const std::size_t bytes = std::max<std::size_t>(count * sizeof(T), 1);
        size_ = (bytes + kHuge - 1) / kHuge * kHuge + kHuge;
        void* p = ::mmap(nullptr, size_, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (p == MAP_FAILED) throw std::bad_alloc();
        mapped_ = static_cast<char*>(p);
        char* data = mapped_ + (kHuge - reinterpret_cast<std::uintptr_t>(mapped_) % kHuge) % kHuge;
#ifdef MADV_HUGEPAGE
        ::madvise(data, size_ - kHuge, MADV_HUGEPAGE);
#endif
        data_ = reinterpret_cast<T*>(data);
    }
    LargeArray(LargeArray&& o) noexcept
        : mapped_(std::exchange(o.mapped_, nullptr)), size_(std::exchange(o.size_, 0)),
          data_(std::exchange(o.data_, nullptr)) {}
    LargeArray& operator=(LargeArray&& o) noexcept {
        std::swap(mapped_, o.mapped_);
        std::swap(size_, o.size_);
        std::swap(data_, o.data_);
        return *this;
    }
    LargeArray(const LargeArray&) = delete;
    LargeArray& operator=(const LargeArray&) = delete;
    ~LargeArray() { reset(); }

    void reset() {
        if (mapped_ != nullptr) ::munmap(mapped_, size_);
        mapped_ = nullptr;
        size_ = 0;
        data_ = nullptr;
    }
    T* get() const { return data_; }
    explicit operator bool() const { return data_ != nullptr; }

private:
    char* mapped_ = nullptr;
    std::size_t size_ = 0;
    T* data_ = nullptr;
};

// One eliminated equation inside a block: its slot, variable (0-based),
// restraint code, pivot, and the coefficients of the slots first ..
// first + count - 1 (its own slot among them as a zero).  The nonzero terms
// of a row fill nearly all of the span between its first and its last one,
// so a dense span is smaller than indexed terms and is read contiguously.
// A narrow row holds its coefficients in single precision (the pivot stays
// double): such rows only precondition refinements (EquationStore::narrowed).
struct RowHeader {
    std::int32_t slot;
    std::int32_t var;
    std::int32_t first;
    std::int32_t count;
    std::int32_t code;
    std::int32_t narrow;  // 1: the coefficients are floats
    double pivot;
};

inline std::size_t row_bytes(std::int32_t count) {
    return sizeof(RowHeader) + static_cast<std::size_t>(count) * sizeof(double);
}

// Bytes of a narrow row, padded to 8 so that the next header stays aligned.
inline std::size_t narrow_row_bytes(std::int32_t count) {
    return sizeof(RowHeader) + (static_cast<std::size_t>(count) * sizeof(float) + 7) / 8 * 8;
}

// Bytes of the row at its header, narrow or not.
inline std::size_t stored_row_bytes(const RowHeader& h) {
    return h.narrow != 0 ? narrow_row_bytes(h.count) : row_bytes(h.count);
}

struct RowView {
    const RowHeader* h;
    const double* val;
};

inline RowView row_at(const char* p) {
    RowView r;
    r.h = reinterpret_cast<const RowHeader*>(p);
    r.val = reinterpret_cast<const double*>(p + sizeof(RowHeader));
    return r;
}

// The blocks of eliminated equations beyond the memory budget, in the file
// of unit 2 through a descriptor of their own.  They bypass the page cache
// where the file system allows it: a background thread writes them while
// the elimination goes on, and the back-substitution reads them straight
// back.  Blocks start on 4 KB boundaries and are padded to them.  The blocks
// that follow one another are gathered in a buffer, as many as it holds, and
// written together: one transfer, one wake of the writer and one completion
// for several blocks, where each would take the processor from the
// elimination.  A block mostly takes far less than the room asked for it
// (the longest rows it might have), so a buffer holds twice the largest
// room: two such buffers, one filled while the other is written, take the
// memory that four of one block each took.  Without an address-space limit
// a buffer holds kGather bytes at least, and the buffers lie in huge pages:
// a transfer from memory the kernel need not pin page by page, in requests
// of the device's largest size, costs the processor a fraction of one of
// scattered small pages.
class SpillFile {
public:
    SpillFile() = default;
    SpillFile(const SpillFile&) = delete;
    SpillFile& operator=(const SpillFile&) = delete;
    ~SpillFile() { release(); }

    bool is_open() const { return fd_ >= 0; }
    const std::string& path() const { return path_; }

    // Opens the file of unit 2 for the blocks; false with errno set.
    bool open(const std::string& path) {
        close();
        path_ = path;
        fd_ = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_DIRECT, 0600);
        direct_ = fd_ >= 0;
        if (fd_ < 0 && errno == EINVAL) fd_ = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        return fd_ >= 0;
    }

    // Room for the next block of up to `bytes`: the rest of the buffer being
    // filled where it holds them, else a buffer of its own (the filled one
    // goes to the writer; waits while every buffer is being written).  A
    // buffer too small for it is taken anew at the size of the largest block
    // asked for so far (twice it), so that it seldom grows again; the
    // buffers stay for the blocks of later factorizations.  A failed write
    // is told by the next queue() or flush().
    char* buffer(std::size_t bytes) {
        if (current_.p != nullptr && filled_ + padded(bytes) <= current_.cap) return current_.p + filled_;
        submit();
        largest_ = std::max(largest_, padded(bytes));
        const std::size_t need = std::max(2 * largest_, address_space_limit() == 0 ? kGather : 0);
        std::unique_lock<std::mutex> lock(m_);
        cv_.wait(lock, [&] { return !free_.empty() || pool_ < kBuffers; });
        Buf b{};
        if (!free_.empty()) {
            b = free_.back();
            free_.pop_back();
        } else {
            ++pool_;
        }
        lock.unlock();
        if (b.cap < padded(bytes)) {
            give_back(b);
            b = take_room(need);
            if (b.p == nullptr) {
                std::lock_guard<std::mutex> relock(m_);
                --pool_;
                throw std::bad_alloc();
            }
        }
        current_ = b;
        filled_ = 0;
        current_at_ = end_;
        return b.p;
    }

    // Keeps the block of `bytes` written at the room buffer() gave; gives
    // its place and its padded length.  False with errno set when an
    // earlier write failed.
    bool queue(std::size_t bytes, std::uint64_t& offset, std::size_t& stored) {
        stored = padded(bytes);
        std::memset(current_.p + filled_ + bytes, 0, stored - bytes);
        offset = end_;
        end_ += stored;
        filled_ += stored;
        std::lock_guard<std::mutex> lock(m_);
        return ok();
    }

    // Hands the blocks gathered in the buffer being filled to the writer.
    void submit() {
        if (current_.p == nullptr) return;
        std::lock_guard<std::mutex> lock(m_);
        if (filled_ == 0) {
            free_.push_back(current_);
        } else {
            jobs_.push_back(Job{current_, current_at_, filled_});
            start_writer();
        }
        current_ = Buf{};
        filled_ = 0;
        cv_.notify_all();
    }

    // Waits until every block is written; false with errno set when a
    // write failed.
    bool flush() {
        submit();
        std::unique_lock<std::mutex> lock(m_);
        cv_.wait(lock, [&] { return jobs_.empty() && writing_ == 0; });
        return ok();
    }

    // Reads the block at `offset`; null on failure.  A pass reads the
    // blocks one after the other, first to last or last to first: a
    // transfer reads a window of up to kWindow bytes from the block on in
    // the direction of the pass, and the next blocks come from memory.
    const char* read(std::uint64_t offset, std::size_t stored) {
        if (offset < window_at_ || offset + stored > window_at_ + window_bytes_) {
            const bool backward = offset < last_read_;
            const std::size_t span = window_room(stored);
            std::uint64_t from = offset, to = offset + stored;
            if (backward)
                from = to > span ? to - span : 0;
            else
                to = std::max(to, std::min<std::uint64_t>(end_, from + span));
            if (!fill_window(from, static_cast<std::size_t>(to - from))) return nullptr;
        }
        last_read_ = offset;
        return read_.p + (offset - window_at_);
    }

    // Stops the writer and closes the descriptor.  The buffers stay for the
    // blocks of the next factorization (release() frees them).
    void close() {
        if (thread_.joinable()) {
            {
                std::lock_guard<std::mutex> lock(m_);
                stop_ = true;
            }
            cv_.notify_all();
            thread_.join();
        }
        for (Job& j : jobs_) free_.push_back(j.buf);
        jobs_.clear();
        if (current_.p != nullptr) free_.push_back(current_);
        current_ = Buf{};
        filled_ = 0;
        current_at_ = 0;
        pool_ = static_cast<int>(free_.size());
        writing_ = 0;
        stop_ = inline_ = false;
        error_ = 0;
        end_ = 0;
        window_at_ = window_bytes_ = last_read_ = 0;
        if (fd_ >= 0) ::close(fd_);
        fd_ = -1;
    }

    // Closes the file and gives back the disk space of what it held: the
    // blocks of a factorization that could not be written in full.
    void discard() {
        close();
        if (!path_.empty()) (void)::truncate(path_.c_str(), 0);
    }

    // Closes the file and frees the buffers.
    void release() {
        close();
        for (Buf& b : free_) give_back(b);
        free_.clear();
        give_back(read_);
        pool_ = 0;
        largest_ = 0;
    }

private:
    static constexpr std::size_t kAlign = 4096;
    static constexpr int kBuffers = 2;
    static constexpr std::size_t kWindow = std::size_t(8) << 20;
    static constexpr std::size_t kGather = std::size_t(4) << 20;
    static constexpr std::size_t kHuge = std::size_t(2) << 20;
    // A buffer: `cap` bytes at `p`, inside the mapping at `mapped` where it
    // has one of its own (in huge pages), else from the heap.
    struct Buf {
        char* p = nullptr;
        std::size_t cap = 0;
        char* mapped = nullptr;
        std::size_t mapped_size = 0;
    };

    // A buffer of `bytes` at least (null where the memory is not there): in
    // huge pages of a mapping of its own without an address-space limit;
    // under one from the heap, taking no room beyond the bytes.
    static Buf take_room(std::size_t bytes) {
        Buf b;
        if (address_space_limit() != 0) {
            b.p = static_cast<char*>(std::aligned_alloc(kAlign, padded(bytes)));
            b.cap = b.p != nullptr ? padded(bytes) : 0;
            return b;
        }
        const std::size_t size = (bytes + kHuge - 1) / kHuge * kHuge;
        void* m = ::mmap(nullptr, size + kHuge, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (m == MAP_FAILED) return b;
        b.mapped = static_cast<char*>(m);
        b.mapped_size = size + kHuge;
        b.p = b.mapped + (kHuge - reinterpret_cast<std::uintptr_t>(b.mapped) % kHuge) % kHuge;
        b.cap = size;
#ifdef MADV_HUGEPAGE
        ::madvise(b.p, size, MADV_HUGEPAGE);
#endif
        return b;
    }

    static void give_back(Buf& b) {
        if (b.mapped != nullptr)
            ::munmap(b.mapped, b.mapped_size);
        else
            std::free(b.p);
        b = Buf{};
    }
    struct Job {
        Buf buf;
        std::uint64_t offset;
        std::size_t bytes;
    };

    // The writer thread, started with the first job (called with m_ held).
    // Without a thread to be had, each job is written here.
    void start_writer() {
        if (!thread_.joinable() && !inline_) {
            try {
                thread_ = std::thread([this] { write_jobs(); });
            } catch (const std::system_error&) {
                inline_ = true;
            }
        }
        if (inline_) {
            const Job job = jobs_.back();
            jobs_.pop_back();
            const int failure = error_ != 0 ? 0 : write_job(job);
            if (failure != 0) error_ = failure;
            free_.push_back(job.buf);
        }
    }

    // No write failed so far (called with m_ held); else false with errno set.
    bool ok() const {
        if (error_ == 0) return true;
        errno = error_;
        return false;
    }

    // Room in the read buffer: a window of kWindow bytes where memory
    // allows, the `stored` bytes of a block at least.  Under an
    // address-space limit the block alone: the window would take room the
    // run may need.
    std::size_t window_room(std::size_t stored) {
        const std::size_t window = address_space_limit() == 0 ? kWindow : 0;
        for (const std::size_t want : {std::max(stored, window), stored}) {
            if (read_.cap >= want) return read_.cap;
            Buf b = take_room(want);
            if (b.p == nullptr) continue;
            give_back(read_);
            read_ = b;
            window_bytes_ = 0;
            return read_.cap;
        }
        throw std::bad_alloc();
    }

    // Reads the `bytes` at `from` into the read buffer; false on failure.
    bool fill_window(std::uint64_t from, std::size_t bytes) {
        window_bytes_ = 0;
        std::size_t done = 0;
        while (done < bytes) {
            const ssize_t n = ::pread(fd_, read_.p + done, bytes - done, static_cast<off_t>(from + done));
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) return false;
            done += static_cast<std::size_t>(n);
        }
        window_at_ = from;
        window_bytes_ = bytes;
        return true;
    }

    // Writes one block; the errno of a failure, else 0.
    int write_job(const Job& job) {
        std::size_t done = 0;
        while (done < job.bytes) {
            const ssize_t n = ::pwrite(fd_, job.buf.p + done, job.bytes - done, static_cast<off_t>(job.offset + done));
            if (n < 0 && errno == EINTR) continue;
            if (n < 0 && errno == EINVAL && direct_ && buffered()) continue;
            if (n <= 0) return n < 0 ? errno : ENOSPC;
            done += static_cast<std::size_t>(n);
        }
        return 0;
    }

    // A file system that takes direct transfers at the open but refuses them
    // in a write gets the blocks through the page cache instead.  Only the
    // writer uses the descriptor while blocks are queued.
    bool buffered() {
        const int fd = ::open(path_.c_str(), O_RDWR | O_CLOEXEC);
        if (fd < 0) return false;
        ::close(fd_);
        fd_ = fd;
        direct_ = false;
        return true;
    }

    static std::size_t padded(std::size_t bytes) {
        return std::max<std::size_t>(kAlign, (bytes + kAlign - 1) / kAlign * kAlign);
    }

    void write_jobs() {
        std::unique_lock<std::mutex> lock(m_);
        for (;;) {
            cv_.wait(lock, [&] { return stop_ || !jobs_.empty(); });
            if (jobs_.empty()) return;
            Job job = jobs_.front();
            jobs_.pop_front();
            ++writing_;
            const bool skip = error_ != 0;
            lock.unlock();
            const int failure = skip ? 0 : write_job(job);
            lock.lock();
            if (failure != 0 && error_ == 0) error_ = failure;
            free_.push_back(job.buf);
            --writing_;
            cv_.notify_all();
        }
    }

    int fd_ = -1;
    bool direct_ = false;
    std::string path_;
    std::uint64_t end_ = 0;
    std::size_t largest_ = 0;  // padded size of the largest block asked room for
    // Bytes of blocks in the buffer being filled, and where in the file they go.
    std::size_t filled_ = 0;
    std::uint64_t current_at_ = 0;
    // The part of the file the read buffer holds, and the block read last.
    std::uint64_t window_at_ = 0, window_bytes_ = 0, last_read_ = 0;
    std::thread thread_;
    std::mutex m_;
    std::condition_variable cv_;
    std::vector<Buf> free_;
    std::deque<Job> jobs_;
    Buf current_, read_;
    int pool_ = 0, writing_ = 0, error_ = 0;
    bool stop_ = false, inline_ = false;
};

// The eliminated equations of one call, kept for the back-substitution and for
// a later call with the same matrices.
struct EquationStore {
    bool valid = false;
    fio::Units* units = nullptr;
    int npoin = 0, nelem = 0, nnode = 0, capacity = 0;
    // Fingerprint of the element matrices (two independent 64-bit hashes of
    // their bytes) instead of a copy of them: equal fingerprints of the same
    // size mean the same matrices beyond any practical doubt.
    std::size_t stiffness_count = 0;
    std::uint64_t stiffness_hash[2] = {0, 0};
    std::vector<int> lnods_copy;
    std::vector<int> order;  // elements in the order of assembly
    std::vector<int> codes;
    std::vector<int> dests;  // slot of each element variable, per place in the order
    struct Block {
        char* data = nullptr;  // in memory, or null when on unit 2
        std::size_t size = 0;
        std::uint64_t offset = 0;  // on unit 2: its place and padded length
        std::size_t stored = 0;
        int rows = 0;
        // Bytes its rows of bending freedoms take narrowed (narrow_row_bytes).
        std::size_t narrow_bending = 0;
    };
    std::vector<Block> blocks;  // one per place in the order
    // Memory of the eliminated equations: kept from one factorization to the
    // next (its pages are touched already), freed by release().
    // Each chunk is a whole number of 2 MB pages on a 2 MB boundary, marked
    // for transparent huge pages: the first write to fresh memory costs far
    // more page by page than once per huge page.
    struct Chunk {
        static constexpr std::size_t kHuge = std::size_t(2) << 20;
        char* data = nullptr;
        std::size_t size = 0;
        char* mapped = nullptr;
        std::size_t mapped_size = 0;
        explicit Chunk(std::size_t n) : size((n + kHuge - 1) / kHuge * kHuge), mapped_size(size + kHuge) {
            void* p = ::mmap(nullptr, mapped_size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
            if (p == MAP_FAILED) throw std::bad_alloc();
            mapped = static_cast<char*>(p);
            const std::uintptr_t at = reinterpret_cast<std::uintptr_t>(mapped);
            data = mapped + ((kHuge - at % kHuge) % kHuge);
#ifdef MADV_HUGEPAGE
            ::madvise(data, size, MADV_HUGEPAGE);
#endif
        }
        Chunk(Chunk&& o) noexcept
            : data(std::exchange(o.data, nullptr)), size(std::exchange(o.size, 0)),
              mapped(std::exchange(o.mapped, nullptr)), mapped_size(std::exchange(o.mapped_size, 0)) {}
        Chunk& operator=(Chunk&& o) noexcept {
            std::swap(data, o.data);
            std::swap(size, o.size);
            std::swap(mapped, o.mapped);
            std::swap(mapped_size, o.mapped_size);
            return *this;
        }
        Chunk(const Chunk&) = delete;
        Chunk& operator=(const Chunk&) = delete;
        ~Chunk() {
            if (mapped != nullptr) ::munmap(mapped, mapped_size);
        }
    };
    std::vector<Chunk> chunks;
    std::size_t chunk_at = 0, chunk_used = 0;  // chunk being filled, bytes used in it
    SpillFile spill;
    // The front matrix, kept from one factorization to the next: a
    // factorization that ends eliminates every variable and so leaves the
    // upper triangle zero again, and the next one of the same size takes it
    // as it is instead of clearing fresh memory.
    LargeArray<double> front;
    std::size_t front_size = 0;
    bool front_clear = false;
    std::size_t mem_bytes = 0, spill_bytes = 0;
    long long equations = 0;
    int spilled_blocks = 0;
    int max_front = 0;
    double flops = 0;
    bool positive_definite = false;  // every pivot of a free variable was positive
    // The rows of the bending freedoms were narrowed to single precision for
    // the passes of refinements: the equations then serve refinements only,
    // never a solution of their own matrices by substitution.  Where blocks
    // had gone to unit 2, only the narrowed rows are kept, all of them in
    // memory: they serve refinements among the bending freedoms alone.
    bool narrowed = false;
    bool bending_rows_only = false;

    void clear() {
        valid = false;
        units = nullptr;
        stiffness_count = 0;
        stiffness_hash[0] = stiffness_hash[1] = 0;
        // The arrays keep their memory for the next factorization, which
        // mostly has the same sizes (release() frees it).
        lnods_copy.clear();
        order.clear();
        codes.clear();
        dests.clear();
        blocks.clear();
        chunk_at = chunk_used = 0;
        mem_bytes = spill_bytes = 0;
        spill.close();
        equations = 0;
        spilled_blocks = 0;
        max_front = 0;
        flops = 0;
        positive_definite = false;
        narrowed = false;
        bending_rows_only = false;
    }

    // Forgets the equations and frees their memory (the front stays).
    void free_equations() {
        clear();
        chunks.clear();
        chunks.shrink_to_fit();
    }

    // Forgets everything and frees the equation memory and the front too.
    void release() {
        clear();
        for (auto* v : {&lnods_copy, &order, &codes, &dests}) std::vector<int>().swap(*v);
        std::vector<Block>().swap(blocks);
        spill.release();
        chunks.clear();
        chunks.shrink_to_fit();
        front.reset();
        front_size = 0;
        front_clear = false;
    }

    // A C x C front matrix with a zero upper triangle, in use until
    // front_done() or front_spoilt().
    double* front_matrix(std::size_t C) {
        if (!front || front_size != C) {
            // Freshly mapped: zero already.
            front.reset();
            front_size = 0;
            front = LargeArray<double>(C * C);
            front_size = C;
        } else if (!front_clear) {
            std::fill(front.get(), front.get() + C * C, 0.0);
        }
        front_clear = false;
        return front.get();
    }

    // Starts filling the equation memory from its beginning again (the
    // blocks there are moved down as they are rewritten).
    void refill() {
        chunk_at = chunk_used = 0;
        mem_bytes = 0;
    }

    // Gives back the last `n` bytes reserved.
    void unreserve(std::size_t n) {
        chunk_used -= n;
        mem_bytes -= n;
    }

    // The least size of the next chunk: 2 MB first, doubling up to 32 MB, so
    // that a small model touches little.
    std::size_t next_chunk_bytes() const { return std::size_t(1) << (21 + std::min<std::size_t>(chunks.size(), 4)); }

    // The address space reserve(n) would map afresh: 0 where the chunks
    // there are hold the n bytes, else the new chunk with its alignment.
    std::size_t fresh_bytes(std::size_t n) const {
        n = (n + 7) & ~std::size_t(7);
        std::size_t at = chunk_at, used = chunk_used;
        while (at < chunks.size() && used + n > chunks[at].size) {
            ++at;
            used = 0;
        }
        if (at < chunks.size()) return 0;
        const std::size_t size = std::max(n, next_chunk_bytes());
        return (size + Chunk::kHuge - 1) / Chunk::kHuge * Chunk::kHuge + Chunk::kHuge;
    }

    // Room for `n` bytes in memory (8-byte aligned): the rest of the current
    // chunk, the next kept chunk that holds it, or a new one.
    char* reserve(std::size_t n) {
        n = (n + 7) & ~std::size_t(7);
        while (chunk_at < chunks.size() && chunk_used + n > chunks[chunk_at].size) {
            ++chunk_at;
            chunk_used = 0;
        }
        if (chunk_at == chunks.size()) {
            chunks.emplace_back(std::max(n, next_chunk_bytes()));
            chunk_used = 0;
        }
        char* p = chunks[chunk_at].data + chunk_used;
        chunk_used += n;
        mem_bytes += n;
        return p;
    }
};

}  // namespace parvane::frontal_detail
