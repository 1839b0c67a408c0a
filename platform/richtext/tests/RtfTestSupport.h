// Looks into documents the RTF tests read.
#pragma once

#include <QTextCursor>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextTable>
#include <gtest/gtest.h>

namespace bcv::test {

/// The format of the first character of the text's first occurrence.
inline QTextCharFormat FormatAt(const QTextDocument &ADocument, const QString &AText)
{
    const QTextCursor found = ADocument.find(AText);
    EXPECT_FALSE(found.isNull()) << qPrintable(AText);
    QTextCursor c(found);
    c.setPosition(found.selectionStart() + 1);
    return c.charFormat();
}

inline QTextTable *FirstTable(const QTextDocument &ADocument)
{
    for (QTextFrame *frame : ADocument.rootFrame()->childFrames())
        if (auto *table = qobject_cast<QTextTable *>(frame))
            return table;
    return nullptr;
}

} // namespace bcv::test
