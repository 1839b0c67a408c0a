#include "gui/UserActionScreenTips.h"

// Only the header data of these units is used, so bcv_gui needs no link to bcv_security.
#include "security/ClassErrorIndicator.h"
#include "security/ClassUserActionEntityType.h"

namespace bcv {

TdmUserActionEntityType::TdmUserActionEntityType() : TStatusScreenTipDataModule(UserActionEntityTypeScreenTips) { }

TdmErrorIndicator::TdmErrorIndicator() : TStatusScreenTipDataModule(ErrorIndicatorScreenTips) { }

} // namespace bcv
