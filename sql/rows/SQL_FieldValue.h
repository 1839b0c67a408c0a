// The value of one field as a row stores it: 16 bytes with the Variant's type code and the modified
// mark; numbers inline, texts as a reference to their (implicitly shared) character data, byte arrays in
// their own storage.
#pragma once

#include "foundation/core/Variant.h"

#include <limits>
#include <new>
#include <stdexcept>
#include <utility>

namespace bcv {

/// One thread at a time. Get gives back a Variant equal to the one Set stored (type code included).
class TSQL_FieldValue
{
public:
    TSQL_FieldValue() : FInt(0) { }
    explicit TSQL_FieldValue(const Variant &AValue, bool AModified = true) : FModified(AModified), FInt(0)
    {
        Set(AValue);
    }
    TSQL_FieldValue(const TSQL_FieldValue &AOther) : FModified(AOther.FModified), FInt(0) { CopyValue(AOther); }
    TSQL_FieldValue(TSQL_FieldValue &&AOther) noexcept
        : FType(AOther.FType),
          FKind(AOther.FKind),
          FModified(AOther.FModified),
          FTextSize(AOther.FTextSize),
          FInt(AOther.FInt)
    {
        AOther.FKind = kNone;
        AOther.FType = varNull;
    }
    TSQL_FieldValue &operator=(const TSQL_FieldValue &AOther)
    {
        if (this != &AOther) {
            CopyValue(AOther);
            FModified = AOther.FModified;
        }
        return *this;
    }
    TSQL_FieldValue &operator=(TSQL_FieldValue &&AOther) noexcept
    {
        if (this != &AOther) {
            Free();
            FType = AOther.FType;
            FKind = AOther.FKind;
            FModified = AOther.FModified;
            FTextSize = AOther.FTextSize;
            FInt = AOther.FInt;
            AOther.FKind = kNone;
            AOther.FType = varNull;
        }
        return *this;
    }
    ~TSQL_FieldValue() { Free(); }

    Variant Get() const;
    /// Stores the value; the modified mark is left as it is.
    void Set(const Variant &AValue);

    quint16 VarType() const { return FType; }
    bool IsNull() const { return FType == varNull; }
    /// The integer of an integer type (not Boolean or currency).
    bool HoldsInteger() const { return FKind == kInteger && FType != varBoolean && FType != varCurrency; }
    qint64 Integer() const { return FInt; }
    /// Whether the value is a UTF-16 text; Text() then gives it (sharing its characters).
    bool HoldsText() const { return FKind == kText; }
    QString Text() const;

    bool Modified() const { return FModified; }
    void SetModified(bool AModified) { FModified = AModified; }

private:
    enum : quint8 { kNone, kInteger, kDouble, kText, kBytes, kOther };

    void Free() noexcept;
    void CopyValue(const TSQL_FieldValue &AOther);
    /// Holds the text's characters (a reference, or a copy when they are not a heap block of their own).
    void SetText(const QString &AText);

    quint16 FType = varNull;
    quint8 FKind = kNone;
    bool FModified = true;
    // A text's length; -1 for the null text. Its characters start at the beginning of FText's block.
    qint32 FTextSize = 0;
    union {
        qint64 FInt;
        double FDouble;
        QArrayData *FText; // null for an empty text
        QByteArray *FBytes;
        Variant *FOther;
    };
};

static_assert(sizeof(TSQL_FieldValue) == 16);

/// The cells of one row: a vector of 16 bytes (pointer, count, room) where std::vector takes 24, as every
/// row holds one. Copies take exactly the room their cells need.
class TSQL_FieldValues
{
public:
    TSQL_FieldValues() = default;
    TSQL_FieldValues(const TSQL_FieldValues &AOther) { Assign(AOther.FData, AOther.FSize); }
    TSQL_FieldValues(TSQL_FieldValues &&AOther) noexcept
        : FData(std::exchange(AOther.FData, nullptr)),
          FSize(std::exchange(AOther.FSize, 0)),
          FCapacity(std::exchange(AOther.FCapacity, 0))
    { }
    TSQL_FieldValues &operator=(const TSQL_FieldValues &AOther)
    {
        if (this != &AOther) {
            TSQL_FieldValues copy(AOther);
            Swap(copy);
        }
        return *this;
    }
    TSQL_FieldValues &operator=(TSQL_FieldValues &&AOther) noexcept
    {
        TSQL_FieldValues taken(std::move(AOther));
        Swap(taken);
        return *this;
    }
    ~TSQL_FieldValues() { Release(); }

    int size() const { return FSize; }
    bool empty() const { return FSize == 0; }
    TSQL_FieldValue &operator[](size_t AIndex) { return FData[AIndex]; }
    const TSQL_FieldValue &operator[](size_t AIndex) const { return FData[AIndex]; }
    void reserve(size_t ACapacity)
    {
        if (ACapacity > size_t(FCapacity))
            Grow(ACapacity);
    }
    void push_back(TSQL_FieldValue &&AValue)
    {
        if (FSize == FCapacity)
            Grow(FCapacity < 4 ? 4 : size_t(FCapacity) * 2);
        new (FData + FSize) TSQL_FieldValue(std::move(AValue));
        ++FSize;
    }
    void clear() { Release(); }

private:
    void Swap(TSQL_FieldValues &AOther) noexcept
    {
        std::swap(FData, AOther.FData);
        std::swap(FSize, AOther.FSize);
        std::swap(FCapacity, AOther.FCapacity);
    }
    void Assign(const TSQL_FieldValue *AData, int ASize)
    {
        if (ASize == 0)
            return;
        FData = static_cast<TSQL_FieldValue *>(::operator new(sizeof(TSQL_FieldValue) * size_t(ASize)));
        FCapacity = ASize;
        for (; FSize < ASize; ++FSize) // a failed copy leaves FSize cells for the destructor
            new (FData + FSize) TSQL_FieldValue(AData[FSize]);
    }
    void Grow(size_t ACapacity)
    {
        if (ACapacity > size_t(std::numeric_limits<int>::max()))
            throw std::length_error("too many fields in one row");
        auto *data = static_cast<TSQL_FieldValue *>(::operator new(sizeof(TSQL_FieldValue) * ACapacity));
        for (int i = 0; i < FSize; ++i) {
            new (data + i) TSQL_FieldValue(std::move(FData[i]));
            FData[i].~TSQL_FieldValue();
        }
        ::operator delete(FData);
        FData = data;
        FCapacity = int(ACapacity);
    }
    void Release() noexcept
    {
        for (int i = 0; i < FSize; ++i)
            FData[i].~TSQL_FieldValue();
        ::operator delete(FData);
        FData = nullptr;
        FSize = FCapacity = 0;
    }

    TSQL_FieldValue *FData = nullptr;
    int FSize = 0;
    int FCapacity = 0;
};

} // namespace bcv
