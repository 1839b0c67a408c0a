// The fixture of the client screens against the server: the client, user, office, custom-field and
// audit tables, two workstations (A writes, B shows), users 21 "Ann Lee" and 7 "Jane Doe" (the session's),
// and the grid column values
// reading workstation B.
#pragma once

#include "gui/ValueDescriptorCaches.h"
#include "gui/columns/GridViewColumnValueContext.h"
#include "gui/grids/FilterViewRegistration.h"
#include "gui/session/GuiFoundation.h"
#include "records/clients/ClientRecordsRegistration.h"
#include "records/clients/tests/ClientRecordsDbTestSupport.h"
#include "records/customfields/CustomFieldsRegistration.h"
#include "records/offices/OfficeRecordsRegistration.h"
#include "security/ClassDBC_Users.h"

#include "screens/clients/FormSelectCustomers.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <QTimer>

namespace bcv::test {

class ClientScreensDatabase : public ClientRecordsDatabase
{
protected:
    void RegisterRecords() override
    {
        TDBC_Factory::RegisterClass<TDBC_Users>();
        ClientRecordsDatabase::RegisterRecords();
        RegisterCustomFieldRecords();
        RegisterOfficeRecords();
    }
    QStringList Tables() const override
    {
        return ClientRecordsDatabase::Tables()
            + QStringList {QStringLiteral("TT_USERS"), QStringLiteral("CF_TEMPLATES"), QStringLiteral("CF_INSTANCES"),
                QStringLiteral("TT_COMPANIES"), QStringLiteral("TT_RETURN_TYPES"),
                QStringLiteral("TT_COMPANY_SETTINGS"), QStringLiteral("ORG_LINK_USER_USER"),
                QStringLiteral("ORG_LINK_CLIENT_USER")};
    }
    void PrepareTables() override
    {
        Exec(QStringLiteral(
            "INSERT INTO TT_USERS (USER_ID, USER_FIRST_NAME, USER_LAST_NAME, USER_ROLE_MASK, USER_ACTIVE, "
            "USER_HIDDEN, USER_LOGIN) VALUES (21, 'Ann', 'Lee', 1, 1, 0, 'ann'), (7, 'Jane', 'Doe', 1, 1, 0, 'jane')"));
    }
    void SetUp() override
    {
        ClientRecordsDatabase::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        RegisterGuiFoundation();
        RegisterInputFilterViews();
        TGridViewColumnValueContext context;
        context.Factory = FB;
        SetGridViewColumnValueContext(context);
        SetValueDescriptorFactory(FB);
    }
    void TearDown() override
    {
        SetValueDescriptorFactory(nullptr);
        SetGridViewColumnValueContext({});
        ClientRecordsDatabase::TearDown();
    }

    /// Writes the columns of an existing client on workstation A.
    void UpdateClient(qint64 AID, std::initializer_list<std::pair<const char *, Variant>> AValues)
    {
        auto cached = Customers(FA).GetRecordIntf(AID);
        std::unique_ptr<TSQL_Record> copy = cached->GetCopy();
        cached = {};
        auto &client = static_cast<TDBC_Record &>(*copy);
        client.ResetModified();
        for (const auto &[name, value] : AValues)
            client.SetValueByName(QLatin1String(name), value);
        client.NotifyDBC_Update(this);
    }
};

/// Three active clients, Acme, Beta and Gamma, cached on B; OnPicker drives the next client picker.
class ClientPickerDatabase : public ClientScreensDatabase
{
protected:
    void SetUp() override
    {
        ClientScreensDatabase::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        FAcme = NewClient({{"CUSTOMER_NAME", Variant(QStringLiteral("Acme"))}, {"CUSTOMER_ACTIVE", Variant(true)}});
        FBeta = NewClient({{"CUSTOMER_NAME", Variant(QStringLiteral("Beta"))}, {"CUSTOMER_ACTIVE", Variant(true)}});
        FGamma = NewClient({{"CUSTOMER_NAME", Variant(QStringLiteral("Gamma"))}, {"CUSTOMER_ACTIVE", Variant(true)}});
        ASSERT_TRUE(PollUntil(*FB, [&] { return bool(Customers(FB).GetRecordIntf(FGamma)); }));
    }
    /// Runs AStep, from the picker's modal loop, on the next picker once it shows the three clients.
    static void OnPicker(std::function<void(TfrmSelectCustomers &)> AStep)
    {
        auto *timer = new QTimer(qApp);
        timer->setInterval(20);
        QObject::connect(timer, &QTimer::timeout, [timer, AStep] {
            for (QWidget *widget : QApplication::topLevelWidgets())
                if (auto *picker = qobject_cast<TfrmSelectCustomers *>(widget); picker && picker->isVisible()
                    && picker->IsFormReady() && picker->fraCustomers()->GetDataRowCount() == 3) {
                    timer->stop();
                    timer->deleteLater();
                    AStep(*picker);
                    return;
                }
        });
        timer->start();
    }

    qint64 FAcme = 0, FBeta = 0, FGamma = 0;
};

/// The texts a model shows in a column, row by row (top level only).
inline QStringList ColumnTexts(const QAbstractItemModel &AModel, int AColumn)
{
    QStringList texts;
    for (int row = 0; row < AModel.rowCount(); ++row)
        texts << AModel.index(row, AColumn).data().toString();
    return texts;
}

} // namespace bcv::test
