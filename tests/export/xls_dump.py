#!/usr/bin/python3
# Reads a workbook with xlrd, an independent reader, and prints it as JSON: per sheet its name,
# row and column counts and the first rows (--rows N, default all) with each cell's type and
# value; dates as [y, m, d, h, mi, s].
import json
import sys

import xlrd

path = sys.argv[1]
limit = int(sys.argv[3]) if len(sys.argv) > 3 and sys.argv[2] == "--rows" else None
book = xlrd.open_workbook(path, formatting_info=True)
kinds = {xlrd.XL_CELL_EMPTY: "empty", xlrd.XL_CELL_TEXT: "text", xlrd.XL_CELL_NUMBER: "number",
         xlrd.XL_CELL_DATE: "date", xlrd.XL_CELL_BOOLEAN: "bool", xlrd.XL_CELL_ERROR: "error",
         xlrd.XL_CELL_BLANK: "blank"}
out = {"sheets": []}
for sheet in book.sheets():
    rows = []
    for r in range(sheet.nrows if limit is None else min(limit, sheet.nrows)):
        row = []
        for c in range(sheet.ncols):
            cell = sheet.cell(r, c)
            value = cell.value
            if cell.ctype == xlrd.XL_CELL_DATE:
                value = list(xlrd.xldate_as_tuple(value, book.datemode))
            font = book.font_list[book.xf_list[cell.xf_index].font_index]
            row.append({"t": kinds[cell.ctype], "v": value, "bold": bool(font.bold)})
        rows.append(row)
    out["sheets"].append({"name": sheet.name, "nrows": sheet.nrows, "ncols": sheet.ncols, "rows": rows})
json.dump(out, sys.stdout, ensure_ascii=False)
