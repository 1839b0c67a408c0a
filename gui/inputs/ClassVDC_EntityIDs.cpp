/*
 * Gives each entity ID filter view its run-time class record, with that of TBarMenuFilterView_ID
 * as the parent.
 */
#include "gui/inputs/ClassVDC_EntityIDs.h"

namespace bcv {

// A record is made on the first ViewClass call, which also fetches the parent's record, and then
// lives until the program ends; callers borrow the pointer.
#define BCV_ENTITY_ID_CLASS(NAME)                                                                                      \
    TBarMenuFilterViewClass NAME::ViewClass()                                                                          \
    {                                                                                                                  \
        static const auto info                                                                                         \
            = MakeBarMenuFilterViewClass<NAME>(QStringLiteral(#NAME), TBarMenuFilterView_ID::ViewClass());             \
        return info.get();                                                                                             \
    }

// A class declared with BCV_ENTITY_ID_FILTER in the header needs a line here too, or its ViewClass
// stays undefined and code that calls it fails to link.
BCV_ENTITY_ID_CLASS(TBarMenuFilterView_UserID)
BCV_ENTITY_ID_CLASS(TBarMenuFilterView_OfficeID)
BCV_ENTITY_ID_CLASS(TBarMenuFilterView_ProjectTemplateID)
BCV_ENTITY_ID_CLASS(TBarMenuFilterView_CustomerID)
BCV_ENTITY_ID_CLASS(TBarMenuFilterView_TaskTemplateID)
BCV_ENTITY_ID_CLASS(TBarMenuFilterView_ProblemTemplateID)
BCV_ENTITY_ID_CLASS(TBarMenuFilterView_TaskID)
BCV_ENTITY_ID_CLASS(TBarMenuFilterView_ProjectID)
BCV_ENTITY_ID_CLASS(TBarMenuFilterView_GlPaymentID)
BCV_ENTITY_ID_CLASS(TBarMenuFilterView_GlInvoiceID)
BCV_ENTITY_ID_CLASS(TBarMenuFilterView_GlDepositID)
BCV_ENTITY_ID_CLASS(TBarMenuFilterView_DocumentID)
BCV_ENTITY_ID_CLASS(TBarMenuFilterView_ProjectBaseID)
BCV_ENTITY_ID_CLASS(TBarMenuFilterView_ProblemTriggerID)
BCV_ENTITY_ID_CLASS(TBarMenuFilterView_GuiReportID)

#undef BCV_ENTITY_ID_CLASS

} // namespace bcv
