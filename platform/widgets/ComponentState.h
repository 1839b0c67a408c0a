// Whether a window or frame is still being built or already being destroyed, which Qt does not tell:
// code that may run during those phases (handlers, updates) asks before it touches the object.
#pragma once

class QObject;

namespace bcv {

/// A window's constructor marks it loading until its controls exist and unmarks it at the end; a
/// window's destructor marks it destroying first thing. Main thread; the marks live on the object
/// (a dynamic property), so any QObject can carry them. A null object is neither.
void SetComponentLoading(QObject *AObject, bool ALoading);
bool IsComponentLoading(const QObject *AObject);
void SetComponentDestroying(QObject *AObject);
bool IsComponentDestroying(const QObject *AObject);

} // namespace bcv
