// The screen-tip modules of the audit log's grid columns: the kind of entity an action concerns and
// its error indicator, built from the tips the security folder keeps with each.
#pragma once

#include "gui/StatusScreenTips.h"

namespace bcv {

/// One tip per entity kind, index = kind; the unknown kind's tip has no header. Shows descriptions.
/// Main thread; obtained through TScreenTipRepositoryDataModule::GetDataModule, which owns it.
class TdmUserActionEntityType : public TStatusScreenTipDataModule
{
    Q_OBJECT
public:
    TdmUserActionEntityType();
};

/// Tips of eiClear (no header), eiWarning "Warning" and eiError "Error". Shows no descriptions.
/// Main thread; obtained through TScreenTipRepositoryDataModule::GetDataModule, which owns it.
class TdmErrorIndicator : public TStatusScreenTipDataModule
{
    Q_OBJECT
public:
    TdmErrorIndicator();
};

} // namespace bcv
