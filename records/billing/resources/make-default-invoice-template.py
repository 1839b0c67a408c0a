#!/usr/bin/env python3
"""Writes DefaultInvoiceTemplate.xlsxz, the system invoice template: an 8-byte little-endian length of the
workbook, then the workbook as one zlib stream. The workbook is a minimal Office Open XML spreadsheet with
the invoice macros in its cells. Deterministic: the same bytes on every run."""
import io
import struct
import zipfile
import zlib
from xml.sax.saxutils import escape

CELLS = {
    1: {"B": "#ISSUING_COMPANY_NAME#", "F": "#INVOICE_STATUS#"},
    2: {"B": "#ISSUING_COMPANY_ADDRESS#"},
    4: {"D": "DATE", "E": "#INVOICE_DATE#"},
    5: {"D": "INVOICE#", "E": "#INVOICE_NUMBER#"},
    6: {"B": "Bill to", "D": "FOR", "E": "#INVOICE_FOR#"},
    7: {"B": "#PAYEE_TAXPAYER_NAME#"},
    8: {"B": "#PAYEE_ADDRESS#"},
    10: {"B": "Description", "C": "Date", "D": "QTY", "E": "Price", "F": "Amount"},
    12: {"B": "#INVOICE_ITEM_ACCOUNT#: #INVOICE_ITEM_BILLING_DESCRIPTION#", "C": "#INVOICE_ITEM_SERVICED_DATE#",
         "D": "#INVOICE_ITEM_QTY#", "E": "#INVOICE_ITEM_PRICE#", "F": "#INVOICE_ITEM_AMOUNT#"},
    13: {"B": "#INVOICE_ITEM_PERIOD#"},
    15: {"D": "Total", "F": "#INVOICE_TOTAL#"},
    16: {"D": "Payments/Credits", "F": "#INVOICE_CREDITS#"},
    17: {"D": "Balance Due", "F": "#INVOICE_BALANCE_DUE#"},
    19: {"B": "#INVOICE_COMMENTS#"},
}
HEIGHTS = {1: 39, 11: 2.25}
WIDTHS = [("A", 1, 0.71), ("B", 2, 49.71), ("C", 3, 12.14), ("D", 4, 12.14), ("E", 5, 14), ("F", 6, 16)]
MAIN = "http://schemas.openxmlformats.org/spreadsheetml/2006/main"
REL = "http://schemas.openxmlformats.org/officeDocument/2006/relationships"
PKG = "http://schemas.openxmlformats.org/package/2006/relationships"


