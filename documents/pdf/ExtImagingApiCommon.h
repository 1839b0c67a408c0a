// The loader shared by the OCR library's binding sets: a set names a library file and the exports it
// needs, loads the file with dlopen (or borrows a module another set loaded) and binds every export by
// name, reporting failures as text.
//
// Threads: loading runs on the main thread before imaging work starts; worker threads only read the
// bound function pointers afterwards. Loading is not guarded against two threads at once.
#pragma once

#include <QString>
#include <vector>

namespace bcv {

/// One binding set: its library file, module and bound functions.
struct TImagingLibrarySet {
    QString DisplayName; ///< the file name used in messages
    QString FilePath; ///< full path of the set's own library file
    std::vector<const char *> FunctionNames; ///< bound in this order
    std::vector<void *> Functions; ///< one per name once loaded
    void *Module = nullptr;
    bool Borrowed = false; ///< the module belongs to another set: never closed by this one
    bool Loaded = false;

    /// The bound function at AIndex of FunctionNames, cast to its type.
    template<typename TFunction> TFunction Function(size_t AIndex) const
    {
        return reinterpret_cast<TFunction>(Functions.at(AIndex));
    }
};

/// Loads the set from its own file and binds its functions; the error text, empty on success.
QString LoadImagingLibrary(TImagingLibrarySet &ASet);
/// Unloads the set, takes AModule as borrowed and binds the set's functions from it.
QString UseImagingModule(TImagingLibrarySet &ASet, void *AModule);
/// Forgets the bound functions; closes the module only when the set owns it.
void UnloadImagingLibrary(TImagingLibrarySet &ASet);

} // namespace bcv
