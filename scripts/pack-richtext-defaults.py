#!/usr/bin/env python3
"""Packs the default texts in platform/richtext/defaults/ into the packed resource format the program
reads: the unpacked size as 8 bytes little-endian, then a zlib stream at maximum compression.
NAME.rtf becomes NAME_rtfz; the default invoice workbook is built here and packed as
DefaultInvoiceTemplate_xlsxz. Run it after changing a text and commit the results."""
import io
import pathlib
import struct
import zipfile
import zlib

FOLDER = pathlib.Path(__file__).resolve().parent.parent / "platform" / "richtext" / "defaults"


def pack(content: bytes) -> bytes:
    return struct.pack("<Q", len(content)) + zlib.compress(content, 9)


def invoice_workbook() -> bytes:
    parts = {
        "[Content_Types].xml": '<?xml version="1.0" encoding="UTF-8" standalone="yes"?>'
        '<Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">'
        '<Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/>'
        '<Default Extension="xml" ContentType="application/xml"/>'
        '<Override PartName="/xl/workbook.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml"/>'
        '<Override PartName="/xl/worksheets/sheet1.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml"/>'
        "</Types>",
        "_rels/.rels": '<?xml version="1.0" encoding="UTF-8" standalone="yes"?>'
        '<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">'
        '<Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument" Target="xl/workbook.xml"/>'
        "</Relationships>",
        "xl/workbook.xml": '<?xml version="1.0" encoding="UTF-8" standalone="yes"?>'
        '<workbook xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" '
        'xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships">'
        '<sheets><sheet name="Invoice" sheetId="1" r:id="rId1"/></sheets></workbook>',
        "xl/_rels/workbook.xml.rels": '<?xml version="1.0" encoding="UTF-8" standalone="yes"?>'
        '<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">'
        '<Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet" Target="worksheets/sheet1.xml"/>'
        "</Relationships>",
        "xl/worksheets/sheet1.xml": '<?xml version="1.0" encoding="UTF-8" standalone="yes"?>'
        '<worksheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"><sheetData>'
        '<row r="1"><c r="A1" t="inlineStr"><is><t>Invoice</t></is></c></row>'
        '<row r="3"><c r="A3" t="inlineStr"><is><t>Description</t></is></c>'
        '<c r="B3" t="inlineStr"><is><t>Hours</t></is></c>'
        '<c r="C3" t="inlineStr"><is><t>Rate</t></is></c>'
        '<c r="D3" t="inlineStr"><is><t>Amount</t></is></c></row>'
        "</sheetData></worksheet>",
    }
    out = io.BytesIO()
    with zipfile.ZipFile(out, "w", zipfile.ZIP_DEFLATED) as archive:
        for name, text in parts.items():
            info = zipfile.ZipInfo(name, date_time=(2020, 1, 1, 0, 0, 0))
            archive.writestr(info, text.encode("utf-8"), zipfile.ZIP_DEFLATED)
    return out.getvalue()


def main() -> None:
    for source in sorted(FOLDER.glob("*.rtf")):
        (FOLDER / (source.stem + "_rtfz")).write_bytes(pack(source.read_bytes()))
    (FOLDER / "DefaultInvoiceTemplate_xlsxz").write_bytes(pack(invoice_workbook()))


if __name__ == "__main__":
    main()
