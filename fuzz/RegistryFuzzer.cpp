// Reads the stored registry files and .reg files for import: they may raise ERegistryException, never
// crash or read out of bounds; a stored tree serialises and reads back the same, and the changes of a
// .reg file apply to a tree.
#include "fuzz/FuzzSupport.h"
#include "platform/registry/RegFile.h"
#include "platform/registry/RegistryTree.h"

using namespace bcv;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 1)
        return 0;
    const QByteArray bytes = fuzz::Bytes(data + 1, size - 1);
    const QString name = QStringLiteral("fuzz");
    try {
        if (data[0] % 2 == 0) {
            const TRegNode tree = ParseRegTree(TRegRoot::HKEY_CURRENT_USER, bytes, name);
            const QByteArray stored = SerializeRegTree(TRegRoot::HKEY_CURRENT_USER, tree);
            const QByteArray again = SerializeRegTree(
                TRegRoot::HKEY_CURRENT_USER, ParseRegTree(TRegRoot::HKEY_CURRENT_USER, stored, name));
            fuzz::Require(stored == again, "a stored tree reads back the same");
        } else {
            TRegNode tree;
            for (const TRegFileChange &change : ParseRegFile(bytes, name))
                ApplyRegFileChange(tree, change);
        }
    } catch (const Exception &) { }
    return 0;
}
