#pragma once
// Streams over a block of memory. A basic_membuf is either a read-only view of
// memory it does not own (the payload resource, read in place) or an owned
// buffer that grows as characters are written (the payload header while it is
// collected). Both support positioning and report end-of-file at the end of
// the data.

#include <algorithm>
#include <climits>
#include <cstddef>
#include <ios>
#include <istream>
#include <streambuf>
#include <string>
#include <utility>
#include <vector>

namespace qv {

template <class CharT, class Traits = std::char_traits<CharT>>
class basic_membuf : public std::basic_streambuf<CharT, Traits> {
  using base = std::basic_streambuf<CharT, Traits>;

 public:
  using char_type = CharT;
  using traits_type = Traits;
  using int_type = typename Traits::int_type;
  using pos_type = typename Traits::pos_type;
  using off_type = typename Traits::off_type;

  // An owned buffer, empty at first; writes append, reads start at the beginning.
  basic_membuf() = default;
  // A read-only view of `size` characters at `data`; the memory must outlive the buffer.
  basic_membuf(const CharT* data, std::size_t size) : view_(true) {
    CharT* begin = const_cast<CharT*>(data);  // never written through: overflow refuses in a view
    this->setg(begin, begin, begin + size);
  }

  basic_membuf(const basic_membuf&) = delete;
  basic_membuf& operator=(const basic_membuf&) = delete;
  // Moving keeps every position: a vector's move hands over its storage unchanged.
  basic_membuf(basic_membuf&& other) noexcept
      : base(other), storage_(std::move(other.storage_)), end_(other.end_), view_(other.view_) {
    other.Reset();
  }
  basic_membuf& operator=(basic_membuf&& other) noexcept {
    if (this != &other) {
      base::operator=(other);
      storage_ = std::move(other.storage_);
      end_ = other.end_;
      view_ = other.view_;
      other.Reset();
    }
    return *this;
  }

  bool is_view() const { return view_; }
  // The characters held: the whole view, or everything written so far.
  const CharT* data() const { return this->eback(); }
  std::size_t size() const {
    if (view_) return static_cast<std::size_t>(this->egptr() - this->eback());
    return std::max(end_, PutOffset());
  }

 protected:
  int_type underflow() override {
    if (!view_) {
      SyncEnd();
      this->setg(this->eback(), this->gptr(), Begin() + end_);
    }
    return this->gptr() < this->egptr() ? Traits::to_int_type(*this->gptr()) : Traits::eof();
  }

  std::streamsize showmanyc() override {
    underflow();
    const auto left = this->egptr() - this->gptr();
    return left > 0 ? left : -1;
  }

  int_type overflow(int_type c) override {
    if (Traits::eq_int_type(c, Traits::eof())) return Traits::not_eof(c);
    if (view_) return Traits::eof();
    Reserve(PutOffset() + 1);
    *this->pptr() = Traits::to_char_type(c);
    this->pbump(1);
    return c;
  }

  std::streamsize xsputn(const CharT* s, std::streamsize n) override {
    if (view_ || n <= 0) return 0;
    const std::size_t count = static_cast<std::size_t>(n);
    Reserve(PutOffset() + count);
    Traits::copy(this->pptr(), s, count);
    Advance(count);
    return n;
  }

  pos_type seekoff(off_type off, std::ios_base::seekdir dir, std::ios_base::openmode which) override {
    const bool in = (which & std::ios_base::in) != 0;
    const bool out = (which & std::ios_base::out) != 0;
    const pos_type fail = pos_type(off_type(-1));
    if ((!in && !out) || (view_ && out) || (in && out && dir == std::ios_base::cur)) return fail;
    SyncEnd();
    const off_type size = static_cast<off_type>(this->size());
    off_type start = 0;
    if (dir == std::ios_base::end)
      start = size;
    else if (dir == std::ios_base::cur)
      start = in ? static_cast<off_type>(this->gptr() - this->eback()) : static_cast<off_type>(PutOffset());
    const off_type target = start + off;
    if (target < 0 || target > size) return fail;
    if (in) this->setg(this->eback(), this->eback() + target, view_ ? this->egptr() : Begin() + end_);
    if (out) SetPut(static_cast<std::size_t>(target));
    return pos_type(target);
  }

