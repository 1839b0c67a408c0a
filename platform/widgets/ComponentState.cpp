/*
 * Keeps two independent marks on an object as dynamic properties, so an object without them reads
 * as neither loading nor being destroyed.
 */
#include "platform/widgets/ComponentState.h"

#include <QObject>
#include <QVariant>

namespace bcv {

namespace {

constexpr const char *LoadingProperty = "bcvComponentLoading";
constexpr const char *DestroyingProperty = "bcvComponentDestroying";

} // namespace

void SetComponentLoading(QObject *AObject, bool ALoading)
{
    // An invalid QVariant removes the dynamic property, so unmarking leaves nothing behind on the
    // object.
    if (AObject)
        AObject->setProperty(LoadingProperty, ALoading ? QVariant(true) : QVariant());
}

bool IsComponentLoading(const QObject *AObject)
{
    return AObject && AObject->property(LoadingProperty).toBool();
}

void SetComponentDestroying(QObject *AObject)
{
    if (AObject)
        AObject->setProperty(DestroyingProperty, true);
}

bool IsComponentDestroying(const QObject *AObject)
{
    return AObject && AObject->property(DestroyingProperty).toBool();
}

} // namespace bcv
