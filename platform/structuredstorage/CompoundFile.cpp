// libgsf pulls in GLib headers whose fields are named like Qt's keyword macros: include it first.
#include <gsf/gsf-infile-msole.h>
#include <gsf/gsf-infile.h>
#include <gsf/gsf-input-memory.h>
#include <gsf/gsf-outfile-msole.h>
#include <gsf/gsf-outfile.h>
#include <gsf/gsf-output-memory.h>
#include <gsf/gsf-utils.h>

#include "platform/structuredstorage/CompoundFile.h"

#include <algorithm>
#include <mutex>

namespace bcv {

namespace {

// Bounds the recursion of AddChildren and ToNode, which both count the root's children as depth 0.
// A storage met at depth 64 is still created or listed, but without its children.
constexpr int MaxDepth = 64;

// libgsf must be initialised before its types are used, so Open and BuildCompoundFile call this
// first. call_once lets them meet on different threads and still run gsf_init a single time.
void EnsureGsf()
{
    static std::once_flag once;
    std::call_once(once, [] { gsf_init(); });
}

// Reads from the start, whatever the current position. A stream of size zero skips the read and
// gives an empty array, so a null result from gsf_input_read can be taken as failure.
QByteArray ReadAll(GsfInput *input)
{
    const gsf_off_t size = gsf_input_size(input);
    if (size < 0)
        return {};
    QByteArray bytes;
    bytes.resize(qsizetype(size));
    gsf_input_seek(input, 0, G_SEEK_SET);
    if (size > 0 && !gsf_input_read(input, size_t(size), reinterpret_cast<guint8 *>(bytes.data())))
        throw ECompoundFileError(QStringLiteral("A stream of the compound file cannot be read"));
    return bytes;
}

void AddChildren(GsfOutfile *parent, const TCompoundNode &node, int depth)
{
    // Each child is closed and released before its next sibling starts, and the recursion finishes
    // a storage's contents before that storage is closed.
    for (const TCompoundNode &child : node.Children) {
        const QByteArray name = child.Name.toUtf8();
        GsfOutput *out = gsf_outfile_new_child(parent, name.constData(), child.IsStorage);
        if (!out)
            throw ECompoundFileError(QStringLiteral("The compound file cannot be written"));
        if (child.IsStorage && depth < MaxDepth)
            AddChildren(GSF_OUTFILE(out), child, depth + 1);
        else if (!child.IsStorage && !child.Data.isEmpty())
            gsf_output_write(out, size_t(child.Data.size()), reinterpret_cast<const guint8 *>(child.Data.constData()));
        gsf_output_close(out);
        g_object_unref(out);
    }
}

} // namespace

// Length decides first, so "cc" comes before "bbbb". The upper-case forms are compared just for
// names of equal length, where "ab" and "AB" count as equal.
bool CompoundNameLess(const QString &A, const QString &B)
{
    if (A.size() != B.size())
        return A.size() < B.size();
    return A.toUpper() < B.toUpper();
}

// Infile holds one reference, released in the destructor body, which runs before the members are
// destroyed. The bytes in Shared therefore outlast the reader that points into them.
struct TCompoundStorage::TImpl {
    GsfInfile *Infile = nullptr;
    std::shared_ptr<QByteArray> Shared;
    ~TImpl()
    {
        if (Infile)
            g_object_unref(Infile);
    }
};

TCompoundStorage::TCompoundStorage(std::unique_ptr<TImpl> AImpl) : FImpl(std::move(AImpl))
{
    const int count = gsf_infile_num_children(FImpl->Infile);
    for (int i = 0; i < count; ++i) {
        const char *name = gsf_infile_name_by_index(FImpl->Infile, i);
        if (!name)
            continue;
        GsfInput *child = gsf_infile_child_by_index(FImpl->Infile, i);
        if (!child)
            continue;
        // libgsf reports a negative child count for a stream, so being a GsfInfile is not enough
        // to make the child a storage.
        const bool storage = GSF_IS_INFILE(child) && gsf_infile_num_children(GSF_INFILE(child)) >= 0;
        g_object_unref(child);
        FElements.append({QString::fromUtf8(name), storage});
    }
    std::stable_sort(FElements.begin(), FElements.end(),
        [](const TElement &a, const TElement &b) { return CompoundNameLess(a.Name, b.Name); });
}

TCompoundStorage::~TCompoundStorage() = default;

std::unique_ptr<TCompoundStorage> TCompoundStorage::Open(const QByteArray &ABytes)
{
    EnsureGsf();
    auto impl = std::make_unique<TImpl>();
    // Keeps the buffer alive for the reader: the memory input is created with FALSE, so it neither
    // copies nor frees the bytes.
    impl->Shared = std::make_shared<QByteArray>(ABytes);
    GsfInput *input = gsf_input_memory_new(
        reinterpret_cast<const guint8 *>(impl->Shared->constData()), gsf_off_t(impl->Shared->size()), FALSE);
    GError *error = nullptr;
    GsfInfile *infile = input ? gsf_infile_msole_new(input, &error) : nullptr;
    if (input)
        g_object_unref(input);
    if (error)
        g_error_free(error);
    if (!infile)
        throw ECompoundFileError(QStringLiteral("The data is not a compound file"));
    impl->Infile = infile;
    return std::unique_ptr<TCompoundStorage>(new TCompoundStorage(std::move(impl)));
}

std::unique_ptr<TCompoundStorage> TCompoundStorage::OpenStorage(const QString &AName) const
{
    GsfInput *child = gsf_infile_child_by_name(FImpl->Infile, AName.toUtf8().constData());
    if (!child)
        return nullptr;
    if (!GSF_IS_INFILE(child) || gsf_infile_num_children(GSF_INFILE(child)) < 0) {
        g_object_unref(child);
        return nullptr;
    }
    auto impl = std::make_unique<TImpl>();
    impl->Shared = FImpl->Shared;
    // The reference from gsf_infile_child_by_name passes to impl, whose destructor releases it, so
    // this path has no unref.
    impl->Infile = GSF_INFILE(child);
    return std::unique_ptr<TCompoundStorage>(new TCompoundStorage(std::move(impl)));
}

// Turns the exception of ReadAll into false, so that the child is released on both paths. On such
// a failure ABytes keeps its former value, since the assignment is not reached.
bool TCompoundStorage::ReadStream(const QString &AName, QByteArray &ABytes) const
{
    GsfInput *child = gsf_infile_child_by_name(FImpl->Infile, AName.toUtf8().constData());
    if (!child)
        return false;
    bool ok = true;
    try {
        ABytes = ReadAll(child);
    } catch (const ECompoundFileError &) {
        ok = false;
    }
    g_object_unref(child);
    return ok;
}

TCompoundNode TCompoundStorage::ToNode() const
{
    struct Walk {
        static void Fill(const TCompoundStorage &storage, TCompoundNode &node, int depth)
        {
            // A stream that cannot be read stays in the tree with empty data, and a storage that
            // cannot be opened stays without children; the walk goes on with the next element.
            for (const TElement &element : storage.Elements()) {
                TCompoundNode child;
                child.Name = element.Name;
                child.IsStorage = element.IsStorage;
                if (element.IsStorage) {
                    if (depth < MaxDepth)
                        if (auto sub = storage.OpenStorage(element.Name))
                            Fill(*sub, child, depth + 1);
                } else {
                    storage.ReadStream(element.Name, child.Data);
                }
                node.Children.append(child);
            }
        }
    };
    TCompoundNode root;
    root.IsStorage = true;
    Walk::Fill(*this, root, 0);
    return root;
}

QByteArray BuildCompoundFile(const TCompoundNode &ARoot)
{
    EnsureGsf();
    GsfOutput *memory = gsf_output_memory_new();
    GsfOutfile *outfile = gsf_outfile_msole_new(memory);
    if (!outfile) {
        g_object_unref(memory);
        throw ECompoundFileError(QStringLiteral("The compound file cannot be written"));
    }
    try {
        AddChildren(outfile, ARoot, 0);
    } catch (...) {
        gsf_output_close(GSF_OUTPUT(outfile));
        g_object_unref(outfile);
        g_object_unref(memory);
        throw;
    }
    // Closing completes the compound file in memory, so the bytes are taken afterwards. They are
    // copied because the buffer belongs to memory, which is released next.
    gsf_output_close(GSF_OUTPUT(outfile));
    g_object_unref(outfile);
    const QByteArray bytes(reinterpret_cast<const char *>(gsf_output_memory_get_bytes(GSF_OUTPUT_MEMORY(memory))),
        qsizetype(gsf_output_size(memory)));
    g_object_unref(memory);
    return bytes;
}

} // namespace bcv
