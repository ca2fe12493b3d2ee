#pragma once

// What every part of the database layer shares of Firebird's client library: its master
// interface, its exceptions turned into FbError, and holders that give its objects back.

#include "FbError.h"

#include <firebird/Interface.h>

namespace fb {

Firebird::IMaster* master();
Firebird::IUtil* util();
FbError toError(const Firebird::FbException& e);

// Runs f, turning the client library's exceptions into FbError.
template <class F> auto guarded(F&& f) -> decltype(f())
{
    try {
        return f();
    } catch (const Firebird::FbException& e) {
        throw toError(e);
    }
}

// A status that throws on error, disposed of at the end of its scope.
struct Status {
    Firebird::IStatus* st = master()->getStatus();
    Firebird::ThrowStatusWrapper w{st};
    Status() = default;
    Status(const Status&) = delete;
    Status& operator=(const Status&) = delete;
    ~Status() { st->dispose(); }
    Firebird::ThrowStatusWrapper* operator&() { return &w; }
};

// Releases a reference-counted interface at the end of a scope.
template <class T> struct Ref {
    T* p = nullptr;
    Ref() = default;
    explicit Ref(T* q) : p(q) {}
    Ref(const Ref&) = delete;
    Ref& operator=(const Ref&) = delete;
    ~Ref() { reset(); }
    void reset(T* q = nullptr)
    {
        if (p) drop(p);
        p = q;
    }
    static void drop(Firebird::IXpbBuilder* x) { x->dispose(); }
    template <class U> static void drop(U* x) { x->release(); }
    T* operator->() const { return p; }
    T* get() const { return p; }
};

} // namespace fb
