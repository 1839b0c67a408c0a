// Reads stored row, field-list and table streams (the item lists kept in blob columns): they may raise
// their errors, never crash or read out of bounds.
#include "fuzz/FuzzSupport.h"
#include "sql/rows/ClassSQL_Table.h"

using namespace bcv;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 1)
        return 0;
    fuzz::TInput input(fuzz::Bytes(data + 1, size - 1));
    try {
        switch (data[0] % 3) {
        case 0: {
            TSQL_Record record(nullptr, 0);
            record.LoadFromStream(input.Stream());
            break;
        }
        case 1: {
            TSQL_Table table(
                nullptr, nullptr, QStringLiteral("T"), QStringLiteral("ID"), QStringLiteral("DELETED"), QString(), 0);
            table.LoadFromStream(input.Stream());
            break;
        }
        default: {
            TSQL_IdentityTable table(nullptr, nullptr, QStringLiteral("T"), QStringLiteral("ID"),
                QStringLiteral("DELETED"), QString(), true, 0);
            table.LoadFromStream(input.Stream());
            break;
        }
        }
    } catch (const Exception &) { }
    return 0;
}