def workbook_bytes():
    strings = []
    index = {}
    rows = []
    for row in range(1, 20):
        cells = CELLS.get(row, {})
        attrs = f' r="{row}"'
        if row in HEIGHTS:
            attrs += f' ht="{HEIGHTS[row]}" customHeight="1"'
        if not cells and row not in HEIGHTS:
            continue
        parts = []
        for col in "ABCDEF":
            if col in cells:
                text = cells[col]
                if text not in index:
                    index[text] = len(strings)
                    strings.append(text)
                parts.append(f'<c r="{col}{row}" t="s"><v>{index[text]}</v></c>')
        rows.append(f"<row{attrs}>{''.join(parts)}</row>")
    cols = "".join(f'<col min="{n}" max="{n}" width="{w}" customWidth="1"/>' for _, n, w in WIDTHS)
    sheet = (f'<?xml version="1.0" encoding="UTF-8" standalone="yes"?>\n<worksheet xmlns="{MAIN}" xmlns:r="{REL}">'
             f'<dimension ref="A1:F19"/><sheetViews><sheetView workbookViewId="0"/></sheetViews>'
             f'<sheetFormatPr defaultRowHeight="15"/><cols>{cols}</cols><sheetData>{"".join(rows)}</sheetData>'
             f'<pageMargins left="0.7" right="0.7" top="0.75" bottom="0.75" header="0.3" footer="0.3"/>'
             f'<pageSetup orientation="portrait"/></worksheet>')
    shared = (f'<?xml version="1.0" encoding="UTF-8" standalone="yes"?>\n<sst xmlns="{MAIN}" count="{len(strings)}" '
              f'uniqueCount="{len(strings)}">' + "".join(f"<si><t>{escape(s)}</t></si>" for s in strings) + "</sst>")
    workbook = (f'<?xml version="1.0" encoding="UTF-8" standalone="yes"?>\n<workbook xmlns="{MAIN}" xmlns:r="{REL}">'
                f'<bookViews><workbookView showSheetTabs="0"/></bookViews>'
                f'<sheets><sheet name="Sheet1" sheetId="1" r:id="rId1"/></sheets></workbook>')
    styles = (f'<?xml version="1.0" encoding="UTF-8" standalone="yes"?>\n<styleSheet xmlns="{MAIN}">'
              '<fonts count="1"><font><sz val="11"/><name val="Calibri"/></font></fonts>'
              '<fills count="2"><fill><patternFill patternType="none"/></fill>'
              '<fill><patternFill patternType="gray125"/></fill></fills>'
              '<borders count="1"><border><left/><right/><top/><bottom/><diagonal/></border></borders>'
              '<cellStyleXfs count="1"><xf numFmtId="0" fontId="0" fillId="0" borderId="0"/></cellStyleXfs>'
              '<cellXfs count="1"><xf numFmtId="0" fontId="0" fillId="0" borderId="0" xfId="0"/></cellXfs>'
              '</styleSheet>')
    workbook_rels = (f'<?xml version="1.0" encoding="UTF-8" standalone="yes"?>\n<Relationships xmlns="{PKG}">'
                     f'<Relationship Id="rId1" Type="{REL}/worksheet" Target="worksheets/sheet1.xml"/>'
                     f'<Relationship Id="rId2" Type="{REL}/styles" Target="styles.xml"/>'
                     f'<Relationship Id="rId3" Type="{REL}/sharedStrings" Target="sharedStrings.xml"/>'
                     '</Relationships>')
    root_rels = (f'<?xml version="1.0" encoding="UTF-8" standalone="yes"?>\n<Relationships xmlns="{PKG}">'
                 f'<Relationship Id="rId1" Type="{REL}/officeDocument" Target="xl/workbook.xml"/></Relationships>')
    ct = "application/vnd.openxmlformats-officedocument.spreadsheetml"
    types = ('<?xml version="1.0" encoding="UTF-8" standalone="yes"?>\n'
             '<Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">'
             '<Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/>'
             '<Default Extension="xml" ContentType="application/xml"/>'
             f'<Override PartName="/xl/workbook.xml" ContentType="{ct}.sheet.main+xml"/>'
             f'<Override PartName="/xl/worksheets/sheet1.xml" ContentType="{ct}.worksheet+xml"/>'
             f'<Override PartName="/xl/styles.xml" ContentType="{ct}.styles+xml"/>'
             f'<Override PartName="/xl/sharedStrings.xml" ContentType="{ct}.sharedStrings+xml"/></Types>')
    out = io.BytesIO()
    with zipfile.ZipFile(out, "w", zipfile.ZIP_DEFLATED) as z:
        for name, text in [("[Content_Types].xml", types), ("_rels/.rels", root_rels), ("xl/workbook.xml", workbook),
                           ("xl/_rels/workbook.xml.rels", workbook_rels), ("xl/worksheets/sheet1.xml", sheet),
                           ("xl/styles.xml", styles), ("xl/sharedStrings.xml", shared)]:
            info = zipfile.ZipInfo(name, date_time=(2020, 1, 1, 0, 0, 0))
            info.compress_type = zipfile.ZIP_DEFLATED
            z.writestr(info, text.encode("utf-8"))
    return out.getvalue()


if __name__ == "__main__":
    import os
    data = workbook_bytes()
    packed = struct.pack("<Q", len(data)) + zlib.compress(data, 9)
    with open(os.path.join(os.path.dirname(os.path.abspath(__file__)), "DefaultInvoiceTemplate.xlsxz"), "wb") as f:
        f.write(packed)
    print(len(data), len(packed))
