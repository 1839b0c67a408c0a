/*
 * Converts a billing table to and from a labelled blob through an in-memory buffer. Saving and
 * loading mirror each other, header first and then rows, so a format change must touch both.
 */
#include "records/billing/GlTableStreams.h"

#include "foundation/files/StdFileRoutines.h"
#include "sql/rows/ClassSQL_Table.h"
#include "sql/rows/RowModelStream.h"

#include <QBuffer>

namespace bcv {

int &GlFixedIdentityIndex()
{
    // Static because callers get a reference to this one int; a write through it would reach every
    // later caller.
    static int index = 0;
    return index;
}

int &GlFixedDeletedIndex()
{
    static int index = 1;
    return index;
}

void LoadGlTableFromVariant(TSQL_Table &ATable, quint32 ALabel, const Variant &AValue)
{
    QBuffer stream;
    stream.open(QIODevice::ReadWrite);
    CopyFromBlobVariantToStream(AValue, stream);
    stream.seek(0);
    // The accepted versions must keep including the 1 that SaveGlTableToVariant writes, or stored
    // blobs stop loading.
    ReadRowModelStreamHeader(stream, ALabel, {1}, "table");
    ATable.LoadFromStream(stream);
}

Variant SaveGlTableToVariant(TSQL_Table &ATable, quint32 ALabel)
{
    QBuffer stream;
    stream.open(QIODevice::ReadWrite);
    WriteRowModelStreamHeader(stream, ALabel, 1);
    ATable.SaveToStream(stream);
    // Writing left the position at the end, so rewind before the copy.
    stream.seek(0);
    Variant value;
    SaveStreamToBlobVariant(stream, value);
    return value;
}

} // namespace bcv
