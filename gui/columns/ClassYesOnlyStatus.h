// The screen tips of Boolean status columns: "False" and "True", headers only.
#pragma once

#include "gui/ClassScreenTipRepositoryDataModule.h"

namespace bcv {

/// Two tips, index 0 "False" and 1 "True". Shared through GetDataModule; main thread.
class TdmYesOnlyStatus : public TScreenTipRepositoryDataModule
{
    Q_OBJECT

public:
    TdmYesOnlyStatus();
    bool ShowDescriptions() const override { return false; }
};

} // namespace bcv
