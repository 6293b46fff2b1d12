#!/usr/bin/python3
# Reads a workbook with openpyxl, an independent reader, and prints its first sheet as JSON rows:
# numbers as numbers, dates and times as ISO texts, empty cells as null.
import datetime
import json
import sys

import openpyxl

book = openpyxl.load_workbook(sys.argv[1], read_only=True)
sheet = book.worksheets[0]
rows = []
for row in sheet.iter_rows(values_only=True):
    out = []
    for v in row:
        if isinstance(v, (datetime.datetime, datetime.date, datetime.time)):
            v = v.isoformat()
        out.append(v)
    rows.append(out)
json.dump({"name": sheet.title, "rows": rows}, sys.stdout, ensure_ascii=False)
