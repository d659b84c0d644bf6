// Passwords in memory: a text whose bytes are wiped when it is cleared,
// destroyed or moved to a larger buffer, and the process kept from the
// user's other processes while it holds one. The wiping and the guard are
// each port's: explicit_bzero and prctl (host/linux/Secret.cpp),
// SecureZeroMemory (host/windows/Secret.cpp).
#pragma once

#include <cstddef>
#include <new>
#include <string>
#include <string_view>
#include <utility>

namespace host {

// Overwrites `size` bytes with zeros, in a way that the compiler does not
// leave out because the bytes are not read again.
void WipeBytes(void* bytes, size_t size);

// Keeps the other processes of the same user from reading this process's
// memory: on Linux it is made not dumpable (no ptrace attach, no
// /proc/PID/mem, no core dump); Windows has nothing of the kind.
void GuardSecrets();

// An allocator that wipes every buffer it gives back, so that a text that
// grows leaves no copy of itself behind in freed memory.
template <class T>
struct WipingAllocator {
  using value_type = T;
  WipingAllocator() = default;
  template <class U>
  WipingAllocator(const WipingAllocator<U>&) {}
  T* allocate(size_t n) { return static_cast<T*>(::operator new(n * sizeof(T))); }
  void deallocate(T* p, size_t n) {
    WipeBytes(p, n * sizeof(T));
    ::operator delete(p);
  }
  template <class U>
  bool operator==(const WipingAllocator<U>&) const { return true; }
  template <class U>
  bool operator!=(const WipingAllocator<U>&) const { return false; }
};

// A secret text: the members of std::basic_string that the host needs, over
// a wiping allocator. A short text lives inside the object itself, where
// the allocator never sees it, so clearing and destroying wipe the whole
// capacity too; a move wipes what the source kept.
template <class Char>
class BasicSecret {
 public:
  using String = std::basic_string<Char, std::char_traits<Char>, WipingAllocator<Char>>;
  using View = std::basic_string_view<Char>;
  static constexpr size_t npos = View::npos;

  BasicSecret() = default;
  BasicSecret(const Char* text, size_t size) : text_(text, size) {}
  explicit BasicSecret(View text) : text_(text.data(), text.size()) {}
  BasicSecret(const BasicSecret&) = default;
  BasicSecret(BasicSecret&& other) noexcept : text_(std::move(other.text_)) {
    other.clear();
  }
  BasicSecret& operator=(const BasicSecret& other) {
    if (this != &other) assign(other.data(), other.size());
    return *this;
  }
  BasicSecret& operator=(BasicSecret&& other) noexcept {
    if (this != &other) {
      clear();
      text_ = std::move(other.text_);
      other.clear();
    }
    return *this;
  }
  ~BasicSecret() { clear(); }

  // Empty, every byte it held zero.
  void clear() {
    text_.resize(text_.capacity());
    WipeBytes(&text_[0], text_.size() * sizeof(Char));
    text_.clear();
  }
  void assign(const Char* text, size_t size) {
    clear();
    text_.assign(text, size);
  }
  void append(const Char* text, size_t size) { text_.append(text, size); }
  void push_back(Char c) { text_.push_back(c); }
  void pop_back() { text_.pop_back(); }
  void resize(size_t size) { text_.resize(size); }
  void reserve(size_t size) { text_.reserve(size); }

  size_t size() const { return text_.size(); }
  bool empty() const { return text_.empty(); }
  Char back() const { return text_.back(); }
  Char* data() { return &text_[0]; }
  const Char* data() const { return text_.data(); }
  const Char* c_str() const { return text_.c_str(); }
  View view() const { return View(text_.data(), text_.size()); }
  size_t find(Char c, size_t from = 0) const { return text_.find(c, from); }
  BasicSecret substr(size_t from, size_t count = npos) const {
    return BasicSecret(view().substr(from, count));
  }
  bool operator==(const BasicSecret& other) const { return view() == other.view(); }

 private:
  String text_;
};

// A password or a file that holds passwords: UTF-8, or the module's code
// page where a name says so.
using Secret = BasicSecret<char>;

}  // namespace host
