// The closure and method types that carry work between threads and subscribers between objects.
#pragma once

#include <array>
#include <cstring>
#include <functional>
#include <typeinfo>

namespace bcv {

/// A parameterless closure. Closures never compare equal to each other.
using TReferenceToProcedure = std::function<void()>;

/// A bound method: an object and one of its member functions, compared by both (two methods are equal
/// when they name the same member function of the same object). A value type; any thread may call it
/// while the object lives. The object is borrowed, never owned.
template<typename... Args> class TMethod
{
public:
    TMethod() = default;

    template<class C>
    TMethod(C *AObject, void (C::*AMethod)(Args...))
        : FObject(AObject), FCall([AObject, AMethod](Args... args) { (AObject->*AMethod)(args...); })
    {
        SetCode(typeid(AMethod), &AMethod, sizeof(AMethod));
    }

    template<class C>
    TMethod(const C *AObject, void (C::*AMethod)(Args...) const)
        : FObject(AObject), FCall([AObject, AMethod](Args... args) { (AObject->*AMethod)(args...); })
    {
        SetCode(typeid(AMethod), &AMethod, sizeof(AMethod));
    }

    /// A closure standing for a method: equal to another made with the same object and code key. For
    /// subscribers that are closures but must be removable by their owner.
    static TMethod Keyed(const void *AObject, const void *ACodeKey, std::function<void(Args...)> ACall)
    {
        TMethod m;
        m.FObject = AObject;
        m.FCall = std::move(ACall);
        m.SetCode(typeid(void), &ACodeKey, sizeof(ACodeKey));
        return m;
    }

    bool IsEmpty() const { return !FCall; }
    explicit operator bool() const { return static_cast<bool>(FCall); }
    /// The object the method is bound to.
    const void *Object() const { return FObject; }
    /// True when this is the given member function of any object.
    template<class C> bool IsCode(void (C::*AMethod)(Args...)) const
    {
        return FCodeType && *FCodeType == typeid(AMethod) && std::memcmp(FCode.data(), &AMethod, sizeof(AMethod)) == 0;
    }

    void operator()(Args... args) const { FCall(args...); }

    friend bool operator==(const TMethod &a, const TMethod &b)
    {
        if (!a.FCodeType || !b.FCodeType)
            return !a.FCodeType && !b.FCodeType;
        return a.FObject == b.FObject && *a.FCodeType == *b.FCodeType && a.FCode == b.FCode;
    }

private:
    void SetCode(const std::type_info &AType, const void *ACode, std::size_t ASize)
    {
        static_assert(sizeof(void(TMethod::*)()) <= sizeof(FCode));
        FCodeType = &AType;
        std::memcpy(FCode.data(), ACode, ASize);
    }

    const void *FObject = nullptr;
    const std::type_info *FCodeType = nullptr;
    // Member-function pointers have no portable order or hash, but their bytes identify them.
    std::array<unsigned char, 2 * sizeof(void *)> FCode {};
    std::function<void(Args...)> FCall;
};

/// A parameterless method of an object.
using TProcedureOfObject = TMethod<>;

} // namespace bcv
