#include "foundation/files/ImagingServices.h"

#include <mutex>

namespace bcv {

namespace {

std::mutex GServicesLock;
std::shared_ptr<TImagingServices> GServices; // guarded by GServicesLock

std::shared_ptr<TImagingServices> CurrentServices()
{
    std::lock_guard guard(GServicesLock);
    return GServices;
}

} // namespace

std::shared_ptr<TImagingServices> SetImagingServices(std::shared_ptr<TImagingServices> AServices)
{
    std::lock_guard guard(GServicesLock);
    return std::exchange(GServices, std::move(AServices));
}

QString LoadOcrDll()
{
    // Called outside the lock: loading a library may take long and may call back.
    if (auto services = CurrentServices())
        return services->LoadOcrDll();
    return QStringLiteral("The imaging library is not available.");
}

QString GetImageLibraryFileMasks(bool AIncludePdf)
{
    if (auto services = CurrentServices())
        return services->GetImageLibraryFileMasks(AIncludePdf);
    return QString();
}

} // namespace bcv