  pos_type seekpos(pos_type pos, std::ios_base::openmode which) override {
    return seekoff(off_type(pos), std::ios_base::beg, which);
  }

 private:
  CharT* Begin() { return storage_.data(); }
  std::size_t PutOffset() const { return static_cast<std::size_t>(this->pptr() - this->pbase()); }
  void SyncEnd() {
    if (!view_) end_ = std::max(end_, PutOffset());
  }

  // pbump takes an int; large buffers are advanced in steps.
  void Advance(std::size_t count) {
    while (count > static_cast<std::size_t>(INT_MAX)) {
      this->pbump(INT_MAX);
      count -= static_cast<std::size_t>(INT_MAX);
    }
    this->pbump(static_cast<int>(count));
  }
  void SetPut(std::size_t offset) {
    this->setp(Begin(), Begin() + storage_.size());
    Advance(offset);
  }

  // Grows the owned storage to hold at least `needed` characters, keeping the
  // read and write positions.
  void Reserve(std::size_t needed) {
    if (needed <= storage_.size()) return;
    SyncEnd();
    const std::size_t readOffset = static_cast<std::size_t>(this->gptr() - this->eback());
    const std::size_t putOffset = PutOffset();
    storage_.resize(std::max({needed, storage_.size() * 2, std::size_t{256}}));
    this->setg(Begin(), Begin() + readOffset, Begin() + end_);
    SetPut(putOffset);
  }

  void Reset() {
    this->setg(nullptr, nullptr, nullptr);
    this->setp(nullptr, nullptr);
    storage_.clear();
    end_ = 0;
    view_ = false;
  }

  std::vector<CharT> storage_;  // owned mode only; its size is the capacity
  std::size_t end_ = 0;         // owned mode: characters written (high-water mark)
  bool view_ = false;
};

// An input stream over a read-only view of memory.
template <class CharT, class Traits = std::char_traits<CharT>>
class basic_imemstream : public std::basic_istream<CharT, Traits> {
  using base = std::basic_istream<CharT, Traits>;

 public:
  // An empty stream: the first read meets end-of-file.
  basic_imemstream() : base(nullptr) { this->init(&buf_); }
  basic_imemstream(const CharT* data, std::size_t size) : base(nullptr), buf_(data, size) {
    this->init(&buf_);
  }
  basic_imemstream(basic_imemstream&& other) noexcept : base(std::move(other)), buf_(std::move(other.buf_)) {
    this->set_rdbuf(&buf_);
  }
  basic_imemstream& operator=(basic_imemstream&& other) noexcept {
    base::operator=(std::move(other));
    buf_ = std::move(other.buf_);
    return *this;
  }

  basic_membuf<CharT, Traits>* rdbuf() const { return const_cast<basic_membuf<CharT, Traits>*>(&buf_); }
  std::size_t size() const { return buf_.size(); }

 private:
  basic_membuf<CharT, Traits> buf_;
};

// An input and output stream over an owned, growing buffer: written
// characters are appended, reads start at the beginning.
template <class CharT, class Traits = std::char_traits<CharT>>
class basic_memstream : public std::basic_iostream<CharT, Traits> {
  using base = std::basic_iostream<CharT, Traits>;

 public:
  basic_memstream() : base(nullptr) { this->init(&buf_); }
  basic_memstream(basic_memstream&& other) noexcept : base(std::move(other)), buf_(std::move(other.buf_)) {
    this->set_rdbuf(&buf_);
  }
  basic_memstream& operator=(basic_memstream&& other) noexcept {
    base::operator=(std::move(other));
    buf_ = std::move(other.buf_);
    return *this;
  }

  basic_membuf<CharT, Traits>* rdbuf() const { return const_cast<basic_membuf<CharT, Traits>*>(&buf_); }
  // Characters written so far.
  std::size_t size() const { return buf_.size(); }

 private:
  basic_membuf<CharT, Traits> buf_;
};

using membuf = basic_membuf<char>;
using imemstream = basic_imemstream<char>;
using memstream = basic_memstream<char>;

}  // namespace qv
