// What the file-type routines need of the imaging subsystem: whether its libraries load, and the file
// masks of the image formats it reads. The imaging subsystem registers its implementation at start-up.
//
// Any thread may call the routines. Until an implementation is registered the libraries count as not
// loaded and no image masks exist. Nothing here throws.
#pragma once

#include <QString>
#include <memory>

namespace bcv {

/// The imaging subsystem's side of the file-type routines. Implementations are thread-safe.
class TImagingServices
{
public:
    virtual ~TImagingServices() = default;
    /// Loads the imaging libraries once; an error text, empty on success.
    virtual QString LoadOcrDll() = 0;
    /// ";"-separated masks ("*.png;*.tif;…") of the formats the image library reads, then
    /// ";*.wmf;*.emf", and ";*.pdf" when AIncludePdf.
    virtual QString GetImageLibraryFileMasks(bool AIncludePdf) = 0;
};

/// Registers the implementation (null: none) and returns the previous one. Register before the first
/// use of the extension dictionary (ShellRoutines.h), which is built once.
std::shared_ptr<TImagingServices> SetImagingServices(std::shared_ptr<TImagingServices> AServices);

/// The registered implementation's answer, or "The imaging library is not available." without one.
QString LoadOcrDll();
/// The registered implementation's masks; empty without one.
QString GetImageLibraryFileMasks(bool AIncludePdf);

} // namespace bcv
