// The program's start-up registrations: every controller and descriptor in place after start-up,
// duplicates refused with their message, and the final filter-view id-to-class mapping.
#include "app/startup/StartupRegistrations.h"
#include "app/ClassDBC_BackgroundJobs.h"
#include "datacache/DBC_Factory.h"
#include "foundation/core/Exception.h"
#include "gui/BarMenuFilterViewClassFactory.h"
#include "records/clients/ClassDBC_Customers.h"
#include "records/clients/ClassDBC_DocumentFolders.h"
#include "records/clients/ClassDBC_ServicesProvided.h"
#include "records/documents/ClassDBC_Documents.h"
#include "records/offices/ClassDBC_Offices.h"
#include "records/offices/ClassDBC_OrgLinkClientUser.h"
#include "records/offices/ClassDBC_OrgLinkUsers.h"
#include "records/offices/ClassDBC_ReturnTypes.h"
#include "records/workflow/ClassDBC_ProjectTemplates.h"
#include "records/workflow/ClassDBC_TaskTemplates.h"
#include "security/ClassDBC_OrgEntityLinkTypes.h"
#include "security/ClassDBC_UserActions.h"
#include "security/ClassDBC_Users.h"
#include "testsupport/PrintQt.h"

#include <gtest/gtest.h>

using namespace bcv;

namespace {

// The registrations are static and outlive a test object. Each test therefore calls the start-up
// function itself, and the fixture empties the factories afterwards.
class StartupRegistrationsTest : public ::testing::Test
{
protected:
    // Runs after a failed test too. Without it, a later test in the same process would meet the
    // old registrations, and registering a controller a second time raises.
    void TearDown() override
    {
        TDBC_Factory::ClearRegistrations();
        TBarMenuFilterViewClassFactory::Clear();
    }

    /// The message of registering each class again, in order.
    template<class... T> static QStringList RegisteringAgain()
    {
        // The pack expands to one Raised call per class inside a braced list, where C++ guarantees
        // evaluation from left to right. For <TDBC_Customers, TDBC_Users> the result is the
        // message for Customers, then the one for Users.
        return {Raised([] { TDBC_Factory::RegisterClass<T>(); })...};
    }
    // Turns the outcome of a call into a comparable value: the exception's message, or a null
    // string when nothing was raised. Exceptions of other types pass through and fail the test.
    static QString Raised(const std::function<void()> &ACall)
    {
        try {
            ACall();
        } catch (const Exception &e) {
            return e.Message();
        }
        return QString();
    }
};

} // namespace

// The factory offers its registrations to this test only through their refusals: start-up
// registers first, then each entry is registered again and the refusal is compared.
TEST_F(StartupRegistrationsTest, EveryControllerAndDescriptorIsRegisteredOnceAndADuplicateRaises)
{
    RegisterDataControllers();
    // Registering a class again raises only when start-up registered it.
    const QStringList again = RegisteringAgain<TDBC_UserActions, TDBC_Customers, TDBC_ServicesProvided,
        TDBC_DocumentFolders, TDBC_Documents, TDBC_ProjectTemplates, TDBC_TaskTemplates, TDBC_Offices, TDBC_ReturnTypes,
        TDBC_OrgLinkUsers, TDBC_OrgLinkClientUser, TDBC_BackgroundJobs, TDBC_OrgEntityLinkTypes, TDBC_Users>();
    // Names the same 14 classes in the same order as the template list above, because the
    // comparison goes by position. A new controller belongs in both lists.
    QStringList expected;
    for (const char *name :
        {"TDBC_UserActions", "TDBC_Customers", "TDBC_ServicesProvided", "TDBC_DocumentFolders", "TDBC_Documents",
            "TDBC_ProjectTemplates", "TDBC_TaskTemplates", "TDBC_Offices", "TDBC_ReturnTypes", "TDBC_OrgLinkUsers",
            "TDBC_OrgLinkClientUser", "TDBC_BackgroundJobs", "TDBC_OrgEntityLinkTypes", "TDBC_Users"})
        expected << QStringLiteral("DBC class already registered: ") + QLatin1String(name);
    // A class that start-up left out leaves an empty string at its position, so the failure output
    // shows which one it is.
    EXPECT_EQ(again, expected);

    // Only the signature matters: the factory is expected to refuse this function, and nothing in
    // the test asks for a description.
    const auto descriptor = [](TDBC_Factory *, qint64, bool, bool) { return QString(); };
    for (const TDBC_EntityType type : {etCustomer, etServicesProvided, etDocumentFolder, etDocument, etProjectTemplate,
             etTaskTemplate, etOffice, etReturnType, etUser})
        EXPECT_EQ(Raised([&] { TDBC_Factory::RegisterDescriptor(type, descriptor); }),
            QStringLiteral("DBC record descriptor already registered for entity: ") + DbcEntityTypeToText(type));
    // The loop builds its expected text with DbcEntityTypeToText and would follow a change in that
    // function; this check pins the literal word for one type.
    EXPECT_EQ(Raised([&] { TDBC_Factory::RegisterDescriptor(etCustomer, descriptor); }),
        QStringLiteral("DBC record descriptor already registered for entity: Customer"));
}

