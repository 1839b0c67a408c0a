// The screen tips of the "Default?" column of the custom fields page: 0 the template default is
// shown, 1 the entity has a value of its own.
#pragma once

#include "gui/ClassScreenTipRepositoryDataModule.h"

namespace bcv {

/// Shared through GetDataModule; main thread.
class TdmCustomFieldDefaultValueFlag : public TScreenTipRepositoryDataModule
{
    Q_OBJECT

public:
    TdmCustomFieldDefaultValueFlag();
    bool ShowDescriptions() const override { return false; }
};

} // namespace bcv
