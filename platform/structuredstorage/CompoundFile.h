// Compound files (structured storage): a tree of storages and streams read wholly from bytes, and
// built into bytes. Over libgsf; only CompoundFile.cpp includes it.
#pragma once

#include "foundation/core/Exception.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <memory>

namespace bcv {

/// Raised for bytes that are not a compound file.
class ECompoundFileError : public Exception
{
public:
    using Exception::Exception;
};

/// One element of a compound file held in memory: a storage with its children or a stream with its bytes.
struct TCompoundNode {
    QString Name;
    bool IsStorage = false;
    QByteArray Data;
    QList<TCompoundNode> Children;
};

/// A storage of an open compound file. Reads are bounded by the file's bytes. One thread at a time;
/// storages opened from it share the file and may outlive it.
class TCompoundStorage
{
public:
    struct TElement {
        QString Name;
        bool IsStorage = false;
    };

    /// The root storage of the bytes; ECompoundFileError when they are not a compound file.
    static std::unique_ptr<TCompoundStorage> Open(const QByteArray &ABytes);
    ~TCompoundStorage();
    TCompoundStorage(const TCompoundStorage &) = delete;
    TCompoundStorage &operator=(const TCompoundStorage &) = delete;

    /// The children in the compound file's own order: by name length, then by the upper-case names.
    const QList<TElement> &Elements() const { return FElements; }
    /// The child storage; none when it is missing or cannot be opened.
    std::unique_ptr<TCompoundStorage> OpenStorage(const QString &AName) const;
    /// The child stream's bytes; false when it is missing or cannot be read.
    bool ReadStream(const QString &AName, QByteArray &ABytes) const;
    /// This storage and everything below it as a tree (depth limited to 64 levels).
    TCompoundNode ToNode() const;

private:
    struct TImpl;
    explicit TCompoundStorage(std::unique_ptr<TImpl> AImpl);
    std::unique_ptr<TImpl> FImpl;
    QList<TElement> FElements;
};

/// The compound file whose root storage holds the node's children. ECompoundFileError when it cannot
/// be written.
QByteArray BuildCompoundFile(const TCompoundNode &ARoot);

/// The compound-file order of two element names.
bool CompoundNameLess(const QString &A, const QString &B);

} // namespace bcv
