/*
 * Opens a shared library for a binding set and resolves its exports by name, all or nothing.
 * Loading from the set's file and borrowing another set's module both end in the same binding
 * step, which on failure leaves the set without a module. The Borrowed flag decides who closes:
 * only the set that opened a module passes it to dlclose.
 */
#include "documents/pdf/ExtImagingApiCommon.h"

#include <QFileInfo>

#include <cerrno>
#include <dlfcn.h>

namespace bcv {

namespace {

QString BindFunctions(TImagingLibrarySet &ASet)
{
    ASet.Functions.assign(ASet.FunctionNames.size(), nullptr);
    for (size_t i = 0; i < ASet.FunctionNames.size(); ++i) {
        void *function = dlsym(ASet.Module, ASet.FunctionNames[i]);
        if (!function) {
            // One missing export empties the whole list, so a set never keeps a partly filled
            // table.
            ASet.Functions.clear();
            return QStringLiteral("Failed to obtain ") + ASet.DisplayName + QStringLiteral(" library methods: ")
                + QStringLiteral("Method ") + QLatin1String(ASet.FunctionNames[i]) + QStringLiteral(" not found");
        }
        ASet.Functions[i] = function;
    }
    ASet.Loaded = true;
    return {};
}

QString BindOrRelease(TImagingLibrarySet &ASet)
{
    QString error = BindFunctions(ASet);
    if (!error.isEmpty()) {
        if (!ASet.Borrowed && ASet.Module)
            dlclose(ASet.Module);
        ASet.Module = nullptr;
        ASet.Borrowed = false;
    }
    return error;
}

} // namespace

QString LoadImagingLibrary(TImagingLibrarySet &ASet)
{
    if (ASet.Loaded)
        return {};
    // A module already present is bound as it is, without opening the file.
    if (!ASet.Module) {
        if (!QFileInfo(ASet.FilePath).isFile())
            return ASet.DisplayName + QStringLiteral(" library file not found: ") + ASet.FilePath;
        // Cleared so that an older error is not reported as this one.
        errno = 0;
        ASet.Module
            = dlopen(QFileInfo(ASet.FilePath).absoluteFilePath().toLocal8Bit().constData(), RTLD_NOW | RTLD_LOCAL);
        if (!ASet.Module) {
            // Saved before the message is built, since that work may change errno. Code 2 prints
            // as 0x00000002.
            const int code = errno;
            return QStringLiteral("Failed to load ") + ASet.DisplayName + QStringLiteral(" library: error code = 0x")
                + QStringLiteral("%1").arg(static_cast<quint32>(code), 8, 16, QLatin1Char('0')).toUpper();
        }
        ASet.Borrowed = false;
    }
    return BindOrRelease(ASet);
}

QString UseImagingModule(TImagingLibrarySet &ASet, void *AModule)
{
    // Closes a module the set opened itself; overwriting the pointer first would lose that handle.
    UnloadImagingLibrary(ASet);
    ASet.Module = AModule;
    ASet.Borrowed = true;
    return BindOrRelease(ASet);
}

void UnloadImagingLibrary(TImagingLibrarySet &ASet)
{
    if (ASet.Module && !ASet.Borrowed)
        dlclose(ASet.Module);
    ASet.Module = nullptr;
    ASet.Borrowed = false;
    ASet.Loaded = false;
    ASet.Functions.clear();
}

} // namespace bcv