// Compares the complete table rather than single ids, so a view that is added, dropped or moved to
// another id shows up.
TEST_F(StartupRegistrationsTest, TheFilterViewIdsMapToTheirClasses)
{
    // The ids are stored in saved filters and layouts: this table may only grow.
    // Id 6 holds the ID view until the project-template view replaces it.
    const std::vector<std::pair<int, QString>> expected = {
        {1, QStringLiteral("TBarMenuFilterView_User")},
        {4, QStringLiteral("TBarMenuFilterView_CustomerStatus")},
        {5, QStringLiteral("TBarMenuFilterView_Office")},
        {6, QStringLiteral("TBarMenuFilterView_ProjectTemplateID")},
        {7, QStringLiteral("TBarMenuFilterView_ProjectState")},
        {8, QStringLiteral("TBarMenuFilterView_TaskState")},
        {9, QStringLiteral("TBarMenuFilterView_Deadline")},
        {11, QStringLiteral("TBarMenuFilterView_RelativeDateRange")},
        {12, QStringLiteral("TBarMenuFilterView_EntityType")},
        {13, QStringLiteral("TBarMenuFilterView_ReturnType")},
        {18, QStringLiteral("TBarMenuFilterView_GuiReportFormName")},
        {19, QStringLiteral("TBarMenuFilterView_ServicesProvided")},
        {24, QStringLiteral("TBarMenuFilterView_CustomDateRange")},
        {25, QStringLiteral("TBarMenuFilterView_ProspectStatus")},
        {26, QStringLiteral("TBarMenuFilterView_ReferralStatus")},
        {27, QStringLiteral("TBarMenuFilterView_YesNoStatus")},
        {30, QStringLiteral("TBarMenuFilterView_EnabledOrDeletedStatus")},
        {31, QStringLiteral("TBarMenuFilterView_DeletedNonDeletedStatus")},
        {32, QStringLiteral("TBarMenuFilterView_CustomerID")},
        {33, QStringLiteral("TBarMenuFilterView_TaskTemplateID")},
        {34, QStringLiteral("TBarMenuFilterView_ProblemTemplateID")},
        {35, QStringLiteral("TBarMenuFilterView_NoteEntityType")},
        {36, QStringLiteral("TBarMenuFilterView_TaskID")},
        {37, QStringLiteral("TBarMenuFilterView_ProjectID")},
        {38, QStringLiteral("TBarMenuFilterView_GlPaymentID")},
        {39, QStringLiteral("TBarMenuFilterView_GlInvoiceID")},
        {40, QStringLiteral("TBarMenuFilterView_GlDepositID")},
        {41, QStringLiteral("TBarMenuFilterView_DocumentID")},
        {42, QStringLiteral("TBarMenuFilterView_NoteID")},
        {46, QStringLiteral("TBarMenuFilterView_ProjectBaseID")},
        {48, QStringLiteral("TBarMenuFilterView_GuiReportID")},
        {50, QStringLiteral("TBarMenuFilterView_ProblemTriggerID")},
        {62, QStringLiteral("TBarMenuFilterView_OrgEntityLinkKind")},
        {63, QStringLiteral("TBarMenuFilterView_OrgEntityLinkTypeID")},
    };
    // Must run before the list is read, as the fixture registers nothing by itself.
    RegisterFilterViews();
    std::vector<std::pair<int, QString>> actual;
    // Reduces each registration to its id and class name. The vectors are then compared in length
    // and order, so the registrations have to arrive by ascending id, and the replaced view of id
    // 6 must not leave a second entry.
    for (const TFilterViewRegistration &registration : RegisteredFilterViews())
        actual.emplace_back(registration.FilterID, registration.ClassName);
    EXPECT_EQ(actual, expected);
    // Checks the table itself: ids stay within 1 to 63, and 3, 14 and 45 stay unused. A view
    // registered under 14 and also entered in the table would pass the comparison above but fail
    // here.
    for (const auto &[id, name] : expected)
        EXPECT_TRUE(id >= 1 && id <= 63 && id != 3 && id != 14 && id != 45) << id;
}
