// Reads the item lists stored in billing rows (invoice items, a payment's invoices, a deposit's payments):
// they may raise their errors, never crash or read out of bounds. The first byte picks the reader and,
// for invoice items, the schema layout (with or without the referral-credit column).
#include "fuzz/FuzzSupport.h"
#include "records/billing/ClassDBC_GlDepositPayments.h"
#include "records/billing/ClassDBC_GlInvoiceItems.h"
#include "records/billing/ClassDBC_GlPaymentInvoices.h"

using namespace bcv;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 1)
        return 0;
    const Variant blob(QByteArray(reinterpret_cast<const char *>(data + 1), qsizetype(size - 1)));
    try {
        switch (data[0] % 4) {
        case 0:
        case 1: {
            TDBC_GlInvoiceItemTable items(nullptr, data[0] % 4 == 0 ? 178 : 206);
            items.LoadFromVariant(blob);
            items.GetTotalAmount();
            items.SaveToVariant();
            break;
        }
        case 2: {
            TDBC_GlPaymentInvoiceTable invoices(nullptr);
            invoices.LoadFromVariant(blob);
            invoices.SaveToVariant();
            break;
        }
        default: {
            TDBC_GlDepositPaymentTable payments(nullptr);
            payments.LoadFromVariant(blob);
            payments.SaveToVariant();
            break;
        }
        }
    } catch (const Exception &) { }
    return 0;
}
