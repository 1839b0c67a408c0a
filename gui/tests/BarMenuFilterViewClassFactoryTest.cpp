/*
 * Checks which class the filter class factory keeps for a type and which registrations and lookups
 * it refuses. The classes are plain descriptor values linked by their parent pointers, so no
 * filter is created. Two helpers turn an exception into its message, and an empty string stands
 * for success. The registrations are static, so the test clears them at its start, between its two
 * orders and at its end.
 */
#include "gui/BarMenuFilterViewClassFactory.h"
#include "foundation/core/Exception.h"
#include "gui/BarMenuFilterManager.h"
#include "testsupport/PrintQt.h"

#include <gtest/gtest.h>

using namespace bcv;

namespace {

// Classes only as values: base, its descendant, and an unrelated one.
const TBarMenuFilterViewClassInfo Office(
    QStringLiteral("TBarMenuFilterView_OfficeID"), TBarMenuFilterView::ViewClass(), nullptr);
// The pointer to Office makes this class its descendant. User below has the common base as its
// parent instead, so it is neither above nor below Office.
const TBarMenuFilterViewClassInfo OfficeNamed(QStringLiteral("TBarMenuFilterView_Office"), &Office, nullptr);
const TBarMenuFilterViewClassInfo User(
    QStringLiteral("TBarMenuFilterView_UserID"), TBarMenuFilterView::ViewClass(), nullptr);

// Returns the message of the exception, or an empty string when the class was accepted. Accepted
// does not mean stored: a base class registered after its descendant gives no error either.
QString RegistrationError(TBarMenuFilterViewType AType, TBarMenuFilterViewClass AClass)
{
    try {
        TBarMenuFilterViewClassFactory::RegisterBarMenuFilterViewClass(AType, AClass);
    } catch (const Exception &e) {
        return e.Message();
    }
    return QString();
}

QString LookupError(TBarMenuFilterViewType AType)
{
    try {
        TBarMenuFilterViewClassFactory::GetBarMenuFilterViewClassByType(AType);
    } catch (const Exception &e) {
        return e.Message();
    }
    return QString();
}

} // namespace

TEST(BarMenuFilterViewClassFactoryTest, EachTypeKeepsItsMostDerivedClass)
{
    TBarMenuFilterViewClassFactory::Clear();
    EXPECT_EQ(RegistrationError(tbgmfOfficeID, &OfficeNamed), QString());
    // The base class comes second and is passed over without an error. After the Clear below the
    // order is turned round, and the descendant then replaces the base.
    EXPECT_EQ(RegistrationError(tbgmfOfficeID, &Office), QString());
    EXPECT_EQ(TBarMenuFilterViewClassFactory::GetBarMenuFilterViewClassByType(tbgmfOfficeID), &OfficeNamed);
    EXPECT_EQ(RegistrationError(tbgmfUserID, &User), QString());
    TBarMenuFilterViewClassFactory::Clear();
    EXPECT_EQ(RegistrationError(tbgmfOfficeID, &Office), QString());
    EXPECT_EQ(RegistrationError(tbgmfOfficeID, &OfficeNamed), QString());
    EXPECT_EQ(TBarMenuFilterViewClassFactory::GetBarMenuFilterViewClassByType(tbgmfOfficeID), &OfficeNamed);

    EXPECT_EQ(RegistrationError(tbgmfOfficeID, &OfficeNamed),
        QStringLiteral("Filter TBarMenuFilterView_Office already registered in the class factory "
                       "TBarMenuFilterViewClassFactory"));
    // User and OfficeNamed are on different branches, so neither is more derived than the other
    // and the factory refuses the second one.
    EXPECT_EQ(RegistrationError(tbgmfOfficeID, &User),
        QStringLiteral("Filter TBarMenuFilterView_UserID can not be registered in the class factory "
                       "TBarMenuFilterViewClassFactory"));
    // The unknown type has its own message, apart from that of a valid type for which no class is
    // registered.
    EXPECT_EQ(LookupError(tbgmfUnknown),
        QStringLiteral("Cannot use TBarMenuFilterViewClassFactory class factory for a non-serializable filter type"));
    EXPECT_EQ(LookupError(tbgmfUserStatus),
        QStringLiteral(
            "Invalid TBarMenuFilterViewType = 45 in TBarMenuFilterViewClassFactory.GetBarMenuFilterViewClassByType"));
    // The descriptor was given a null creator, so Create throws instead of returning a null
    // filter.
    EXPECT_THROW(OfficeNamed.Create(1, tbgmfOfficeID, nullptr, nullptr, -1, nullptr, nullptr), Exception);
    TBarMenuFilterViewClassFactory::Clear();
}
