/*
 * Holds the toolkit's reference counting and a few shared basic types. ReferenceCounted starts
 * each object at one reference, held by whoever made it. remember() adds one, and forget() removes
 * one and deletes the object at zero, after beforeDelete(). SharedPointer holds one such
 * reference, either adding its own or adopting the creator's through owned() or makeOwned(), and
 * releases it in its destructor. UTF8String wraps a std::string and treats a null pointer as empty
 * text.
 */
#pragma once
// Reference counting and the small vocabulary every toolkit header shares.
#include <cstdint>
#include <string>
#include <utility>

namespace VSTGUI {

using CCoord = double;
using IdStringPtr = const char*;
using UTF8StringPtr = const char*;
using CViewAttributeID = std::uint32_t;

enum CMessageResult { kMessageUnknown = 0, kMessageNotified = 1 };

// An object counted by remember()/forget(); born with one reference, which its
// creator owns. forget() of the last reference deletes it.
class ReferenceCounted {
public:
    ReferenceCounted() = default;
    // A copy is a new object, so it starts with its own single reference instead of the source's
    // count.
    ReferenceCounted(const ReferenceCounted&) : count_(1) {}
    // Assignment leaves the count alone, since references belong to an object and not to its
    // value.
    ReferenceCounted& operator=(const ReferenceCounted&) { return *this; }
    virtual ~ReferenceCounted() noexcept = default;

    virtual void remember() { ++count_; }
    virtual void forget()
    {
        if (--count_ == 0) {
            // Runs while the object is still whole, so overrides can release what they hold before
            // the destructors run.
            beforeDelete();
            delete this;
        }
    }
    std::int32_t getNbReference() const { return count_; }

protected:
    virtual void beforeDelete() {}

private:
    std::int32_t count_ = 1;
};

class CBaseObject : public ReferenceCounted {
public:
    CBaseObject() = default;
    CBaseObject(const CBaseObject&) = default;
    // Messages between objects (timers notify their target this way).
    virtual CMessageResult notify(CBaseObject* /*sender*/, IdStringPtr /*message*/)
    {
        return kMessageUnknown;
    }
    virtual CBaseObject* newCopy() const { return nullptr; }
};

// A counted reference: remembers what it holds (unless adopted with owned())
// and forgets it when released.
template <class I>
class SharedPointer {
public:
    SharedPointer() noexcept = default;
    // remember = false adopts a reference the caller already owns. A null ptr is held without
    // counting.
    SharedPointer(I* ptr, bool remember = true) noexcept : ptr_(ptr)
    {
        if (ptr_ && remember)
            ptr_->remember();
    }
    SharedPointer(std::nullptr_t) noexcept {}
    SharedPointer(const SharedPointer& other) noexcept : SharedPointer(other.ptr_) {}
    template <class T>
    SharedPointer(const SharedPointer<T>& other) noexcept : SharedPointer(other.get())
    {
    }
    // Moving hands over the held reference unchanged: the source becomes null and no count
    // changes.
    SharedPointer(SharedPointer&& other) noexcept : ptr_(std::exchange(other.ptr_, nullptr)) {}
    template <class T>
    SharedPointer(SharedPointer<T>&& other) noexcept : ptr_(other.take())
    {
    }
    ~SharedPointer() noexcept
    {
        if (ptr_)
            ptr_->forget();
    }

    SharedPointer& operator=(I* ptr) noexcept
    {
        if (ptr != ptr_) {
            // Remembering the new object before forgetting the old keeps it alive when the old
            // object held its only other reference.
            if (ptr)
                ptr->remember();
            if (ptr_)
                ptr_->forget();
            ptr_ = ptr;
        }
        return *this;
    }
    SharedPointer& operator=(const SharedPointer& other) noexcept { return *this = other.ptr_; }
    template <class T>
    SharedPointer& operator=(const SharedPointer<T>& other) noexcept
    {
        return *this = other.get();
    }
    SharedPointer& operator=(SharedPointer&& other) noexcept
    {
        if (this != &other) {
            if (ptr_)
                ptr_->forget();
            ptr_ = std::exchange(other.ptr_, nullptr);
        }
        return *this;
    }
    template <class T>
    SharedPointer& operator=(SharedPointer<T>&& other) noexcept
    {
        if (ptr_)
            ptr_->forget();
        ptr_ = other.take();
        return *this;
    }
    // The cast routes to the pointer assignment above, because a plain nullptr here would select
    // this operator again.
    SharedPointer& operator=(std::nullptr_t) noexcept { return *this = static_cast<I*>(nullptr); }

    I* get() const noexcept { return ptr_; }
    I* operator->() const noexcept { return ptr_; }
    I& operator*() const noexcept { return *ptr_; }
    operator I*() const noexcept { return ptr_; }
    explicit operator bool() const noexcept { return ptr_ != nullptr; }

    template <class T>
    T* cast() const
    {
        return dynamic_cast<T*>(ptr_);
    }
    // Gives up the reference without forgetting it.
    I* take() noexcept { return std::exchange(ptr_, nullptr); }

private:
    I* ptr_ = nullptr;
};

// Adopts the creator's reference of a new object.
template <class I>
SharedPointer<I> owned(I* p) noexcept
{
    // owned(new CBitmap(...)) leaves the count at 1, held by the pointer, where shared() of the
    // same object would raise it to 2.
    return SharedPointer<I>(p, false);
}

template <class I>
SharedPointer<I> shared(I* p) noexcept
{
    return SharedPointer<I>(p, true);
}

template <class I, class... Args>
SharedPointer<I> makeOwned(Args&&... args)
{
    return SharedPointer<I>(new I(std::forward<Args>(args)...), false);
}

// A text as the toolkit passes it around: UTF-8 bytes.
class UTF8String {
public:
    // Null becomes empty text, and operator== against a null pointer also compares with empty, so
    // UTF8String() == nullptr is true.
    UTF8String(UTF8StringPtr s = nullptr) : s_(s ? s : "") {}
    UTF8String(const std::string& s) : s_(s) {}
    UTF8String(std::string&& s) : s_(std::move(s)) {}
    const std::string& getString() const { return s_; }
    UTF8StringPtr data() const { return s_.c_str(); }
    UTF8StringPtr get() const { return s_.c_str(); }
    operator UTF8StringPtr() const { return s_.c_str(); }
    operator const std::string&() const { return s_; }
    std::size_t length() const { return s_.size(); }
    bool empty() const { return s_.empty(); }
    bool operator==(const UTF8String& o) const { return s_ == o.s_; }
    bool operator!=(const UTF8String& o) const { return s_ != o.s_; }
    bool operator==(UTF8StringPtr o) const { return s_ == (o ? o : ""); }
    bool operator!=(UTF8StringPtr o) const { return !(*this == o); }
    UTF8String& operator+=(const UTF8String& o)
    {
        s_ += o.s_;
        return *this;
    }

private:
    std::string s_;
};

// newCopy() of a class made by its copy constructor.
#define CLASS_METHODS(name, parent) \
    VSTGUI::CBaseObject* newCopy() const override { return new name(*this); }
// Both forms ignore parent. The copying form uses name's copy constructor, which through
// ReferenceCounted starts the copy at one reference.
#define CLASS_METHODS_NOCOPY(name, parent) \
    VSTGUI::CBaseObject* newCopy() const override { return nullptr; }

} // namespace VSTGUI
